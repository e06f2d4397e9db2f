/*
 * Runs the tea making in two phases. In State::Tea the player picks from m_Teas, and coffee is
 * turned down; in State::Other the utensils have to be tapped in list order. Both phases go
 * through Use, which carries an item to its working place, plays its animation and returns it, and
 * only then runs the follow-up that arms the next reminder and wish. When the last utensil is
 * back, the cup's content is stored and the step ends.
 */
#include "game/quests/father/tea_ceremony.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/particles.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/core/buffer_manager.h"
#include "game/frame/animation_events.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/frame/transform_utils.h"
#include "game/quests/father/father_cup.h"
#include "game/widgets/wish_cloud.h"

namespace tw = engine::tween;
using engine::Ref;

ENGINE_COMPONENT(TeaCeremonyItem, "TeaCeremonyItem");
ENGINE_COMPONENT(FatherMissionTeaCeremony, "FatherMissionTeaCeremony");
ENGINE_METHOD(TeaCeremonyItem, Activate);

void TeaCeremonyItem::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_Type", m_Type);
    v("m_Animator", m_Animator);
    v("m_EventHandler", m_EventHandler);
}

void TeaCeremonyItem::Action() {
    EventAggregator::Invoke(EventsContainer::OnItemClick<TeaCeremonyItem>{Ref<TeaCeremonyItem>(this)});
}

// Use registers for the animation's end before it calls this.
void TeaCeremonyItem::Activate() {
    if (m_Animator) m_Animator->SetTrigger("Activate");
}

// ---- the step ----

void FatherMissionTeaCeremony::Fields(engine::FieldVisitor& v) {
    v("m_Teas", m_Teas);
    v("m_TeaCeremonyItems", m_TeaCeremonyItems);
    v("m_Cup", m_Cup);
    v("m_ActivePosition", m_ActivePosition);
    v("m_ActivePositionTeapot", m_ActivePositionTeapot);
    v("m_Particle", m_Particle);
    v("m_TimeDelayForHelp", m_TimeDelayForHelp);
    v("m_VoiceHelp", m_VoiceHelp);
}

void FatherMissionTeaCeremony::OnEnable() {
    FatherStep::OnEnable();
    EventAggregator::AddListener<EventsContainer::OnItemClick<TeaCeremonyItem>>(
        this, [this](const EventsContainer::OnItemClick<TeaCeremonyItem>& e) {
            if (e.Value) TeaItemTap(*e.Value);
        });
}

void FatherMissionTeaCeremony::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnItemClick<TeaCeremonyItem>>(this);
}

void FatherMissionTeaCeremony::Mission() {
    if (WishCloud::instance) {
        WishCloud::instance->Show();
        WishCloud::instance->ShowElement(1, 0);
    }
}

// Shrinks the item to half its size where it stands, then moves it to the place at full size and
// starts its animation. The return and followUp hang on the animation's "Complete" event, so the
// chain goes no further until that event fires.
void FatherMissionTeaCeremony::Use(TeaCeremonyItem& item, engine::Transform& place,
                                   std::function<void()> followUp) {
    // A utensil stays at the front of the list until it is back, so without this a second tap
    // would start it again.
    item.SetClick(false);
    Ref<TeaCeremonyItem> ref(&item);
    Ref<engine::Transform> at(&place);
    tw::Scale(item.GetTransform(), item.StartScale * 0.5f, 0.5f)
        .SetEase(tw::Ease::InCirc)
        .OnComplete([ref, at, followUp] {
            if (!ref || !at) return;
            auto& t = ref->GetTransform();
            // The jump happens while the item is small; its original scale is then restored at the
            // new place.
            t.SetPosition(at->Position());
            t.SetLocalScale(ref->StartScale);
            auto comeBack = [ref, followUp] {
                if (!ref) return;
                ref->GetTransform().SetPosition(ref->DefaultPosition);
                TransformUtils::ShowInPos(*ref, 0.25f).OnComplete([followUp] {
                    if (followUp) followUp();
                });
            };
            // The handler is registered before Activate, so even a very short animation cannot end
            // unheard.
            if (ref->AnimationEventHandler())
                ref->AnimationEventHandler()->AddEventOnceExecution("Complete", engine::Action<>(comeBack));
            else
                engine::Log::Error("TeaCeremonyItem on '" + ref->Name() +
                                   "' has no animation events: it stays.");
            ref->Activate();
        });
}

