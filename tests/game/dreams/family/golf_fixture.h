#pragma once
// The two golf dreams played as a child would: every tenth of a second the
// first flying item on screen that was not hit yet is tapped, until the
// round ends.
#include <cmath>
#include <stdexcept>
#include <vector>

#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"
#include "game/frame/mission_controller.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace familytest {

class GolfDreamFixture : public FamilyDreamTest {
protected:
    // The scene's one step.
    template <class T>
    static T& StepAs() {
        auto step = MissionController::Instance->m_Sequence.at(0).As<T>();
        if (!step) throw std::runtime_error("the scene's step is of another kind");
        return *step;
    }
    // What a tap on the item publishes.
    static void Hit(const engine::Ref<ActionItemBase>& item) {
        EventsContainer::OnItemClick<ActionItemBase> record;
        record.Value = item;
        EventAggregator::Invoke(record);
    }
    // The taps made; `items` are read anew each turn.
    template <class Step, class Items>
    int TapThroughTheRound(const Step& step, Items&& items) {
        int taps = 0;
        for (float played = 0; step.InGame() && played < 60; played += 0.1f) {
            for (const auto& item : items()) {
                const auto p = item->GetTransform().Position();
                // On screen, below the timer and score row.
                if (item->IsMove() && !item->clicked && std::fabs(p.x) < 7.5f && p.y < 3 && p.y > -4.5f) {
                    TapAt(p);
                    ++taps;
                    break;
                }
            }
            RunFor(0.1f);
        }
        return taps;
    }
    // The round's end: the result panel, the best saved under the scene's
    // name, and its button back to the bedroom.
    void EndsInTheResultAndBack(int score, const char* scene, const char* bedroom) {
        ASSERT_TRUE(RunUntil([] { return ResultShown(); }, 3));
        EXPECT_EQ(SavedInt(scene), score);
        RunFor(4);
        TapUi(Find("/ResultPanel/Panel/Button"));
        EXPECT_TRUE(ReachScene(bedroom, 5)) << "the panel leads back to the bedroom";
    }
    void EscapeLeavesFor(const char* bedroom) {
        test::Input::Back();
        StepFrames(2);
        EXPECT_TRUE(ReachScene(bedroom, 5));
    }
};

}  // namespace familytest
