/*
 * Plays two steps of Dad's quest. In the tea step each clip event starts one stage and registers
 * the handler for the next, giving the order TakeCup, StartDrink, RotateCup, EndDrink; then the
 * cup goes back and the step ends. In the bedtime step Dad walks to the exit, his arrival arms the
 * switch and a repeating hint, and the light-off event ends the step. The drink, design and
 * slippers arrive through BufferManager. Delayed callbacks hold a Ref to their step and test it
 * before use.
 */
#include "game/quests/father/father_bedtime.h"

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/store/key_value_store.h"
#include "engine/tween/tween.h"
#include "framework/core/buffer_manager.h"
#include "game/frame/animation_events.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/frame/family.h"
#include "game/frame/layer_controller.h"
#include "game/frame/light_switch.h"
#include "game/frame/transform_utils.h"
#include "game/quests/father/father_cup.h"
#include "game/tutorials/hints.h"
#include "game/widgets/small_widgets.h"

namespace tw = engine::tween;
using engine::Ref;

ENGINE_COMPONENT(CupItem, "CupItem");
ENGINE_COMPONENT(FatherMissionTakeTea, "FatherMissionTakeTea");
ENGINE_COMPONENT(FatherMissionEnd, "FatherMissionEnd");
ENGINE_METHOD(FatherMissionEnd, LightOff);

void CupItem::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_RotationInHand", m_RotationInHand);
}

// ---- drinking ----

void FatherMissionTakeTea::Fields(engine::FieldVisitor& v) {
    v("m_Cup", m_Cup);
    v("m_CupItem", m_CupItem);
}

namespace {
// A one-shot handler for Dad's next clip event of that name, on this step.
template <class Step>
void OnDadEvent(Step& step, const char* name, void (Step::*handler)()) {
    auto dad = Characters::Dad::Instance;
    // Without Dad or his event handler nothing is registered, so the chain of stages stops here.
    if (!dad || !dad->AnimationEventHandler) return;
    // The step may be gone by the time the clip fires, so the action tests this reference first.
    Ref<Step> self(&step);
    dad->AnimationEventHandler->AddEventOnceExecution(name, engine::Action<>([self, handler] {
                                                          if (self) ((*self).*handler)();
                                                      }));
}
}  // namespace

void FatherMissionTakeTea::Mission() {
    auto dad = Characters::Dad::Instance;
    if (!dad || !m_Cup || !m_CupItem) {
        engine::Log::Error("FatherMissionTakeTea: Dad, the cup or the cup item is missing.");
        return;
    }
    // With no drink stored, the cup gets green tea.
    m_Cup->SetLiquid(Zell::BufferManager::GetVar<Cup::Liquid::Type>("Cup", Cup::Liquid::Type::GreenTea));
    // 0 names no design: a scene opened on its own keeps the cup's look.
    m_Cup->SetCapVariant(Zell::BufferManager::GetVar<Cup::CapVariants::Type>(
        "CupVariant", static_cast<Cup::CapVariants::Type>(0)));
    dad->FlipCharacter();
    SetCostume(*dad, Zell::BufferManager::GetVar<int>("FatherSlippers", 0));
    dad->FastSit();

    LayerController::SetOrderInLayer(m_Cup->GetSceneObject(), 11, LayerController::LayerDirection::Min);
    if (auto hand = dad->GetLimb(Character::Limbs::RightHand)) {
        TransformUtils::ShowInLimb(*m_CupItem, *hand, 0, 0.4f);
        auto& t = m_CupItem->GetTransform();
        // The tilt comes from the cup item: 40 degrees unless the scene sets another value.
        t.SetLocalEulerAngles({0, 0, m_CupItem->RotationInHand()});
        t.SetLocalPosition({0.75f, 0.8f, 0});
    }
    dad->TakeCup(true);
    // The first link of the chain: the later handlers are registered only from inside the earlier
    // ones.
    OnDadEvent(*this, "TakeCup", &FatherMissionTakeTea::OnTakeCup);
}

void FatherMissionTakeTea::OnTakeCup() {
    if (auto dad = Characters::Dad::Instance) dad->Drink();
    // Handlers run once, so a clip that repeats its event does not repeat the stage.
    OnDadEvent(*this, "StartDrink", &FatherMissionTakeTea::OnStartDrink);
}

void FatherMissionTakeTea::OnStartDrink() {
    // The surface sinks over 2 s on its own tween; the next stage waits for the clip event, not
    // for that tween.
    if (m_Cup) m_Cup->DrinkTea();
    OnDadEvent(*this, "RotateCup", &FatherMissionTakeTea::OnRotateCup);
}

