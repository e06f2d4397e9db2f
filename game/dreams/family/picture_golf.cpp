/*
 * Throws picture frames across the scene and scores the ones the player taps. Mission builds a
 * pool of inactive frames, starts the round and the launches, and hooks brush effects into the
 * grandfather's animation events. SpawnPicture takes an idle frame from the pool and sends it off
 * with Fly; when the jump completes, the frame clears m_IsMove and hides itself, which makes it
 * available again. A tap reaches OnItemClick, which reveals the frame's picture, plays a burst and
 * reports the new score.
 */
#include "game/dreams/family/picture_golf.h"

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/render/particles.h"
#include "engine/time/time.h"
#include "engine/tween/ease.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/core/utils.h"
#include "game/frame/animation_events.h"
#include "game/frame/characters.h"
#include "game/frame/layer_controller.h"
#include "game/frame/tween_extensions.h"
#include "game/widgets/voice_reactions.h"

ENGINE_COMPONENT(Dreams::GrandPa::PictureGolf, "Dreams::GrandPa::PictureGolf");
ENGINE_COMPONENT(Dreams::GrandPa::DrawPicturesGolf, "Dreams::GrandPa::DrawPicturesGolf");
ENGINE_METHOD(Dreams::GrandPa::PictureGolf, EnablePicture);

namespace tw = engine::tween;

namespace Dreams::GrandPa {

// ---- the frame ----

void PictureGolf::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_Picture", m_Picture);
    v("m_Target", m_Target);
    v("m_Speed", m_Speed);
    v("m_RotateSpeed", m_RotateSpeed);
    v("m_RotateDir", m_RotateDir);
    v("m_Accuracy", m_Accuracy);
}

// Frames are reused, so the state of the last flight is undone first: the click mark, the revealed
// picture, the rotation and any tween still acting on the transform. m_IsMove is set at once so
// that SpawnPicture passes over this frame until it lands.
void PictureGolf::Fly(engine::Vector3 end, float duration) {
    m_IsMove = true;
    clicked = false;
    GetSceneObject().SetActive(true);
    if (m_Picture) m_Picture->SetActive(false);
    engine::Transform& t = GetTransform();
    t.SetEulerAngles({0, 0, 0});
    m_Spin.Kill();
    m_Jump.Kill();
    // Clockwise when flying right.
    const float d = t.Position().x < end.x ? -1.f : 1.f;
    // Each turn takes duration / kSpins and is repeated kSpins times, so the spin ends together
    // with the jump. A flight from x = -4 to x = 4 gives d = -1 and turns of -360 degrees.
    m_Spin = tw::Rotate(t, {0, 0, d * 360}, duration / kSpins, tw::RotateMode::Exact)
                 .SetRelative()
                 .SetEase(tw::Ease::Linear)
                 .SetLoops(kSpins, tw::LoopType::Incremental);
    engine::Ref<PictureGolf> self(this);
    m_Jump = TweenExtensions::DOJump(t, end, kJumpHeight, 1, duration);
    m_Jump.OnComplete([self] {
        if (!self) return;
        self->m_IsMove = false;
        self->GetSceneObject().SetActive(false);
    });
}

void PictureGolf::EnablePicture() {
    if (m_Picture) m_Picture->SetActive(true);
}

// The frames keep to their arc: the drift toward m_Target is left out.
void PictureGolf::Update() {
    ActionItemBase::Update();
    if (!m_IsMove) return;
    engine::Transform& t = GetTransform();
    engine::Vector3 e = t.EulerAngles();
    // Scaled by the frame time, so the rate is in degrees per second: a speed of 90 with direction
    // -1 turns the frame by -1.8 degrees in 0.02 seconds.
    e.z += m_RotateSpeed * static_cast<float>(m_RotateDir) * engine::Time::Delta();
    t.SetEulerAngles(e);
}

// ---- the game ----

void DrawPicturesGolf::VisualEffects::Fields(engine::FieldVisitor& v) {
    v("m_PictureHitParticles", m_PictureHitParticles);
    v("BrushTrail", BrushTrail);
}

void DrawPicturesGolf::Fields(engine::FieldVisitor& v) {
    ComboGame::Fields(v);
    v("m_PicturesTemplates", m_PicturesTemplates);
    v("m_SpawnPositions", m_SpawnPositions);
    v("m_Rate", m_Rate);
    v("m_VisualEffects", m_VisualEffects);
    v("m_Brush", m_Brush);
}

