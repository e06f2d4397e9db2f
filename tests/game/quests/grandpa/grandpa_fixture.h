#pragma once
// GrandPa's shipped quest scene, opened headless on the fake clock, with
// shortcuts to each of its steps.
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "framework/audio/audio_controller_base.h"
#include "game/frame/mission_controller.h"
#include "game/quests/grandpa/cleaning.h"
#include "game/quests/grandpa/easel_painting.h"
#include "game/quests/grandpa/framing.h"
#include "game/quests/grandpa/tube_search.h"
#include "game/widgets/draw_erase_mask.h"
#include "tests/game/quests/father/father_fixture.h"

namespace grandpatest {

class GrandpaSceneTest : public fathertest::FatherSceneTest {
protected:
    GranddadMissionSearchTube& Search() { return Get<GranddadMissionSearchTube>("/Steps/GranddadMissionSearchTube"); }
    GranddadMissionEaselAndTube& Painting() {
        return Get<GranddadMissionEaselAndTube>("/Steps/GranddadMissionEaselAndTube");
    }
    GranddadMissionCleaning& Cleaning() { return Get<GranddadMissionCleaning>("/Steps/GranddadMissionCleaning"); }
    GranddadMissionFrame& Framing() { return Get<GranddadMissionFrame>("/Steps/GranddadMissionFrame"); }
    // A finger rubbing over the sprite row by row, one frame a point.
    void Wipe(engine::SpriteRenderer& sprite, int cols = 12, int rows = 8) {
        const engine::Bounds b = sprite.Bounds();
        auto camera = engine::Camera::Main();
        std::vector<engine::Vector2> path;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const int cc = r % 2 ? cols - 1 - c : c;
                const float x = b.center.x - b.extents.x + (cc + 0.5f) * 2 * b.extents.x / cols;
                const float y = b.center.y - b.extents.y + (r + 0.5f) * 2 * b.extents.y / rows;
                const engine::Vector3 screen = camera->WorldToScreenPoint({x, y, 0});
                path.push_back({screen.x, screen.y});
            }
        test::Input::Drag(path);
        StepFrames(static_cast<int>(path.size()) + 2);
    }
    static int StepIndex() { return MissionController::Instance->CurrentIndex(); }
    static bool Playing(const std::string& clip) { return Zell::Audio::AudioControllerBase::IsSoundPlaying(clip); }

    // GrandPa has reached his place and the tubes count.
    void ToSearch() {
        Enter(Zell::Scenes::GranddadQuest);
        ASSERT_TRUE(RunUntil([&] { return Search().IsStartMission(); }, 10));
    }
    // Every tube found at once (the bus record a tap raises).
    void FindAllTubes() {
        const std::vector<engine::Ref<Tube>> tubes = Search().m_Tubes;
        for (auto& tube : tubes) tube->Action();
    }
    void ToPainting() {
        ToSearch();
        FindAllTubes();
        ASSERT_TRUE(RunUntil([] { return StepIndex() == 1; }, 5));
    }
    void EmptyAllJars() {
        for (auto& jar : std::vector<engine::Ref<GranddadPaintJar>>(Painting().m_PaintJar))
            while (jar->CountBrush() > 0) jar->Action();
    }
    void ToCleaning() {
        ToPainting();
        EmptyAllJars();
        ASSERT_TRUE(RunUntil([] { return StepIndex() == 2; }, 8));
    }
    void ToFraming() {
        ToCleaning();
        // As the mask reports when the last blot is wiped.
        DrawAndErase::ControllerMask::instance->OnComplete.Invoke();
        ASSERT_TRUE(RunUntil([] { return StepIndex() == 3; }, 1));
    }
};

}  // namespace grandpatest
