#pragma once
// Props that make rooms lively, and the way back from a dream: a prop that
// squashes or hops when tapped, a wall picture that spins to a new picture
// and frame colour, a vector sprite tinted through its material, and the
// control that returns to the dreamer's bedroom or to the map.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/tween/tween.h"
#include "framework/scenes/scenes.h"
#include "framework/ui/click_handlers.h"
#include "game/frame/items.h"

namespace engine {
class ParticleSystem;
class Sprite;
class SpriteRenderer;
}  // namespace engine

class FunTouchItem : public ActionItemBase {
public:
    // Ends a running reaction at once, then plays a new one from the rest scale.
    void Action() override;
    void Fields(engine::FieldVisitor& v) override;

    bool m_Jump = false;
    float m_JumpHeight = 0.16f;

private:
    engine::tween::Sequence m_FunTouchSequence;
};

class SVGColor : public engine::Behaviour {
public:
    engine::Ref<engine::SpriteRenderer> SpriteRenderer() const { return m_SpriteRenderer; }
    engine::Color Color();
    // The material alone tints the sprite: the renderer turns white.
    void SetColor(const engine::Color& color);

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<engine::SpriteRenderer> m_SpriteRenderer;
    bool m_AwakeSetColor = true;

private:
    void SetSpriteRenderer();
};

class InteracrivePicture : public ActionItemBase {
public:
    void Action() override;
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<SVGColor> m_Frame;
    engine::Ref<engine::SpriteRenderer> m_SpriteRendererPicture;
    std::vector<engine::Ref<engine::Sprite>> m_Pictures;
    std::vector<engine::Color> m_FrameColorVariant;
    engine::Ref<engine::ParticleSystem> m_Particle;
    std::vector<engine::Ref<engine::Sprite>> m_UsedSprites;

private:
    // No picture repeats before every one has been shown.
    void Change();
};

class GoToCharacterScene : public Zell::PointerClickBase {
public:
    // The dreamer's bedroom while it rests, else the map; None without a dreamer.
    static Zell::Scenes Target();
    void Click(engine::ui::PointerEvent* eventData = nullptr) override;
};
