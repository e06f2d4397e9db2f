/*
 * Animates tapped props with tween sequences, moves sprite tints into materials and picks the
 * scene to return to after a dream. The tap reactions measure from the item's StartScale, so
 * repeated taps do not build up distortion. The picture changes its sprite through Change and its
 * frame colour through SVGColor, while GoToCharacterScene works from saved character state alone.
 */
#include "game/widgets/room_props.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/math/random.h"
#include "engine/render/material.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "framework/core/utils.h"
#include "framework/scenes/scene_loader.h"
#include "game/frame/data_manager.h"
#include "game/frame/sleep_scene.h"

ENGINE_COMPONENT(FunTouchItem, "FunTouchItem");
ENGINE_COMPONENT(InteracrivePicture, "InteracrivePicture");
ENGINE_COMPONENT(SVGColor, "SVGColor");
ENGINE_COMPONENT(GoToCharacterScene, "GoToCharacterScene");

namespace tw = engine::tween;

// ---- fun touch ----

void FunTouchItem::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_Jump", m_Jump);
    v("m_JumpHeight", m_JumpHeight);
}

void FunTouchItem::Action() {
    // Completing the old reaction puts the prop back at its resting place before Position is read
    // below. Otherwise a tap in mid-hop would take the raised point as the new floor.
    if (m_FunTouchSequence.IsActive()) m_FunTouchSequence.Complete();
    engine::Transform& t = GetTransform();
    const engine::Vector3 S = StartScale;
    // Stretches relative to the rest scale and leaves depth alone: with a rest scale of 2, (1.05,
    // 0.95) gives 2.1 by 1.9.
    auto scaled = [&](float x, float y) { return engine::Vector3{S.x * x, S.y * y, S.z}; };
    m_FunTouchSequence = tw::NewSequence();
    if (!m_Jump) {
        m_FunTouchSequence.Append(tw::Scale(t, scaled(1.05f, 0.95f), 0.1f))
            .Append(tw::Scale(t, scaled(0.88f, 1.12f), 0.1f))
            .Append(tw::Scale(t, scaled(1.07f, 0.92f), 0.1f))
            .Append(tw::Scale(t, scaled(0.94f, 1.05f), 0.1f))
            .Append(tw::Scale(t, S.x, 0.1f));
        return;
    }
    const engine::Vector3 p = t.Position();
    // Each Join runs alongside the move before it, so the hop has six steps of 0.1 s, 0.6 s in
    // all. With the default height, a prop at y = 1 rises to 1.16 and lands back at 1.
    m_FunTouchSequence.Append(tw::Scale(t, scaled(1.05f, 0.95f), 0.1f))
        .Append(tw::Scale(t, scaled(0.9f, 1.1f), 0.1f))
        .Append(tw::Move(t, p + engine::Vector3{0, m_JumpHeight, 0}, 0.1f))
        .Join(tw::Scale(t, S, 0.1f))
        .Append(tw::Move(t, p, 0.1f))
        .Join(tw::Scale(t, scaled(0.93f, 1.06f), 0.1f))
        .Append(tw::Scale(t, scaled(1.04f, 0.95f), 0.1f))
        .Append(tw::Scale(t, S.x, 0.1f));
}

// ---- vector sprite colour ----

void SVGColor::Fields(engine::FieldVisitor& v) {
    v("m_SpriteRenderer", m_SpriteRenderer);
    v("m_AwakeSetColor", m_AwakeSetColor);
    // The same switch under the name the other scene files use.
    v("m_SetColorOnCreate", m_AwakeSetColor);
}

void SVGColor::SetSpriteRenderer() {
    m_SpriteRenderer = GetSceneObject().GetComponent<engine::SpriteRenderer>();
}

void SVGColor::Awake() {
    if (!m_SpriteRenderer) SetSpriteRenderer();
    // Moves the colour set on the renderer into the material. This suits a single run: afterwards
    // the renderer is white, and reading it again would wipe the tint.
    if (m_AwakeSetColor && m_SpriteRenderer) SetColor(m_SpriteRenderer->Color());
}

// Reads the material because SetColor leaves the renderer white; with no renderer the answer is
// white.
engine::Color SVGColor::Color() {
    if (!m_SpriteRenderer) SetSpriteRenderer();
    if (!m_SpriteRenderer) return engine::Color::White();
    return m_SpriteRenderer->GetMaterial()->Color();
}

