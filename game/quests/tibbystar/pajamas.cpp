/*
 * Runs the bedtime step from the choice of pyjamas to the dark room. The controller marks one pair
 * as wanted at load; the step shows it in the cloud, accepts only that pair, dresses Tibby Star
 * and walks her to the switch through a chain of tweens and delays. m_CurrentState opens the
 * switch only after she has arrived, and m_LightOff closes the choice for good. The step ends on
 * the light-off event and not on the tap itself.
 */
#include "game/quests/tibbystar/pajamas.h"

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/random.h"
#include "engine/render/particles.h"
#include "engine/store/key_value_store.h"
#include "engine/tween/shortcuts.h"
#include "framework/core/buffer_manager.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/layer_controller.h"
#include "game/frame/light_switch.h"
#include "game/frame/tween_extensions.h"
#include "game/quests/tibbystar/play_with_toys.h"
#include "game/quests/tibbystar/room_voice.h"
#include "game/tutorials/hints.h"
#include "game/widgets/small_widgets.h"
#include "game/widgets/wish_cloud.h"

ENGINE_COMPONENT(TibbyStarPajamas, "TibbyStarPajamas");
ENGINE_COMPONENT(TibbyStarPajamasController, "TibbyStarPajamasController");
ENGINE_COMPONENT(TibbyStarMissionChoicePajamas, "TibbyStarMissionChoicePajamas");
ENGINE_COMPONENT(Dozeland::Tibby::TibbyStarMissionCompletedSave, "Dozeland::Tibby::TibbyStarMissionCompletedSave");
ENGINE_METHOD(TibbyStarMissionChoicePajamas, LightOff);

engine::Ref<TibbyStarPajamasController> TibbyStarPajamasController::instance;
ENGINE_STATIC_RESET([] { TibbyStarPajamasController::instance.Reset(); });

using Characters::TibbyStar;
using PairRef = engine::Ref<TibbyStarPajamas>;

namespace {
// Written both by LightOff and by TibbyStarMissionCompletedSave, so they must share one key.
constexpr const char* kCompletedKey = "TibbyQuestCompleted";
}

// ---- pyjamas ----

void TibbyStarPajamas::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("Skin", Skin);
    v("IsTibbyWants", IsTibbyWants);
}

void TibbyStarPajamas::OnEnable() {
    EventAggregator::AddListener<EventsContainer::OnHelperCall<TibbyStarPajamas>>(
        this, {this, &TibbyStarPajamas::HelperCall});
    EventAggregator::AddListener<EventsContainer::OnHelperOff<TibbyStarPajamas>>(
        this, {this, &TibbyStarPajamas::HelperDisable});
}

void TibbyStarPajamas::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnHelperCall<TibbyStarPajamas>>(this);
    EventAggregator::RemoveListener<EventsContainer::OnHelperOff<TibbyStarPajamas>>(this);
}

// Only announces the pick; TakePajamas decides whether this is the right pair and the right
// moment.
void TibbyStarPajamas::Action() {
    EventAggregator::Invoke(EventsContainer::OnPickPajamas{PairRef(this)});
}

// The call goes to every listening pair, but only the wanted one answers, and not while it is
// already pulsing.
void TibbyStarPajamas::HelperCall(const EventsContainer::OnHelperCall<TibbyStarPajamas>&) {
    if (!IsTibbyWants || m_HelperTween.IsActive()) return;
    m_HelperTween = TweenExtensions::Pulse(GetTransform(), 1.1f, 1);
}

void TibbyStarPajamas::HelperDisable(const EventsContainer::OnHelperOff<TibbyStarPajamas>&) {
    TweenExtensions::StopPulseAtRest(m_HelperTween);
}

engine::tween::Tween TibbyStarPajamas::MoveToPosition(float x, float y, float duration) {
    return engine::tween::Move(GetTransform(), {x, y, 0}, duration);
}

void TibbyStarPajamasController::Fields(engine::FieldVisitor& v) {
    v("pajamas", pajamas);
}

// Must run before Mission reads the index for the cloud. One drawn pair is flagged; with three
// pairs, a draw of 2 marks the last. An empty list draws nothing.
void TibbyStarPajamasController::Awake() {
    instance = engine::Ref<TibbyStarPajamasController>(this);
    if (pajamas.empty()) return;
    m_IndexPajamasTibbyWants = engine::Random::Range(0, static_cast<int>(pajamas.size()));
    if (auto& pair = pajamas[static_cast<size_t>(m_IndexPajamasTibbyWants)]) pair->IsTibbyWants = true;
}

