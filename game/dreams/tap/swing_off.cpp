/*
 * Animates one covering piece and resets it for reuse. Click detaches the piece so that it flies
 * free of its item, and the end of the flight returns it to the parent PutBack remembered. PutBack
 * must have run before Click, which OnEnable sees to, since only PutBack records the parent and
 * the starting pose.
 */
#include "game/dreams/tap/swing_off.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/render_tweens.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"

ENGINE_COMPONENT(Dreams::Tap::Leaf, "Dreams::Tap::Leaf");
ENGINE_COMPONENT(Dreams::Tap::Clothespin, "Dreams::Tap::Clothespin");

namespace Dreams::Tap {

namespace tw = engine::tween;

void SwingOffPiece::Fields(engine::FieldVisitor& v) {
    v("m_Direction", m_Direction);
    v("m_SpriteRenderer", m_SpriteRenderer);
    v("m_ClickLocalPosition", m_ClickLocalPosition);
}

void SwingOffPiece::OnEnable() {
    PutBack();
}

void SwingOffPiece::PutBack() {
    // A flight still running would otherwise move the piece after the reset
    // and leave it gone while its item counts it in place.
    if (m_AnimSequence.IsActive()) m_AnimSequence.Kill(true);
    m_Clicked = false;
    auto& t = GetTransform();
    // Recorded only the first time; later the piece may be displaced and shrunk by a flight.
    if (!m_Parent.IsSet()) m_Parent = engine::Ref<engine::Transform>(t.Parent());
    if (!m_StartTransform) m_StartTransform = TransformContainer(t.LocalPosition(), t.LocalEulerAngles(), t.LocalScale());
    if (m_SpriteRenderer) m_SpriteRenderer->SetColor(engine::Color::White());
    // The parent comes first because the pose below is local to it.
    if (m_Parent) t.SetParent(m_Parent.Get(), false);
    t.SetLocalPosition(m_StartTransform->Position);
    t.SetLocalEulerAngles(m_StartTransform->Rotation);
    t.SetLocalScale(m_StartTransform->Scale);
}

void SwingOffPiece::Click() {
    m_Clicked = true;
    m_ClickLocalPosition = {static_cast<float>(m_Direction), 1};
    auto& t = GetTransform();
    t.SetParent(nullptr, true);
    // Read after detaching, when local scale includes the former parents' scale. The signs keep a
    // mirrored piece mirrored: x of -1 grows to -1.4, not 1.4.
    const engine::Vector3 scale = t.LocalScale();
    const float sx = scale.x >= 0 ? 1.0f : -1.0f;
    const float sy = scale.y >= 0 ? 1.0f : -1.0f;
    const engine::Vector3 from = t.Position();
    const float dir = static_cast<float>(m_Direction);

    if (m_AnimSequence.IsActive()) m_AnimSequence.Kill();
    m_AnimSequence = tw::NewSequence();
    m_AnimSequence.Append(tw::Scale(t, engine::Vector3{1.4f * sx, 1.4f * sy, 0}, 0.2f));
    m_AnimSequence.Append(tw::Scale(t, engine::Vector3{0.5f * sx, 0.5f * sy, 0}, 0.2f));
    // Move, turn and fade share the last 0.5 s, after two scalings of 0.2 s.
    m_AnimSequence.Append(tw::Move(t, from + engine::Vector3{dir, 1, 0}, 0.5f));
    m_AnimSequence.Join(tw::Rotate(t, {0, 0, -360 * dir}, 0.5f, tw::RotateMode::Exact).SetRelative(true));
    if (m_SpriteRenderer) m_AnimSequence.Join(engine::tween::Fade(*m_SpriteRenderer, 0, 0.5f));
    engine::Ref<SwingOffPiece> self(this);
    m_AnimSequence.AppendCallback([self] {
        // Keeps the world pose; PutBack restores the local one.
        if (self && self->m_Parent) self->GetTransform().SetParent(self->m_Parent.Get(), true);
    });
}

}  // namespace Dreams::Tap
