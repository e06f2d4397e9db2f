/*
 * Opens and closes a curtain by playing its sound, setting the animator's bool and keeping a flag;
 * a tap only sends an event and leaves the state as it is.
 */
#include "game/quests/zinnie/curtain.h"

#include "engine/anim/animator.h"
#include "engine/core/component_registry.h"
#include "engine/data/field_visitor.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/quests/zinnie/bath_common.h"

ENGINE_COMPONENT(Curtain, "Curtain");
ENGINE_METHOD(Curtain, Open);
ENGINE_METHOD(Curtain, Close);

void Curtain::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_CurtainsAnimator", m_CurtainsAnimator);
    v("m_SoundOpen", m_SoundOpen);
    v("m_SoundClose", m_SoundClose);
}

void Curtain::Action() { EventAggregator::Invoke(EventsContainer::OnTapCurtains{engine::Ref<Curtain>(this)}); }

// Nothing checks the current state, so a second call plays the sound again.
void Curtain::Open() {
    if (!m_SoundOpen.empty()) ZinnieBath::Effect(m_SoundOpen);
    if (m_CurtainsAnimator) m_CurtainsAnimator->SetBool("Open", true);
    // Changes at once, whatever the animation is still showing.
    m_IsOpen = true;
}

void Curtain::Close() {
    if (!m_SoundClose.empty()) ZinnieBath::Effect(m_SoundClose);
    if (m_CurtainsAnimator) m_CurtainsAnimator->SetBool("Open", false);
    m_IsOpen = false;
}
