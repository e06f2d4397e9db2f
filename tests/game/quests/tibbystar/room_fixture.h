/*
 * Plays the room by taps and drags and reads the progress back from two places: the messages of
 * the TibbyQuest analytics events, gathered in one list, and the mission controller's step index.
 * Enter has to run first, as it loads the scene and makes the events arrive. The step helpers then
 * follow the order of the quest: the toys end at index 2, the album at 3 and the tidying at 4,
 * where the pyjamas begin. Most moves are checked by counting messages before and after, so a move
 * that does nothing fails on the spot.
 */
#pragma once
// The shipped TibbyStarQuest scene played headless, with the player's moves
// of each step: drags of wished toys, the album and a pencil, taps on the
// toys to tidy, the wished pyjamas and the switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/app.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/store/key_value_store.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "framework/analytics/analytics_manager.h"
#include "framework/scenes/scene_loader.h"
#include "game/frame/characters.h"
#include "game/frame/fsm.h"
#include "game/frame/light_switch.h"
#include "game/frame/mission_controller.h"
#include "game/quests/tibbystar/cleaning.h"
#include "game/quests/tibbystar/painting.h"
#include "game/quests/tibbystar/pajamas.h"
#include "game/quests/tibbystar/play_with_toys.h"
#include "game/quests/tibbystar/toys.h"
#include "game/widgets/draw_erase_mask.h"
#include "tests/support/input.h"
#include "tests/support/shipped_game.h"

namespace tibbytest {

using Characters::TibbyStar;
using Enums::TibbyState;

class TibbyRoomTest : public test::ShippedGameTest {
protected:
    void SetUp() override {
        ShippedGameTest::SetUp();
        Zell::AnalyticsManager::AddOnLogEvent(m_Handler);
    }
    void TearDown() override {
        // The handler captures this fixture, so it must be taken out before the fixture is gone,
        // or a later event would call into a dead object.
        Zell::AnalyticsManager::RemoveOnLogEvent(m_Handler);
        ShippedGameTest::TearDown();
    }

    void Enter() {
        runtime().Start();
        ASSERT_TRUE(ReachScene("MainMenu", 5));
        // The analytics facade hands events on only on a phone; the start-up checks stay the desktop's.
        auto config = engine::App::Config();
        config.platform = engine::RuntimePlatform::Android;
        engine::App::Configure(config);
        // Seeded before the scene loads, so the draws made while it is set up repeat from run to
        // run too.
        engine::Random::Seed(20261227);
        Zell::SceneLoader::SwitchToScene(Zell::Scenes::TibbyStarQuest);
        ASSERT_TRUE(ReachScene("TibbyStarQuest", 5));
        // Waits until no UI graphic lies under this point, since one left over from the scene
        // change could catch the first tap.
        ASSERT_TRUE(RunUntil([] { return engine::ui::EventSystem::RaycastGraphics({640, 360}).empty(); }, 3));
    }