void DrawPicturesGolf::Mission() {
    // The pool has to be filled before launches begin, since SpawnPicture does nothing when it
    // finds no frame.
    BuildPool();
    StartRound({"ts_dz-182", "ts_dz-183"}, kRoundSeconds);
    StartLaunches(m_Rate);
    auto grandpa = Characters::GrandPa::instance;
    // Without the character only the brush effects are lost; the round is already running.
    if (!grandpa || !grandpa->AnimationEventHandler) return;
    auto& events = *grandpa->AnimationEventHandler;
    engine::Ref<DrawPicturesGolf> self(this);
    const auto add = [&events](const char* name, engine::Action<> action) {
        // The handler belongs to the character and not to this game, so a name may already be
        // registered; such an entry is left in place.
        if (!events.HasEventWithKey(name)) events.AddEvent(name, std::move(action));
    };
    add("BrushLayerDefault", [self] {
        if (self) self->BrushOrder(1);
    });
    add("BrushLayerUp", [self] {
        if (self) self->BrushOrder(13);
    });
    add("Particle_Show", [self] {
        if (self && self->m_VisualEffects.BrushTrail) self->m_VisualEffects.BrushTrail->Play();
    });
    add("Particle_Hide", [self] {
        if (self && self->m_VisualEffects.BrushTrail) self->m_VisualEffects.BrushTrail->Stop();
    });
}

void DrawPicturesGolf::BrushOrder(int order) {
    if (m_Brush) LayerController::SetOrderInLayer(*m_Brush, order, LayerController::LayerDirection::Min);
}

// Fills the pool once; a second call finds it filled and returns. Empty templates are skipped, so
// the pool can hold fewer frames than there are templates, and an index in one list need not match
// the other.
void DrawPicturesGolf::BuildPool() {
    if (!m_PicturesPool.empty()) return;
    if (m_PicturesTemplates.size() < kPoolSize)
        engine::Log::Warning("DrawPicturesGolf: " + std::to_string(m_PicturesTemplates.size()) +
                             " frame templates, ten expected");
    for (size_t i = 0; i < m_PicturesTemplates.size() && i < kPoolSize; ++i) {
        if (!m_PicturesTemplates[i]) continue;
        engine::Ref<PictureGolf> copy = engine::Instantiate(*m_PicturesTemplates[i]);
        if (!copy) continue;
        copy->GetSceneObject().SetActive(false);
        m_PicturesPool.push_back(copy);
    }
}

void DrawPicturesGolf::SpawnPicture() {
    size_t index = 0;
    while (index < m_PicturesPool.size() && (!m_PicturesPool[index] || m_PicturesPool[index]->IsMove())) ++index;
    if (index == m_PicturesPool.size() || m_SpawnPositions.empty()) return;
    auto& frame = m_PicturesPool[index];
    // Shuffling makes the first entry a random start and the last a random landing point. With two
    // or more entries these are different entries; with just one, the frame comes down at the x
    // where it started.
    m_SpawnPositions = Zell::Utils::Shuffle(m_SpawnPositions);
    const auto& first = m_SpawnPositions.front();
    const auto& last = m_SpawnPositions.back();
    if (!first || !last) return;
    // Must come before Fly, which compares the current x with the landing x to choose the
    // direction of the spin.
    frame->GetTransform().SetPosition(first->Position());
    frame->Fly({last->Position().x, kJumpEndY, 0}, kFlightSeconds);
    // The order depends on the pool slot: slot 0 gets one kOrderBand, slot 1 two, slot 2 three.
    // Frames in the air together hold different slots and so start from different orders.
    LayerController::SetOrderInLayer(frame->GetSceneObject(), kOrderBand * static_cast<int>(index + 1),
                                     LayerController::LayerDirection::Min);
}

void DrawPicturesGolf::OnItemClick(const engine::Ref<ActionItemBase>& item) {
    Zell::AudioController::PlaySound("kist", Zell::StreamGroup::FX, 1, false);
    VoiceReactions::PlayRndSuccessSounds(3);
    // The sounds above answer every tap that arrives here, but outside a running round nothing is
    // scored.
    if (!item || !m_InGame) return;
    // Every tappable item of the scene is a frame; any other is ignored.
    auto frame = item.As<PictureGolf>();
    if (!frame) return;
    ScoreHit();
    if (auto grandpa = Characters::GrandPa::instance) grandpa->Punch();
    frame->EnablePicture();
    const auto busy = [](const engine::ParticleSystem& p) { return p.IsPlaying(); };
    // Looks for a burst that is not playing, so quick hits do not cut each other's particles
    // short. If none is free, the hit still counts but shows no burst.
    if (auto burst = Dreams::Dad::FirstFree(m_VisualEffects.m_PictureHitParticles, busy)) {
        burst->GetTransform().SetPosition(frame->GetTransform().Position());
        burst->Play();
    }
    ++m_Score;
    m_OnScoreUpdate.Invoke(m_Score);
}

}  // namespace Dreams::GrandPa
