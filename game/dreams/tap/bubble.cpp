/*
 * Runs a tapping round with pooled bubbles: the game asks the controller for one, the controller
 * places a free bubble, and the bubble then flies by itself on a tween sequence. That sequence,
 * m_FlySequence, ties the bubble's methods together: a spawn, or a tap that leaves more taps to
 * go, kills it and builds a new one, while a pop just kills it. Explosion is reached from the last
 * tap or from the callback at the end of the flight, and the bubble turns free half a second
 * later. The pool has to exist before spawning starts.
 */
#include "game/dreams/tap/bubble.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/random.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/utils.h"
#include "game/dreams/runner/pool_copies.h"
#include "game/dreams/sorter/sorter.h"
#include "game/frame/characters.h"
#include "game/frame/fsm.h"
#include "game/frame/layer_controller.h"
#include "game/widgets/voice_reactions.h"

ENGINE_COMPONENT(Dreams::Tap::BubbleTap, "Dreams::Tap::BubbleTap");
ENGINE_COMPONENT(Dreams::Tap::BubbleController, "Dreams::Tap::BubbleController");
ENGINE_COMPONENT(Dreams::Tap::TapBathroom, "Dreams::Tap::TapBathroom");

namespace Dreams::Tap {

namespace tw = engine::tween;

namespace {
constexpr float kTop = 4;
constexpr int kMoves = 5;
constexpr float kFreeAfter = 0.5f;
constexpr int kCheerEvery = 5;
}  // namespace

// ---- bubble ----

void BubbleTap::Fields(engine::FieldVisitor& v) {
    TapItem::Fields(v);
    v("m_SpawnSettings", m_SpawnSettings);
    v("m_ExplosionParticle", m_ExplosionParticle);
    v("m_SpriteRenderer", m_SpriteRenderer);
    v("m_Sprites", m_Sprites);
}

// The index is one less than the taps left, held inside the list: with three sprites, 1 tap gives
// 0, 3 taps give 2 and 5 taps also give 2. An empty list leaves the index and the picture as they
// were.
void BubbleTap::ShowSprite(int tapsLeft) {
    if (m_Sprites.empty()) return;
    // More taps than sprites: the last sprite stands for all of them.
    m_SpriteIndex = std::clamp(tapsLeft - 1, 0, static_cast<int>(m_Sprites.size()) - 1);
    if (m_SpriteRenderer) m_SpriteRenderer->SetSprite(m_Sprites[static_cast<size_t>(m_SpriteIndex)]);
}

void BubbleTap::SetNumberOfTaps(int n) {
    TapItem::SetNumberOfTaps(n);
    ShowSprite(n);
}

// One pass is two steps of a tenth of the duration, so five passes fill it exactly: for 10 s a
// step lasts 1 s and a pass 2 s. X and Y are pushed opposite ways around TargetScale, so that must
// be chosen first.
tw::Sequence BubbleTap::BubbleScale(float duration) {
    const float d = duration / 5 * 0.5f;
    const float s = m_SpawnSettings.TargetScale;
    auto& t = GetTransform();
    tw::Sequence wobble = tw::NewSequence();
    wobble.Append(tw::ScaleX(t, s * 0.95f, d));
    wobble.Join(tw::ScaleY(t, s * 1.05f, d));
    wobble.Append(tw::ScaleX(t, s * 1.05f, d));
    wobble.Join(tw::ScaleY(t, s * 0.95f, d));
    wobble.SetLoops(5, tw::LoopType::Yoyo);
    return wobble;
}

void BubbleTap::GenerateMovement(tw::Sequence& flight, float at, engine::Vector3 start, float height, float duration,
                                 int n, float deviation) {
    flight.Append(tw::Path(GetTransform(), RisePoints(start, height, n, deviation), duration,
                           tw::PathType::CatmullRom)
                      .SetEase(tw::Ease::Linear));
    // Inserted rather than appended, so the wobble runs alongside the path. `at` therefore has to
    // be the moment the path begins.
    flight.Insert(at, BubbleScale(duration));
    engine::Ref<BubbleTap> self(this);
    flight.AppendCallback([self] {
        if (self) self->Explosion();
    });
}

void BubbleTap::Spawn() {
    SetClick(true);
    m_Active = true;
    ClearTapCounter();
    // An earlier flight must stop before the scale is zeroed, or it would go on moving and scaling
    // the bubble.
    m_FlySequence.Kill();
    auto& t = GetTransform();
    t.SetLocalScale({0, 0, 0});
    m_SpawnSettings.TargetScale = engine::Random::Range(m_SpawnSettings.MinMaxScale.x, m_SpawnSettings.MinMaxScale.y);
    // In front of the room or behind it, at even odds.
    std::vector<int> orders = {engine::Random::Range(1000, 1400), -engine::Random::Range(20, 800)};
    Zell::Utils::ShuffleThis(orders);
    LayerController::SetOrderInLayer(GetSceneObject(), orders.front(), LayerController::LayerDirection::Min);
    m_FlySequence = tw::NewSequence();
    m_FlySequence.Append(tw::Scale(t, m_SpawnSettings.TargetScale, m_SpawnSettings.SpawnDuration)
                             .SetEase(tw::Ease::OutBack));
    // The growth takes SpawnDuration, so the rise and its wobble both start when it ends.
    GenerateMovement(m_FlySequence, m_SpawnSettings.SpawnDuration, t.Position(), kTop, 10, kMoves, 1);
}

void BubbleTap::OnTap(int tapsLeft) {
    if (tapsLeft <= 0) {
        if (!m_BubbleSounds.empty()) Dreams::Sorter::PlayFx(Zell::Utils::GetRandomElement(m_BubbleSounds));
        Dreams::Sorter::PlayFx("scores");
        Explosion();
        return;
    }
    ShowSprite(tapsLeft);
    // The kill also drops the old flight's closing Explosion; GenerateMovement adds a new one.
    // Position is read after it, so the jolt begins where the bubble stopped.
    m_FlySequence.Kill();
    const engine::Vector3 to = JoltTarget(GetTransform());
    m_FlySequence = Jolt(GetTransform(), to);
    // The rise starts from the jolt's end point and takes 5 s instead of the first 10 s.
    GenerateMovement(m_FlySequence, 0.5f, to, kTop, 5, kMoves, 0.5f);
}

void BubbleTap::Explosion() {
    m_FlySequence.Kill();
    // The bubble is shrunk to nothing, not deactivated, and Active() stays true for kFreeAfter
    // seconds so that it is not taken for a new spawn at once.
    GetTransform().SetLocalScale({0, 0, 0});
    if (m_ExplosionParticle) m_ExplosionParticle->Play();
    engine::Ref<BubbleTap> self(this);
    tw::DelayedCall(kFreeAfter, [self] {
        if (self) self->m_Active = false;
    });
}

// ---- controller ----

void BubbleController::Fields(engine::FieldVisitor& v) {
    v("m_BubbleTemplate", m_BubbleTemplate);
    v("m_PoolNumber", m_PoolNumber);
    v("m_LeftTopCorner", m_LeftTopCorner);
    v("m_RightBotCorner", m_RightBotCorner);
}

void BubbleController::CreatePool() {
    AddInactiveCopies(std::vector<engine::Ref<BubbleTap>>{m_BubbleTemplate}, m_PoolNumber, m_Pool);
}

void BubbleController::SpawnBubble(int level, bool dropTimer) {
    if (auto* bubble = PlaceFloater(m_Pool, m_LeftTopCorner.Get(), m_RightBotCorner.Get(), level, dropTimer))
        bubble->Spawn();
}

// ---- game ----

void TapBathroom::Fields(engine::FieldVisitor& v) {
    SpawningTapGame::Fields(v);
    v("m_BubbleController", m_BubbleController);
}

void TapBathroom::Mission() {
    // A sister without her bath skin stays as she is.
    if (auto zinnie = Characters::Zinnie::instance; zinnie && !zinnie->Skins.empty()) zinnie->SetSkin(0);
    if (m_BubbleController) m_BubbleController->CreatePool();
    // Spawning comes after CreatePool because SpawnItem draws from that pool.
    StartSpawning();
    m_BackgroundSound = Zell::AudioController::PlaySound("Bubbles loop", Zell::StreamGroup::FX, 1, true);
    PlayIntro("ts_dz-191", "ts_dz-192");
}

void TapBathroom::SpawnItem(int k, bool dropTimer) {
    if (m_BubbleController) m_BubbleController->SpawnBubble(k, dropTimer);
}

void TapBathroom::ItemClickHandler(TapItem& item) {
    StartRoundTimerOnce();
    VoiceReactions::PlayRndSuccessSounds(3);
    // Score is tested after the base handler has dealt with the tap, so this call must stay ahead
    // of the check: a Score of 10 cheers, 11 does not.
    SpawningTapGame::ItemClickHandler(item);
    auto zinnie = Characters::Zinnie::instance;
    if (!zinnie || !Dreams::Sorter::IsMultipleOf(Score, kCheerEvery)) return;
    // Without a StateViewer she counts as not joyful and SetJoy is called; a joy already showing
    // is not started again.
    const bool joyful = zinnie->StateViewer && zinnie->StateViewer->GetState<Enums::ZinnieState>() ==
                                                   Enums::ZinnieState::Joy;
    if (!joyful) zinnie->SetJoy();
}

void TapBathroom::OnDestroy() {
    SpawningTapGame::OnDestroy();
    // Covers a round that is torn down before MissionComplete has stopped the loop.
    if (m_BackgroundSound) m_BackgroundSound->Stop();
    m_BackgroundSound.reset();
}

void TapBathroom::MissionComplete() {
    SpawningTapGame::MissionComplete();
    if (m_BackgroundSound) m_BackgroundSound->Stop();
    StopSpawning();
}

}  // namespace Dreams::Tap