    // Holds only for the camera's present place; a point kept while the camera moves no longer
    // matches the object.
    static engine::Vector2 Screen(engine::Vector3 world) {
        auto p = engine::Camera::Main()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    void DragTo(engine::Transform& item, engine::Vector3 to) {
        const engine::Vector2 a = Screen(item.Position());
        const engine::Vector2 b = Screen(to);
        // Thirteen points, from the item to the target in twelve equal parts. Both ends are worked
        // out once, so neither may move during the drag.
        std::vector<engine::Vector2> path;
        for (int i = 0; i <= 12; ++i) path.push_back(a + (b - a) * (static_cast<float>(i) / 12));
        test::Input::Drag(path);
        // Two frames more than there are points, so the release is handled before the caller looks
        // at the result.
        StepFrames(static_cast<int>(path.size()) + 2);
    }
    void Tap(const engine::Transform& item) {
        const engine::Vector3 p = item.Position();
        ASSERT_TRUE(test::Input::TapWorld({p.x, p.y}));
        StepFrames(3);
    }
    // Gives -1 while there is no mission controller, so it can be polled during a scene change.
    int StepIndex() const { return MissionController::Instance ? MissionController::Instance->CurrentIndex() : -1; }
    std::vector<std::string> Starting(const std::string& prefix) const {
        std::vector<std::string> out;
        // Searching backwards from position 0 can only match at the start of the message, which
        // makes this a test for the prefix.
        for (auto& m : messages)
            if (m.rfind(prefix, 0) == 0) out.push_back(m);
        return out;
    }

    void PlayFourToys(bool openShelves = true);
    // The pencil first unless the album is asked for first.
    void PaintTheAlbum(bool albumFirst = false);
    void StartPainting(bool albumFirst);
    void TidyTheToys();
    void PyjamasAndLightsOut();

    std::vector<std::string> messages;
    Zell::AnalyticsManager::EventHandler m_Handler{[this](const std::string& name, const Zell::AnalyticsFields& f) {
        if (name != "TibbyQuest") return;
        const auto* v = f.Find("message");
        // An event without the field is kept as an empty text, which matches none of the prefixes
        // asked for.
        messages.push_back(v ? Zell::AnalyticsValueText(*v) : "");
    }};
};

inline void TibbyRoomTest::PlayFourToys(bool openShelves) {
    auto controller = TibbyStarToysController::instance;
    auto step = MissionController::Instance->GetMission<TibbyStarMissionPlayWithToys>();
    ASSERT_TRUE(controller && step);
    if (openShelves) {
        // Each shelf lets its toy out to join the wished ones.
        Tap(Find("/Shelves/ShelfLeft").GetTransform());
        Tap(Find("/Shelves/ShelfRight").GetTransform());
        // Both toys must have joined the list before the loop, which chooses from the wished and
        // the additional toys together.
        ASSERT_TRUE(RunUntil([&] { return controller->m_AdditionalToys.size() == 2; }, 2));
    }
    // Limits the passes, including those that only wait for a hint, so a toy that never becomes
    // ready ends in a failed check and not in an endless loop.
    int guard = 0;
    while (Starting("PlayWith ").size() < 4 && ++guard < 20) {
        // She must have finished the last play, be in the waiting state and have no next state
        // lined up; a toy dropped while she is about to change state might not be taken.
        ASSERT_TRUE(RunUntil(
            [&] { return !step->m_IsPlaying && TibbyStateNow() == TibbyState::WaitToyStay && TibbyNextState() == TibbyState::None; },
            15))
            << "she waits for a toy";
        // Collected anew on each pass, because the controller's lists can change between plays.
        std::vector<engine::Ref<TibbyStarToys>> all = controller->m_Toys;
        all.insert(all.end(), controller->m_AdditionalToys.begin(), controller->m_AdditionalToys.end());
        // The loop does not stop at the first match, so the last suitable toy is taken. One still
        // moving in a tween is left out, as the drag would start where it no longer is.
        engine::Ref<TibbyStarToys> toy;
        for (auto& t : all)
            if (t && t->TibbyWantToPlay && t->Drag() && t->Drag()->m_CanDrag && t->GetSceneObject().ActiveInHierarchy() &&
                !engine::tween::IsTweening(t->GetTransform()))
                toy = t;
        if (!toy) {
            RunFor(11);  // the hint offers a wished toy
            continue;
        }
        const size_t before = Starting("PlayWith ").size();
        DragTo(toy->GetTransform(), TibbyStar::instance->GetTransform().Position());
        // Exactly one new message: none means the drop missed, two would mean it counted twice.
        ASSERT_EQ(Starting("PlayWith ").size(), before + 1) << "dropping " << toy->Name() << " on her plays it";
    }
    ASSERT_TRUE(RunUntil([&] { return StepIndex() == 2; }, 10)) << "a full bar ends the play";
}

inline void TibbyRoomTest::PaintTheAlbum(bool albumFirst) {
    StartPainting(albumFirst);
    auto mask = DrawAndErase::ControllerMask::instance;
    ASSERT_TRUE(mask);
    // The masks are set up some time after the album is chosen, and strokes made before that would
    // wipe nothing.
    ASSERT_TRUE(RunUntil([&] { return !mask->cameraMasks.empty() && mask->cameraMasks[0]->active(); }, 6));
    auto picture = Find("/AlbumMiniGame/Picture").GetComponent<engine::SpriteRenderer>();
    const engine::Bounds b = picture->Bounds();
    // One sweep may leave gaps, so up to three are made; the loop ends early once the completion
    // has been reported.
    for (int pass = 0; pass < 3 && Starting("PaintingComplete").empty(); ++pass) {
        std::vector<engine::Vector2> path;
        const int cols = 16, rows = 12;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                // Odd rows run backwards: row 0 ends at column 15 and row 1 starts there, so the
                // stroke never jumps across the picture.
                const int cc = r % 2 ? cols - 1 - c : c;
                // Aims at the middle of each cell: with 16 columns the first point lies 1/32 of
                // the width in from the left edge and the last 31/32.
                const float x = b.center.x - b.extents.x + (cc + 0.5f) * 2 * b.extents.x / cols;
                const float y = b.center.y - b.extents.y + (r + 0.5f) * 2 * b.extents.y / rows;
                path.push_back(Screen({x, y, 0}));
            }
        // All 16 x 12 = 192 points go into one drag, so the finger stays down for the whole sweep.
        test::Input::Drag(path);
        StepFrames(static_cast<int>(path.size()) + 2);
    }
    ASSERT_EQ(Starting("PaintingComplete").size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return StepIndex() == 3; }, 6)) << "the album spins away and the step ends";
}

