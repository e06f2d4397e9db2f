#pragma once
// Mom's shipped laundry scene, opened, tapped and rubbed as GrandPa's are,
// with a finger that sews round the ring and shortcuts to each step.
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "game/frame/mission_controller.h"
#include "game/quests/laundry/ironing.h"
#include "game/quests/laundry/sewing.h"
#include "game/quests/laundry/shirts.h"
#include "game/quests/laundry/thread_search.h"
#include "game/quests/laundry/wash_panel.h"
#include "game/quests/laundry/washing.h"
#include "game/widgets/popup_buttons.h"
#include "tests/game/quests/grandpa/grandpa_fixture.h"

namespace laundrytest {

class LaundrySceneTest : public grandpatest::GrandpaSceneTest {
protected:
    static constexpr const char* SEW = "/Main Camera/SewMinigame";
    static constexpr const char* WASH = "/Main Camera/WashMinigame/Panel";
    static constexpr const char* IRONING = "/Main Camera/IroningMinigame/Panel";

    ShirtHandler& Shirt() { return Get<ShirtHandler>("/Shirt"); }
    SewMinigame& Sewing() { return Get<SewMinigame>(SEW); }
    WashMinigame& Panel() { return Get<WashMinigame>("/Main Camera/WashMinigame"); }
    MotherMissionSearchItems& Search() { return Get<MotherMissionSearchItems>("/Steps/MotherMissionSearchItems"); }

    static engine::Vector2 Screen(engine::Vector3 world) {
        const engine::Vector3 s = engine::Camera::Main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // The ring open, Mom at the clothes.
    void ToTheRing() {
        Enter(Zell::Scenes::MotherWashingRoomQuest);
        auto& first = Get<PopUpButton>("/Clothes/Shirt0");
        ASSERT_TRUE(RunUntil([&] { return first.clickAllowed; }, 8));
        RunFor(1.6f);
    }
    // The first shirt picked and Mom searching: the thread can be tapped.
    void ToTheSearch() {
        ToTheRing();
        Tap("/Clothes/Shirt0");
        ASSERT_TRUE(RunUntil([] { return StepIndex() == 1; }, 5));
        auto& thread = Get<PickableItem>("/Thread");
        ASSERT_TRUE(RunUntil([&] { return thread.clickAllowed; }, 8));
        RunFor(2.1f);  // the camera back in the room
    }
    // A locker's door opened when the thread hides behind it.
    void OpenThreadLocker() {
        const float x = Find("/Thread").GetTransform().Position().x;
        const std::string locker = std::abs(x - Find("/LockerLeft").GetTransform().Position().x) < 0.5f
                                       ? "/LockerLeft"
                                       : "/LockerRight";
        Tap(locker + "/CloseDoor");
    }
    // One press at the first hole of the seam, through the ring that way, back to it, then the lift.
    void SewRound(int start, int direction) {
        const auto& holes = Sewing().m_sewMinigameHoles;
        const int n = static_cast<int>(holes.size());
        std::vector<engine::Vector2> path;
        for (int k = 0; k <= n; ++k)
            path.push_back(Screen(holes[((start + direction * k) % n + n) % n]->GetTransform().Position()));
        test::Input::Press(path[0]);
        StepFrames(2);
        for (size_t i = 1; i < path.size(); ++i) {
            test::Input::MoveTo(path[i]);
            StepFrames(2);
        }
        test::Input::Release();
        StepFrames(2);
    }
};

}  // namespace laundrytest