void FatherMissionTeaCeremony::TeaItemTap(TeaCeremonyItem& item) {
    Ref<FatherMissionTeaCeremony> self(this);
    const Ref<TeaCeremonyItem> ref(&item);
    // Only the front utensil is accepted; tapping one that comes later does nothing and costs
    // nothing.
    if (m_State == State::Other && !m_TeaCeremonyItems.empty() && m_TeaCeremonyItems.front() == ref) {
        DisableHelperCoroutine();
        if (WishCloud::instance) WishCloud::instance->Hide();
        engine::Transform* place = m_ActivePosition.Get();
        if (item.CurrentType() == TeaCeremonyItem::Type::Teapot) {
            place = m_ActivePositionTeapot.Get();
            // The cup fills when the pouring animation reaches its "Water" event, not at the tap.
            // The registration comes before Use, which starts that animation.
            if (auto events = item.AnimationEventHandler())
                events->AddEventOnceExecution("Water", engine::Action<>([self] {
                                                  Zell::AudioController::PlaySound(
                                                      "coffee", Zell::StreamGroup::FX, 1, false);
                                                  if (self && self->m_Cup) self->m_Cup->Fill();
                                              }));
        }
        if (!place) {
            engine::Log::Error("FatherMissionTeaCeremony: no working place for '" + item.Name() + "'.");
            return;
        }
        Use(item, *place, [self] {
            if (!self) return;
            // The reminder moves on before the list does, so each utensil waits with its own line.
            self->NextVoiceHelp();
            self->NextTeaItem();
        });
        return;
    }
    if (m_State != State::Tea || std::find(m_Teas.begin(), m_Teas.end(), ref) == m_Teas.end()) return;
    DisableHelperCoroutine();
    // Coffee only earns a remark. The teas stay listed and the state stays Tea, so the player can
    // choose again.
    if (item.CurrentType() == TeaCeremonyItem::Type::Coffee) {
        Say("ts_dz-16");
        return;
    }
    if (!m_ActivePosition) {
        engine::Log::Error("FatherMissionTeaCeremony: no working place for the tea.");
        return;
    }
    if (WishCloud::instance) WishCloud::instance->Hide();
    // The state remains Tea until the item is back, so it is the empty list that keeps a second
    // tea from being picked meanwhile.
    m_Teas.clear();
    // Coffee has already returned above, so any type that is not black tea counts as green.
    const auto drink = item.CurrentType() == TeaCeremonyItem::Type::BlackTea ? Cup::Liquid::Type::BlackTea
                                                                             : Cup::Liquid::Type::GreenTea;
    Use(item, *m_ActivePosition, [self, drink] {
        if (!self) return;
        self->NextVoiceHelp();
        // The liquid is set before the state opens the utensils, so the teapot cannot fill the cup
        // before its content is known.
        if (self->m_Cup) self->m_Cup->SetLiquid(drink);
        if (WishCloud::instance) {
            WishCloud::instance->Show();
            WishCloud::instance->ShowNextElement(1);
        }
        self->m_State = State::Other;
    });
}

engine::Routine FatherMissionTeaCeremony::HelpRoutine() {
    co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
    if (!m_VoiceHelp.empty()) Say(m_VoiceHelp.front());
}

// Moves the reminders along by one. The first call only arms the first line; later calls drop the
// line in use first. With lines A and B, choosing the tea arms A, the first utensil's return arms
// B, and the next return finds the list empty and arms nothing.
void FatherMissionTeaCeremony::NextVoiceHelp() {
    if (m_HelpStarted) {
        DisableHelperCoroutine();
        if (!m_VoiceHelp.empty()) m_VoiceHelp.erase(m_VoiceHelp.begin());
    }
    if (m_VoiceHelp.empty() || !GetSceneObject().ActiveInHierarchy()) return;
    m_HelpStarted = true;
    ReloadCoroutine(HelpRoutine());
}

// Takes the finished utensil off the list and either shows the next wish or closes the step.
void FatherMissionTeaCeremony::NextTeaItem() {
    if (!m_TeaCeremonyItems.empty()) m_TeaCeremonyItems.erase(m_TeaCeremonyItems.begin());
    if (!m_TeaCeremonyItems.empty()) {
        if (WishCloud::instance) {
            WishCloud::instance->Show();
            WishCloud::instance->ShowNextElement(1);
        }
        return;
    }
    // Stored before End, so that the kind of drink is still known after this step.
    if (m_Cup) Zell::BufferManager::SetVar<Cup::Liquid::Type>("Cup", m_Cup->Type());
    Ref<FatherMissionTeaCeremony> self(this);
    tw::DelayedCall(2, [self] {
        // The two-second timer is not kept anywhere, so it checks that the step is still active
        // before ending it.
        if (self && self->GetSceneObject().ActiveInHierarchy()) self->End();
    });
}