inline void TibbyRoomTest::StartPainting(bool albumFirst) {
    auto& pencil = Find("/Palette/PencilRed").GetTransform();
    auto& album = Find("/Albums/AlbumBlue").GetTransform();
    if (albumFirst) {
        Tap(album);
        // The palette comes forward once the album is in her hand.
        RunFor(2);
        Tap(pencil);
    } else {
        // In this order no pause is needed between the two taps.
        Tap(pencil);
        Tap(album);
    }
}

inline void TibbyRoomTest::TidyTheToys() {
    auto step = MissionController::Instance->GetMission<TibbyStarMissionCleaning>();
    int guard = 0;
    while (StepIndex() == 3 && ++guard < 30) {
        auto toy = step->Waiting();
        // Either no toy is waiting or the one there is not yet to be collected; half a second
        // later the step is asked again, and that pass counts towards the limit of 30.
        if (!toy || !toy->NeedCollect) {
            RunFor(0.5f);
            continue;
        }
        const size_t before = Starting("CleanToy ").size();
        // The tap aims at the toy's present position, so the toy has to be at rest first.
        ASSERT_TRUE(RunUntil([&] { return !engine::tween::IsTweening(toy->GetTransform()); }, 3));
        Tap(toy->GetTransform());
        ASSERT_EQ(Starting("CleanToy ").size(), before + 1) << "a tap sends " << toy->Name() << " home";
        RunFor(0.3f);
    }
    // The loop can also end at its limit, and then this wait is what fails.
    ASSERT_TRUE(RunUntil([&] { return StepIndex() == 4; }, 5));
}

inline void TibbyRoomTest::PyjamasAndLightsOut() {
    auto pajamas = TibbyStarPajamasController::instance;
    ASSERT_TRUE(pajamas);
    // The wished pair is asked from the controller, so the helper works whichever one was drawn.
    auto wished = pajamas->pajamas[static_cast<size_t>(pajamas->IndexPajamasTibbyWants())];
    Tap(wished->GetTransform());
    ASSERT_EQ(Starting("TakePajama").size(), 1u);
    auto& sw = Find("/Switch");
    auto item = sw.GetComponent<Switch>();
    // The switch takes no taps until she is there, and the walk gets up to 25 s.
    ASSERT_TRUE(RunUntil([&] { return item->clickAllowed; }, 25)) << "she walks to the switch";
    // The sleep mark is already stored at this point, before the switch is touched.
    EXPECT_EQ(engine::Store().GetInt("TibbyStarSleep"), 1);
    RunFor(3);  // the camera has followed her
    Tap(sw.GetTransform());
    Tap(sw.GetTransform());
}

}  // namespace tibbytest
