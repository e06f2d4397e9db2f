#pragma once
// Family dreams opened from their bedroom's grid of dream buttons, which pop
// up one after another: a button is tapped once it has grown to full size,
// and the back key is checked on the way in.
#include <string>

#include "tests/game/dreams/family/family_fixture.h"

namespace familytest {

class BedroomDreamTest : public FamilyDreamTest {
protected:
    // The dream opened from the bedroom's button, after Escape there led back
    // to the bedroom once.
    void OpenFromBedroom(Zell::Scenes sleep, const std::string& button, const std::string& dream) {
        const std::string bedroom = engine::EnumInfo<Zell::Scenes>::Name(sleep);
        engine::Random::Seed(3);
        runtime().Start();
        ASSERT_TRUE(ReachScene("MainMenu", 5));
        Zell::SceneLoader::SwitchToScene(sleep);
        ASSERT_TRUE(ReachScene(bedroom, 5));
        TapWhenShown(button);
        ASSERT_TRUE(ReachScene(dream, 5)) << "the button opens " << dream;
        RunFor(0.5f);
        test::Input::Back();
        StepFrames(2);
        ASSERT_TRUE(ReachScene(bedroom, 5)) << "the back key goes where the back button goes";
        TapWhenShown(button);
        ASSERT_TRUE(ReachScene(dream, 5));
        RunFor(0.5f);
    }
    void TapWhenShown(const std::string& button) {
        auto& b = Find(button);
        ASSERT_TRUE(RunUntil([&] { return b.GetTransform().Parent()->LocalScale().x >= 0.999f; }, 10))
            << button << " pops up";
        TapUi(b);
    }
};

}  // namespace familytest
