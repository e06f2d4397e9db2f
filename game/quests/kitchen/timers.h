#pragma once
// The kitchen's two timers: the cooking dial whose plus and minus buttons set
// 0 to 6 minutes and which runs down once the needed number is set (a scene
// wires its show, hide and needed number), and the fridge countdown that the
// fridge step arms and the player starts with a tap.
#include <memory>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/reflect/enum_info.h"
#include "engine/routine/routine.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"

namespace engine {
class WorldText;
namespace anim {
class Animator;
}
namespace physics2d {
class Collider;
}
}  // namespace engine

class CookingTimer : public engine::Behaviour {
public:
    static engine::Ref<CookingTimer> instance;
    static engine::Event<> OnTimerValueChanged;

    float Duration() const { return m_duration; }
    // Clamped to 0..6; every call raises the change and checks the needed value.
    void SetDuration(float value);
    void SetNeedDuration(float value) { m_needDuration = value; }
    bool Done() const { return m_done; }

    void UpdateUiTimer();
    void ShowTimer();
    void HideTimer();
    void PlusTime();
    void MinusTime();
    void TimerButton(const EventsContainer::OnClickTimerButton& record);

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::WorldText> m_timerText;
    engine::Ref<engine::WorldText> m_timerTextOnScene;
    engine::Ref<engine::SceneObject> m_timerOnScene;
    engine::Ref<engine::anim::Animator> m_cloud;
    engine::Action<> OnComplete;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void CheckNeedDuration();
    engine::Routine Countdown();

    float m_needDuration = -1;
    float m_duration = 0;
    bool m_done = false;
};

class CookingTimerBtn : public ActionItemBase {
public:
    ENGINE_NESTED_ENUM(BtnType, (Plus, 0), (Minus, 1))

    void Action() override;
    void Fields(engine::FieldVisitor& v) override;

    BtnType ButtonType = BtnType::Plus;
};

namespace Game::Quest::MotherQuest::KitchenRoom::Scripts {

class FridgeTimer : public engine::Behaviour {
public:
    // The touch area answers from now on.
    void Activate();
    bool Running() const { return m_Running; }

    void Fields(engine::FieldVisitor& v) override;
    // Scene data cannot switch a collider off: the touch area goes off here.
    void Awake() override;
    void OnColliderPointerUpAsButton() override;

    engine::Ref<engine::physics2d::Collider> _collider2D;
    engine::Ref<engine::WorldText> _textMesh;
    int _time = 4;
    engine::Event<> OnClicked;
    engine::Event<> OnTimeCompleted;

private:
    engine::Routine Countdown();
    bool m_Running = false;
};

}  // namespace Game::Quest::MotherQuest::KitchenRoom::Scripts