void FatherMissionTakeTea::OnRotateCup() {
    // The first of two toggles: this one tilts the cup, and the one after it is put back sets it
    // upright. An odd number of calls would leave it tilted.
    if (m_Cup) m_Cup->RotateForCharacter();
    OnDadEvent(*this, "EndDrink", &FatherMissionTakeTea::OnEndDrink);
}

void FatherMissionTakeTea::OnEndDrink() {
    if (!m_CupItem) return;
    Say("ts_dz-19");
    Ref<FatherMissionTakeTea> self(this);
    // The cup travels to its rest placement first. Only then is it set upright, its layering
    // handed to SetInitialParams and Dad's holding pose ended.
    tw::NewSequence()
        .Append(TransformUtils::PutItemToPos(*m_CupItem, m_CupItem->DefaultPosition, m_CupItem->StartRotation,
                                             0.15f, true, 0.3f))
        .AppendCallback([self] {
            if (!self || !self->m_CupItem) return;
            if (self->m_Cup) {
                self->m_Cup->RotateForCharacter();
                LayerController::SetInitialParams(self->m_Cup->GetSceneObject());
            }
            // Dad is looked up again, since he may have gone while the cup was moving.
            if (auto dad = Characters::Dad::Instance) dad->TakeCup(false);
            TransformUtils::ShowInPos(*self->m_CupItem, 0.25f).OnComplete([self] {
                // The step ends 3 s after the cup item's show tween completes, and only if its
                // object is still active.
                tw::DelayedCall(3, [self] {
                    if (self && self->GetSceneObject().ActiveInHierarchy()) self->End();
                });
            });
        });
}

// ---- going to bed ----

void FatherMissionEnd::Fields(engine::FieldVisitor& v) {
    v("m_ExitPosition", m_ExitPosition);
    v("m_TimeDelayForHelp", m_TimeDelayForHelp);
    v("m_Switch", m_Switch);
    v("m_SwitchOffHelper", m_SwitchOffHelper);
}

void FatherMissionEnd::OnEnable() {
    FatherStep::OnEnable();
    // The step ends on the event rather than on the tap, so a light-off published from elsewhere
    // ends it too.
    EventAggregator::AddListener<EventsContainer::OnLightOff>(
        this, [this](const EventsContainer::OnLightOff&) { EndQuest(); });
}

void FatherMissionEnd::OnDisable() {
    // The listener captures this step by bare pointer, so it must not outlive it.
    EventAggregator::RemoveListener<EventsContainer::OnLightOff>(this);
}

void FatherMissionEnd::Mission() {
    auto dad = Characters::Dad::Instance;
    if (!dad || !m_ExitPosition) {
        engine::Log::Error("FatherMissionEnd: Dad or the exit is missing.");
        return;
    }
    dad->Sit(false);
    dad->SetMoveSpeed(2.5f, 1.5f).SetTarget(*m_ExitPosition).Play();
    Ref<FatherMissionEnd> self(this);
    // The player's part opens on arrival. Until then the state is Exit and LightOff ignores taps.
    dad->OnComplete([self] {
        if (!self || !self->GetSceneObject().ActiveInHierarchy()) return;
        // The key is built from the enumerator's name, so renaming that enumerator would change
        // where the flag is stored.
        engine::Store().SetInt(engine::EnumInfo<Enums::Characters>::Name(Enums::Characters::Dad) + "Sleep",
                               1);
        // Set before the switch accepts clicks, because LightOff drops a tap in any other state.
        self->m_CurrentState = State::TurnOff;
        if (self->m_Switch) self->m_Switch->SetClick(true);
        self->Say("ts_dz-20");
        self->ReloadCoroutine(self->SwitchHelp());
        if (self->m_SwitchOffHelper) self->m_SwitchOffHelper->Helper();
    });
}

engine::Routine FatherMissionEnd::SwitchHelp() {
    while (true) {
        // The wait comes first: with the default of 5 s, the finger and the line come at about 5
        // s, 10 s and so on.
        co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
        if (m_Switch) FingerHelper::Show(0, m_Switch->GetTransform().Position(), 45, 1);
        Say("ts_dz-21");
    }
}

void FatherMissionEnd::LightOff() {
    if (m_CurrentState != State::TurnOff) return;
    // One tap dims the room once: a second would publish a second light-off.
    m_CurrentState = State::Exit;
    if (m_Switch) m_Switch->SetClick(false);
    // Removes a finger already on screen; stopping the coroutine only prevents further ones.
    FingerHelper::Hide();
    DisableHelperCoroutine();
    // LightOff does not call End itself: the light-off event reaches the listener from OnEnable,
    // which does.
    if (LampLightControl::instance)
        LampLightControl::instance->DisableLight();
    else
        engine::Log::Error("FatherMissionEnd: the room has no light control.");
}

void FatherMissionEnd::EndQuest() {
    End();
}
