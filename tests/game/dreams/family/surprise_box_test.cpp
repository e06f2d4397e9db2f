// The surprise box's rules on its shipped scene: which toys a stored
// "UsedLoots" leaves, the taps that fill the bar, the single opening and the
// real-time waits of the reveal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/store/key_value_store.h"
#include "engine/time/time.h"
#include "engine/render/sprite_renderer.h"
#include "game/dreams/family/surprise_box.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/mission_controller.h"
#include "game/widgets/progress_bar.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace {

// Drives the surprise box step through its own methods and click events instead of screen taps, so
// each rule can be checked apart from the gestures. The stored "UsedLoots" string decides which
// toys may be picked, so a test that needs a known toy writes it before entering the scene. From
// there the step shows the box, taps fill the shared progress bar, and its completion saves the
// toy and starts the timed reveal.
class SurpriseBoxTest : public familytest::FamilyDreamTest {
protected:
    ZinnieSurpriseBoxController& Step() {
        auto step = MissionController::Instance->m_Sequence.at(0).As<ZinnieSurpriseBoxController>();
        // The helper returns a reference, so a missing step has to end the test with an exception
        // instead of being dereferenced.
        if (!step) throw std::runtime_error("no surprise box step");
        return *step;
    }
    static std::vector<std::string> Names(const std::vector<engine::Ref<SurpriseLoot>>& loots) {
        std::vector<std::string> names;
        for (auto& l : loots) names.push_back(l->TypeName());
        return names;
    }
    void Tap(SurpriseBox& box) {
        EventsContainer::OnClickSurpriseBox record;
        record.Value = engine::Ref<SurpriseBox>(&box);
        EventAggregator::Invoke(record);
    }
};

// Offered names are compared as whole vectors, so the order here must match the order in which the
// step returns its toys.
const std::vector<std::string> kAll = {"Bear", "Car", "Dog", "Donkey", "Headphones", "Phone", "Plane", "Rollers"};

TEST_F(SurpriseBoxTest, StoredToysAreOfferedOnlyWhenTheRoundHasLeftThem) {
    Enter(Zell::Scenes::ZinnieSurpriseBox);
    struct Case {
        const char* stored;  // nullptr: no key
        std::vector<std::string> offered;
        std::vector<std::string> kept;
    };
    // A new round starts when no toy is left to offer, not when the list reaches a certain length.
    // Eight names including "Unicorn" still leave Rollers, while nine names that cover every toy
    // bring all eight back and empty the list. Duplicates are kept as stored and remove their toy
    // once.
    const std::vector<Case> cases = {
        {nullptr, kAll, {}},
        {"Bear|Car|Dog|Donkey|Headphones|Phone|Plane", {"Rollers"},
         {"Bear", "Car", "Dog", "Donkey", "Headphones", "Phone", "Plane"}},
        {"Bear|Car|Dog|Donkey|Headphones|Phone|Plane|Rollers", kAll, {}},
        // A name of no toy here stays in the list and removes nothing.
        {"Unicorn|Bear", {"Car", "Dog", "Donkey", "Headphones", "Phone", "Plane", "Rollers"}, {"Unicorn", "Bear"}},
        {"Bear|Bear", {"Car", "Dog", "Donkey", "Headphones", "Phone", "Plane", "Rollers"}, {"Bear", "Bear"}},
        // Eight names, one stale: the toy still missing is offered, not a new round.
        {"Bear|Car|Dog|Donkey|Headphones|Phone|Unicorn|Plane", {"Rollers"},
         {"Bear", "Car", "Dog", "Donkey", "Headphones", "Phone", "Unicorn", "Plane"}},
        // Every toy found and a stale name more: a new round, never an empty pick.
        {"Bear|Car|Dog|Donkey|Headphones|Phone|Plane|Rollers|Unicorn", kAll, {}},
        {"", kAll, {""}},
    };
    for (const auto& c : cases) {
        if (c.stored)
            engine::Store().SetString("UsedLoots", c.stored);
        else
            engine::Store().DeleteKey("UsedLoots");
        // The load has to come before UsedLoot is read below, because a new round also clears that
        // list.
        const auto offered = Names(Step().LoadUsedLoots());
        EXPECT_EQ(offered, c.offered) << (c.stored ? c.stored : "<none>");
        EXPECT_EQ(Step().UsedLoot(), c.kept) << (c.stored ? c.stored : "<none>");
    }
}

