/*
 * Drives two countdowns. Button taps travel as OnClickTimerButton messages to the cooking dial,
 * which listens from ShowTimer until half a second after HideTimer. SetDuration is the one path
 * for changing the number: it raises the shared change event, then compares with the needed value.
 * A match locks the buttons, runs the dial to zero, hides it and calls OnComplete. The fridge
 * timer needs Activate before a tap can start it, and reports through its own events.
 */
#include "game/quests/kitchen/timers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/physics2d/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/time/time.h"
#include "framework/audio/audio_controller.h"
#include "game/frame/event_aggregator.h"
#include "game/quests/kitchen/kitchen_common.h"

using engine::Ref;

ENGINE_COMPONENT(CookingTimer, "CookingTimer");
ENGINE_COMPONENT(CookingTimerBtn, "CookingTimerBtn");
ENGINE_COMPONENT(Game::Quest::MotherQuest::KitchenRoom::Scripts::FridgeTimer,
                 "Game::Quest::MotherQuest::KitchenRoom::Scripts::FridgeTimer");
ENGINE_METHOD(CookingTimer, ShowTimer);
ENGINE_METHOD(CookingTimer, HideTimer);
ENGINE_METHOD(CookingTimer, SetNeedDuration);
ENGINE_METHOD(CookingTimer, PlusTime);
ENGINE_METHOD(CookingTimer, MinusTime);
ENGINE_METHOD(Game::Quest::MotherQuest::KitchenRoom::Scripts::FridgeTimer, Activate);

Ref<CookingTimer> CookingTimer::instance;
engine::Event<> CookingTimer::OnTimerValueChanged;
ENGINE_STATIC_RESET([] {
    CookingTimer::instance.Reset();
    CookingTimer::OnTimerValueChanged.Clear();
});

// ---- the cooking dial ----

void CookingTimer::Fields(engine::FieldVisitor& v) {
    v("m_timerText", m_timerText);
    v("m_timerTextOnScene", m_timerTextOnScene);
    v("m_timerOnScene", m_timerOnScene);
    v("m_cloud", m_cloud);
}

void CookingTimer::Awake() {
    instance = Ref<CookingTimer>(this);
    m_done = false;
    // -1 lies outside the dial's 0 to 6, so SetDuration(0) below cannot count as a match. The
    // listener is added before that call so that it already writes the text.
    m_needDuration = -1;
    OnTimerValueChanged.Add(engine::Action<>(this, &CookingTimer::UpdateUiTimer));
    SetDuration(0);
}

void CookingTimer::OnDestroy() {
    // The event is static and outlives this timer, so a handler left on it would point at a
    // destroyed object.
    OnTimerValueChanged.Remove(engine::Action<>(this, &CookingTimer::UpdateUiTimer));
}

void CookingTimer::SetDuration(float value) {
    m_duration = std::clamp(value, 0.0f, 6.0f);
    OnTimerValueChanged.Invoke();
    CheckNeedDuration();
}

void CookingTimer::UpdateUiTimer() {
    // Whole minutes, halves away from zero.
    const std::string text = std::to_string(std::lround(m_duration));
    if (m_timerText) m_timerText->SetText(text);
    if (m_timerTextOnScene) m_timerTextOnScene->SetText(text);
}

void CookingTimer::ShowTimer() {
    if (m_cloud) m_cloud->SetTrigger("PopUpCloud");
    EventAggregator::AddListener<EventsContainer::OnClickTimerButton>(
        this, [this](const EventsContainer::OnClickTimerButton& r) { TimerButton(r); });
}

void CookingTimer::HideTimer() {
    if (m_cloud) m_cloud->SetTrigger("HideCloudEmpty");
    Ref<CookingTimer> self(this);
    Kitchen::AfterRealtime(*this, 0.5f, [self] {
        if (!self) return;
        EventAggregator::RemoveListener<EventsContainer::OnClickTimerButton>(self.Get());
        if (auto action = self->OnComplete) action();
    });
}

