#pragma once
// The end of every day quest: the room's light switch, and the hint that
// slides the member's portrait over to it with a thought cloud.
#include "engine/core/component.h"
#include "engine/tween/tween.h"
#include "game/frame/family.h"
#include "game/frame/items.h"

namespace engine {
class RectTransform;
class Sprite;
class SpriteRenderer;
namespace anim {
class Animator;
}
}  // namespace engine

class Switch : public ActionItemBase {
public:
    // Shows the "off" picture; nothing turns it back on.
    void Action() override;
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SpriteRenderer> m_SpriteRenderer;
    engine::Ref<engine::Sprite> m_OnSwitchSprite;
    engine::Ref<engine::Sprite> m_OffSwitchSprite;
};

class SwitchOffHelper : public engine::Behaviour {
public:
    // Plays the hint once.
    void Helper();
    void Fields(engine::FieldVisitor& v) override;

    float m_HelperDuration = 2;
    engine::Ref<engine::anim::Animator> m_CloudAnimator;
    engine::Ref<engine::anim::Animator> m_CharacterAnimator;
    Enums::Characters m_Character = Enums::Characters::TibbyStar;
    engine::Ref<engine::RectTransform> m_CharacterRect;
    engine::Ref<engine::RectTransform> m_TargetRect;
    float m_MoveDuration = 0.5f;
};