TEST_F(SurpriseBoxTest, SixShakingTapsOpenTheBoxOnceAndTheFoundToyIsSaved) {
    // Seven of the eight toys are stored as used, which leaves the pick no choice but Rollers.
    engine::Store().SetString("UsedLoots", "Bear|Car|Dog|Donkey|Headphones|Phone|Plane");
    store->Save();
    Enter(Zell::Scenes::ZinnieSurpriseBox);
    auto& step = Step();
    ASSERT_TRUE(step.ChosenLoot());
    EXPECT_EQ(step.ChosenLoot()->TypeName(), "Rollers") << "the only toy left";
    step.ShowSurpriseBox();
    RunFor(1);
    auto& box = *step.m_surpriseBox;
    EXPECT_TRUE(box.clickAllowed) << "tappable once it arrived";
    Tap(box);
    EXPECT_TRUE(box.IsOpen);
    // Taps while the wrapping is on add nothing.
    Tap(box);
    RunFor(0.5f);
    EXPECT_EQ(ProgressBar::instance->Progress(), 0);
    // Called directly in place of the rubbing gesture. From here on the same click event counts
    // towards the bar.
    step.UnPackage();
    int openings = 0;
    EventAggregator::AddListener<EventsContainer::OnProgressBarComplete>(
        this, [&](const EventsContainer::OnProgressBarComplete&) { ++openings; });
    // Five taps give 5 x 0.17 = 0.85 and the sixth gives 1.02, so the check at the top of each
    // pass holds up to the last tap and completion follows it.
    for (int tap = 1; tap <= 6; ++tap) {
        EXPECT_FALSE(step.IsComplete()) << "before tap " << tap;
        Tap(box);
        RunFor(0.4f);
    }
    EXPECT_TRUE(step.IsComplete()) << "six times 0.17 fills the bar";
    EXPECT_EQ(openings, 1);
    EXPECT_EQ(Lines("Поиграли с игрушками"), 1);
    // Tries both ways to complete again: one more tap on the full bar and a direct call. The line
    // count must stay at one.
    Tap(box);
    RunFor(0.4f);
    step.ProgressComplete();
    EXPECT_EQ(Lines("Поиграли с игрушками"), 1) << "a second completion is ignored";
    StepFrames(2);
    EXPECT_EQ(SavedString("UsedLoots"), "Bear|Car|Dog|Donkey|Headphones|Phone|Plane|Rollers")
        << "saved at once, so a kill keeps it";
    // The listener captures the local counter by reference, so it must be gone before the test
    // body ends.
    EventAggregator::RemoveListener<EventsContainer::OnProgressBarComplete>(this);
}

TEST_F(SurpriseBoxTest, AnUnlockedToyShowsNoStickerAndTheRealTimeWaitsRunWhilePaused) {
    engine::Store().SetString("UsedLoots", "Bear|Car|Dog|Donkey|Headphones|Phone|Plane");
    // The book's key is a fixed prefix followed by the toy's type name. A value of 1 marks Rollers
    // as already unlocked, which is what keeps the sticker hidden later.
    engine::Store().SetInt("ContentBookZinnieSurpriseBoxRollers", 1);
    store->Save();
    Enter(Zell::Scenes::ZinnieSurpriseBox);
    auto& step = Step();
    auto toy = step.ChosenLoot();
    ASSERT_TRUE(toy);
    step.ProgressComplete();
    // With the time scale at 0, a wait on scaled time would never end. The toy is still hidden at
    // 0.9 s and visible at 1.1 s, so the wait must run on real time.
    engine::Time::SetTimeScale(0);
    RunFor(0.9f);
    EXPECT_FALSE(toy->GetSceneObject().ActiveSelf());
    RunFor(0.2f);
    EXPECT_TRUE(toy->GetSceneObject().ActiveSelf()) << "the 1 s before the reveal is real time";
    engine::Time::SetTimeScale(1);
    const float y0 = toy->GetTransform().Position().y;
    RunFor(1.05f);
    EXPECT_NEAR(toy->GetTransform().Position().y, y0 + 3, 1e-3) << "risen";
    // Counted from the moment time runs again, the panel is still absent at 3.35 s and due soon
    // after 3.75 s. That brackets a rise of about 1 s plus the 2.5 s wait.
    RunFor(2.3f);
    EXPECT_FALSE(CongratulationsShown());
    RunFor(0.4f);
    EXPECT_TRUE(RunUntil([] { return CongratulationsShown(); }, 0.2f)) << "2.5 s after the rise";
    EXPECT_FALSE(step.m_stickerObject->GetSceneObject().ActiveSelf()) << "no sticker for a known toy";
    EXPECT_TRUE(toy->IsHighlight());
}

}  // namespace
