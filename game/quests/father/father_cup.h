/*
 * Holds the cup and the two types around it, joined by CapVariants::Type: a CupVariant carries the
 * value, the Cup turns it into sprites and the step passes it on. The cup's type changes at once
 * while its sprites follow later, so the choice is to be read from CapType(), not from the
 * sprites.
 */
#pragma once
// Dad's cup: its design, its drink, filling, drinking and tilting; the
// designs the player picks from, and the step that lets him pick one.
#include <vector>

#include "engine/math/color.h"
#include "engine/reflect/enum_info.h"
#include "engine/tween/tween.h"
#include "game/frame/items.h"
#include "game/quests/father/father_step.h"

namespace engine {
class ParticleSystem;
class Sprite;
class SpriteRenderer;
namespace anim {
class Animator;
}
namespace physics2d {
class BoxCollider;
}
}  // namespace engine
class SVGColor;

class Cup : public engine::Behaviour {
public:
    // One drink and the tint it gives the tea. Lookup stops at the first match, so a second entry
    // of the same type has no effect.
    struct Liquid {
        ENGINE_NESTED_ENUM(Type, (GreenTea, 0), (BlackTea, 1), (Coffee, 2))
        Type m_type = Type::GreenTea;
        engine::Color m_Color = engine::Color::White();
        void Fields(engine::FieldVisitor& v);
    };
    // The sprites of one design; m_Rotated takes the place of m_CapBack while the cup is tilted.
    struct CapVariants {
        // Numbering starts at 1, which leaves 0 free to mean that no design was stored.
        ENGINE_NESTED_ENUM(Type, (First, 1), (Second, 2), (Third, 3), (Fourth, 4), (Fifth, 5), (Sixth, 6))
        Type m_Type = Type::First;
        engine::Ref<engine::Sprite> m_CapBack;
        engine::Ref<engine::Sprite> m_Front;
        engine::Ref<engine::Sprite> m_Dish;
        engine::Ref<engine::Sprite> m_Rotated;
        void Fields(engine::FieldVisitor& v);
    };

    // The sprites follow 0.1 s later; a design without an entry leaves them.
    void SetCapVariant(CapVariants::Type type);
    // Changes only the type and the tint; Fill is what shows the surface.
    void SetLiquid(Liquid::Type type);
    void Fill();
    // Returns the tween of the sinking tea, which is empty when there is no tea sprite.
    engine::tween::Tween DrinkTea();
    // Flips between upright and tilted, so calls must come in pairs.
    void RotateForCharacter();

    Liquid::Type Type() const { return m_Type; }
    CapVariants::Type CapType() const { return m_CapType; }
    bool IsReady() const;

    void Fields(engine::FieldVisitor& v) override;

    std::vector<Liquid> m_Liquids;
    std::vector<CapVariants> m_CapTypes;
    engine::Ref<SVGColor> m_TeaSprite;
    engine::Ref<engine::SpriteRenderer> m_FrontSprite;
    engine::Ref<engine::SpriteRenderer> m_BackSprite;
    engine::Ref<engine::SpriteRenderer> m_DishSprite;
    // Steam is shown and hidden through this animator's scene object.
    engine::Ref<engine::anim::Animator> m_Smell;
    engine::Ref<engine::ParticleSystem> m_Particle;
    Liquid::Type m_Type = Liquid::Type::BlackTea;
    CapVariants::Type m_CapType = CapVariants::Type::First;
    bool m_IsRotated = false;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Points into m_CapTypes, so the result holds only while that list is unchanged.
    const CapVariants* Design(CapVariants::Type type) const;
    void ShowSurface(bool shown);
    void ShowSteam(bool shown);

    // The pending sprite change, killed by a newer design or by disabling.
    engine::tween::Tween m_DesignDelay;
};

class CupVariant : public ActionItemBase {
public:
    void Action() override;
    // For scene wiring: only while choosing is open.
    void Activate();
    Cup::CapVariants::Type Variant() const { return m_Type; }
    engine::Ref<engine::physics2d::BoxCollider> BoxCollider() const { return _boxCollider; }

    void Fields(engine::FieldVisitor& v) override;

    Cup::CapVariants::Type m_Type = Cup::CapVariants::Type::First;
    // True from the opening of the choice until a design is picked; Activate does nothing while it
    // is false.
    bool CanClick = false;
    engine::Ref<engine::physics2d::BoxCollider> _boxCollider;
};

class FatherMissionSelectCup : public FatherStep {
public:
    void Mission() override;

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<Cup> m_Cup;
    std::vector<engine::Ref<CupVariant>> m_CupVariants;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void CupSelected();
    // Set by the first choice and not cleared again, which also keeps a late zoom from reopening
    // the designs.
    bool m_Chosen = false;
};