// ---- the step ----

void TibbyStarMissionChoicePajamas::Fields(engine::FieldVisitor& v) {
    v("m_TimeDelayForHelp", m_TimeDelayForHelp);
    v("m_SwitchSkinParticle", m_SwitchSkinParticle);
    v("m_Switch", m_Switch);
    v("m_SwitchOffHelper", m_SwitchOffHelper);
    v("m_NearChairPosition", m_NearChairPosition);
    v("m_SwitchX", m_SwitchX);
}

void TibbyStarMissionChoicePajamas::Awake() {
    m_CurrentState = State::ChoicePajamas;
}

void TibbyStarMissionChoicePajamas::OnEnable() {
    MissionBase::OnEnable();
    EventAggregator::AddListener<EventsContainer::OnPickPajamas>(this, {this, &TibbyStarMissionChoicePajamas::TakePajamas});
    EventAggregator::AddListener<EventsContainer::OnLightOff>(this, {this, &TibbyStarMissionChoicePajamas::EndQuest});
}

void TibbyStarMissionChoicePajamas::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnPickPajamas>(this);
    EventAggregator::RemoveListener<EventsContainer::OnLightOff>(this);
}

// A sitting Tibby Star is stood up first and then placed beside the chair, so that the later walk
// starts from the floor.
void TibbyStarMissionChoicePajamas::Mission() {
    auto tibby = TibbyStar::instance;
    if (tibby && TibbyStateNow() == Enums::TibbyState::Sitting) {
        tibby->SitInChair(false);
        if (m_NearChairPosition) tibby->GetTransform().SetPosition(m_NearChairPosition->Position());
    }
    // Until this is set TakePajamas refuses picks, so a tap before the step begins has no effect.
    m_TibbyReadyToWear = true;
    if (tibby) tibby->SetOrderInLayer(1000);
    TibbyRoom::Voice(m_Voice, "ts_dz-29");
    if (auto cloud = WishCloud::instance) {
        // Without a controller the cloud falls back to the first picture.
        const int wished = TibbyStarPajamasController::instance
                               ? TibbyStarPajamasController::instance->IndexPajamasTibbyWants()
                               : 0;
        cloud->ShowElement(2, wished);
        cloud->Show();
    }
    ReloadCoroutine(PajamasHint());
}

engine::Routine TibbyStarMissionChoicePajamas::PajamasHint() {
    co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
    EventAggregator::Invoke<EventsContainer::OnHelperCall<TibbyStarPajamas>>();
}

// Repeats until LightOff disables the helper routine; the wait comes first in each round, so the
// voice and finger never appear at once.
engine::Routine TibbyStarMissionChoicePajamas::SwitchHint() {
    while (true) {
        co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
        TibbyRoom::Voice(m_Voice, "ts_dz-21");
        if (m_Switch) FingerHelper::Show(0, m_Switch->GetTransform().Position(), 45, 1);
    }
}

void TibbyStarMissionChoicePajamas::TakePajamas(const EventsContainer::OnPickPajamas& record) {
    PairRef pair = record.Value;
    // The state stays at ChoicePajamas until she reaches the switch, so it does not stop a second
    // tap during the flight; switching off the pair's click below does.
    if (!pair || m_LightOff || m_CurrentState != State::ChoicePajamas || !pair->IsTibbyWants ||
        !m_TibbyReadyToWear || !pair->clickAllowed)
        return;
    auto tibby = TibbyStar::instance;
    if (!tibby) return;
    pair->SetClick(false);
    EventAggregator::Invoke<EventsContainer::OnHelperOff<TibbyStarPajamas>>();
    TibbyRoom::Report("TakePajama");
    // The switch hint starts counting here, before 5.35 seconds of flight, dressing and talk (1 +
    // 0.85 + 1.5 + 2) and the walk that follows.
    ReloadCoroutine(SwitchHint());
    if (auto cloud = WishCloud::instance) cloud->Hide();
    // The target lies 1.1 above her position and the pair first rises to 4 above that: with her at
    // y = -2, it goes to 3.1 and then drops to -0.9.
    const engine::Vector3 body = tibby->GetTransform().Position() + engine::Vector3{0, 1.1f, 0};
    LayerController::SetOrderInLayer(pair->GetSceneObject(), 1200);
    engine::Ref<TibbyStarMissionChoicePajamas> self(this);
    // The drop and the growth last the same 0.85 seconds, so the growth's completion also marks
    // the landing.
    pair->MoveToPosition(body.x, body.y + 4, 1).OnComplete([self, pair, body] {
        if (!self || !pair) return;
        if (auto t = TibbyStar::instance) t->Dress();
        pair->MoveToPosition(body.x, body.y, 0.85f);
        engine::tween::Scale(pair->GetTransform(), 1.2f, 0.85f)
            .SetEase(engine::tween::Ease::InOutBack)
            .OnComplete([self, pair, body] {
                if (self && pair) self->Dressed(pair, body);
            });
    });
}

