// The photo search: taps before it starts, GrandMa's praise, the hint lines
// by hiding place, and the end after the last photo has shrunk.
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/data/instantiate.h"
#include "game/frame/characters.h"
#include "tests/game/quests/grandma/grandma_fixture.h"
#include "tests/support/scene_builder.h"

namespace {

using PositionType = InteractiveObjectPosition::PositionType;

// Most tests start at ToSearch and shape the controller's photo list to fit the case; the last one
// builds a small scene of its own instead.
class PhotoSearchTest : public grandmatest::GrandmaSceneTest {
protected:
    // Either of two lines counts as praise, so the tests do not depend on which one is picked.
    bool Praised() { return Playing("ts_dz-10") || Playing("ts_dz-11"); }
};

TEST_F(PhotoSearchTest, PhotosTappedBeforeTheSearchStaysFindable) {
    ToWood();
    auto photo = Photos().m_Photos.front();
    // The step is still the firewood here, so the tap must neither collect the photo nor tick it
    // off in the progress bar. The same call succeeds below, once the search has begun.
    photo->Action();
    EXPECT_TRUE(photo->NeedCollect());
    EXPECT_FALSE(Find("/Canvas/ProgressBar/" + photo->Name() + "/Ok").ActiveSelf());
    for (auto& wood : std::vector<engine::Ref<GrandmotherWood>>(Start().m_Woods)) wood->Action();
    ASSERT_TRUE(RunUntil([] { return StepIndex() == 1; }, 3));
    EXPECT_TRUE(Characters::GrandMa::instance->Animator->GetBool("WaitPhotos"));
    photo->Action();
    EXPECT_FALSE(photo->NeedCollect());
    EXPECT_TRUE(Find("/Canvas/ProgressBar/" + photo->Name() + "/Ok").ActiveSelf());
}

TEST_F(PhotoSearchTest, GrandMaPraisesTheFirstFourthAndSeventhOfEightFinds) {
    ToSearch();
    // Two clones of the first photo bring the count to eight, enough to reach a third praise.
    for (int i = 0; i < 2; ++i) Photos().m_Photos.push_back(engine::Instantiate(*Photos().m_Photos.front()));
    // A copy, so that find stays a valid index while the controller's own list changes.
    const std::vector<engine::Ref<GrandmotherPhoto>> photos = Photos().m_Photos;
    RunFor(2.1f);  // her first line
    for (size_t find = 0; find < photos.size(); ++find) {
        photos[find]->Action();
        // The remainder is 0 for find = 0, 3 and 6, which are the first, fourth and seventh photo.
        EXPECT_EQ(Praised(), find % 3 == 0) << "find " << find + 1;
        // Lets a praise line end, or it would still be playing at the next find and be taken for a
        // new one.
        RunFor(2.1f);
    }
}

TEST_F(PhotoSearchTest, HintLinesComeFromTheHelpListThenTheNightstandThenUnderObjects) {
    ToSearch();
    auto& c = Photos();
    auto place = [&](PositionType kind) {
        // Gives the first place of that kind, or an empty Ref if the scene has none. Asking twice
        // for the same kind gives the same place, so two photos may share it.
        for (auto& p : c.m_PhotosPosition)
            if (p->Type() == kind) return p;
        return engine::Ref<InteractiveObjectPosition>();
    };
    struct Case {
        std::vector<PositionType> kinds;
        const char* line;
    };
    // The order matters, as all cases run in one scene. The first hint uses the help list although
    // a photo is in the nightstand. After that the nightstand wins over under-object even when
    // listed second, under-object wins over the standard place, and the last line is for standard
    // places alone.
    const std::vector<Case> cases{
        {{PositionType::Standart, PositionType::InNightstand}, "grandma help 1"},
        {{PositionType::UnderObject, PositionType::InNightstand, PositionType::UnderObject}, "ts_dz-83"},
        {{PositionType::UnderObject, PositionType::Standart}, "ts_dz-82"},
        {{PositionType::Standart}, "ts_dz-80"},
    };
    const std::vector<engine::Ref<GrandmotherPhoto>> all = c.m_Photos;
    for (const auto& k : cases) {
        // Takes the first two, three, two and then one of the saved photos, so each case starts
        // from the full list and not from what the last one left.
        c.m_Photos.assign(all.begin(), all.begin() + static_cast<long>(k.kinds.size()));
        for (size_t i = 0; i < k.kinds.size(); ++i) c.m_Photos[i]->m_PhotoPosition = place(k.kinds[i]);
        ASSERT_TRUE(RunUntil([&] { return Playing(k.line); }, 4.2f)) << k.line;
        for (auto& p : c.m_Photos) {
            EXPECT_TRUE(p->HelperTween.IsActive());
            EXPECT_TRUE(Find("/Photos/" + p->Name() + "/Outline").ActiveSelf());
        }
    }
}

TEST_F(PhotoSearchTest, TheStepEndsOneAndThreeQuarterSecondsAfterTheLastFind) {
    log().ExpectNoErrors();
    ToSearch();
    FindAllPhotos();
    // 1.7 s and then 1.8 s bracket the 1.75 s in the test's name.
    RunFor(1.7f);
    EXPECT_EQ(StepIndex(), 1);
    RunFor(0.1f);
    EXPECT_EQ(StepIndex(), 2);
    EXPECT_FALSE(Characters::GrandMa::instance->Animator->GetBool("WaitPhotos"));
}

TEST_F(PhotoSearchTest, MorePhotosThanPlacesKeepTheirOwnPlace) {
    test::SceneBuilder b("Photos");
    auto& root = b.Root("Room");
    // One place for two photos, set apart from where both photos lie, so a position tells which of
    // them moved.
    root.Child("Place").Position({3, 1, 0}).With<InteractiveObjectPosition>();
    root.Child("A").Position({-2, -2, 0}).With<GrandmotherPhoto>();
    root.Child("B").Position({-2, -2, 0}).With<GrandmotherPhoto>();
    root.Child("Controller").With<GrandmotherPhotoController>();
    // Fills the controller's lists by hand with the photos and the place built above.
    b.Then([](engine::Scene& s) {
        auto at = [&](const char* p) { return test::SceneBuilder::Find(s, std::string("/Room/") + p); };
        auto c = at("Controller")->GetComponent<GrandmotherPhotoController>();
        c->m_Photos = {at("A")->GetComponent<GrandmotherPhoto>(), at("B")->GetComponent<GrandmotherPhoto>()};
        c->m_PhotosPosition = {at("Place")->GetComponent<InteractiveObjectPosition>()};
    });
    b.Register();
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    // Loaded only after startup has reached the main menu, so that the two scene changes do not
    // mix.
    engine::SceneManager::LoadScene("Photos");
    StepFrames(2);
    Photos().ScatterPhotos();
    RunFor(1.3f);
    std::vector<engine::Vector3> at;
    for (const char* name : {"/Room/A", "/Room/B"}) at.push_back(Find(name).GetTransform().Position());
    // Comparing the two results with != is an exclusive or: exactly one photo is at the place.
    // Either may win it, so the test does not name one. With the next check, the loser must be at
    // its old position.
    EXPECT_TRUE((at[0] == engine::Vector3(3, 1, 0)) != (at[1] == engine::Vector3(3, 1, 0))) << "one takes the place";
    EXPECT_TRUE(at[0] == engine::Vector3(-2, -2, 0) || at[1] == engine::Vector3(-2, -2, 0)) << "the other stays";
    // The leftover photo is reported as an error, so this test cannot use ExpectNoErrors.
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "no hiding place for photo"));
}

}  // namespace