void CookingTimer::PlusTime() {
    SetDuration(m_duration + 1);
    Zell::AudioController::PlaySound("interface", Zell::StreamGroup::FX, 1, false);
}

void CookingTimer::MinusTime() {
    SetDuration(m_duration - 1);
    Zell::AudioController::PlaySound("interface", Zell::StreamGroup::FX, 1, false);
}

void CookingTimer::TimerButton(const EventsContainer::OnClickTimerButton& record) {
    if (m_done || !record.Value) return;
    if (record.Value->ButtonType == CookingTimerBtn::BtnType::Minus)
        MinusTime();
    else
        PlusTime();
}

void CookingTimer::CheckNeedDuration() {
    // The exact comparison works because the dial moves from 0 in whole steps, so the needed value
    // must be a whole number from 0 to 6. It is tested only when the dial is set, not by
    // SetNeedDuration. m_done also keeps the countdown's own SetDuration calls from matching
    // again.
    if (m_done || m_duration != m_needDuration) return;
    const engine::Color green{0, 1, 0, 1};
    for (auto& text : GetSceneObject().GetComponentsInChildren<engine::WorldText>(true)) text->SetColor(green);
    if (m_timerOnScene)
        for (auto& text : m_timerOnScene->GetComponentsInChildren<engine::WorldText>(true)) text->SetColor(green);
    m_done = true;
    Ref<CookingTimer> self(this);
    Kitchen::AfterRealtime(*this, 0.6f, [self] {
        if (self) self->StartCoroutine(self->Countdown());
    });
}

engine::Routine CookingTimer::Countdown() {
    // The run down takes about 3 s from any start: 6 falls by 2 a second, 3 by 1.
    const float rate = m_duration / 3;
    while (m_duration != 0) {
        // The last step is cut off at 0, so the value lands exactly there and the loop ends.
        SetDuration(std::max(0.0f, m_duration - rate * engine::Time::Delta()));
        co_yield engine::NextFrame;
    }
    Ref<CookingTimer> self(this);
    // HideTimer waits another 0.5 s itself, so OnComplete comes about 1 s after the dial reaches
    // 0.
    Kitchen::AfterRealtime(*this, 0.5f, [self] {
        if (self) self->HideTimer();
    });
}

void CookingTimerBtn::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("ButtonType", ButtonType);
}

void CookingTimerBtn::Action() {
    EventAggregator::Invoke(EventsContainer::OnClickTimerButton{Ref<CookingTimerBtn>(this)});
}

// ---- the fridge countdown ----

namespace Game::Quest::MotherQuest::KitchenRoom::Scripts {

void FridgeTimer::Fields(engine::FieldVisitor& v) {
    v("_collider2D", _collider2D);
    v("_textMesh", _textMesh);
    v("_time", _time);
}

void FridgeTimer::Awake() {
    if (_collider2D) _collider2D->SetEnabled(false);
}

void FridgeTimer::Activate() {
    if (_collider2D) _collider2D->SetEnabled(true);
}

void FridgeTimer::OnColliderPointerUpAsButton() {
    // The collider itself is the armed flag: one tap starts the countdown, and the next needs a
    // new Activate.
    if (!_collider2D || !_collider2D->Enabled()) return;
    OnClicked.Invoke();
    _collider2D->SetEnabled(false);
    m_Running = true;
    StartCoroutine(Countdown());
}

// With the default 4 the text shows 4, 3, 2, 1 for a second each, then 0, so the end comes after
// about 4 s; a _time of 0 or less ends without a wait.
engine::Routine FridgeTimer::Countdown() {
    for (int t = _time; t >= 1; --t) {
        if (_textMesh) _textMesh->SetText(std::to_string(t));
        co_yield engine::WaitForSeconds{1};
    }
    if (_textMesh) _textMesh->SetText("0");
    m_Running = false;
    OnTimeCompleted.Invoke();
}

}  // namespace Game::Quest::MotherQuest::KitchenRoom::Scripts