// Callers must pass a live pair. The particles get order 1300, in front of the pair at 1200 and
// Tibby Star at 1000, and start before the pair is hidden and her skin changes.
void TibbyStarMissionChoicePajamas::Dressed(PairRef pair, engine::Vector3 body) {
    for (auto& particle : m_SwitchSkinParticle) {
        if (!particle) continue;
        particle->GetTransform().SetPosition(body);
        LayerController::SetOrderInLayer(particle->GetSceneObject(), 1300);
        particle->Play();
    }
    pair->GetSceneObject().SetActive(false);
    if (auto tibby = TibbyStar::instance) tibby->SetSkin(pair->Skin);
    Zell::BufferManager::SetVar<int>("TibbySkin", pair->Skin);
    engine::Ref<TibbyStarMissionChoicePajamas> self(this);
    // The rest is a chain of waits, and each link checks again that the step still exists and has
    // not ended in the meantime.
    engine::tween::DelayedCall(1.5f, [self] {
        if (!self || self->IsEnd()) return;
        if (auto tibby = TibbyStar::instance) tibby->Yawn();
        TibbyRoom::Voice(self->m_Voice, "ts_dz-30");
        engine::tween::DelayedCall(2, [self] {
            if (!self || self->IsEnd()) return;
            TibbyRoom::Voice(self->m_Voice, "ts_dz-31");
            auto tibby = TibbyStar::instance;
            if (!tibby) return;
            // Her own height is kept as the target's, so the walk runs sideways only.
            const float y = tibby->GetTransform().Position().y;
            tibby->SetTarget(engine::Vector2{self->m_SwitchX, y}).SetMoveSpeed(3, 2).Play();
            tibby->OnComplete([self] {
                if (self && !self->IsEnd()) self->AtTheSwitch();
            });
        });
    });
}

// This is the only place that sets TurnOff, so LightOff ignores taps made before she has arrived.
void TibbyStarMissionChoicePajamas::AtTheSwitch() {
    if (m_SwitchOffHelper) m_SwitchOffHelper->Helper();
    engine::Store().SetInt(std::string(engine::EnumInfo<Enums::Characters>::Name(Enums::Characters::TibbyStar)) +
                               "Sleep",
                           1);
    m_CurrentState = State::TurnOff;
    TibbyRoom::Voice(m_Voice, "ts_dz-32");
    if (m_Switch) m_Switch->SetClick(true);
}

void TibbyStarMissionChoicePajamas::LightOff() {
    if (m_CurrentState != State::TurnOff) return;
    // One light-off per evening: a second tap must not dim again or end the step twice.
    m_CurrentState = State::ChoicePajamas;
    // The state has just gone back to ChoicePajamas, which alone would open the choice again; this
    // flag keeps TakePajamas shut.
    m_LightOff = true;
    if (m_Switch) m_Switch->SetClick(false);
    DisableHelperCoroutine();
    FingerHelper::Hide();
    TibbyRoom::Report("LightOff");
    engine::Store().SetInt(kCompletedKey, 1);
    // EndQuest runs only on OnLightOff, so without a lamp control the event is raised here to let
    // the step finish.
    if (LampLightControl::instance)
        LampLightControl::instance->DisableLight();
    else
        EventAggregator::Invoke<EventsContainer::OnLightOff>();
}

// Leaves two seconds of darkness before the end. If the event comes twice, the IsEnd check lets
// only the first delay end the step.
void TibbyStarMissionChoicePajamas::EndQuest(const EventsContainer::OnLightOff&) {
    engine::Ref<TibbyStarMissionChoicePajamas> self(this);
    engine::tween::DelayedCall(2, [self] {
        if (self && !self->IsEnd()) self->End();
    });
}

namespace Dozeland::Tibby {

void TibbyStarMissionCompletedSave::Mission() {
    // A value already stored under the key is left as it is, whatever it is; the step then ends at
    // once.
    if (!engine::Store().HasKey(kCompletedKey)) engine::Store().SetInt(kCompletedKey, 1);
    End();
}

}  // namespace Dozeland::Tibby