void SVGColor::SetColor(const engine::Color& color) {
    if (!m_SpriteRenderer) SetSpriteRenderer();
    if (!m_SpriteRenderer) return;
    // The material takes the colour before the renderer is whitened, so a colour that came from
    // the renderer is used while still intact.
    m_SpriteRenderer->GetMaterial()->SetColor("_Color", color);
    m_SpriteRenderer->SetColor(engine::Color::White());
}

// ---- wall picture ----

void InteracrivePicture::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_Frame", m_Frame);
    v("m_SpriteRendererPicture", m_SpriteRendererPicture);
    v("m_Pictures", m_Pictures);
    v("m_FrameColorVariant", m_FrameColorVariant);
    v("m_Particle", m_Particle);
}

void InteracrivePicture::Awake() {
    m_UsedSprites.clear();
    Zell::Utils::ShuffleThis(m_Pictures);
    Change();
}

// Draws from m_Pictures and retires the outgoing sprite to m_UsedSprites. With A on the wall and
// B, C in the pool, two changes might show B, then C; the pool is then refilled with A and B. C
// stays out until it is replaced, so it cannot come up twice in a row.
void InteracrivePicture::Change() {
    if (m_Pictures.empty()) return;
    // The index must stay below the size, so this relies on the integer Range leaving out its
    // upper bound.
    const int index = engine::Random::Range(0, static_cast<int>(m_Pictures.size()));
    if (m_Frame && !m_FrameColorVariant.empty())
        m_Frame->SetColor(
            m_FrameColorVariant[engine::Random::Range(0, static_cast<int>(m_FrameColorVariant.size()))]);
    if (m_SpriteRendererPicture) {
        m_UsedSprites.push_back(m_SpriteRendererPicture->Sprite());
        m_SpriteRendererPicture->SetSprite(m_Pictures[index]);
    }
    m_Pictures.erase(m_Pictures.begin() + index);
    if (m_Pictures.empty()) {
        m_Pictures = std::move(m_UsedSprites);
        // A moved-from vector has unspecified contents, so it is cleared before being used again.
        m_UsedSprites.clear();
        Zell::Utils::ShuffleThis(m_Pictures);
    }
}

void InteracrivePicture::Action() {
    if (m_Particle) m_Particle->Play();
    // Clicks stay off for the whole second of animation, so two spins cannot overlap and swap
    // pictures out of turn.
    SetClick(false);
    engine::Transform& t = GetTransform();
    engine::Ref<InteracrivePicture> self(this);
    const engine::Vector3 rest = StartScale;
    tw::NewSequence()
        .Append(tw::Scale(t, 0.0f, 0.5f).SetEase(tw::Ease::InOutBack))
        .Join(tw::LocalRotate(t, {0, 0, 180}, 0.5f, tw::RotateMode::Exact))
        .AppendCallback([self] { self->Change(); })
        .Append(tw::Scale(t, rest, 0.5f).SetEase(tw::Ease::OutBack))
        .Join(tw::LocalRotate(t, {0, 0, 360}, 0.5f, tw::RotateMode::Exact))
        .AppendCallback([self] { self->SetClick(true); });
}

// ---- back from a dream ----

Zell::Scenes GoToCharacterScene::Target() {
    using Game::Scripts::DataManager::DataManager;
    const Enums::Characters member = SleepController::CharacterDreams();
    const int value = static_cast<int>(member);
    // Only the six members have a rest span to ask about.
    if (value < 0 || value > 5) return Zell::Scenes::None;
    if (DataManager::GetCharacterState(member) == Enums::CharacterMission::Default) return Zell::Scenes::Map;
    // Bedroom scenes must follow the order of the characters, starting at 7: member 0 maps to
    // scene 7 and member 5 to scene 12. Reordering either enum breaks this.
    return static_cast<Zell::Scenes>(value + 7);
}

// With no dreamer the target is None and the click does nothing.
void GoToCharacterScene::Click(engine::ui::PointerEvent*) {
    const Zell::Scenes target = Target();
    if (target != Zell::Scenes::None) Zell::SceneLoader::SwitchToScene(target, -1);
}
