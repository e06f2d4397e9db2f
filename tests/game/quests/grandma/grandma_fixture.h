/*
 * Opens GrandMa's quest and plays it forward to a chosen step. The shortcuts build on each other:
 * ToSorting runs ToSearch, which runs ToWood, and each waits for the step to be ready before it
 * returns, so a test calls just the one it needs. They trigger wood and photos through Action,
 * while DragPhoto moves a real finger through the test input. Scene objects are found by path or
 * by their static instance, so the accessors work only once the quest scene is loaded.
 */
#pragma once
// GrandMa's shipped quest scene, opened headless on the fake clock, with
// shortcuts to each of its steps.
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "framework/audio/audio_controller_base.h"
#include "game/frame/mission_controller.h"
#include "game/quests/grandma/album_sorting.h"
#include "game/quests/grandma/bedtime.h"
#include "game/quests/grandma/fireplace.h"
#include "game/quests/grandma/photo_search.h"
#include "tests/game/quests/father/father_fixture.h"

namespace grandmatest {

class GrandmaSceneTest : public fathertest::FatherSceneTest {
protected:
    GrandmotherMissionStart& Start() { return Get<GrandmotherMissionStart>("/Steps/GrandmotherMissionStart"); }
    GrandmotherPhotoController& Photos() { return *GrandmotherPhotoController::instance; }
    GrandmotherAlbumMinigame& Album() { return *GrandmotherAlbumMinigame::instance; }
    static int StepIndex() { return MissionController::Instance->CurrentIndex(); }
    static bool Playing(const std::string& clip) { return Zell::Audio::AudioControllerBase::IsSoundPlaying(clip); }
    // The test input takes screen points, while the scene works in world units. The main camera
    // converts between them, so it must exist by then.
    static engine::Vector2 Screen(const engine::Vector3& world) {
        const engine::Vector3 s = engine::Camera::Main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }

    void ToWood() {
        Enter(Zell::Scenes::GrandmotherQuest);
        ASSERT_TRUE(RunUntil([&] { return Start().CurrentState() == GrandmotherMissionStart::State::Wood; }, 12));
    }
    void ToSearch() {
        ToWood();
        // Walks a copy, because pieces leave m_Woods as they land.
        for (auto& wood : std::vector<engine::Ref<GrandmotherWood>>(Start().m_Woods)) wood->Action();
        ASSERT_TRUE(RunUntil([] { return StepIndex() == 1; }, 3));
    }
    void FindAllPhotos() {
        for (auto& photo : std::vector<engine::Ref<GrandmotherPhoto>>(Photos().m_Photos)) photo->Action();
    }
    // The large album has grown in and the photos can be picked up.
    void ToSorting() {
        ToSearch();
        FindAllPhotos();
        ASSERT_TRUE(RunUntil([] { return StepIndex() == 2; }, 3));
        // The step index changes before the album has grown, so the wait goes on until the first
        // photo can be dragged.
        ASSERT_TRUE(RunUntil([&] { return Album().m_Photos.front()->m_CanDrag; }, 4));
    }
    // A finger from the photo to the point, one frame a step; released there unless told.
    void DragPhoto(GrandmotherPhotoMinigame& photo, engine::Vector3 to, bool release = true, int steps = 10) {
        const engine::Vector3 from = photo.GetTransform().Position();
        test::Input::Press(Screen(from));
        StepFrames(1);
        for (int i = 1; i <= steps; ++i) {
            // Each point is worked out from the fixed start, so rounding does not add up and the
            // last step hits the target exactly. From x = -5 to -2 in ten steps the finger moves
            // 0.3 a frame. Without the cast, i / steps would be 0 until the end and the finger
            // would jump.
            test::Input::MoveTo(Screen(from + (to - from) * (static_cast<float>(i) / steps)));
            StepFrames(1);
        }
        // The finger stays pressed for the caller, who has to call Release before starting another
        // drag.
        if (!release) return;
        test::Input::Release();
        StepFrames(2);
    }
    static engine::Vector3 PageOf(GrandmotherPageAlbum::PageAlbum page) {
        // A point on each page in world units: Mother's on the left, Father's on the right.
        return page == GrandmotherPageAlbum::PageAlbum::Mother ? engine::Vector3{-2.0f, 0.5f, 0}
                                                               : engine::Vector3{2.0f, 0.5f, 0};
    }
};

}  // namespace grandmatest
