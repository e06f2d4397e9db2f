/*
 * A tap on the switch item shows its off sprite, and a separate helper plays a timed hint. Helper
 * pops up the cloud, slides the character to the target and triggers its animation; a delayed call
 * then slides it home and hides the cloud.
 */
#include "game/frame/light_switch.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/component_registry.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "framework/core/buffer_manager.h"

ENGINE_COMPONENT(Switch, "Switch");
ENGINE_COMPONENT(SwitchOffHelper, "SwitchOffHelper");
ENGINE_METHOD(SwitchOffHelper, Helper);

void Switch::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_SpriteRenderer", m_SpriteRenderer);
    v("m_OnSwitchSprite", m_OnSwitchSprite);
    v("m_OffSwitchSprite", m_OffSwitchSprite);
}

void Switch::Action() {
    if (m_SpriteRenderer) m_SpriteRenderer->SetSprite(m_OffSwitchSprite);
}

void SwitchOffHelper::Fields(engine::FieldVisitor& v) {
    v("m_HelperDuration", m_HelperDuration);
    v("m_CloudAnimator", m_CloudAnimator);
    v("m_CharacterAnimator", m_CharacterAnimator);
    v("m_Character", m_Character);
    v("m_CharacterRect", m_CharacterRect);
    v("m_TargetRect", m_TargetRect);
    v("m_MoveDuration", m_MoveDuration);
}

void SwitchOffHelper::Helper() {
    if (m_CloudAnimator) m_CloudAnimator->SetTrigger("PopUpCloud");
    if (!m_CharacterRect || !m_TargetRect) return;
    // Read before the slide starts, as the tween changes this position and the delayed return
    // needs the old one.
    const engine::Vector2 home = m_CharacterRect->AnchoredPosition();
    engine::tween::AnchorPos(*m_CharacterRect, m_TargetRect->AnchoredPosition(), m_MoveDuration);
    // A TibbySkin of 2 gives "SwitchHelper2" for TibbyStar; other characters use the bare name.
    std::string trigger = "SwitchHelper";
    // Her portrait wears the pyjamas chosen in her quest.
    if (m_Character == Enums::Characters::TibbyStar)
        trigger += std::to_string(Zell::BufferManager::GetVar<int>("TibbySkin"));
    if (m_CharacterAnimator) m_CharacterAnimator->SetTrigger(trigger);
    engine::Ref<SwitchOffHelper> self(this);
    // The delay counts from the start of the slide: 5 with a move of 1 leaves 4 at the target. The
    // component may be destroyed meanwhile, hence the check on self.
    engine::tween::DelayedCall(m_HelperDuration, [self, home] {
        if (!self) return;
        if (self->m_CharacterRect) engine::tween::AnchorPos(*self->m_CharacterRect, home, self->m_MoveDuration);
        if (self->m_CloudAnimator) self->m_CloudAnimator->SetTrigger("HideCloudEmpty");
    });
}
