/*
 * Runs the balloon game from a single pool. TapBalloon builds the pool, then its spawn hooks ask
 * BalloonController for a balloon and for a cloud, and clouds drop balloons from that same pool. A
 * balloon's motion lives in m_FlySequence, which is killed and rebuilt on a tap, and both the last
 * tap and reaching the top end in Explosion. m_Active stays true from Spawn until half a second
 * after the pop, when the balloon can be reused.
 */
#include "game/dreams/tap/balloon.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/random.h"
#include "engine/render/particles.h"
#include "engine/tween/shortcuts.h"
#include "framework/core/utils.h"
#include "game/dreams/runner/pool_copies.h"
#include "game/dreams/sorter/sorter.h"
#include "game/frame/layer_controller.h"
#include "game/widgets/room_props.h"

ENGINE_COMPONENT(Dreams::Tap::BalloonTapItem, "Dreams::Tap::BalloonTapItem");
ENGINE_COMPONENT(Dreams::Tap::Cloud, "Dreams::Tap::Cloud");
ENGINE_COMPONENT(Dreams::Tap::BalloonController, "Dreams::Tap::BalloonController");
ENGINE_COMPONENT(Dreams::Tap::TapBalloon, "Dreams::Tap::TapBalloon");

namespace Dreams::Tap {

namespace tw = engine::tween;

namespace {
constexpr float kTop = 4;
constexpr float kRise = 5;
constexpr int kMoves = 5;
constexpr float kDeviation = 0.5f;
constexpr float kFreeAfter = 0.5f;
constexpr float kCloudFlight = 20;
}  // namespace

// ---- balloon ----

void BalloonTapItem::Skin::Fields(engine::FieldVisitor& v) {
    v("BalloonColor", BalloonColor);
    v("PatternColor", PatternColor);
    v("Pattern", Pattern);
}

void BalloonTapItem::Fields(engine::FieldVisitor& v) {
    TapItem::Fields(v);
    v("m_SpawnSettings", m_SpawnSettings);
    v("m_ExplosionParticle", m_ExplosionParticle);
    v("m_SvgColorBalloon", m_SvgColorBalloon);
    v("m_Colors", m_Colors);
    v("m_Skins", m_Skins);
}

void BalloonTapItem::SetNumberOfTaps(int n) {
    TapItem::SetNumberOfTaps(n);
    SetSkin(n);
}

void BalloonTapItem::SetSkin(int tapsLeft) {
    // Hides whatever the previous tap or the previous use of this pooled balloon left showing.
    for (auto& skin : m_Skins)
        if (skin.Pattern) skin.Pattern->GetSceneObject().SetActive(false);
    if (m_Skins.empty()) return;
    // More taps than skins: the last skin stands for all of them.
    m_SkinIndex = std::clamp(tapsLeft - 1, 0, static_cast<int>(m_Skins.size()) - 1);
    const Skin& skin = m_Skins[static_cast<size_t>(m_SkinIndex)];
    if (m_SvgColorBalloon) m_SvgColorBalloon->SetColor(skin.BalloonColor);
    if (skin.Pattern) {
        skin.Pattern->GetSceneObject().SetActive(true);
        skin.Pattern->SetColor(skin.PatternColor);
    }
}

// The duration does not depend on the height left. From y = -4 the 8 units up to 4 take 5 s, about
// 1.6 a second; a balloon jolted at y = 2 spends another 5 s on the last 2 units, so taps slow it
// down.
void BalloonTapItem::Rise(tw::Sequence& flight, engine::Vector3 start, float duration) {
    flight.Append(tw::Path(GetTransform(), RisePoints(start, kTop, kMoves, kDeviation), duration,
                           tw::PathType::CatmullRom)
                      .SetEase(tw::Ease::Linear));
    engine::Ref<BalloonTapItem> self(this);
    flight.AppendCallback([self] {
        if (self) self->Explosion();
    });
}

// The balloon must already stand at its starting point, because the rise is laid out from the
// current position before the growth begins.
void BalloonTapItem::Spawn(float maxScale) {
    SetClick(true);
    m_Active = true;
    ClearTapCounter();
    m_FlySequence.Kill();
    auto& t = GetTransform();
    t.SetLocalScale({0, 0, 0});
    float size;
    // Exactly 0 is the marker for "no limit given"; only this branch records the drawn size in
    // TargetScale.
    if (maxScale == 0) {
        m_SpawnSettings.TargetScale = engine::Random::Range(m_SpawnSettings.MinMaxScale.x, m_SpawnSettings.MinMaxScale.y);
        size = m_SpawnSettings.TargetScale;
    } else {
        size = engine::Random::Range(m_SpawnSettings.MinMaxScale.x, maxScale);
    }
    // Bigger balloons in front.
    LayerController::SetOrderInLayer(GetSceneObject(), static_cast<int>(size * 1000), LayerController::LayerDirection::Min);
    m_FlySequence = tw::NewSequence();
    m_FlySequence.Append(tw::Scale(t, size, m_SpawnSettings.SpawnDuration).SetEase(tw::Ease::OutBack));
    Rise(m_FlySequence, t.Position(), kRise);
}

void BalloonTapItem::OnTap(int tapsLeft) {
    if (tapsLeft <= 0) {
        Explosion();
        return;
    }
    Dreams::Sorter::PlayFx("Click_1");
    SetSkin(tapsLeft);
    // Stops the old rise first, or it would pull against the jolt and later fire its own pop.
    m_FlySequence.Kill();
    const engine::Vector3 to = JoltTarget(GetTransform());
    m_FlySequence = Jolt(GetTransform(), to);
    // Starts from the jolt's end point, since the path is built now, before the jolt has played.
    Rise(m_FlySequence, to, kRise);
}

void BalloonTapItem::Explosion() {
    Dreams::Sorter::PlayFx(m_Sounds.empty() ? std::string("pop0") : Zell::Utils::GetRandomElement(m_Sounds));
    // After a tap this also drops the pending pop at the top, so one balloon does not explode
    // twice.
    m_FlySequence.Kill();
    if (m_ExplosionParticle) {
        // Detached because the balloon is scaled to zero just below, which would shrink the burst
        // with it.
        m_ExplosionParticle->GetTransform().SetParent(nullptr, true);
        m_ExplosionParticle->Play();
    }
    GetTransform().SetLocalScale({0, 0, 0});
    engine::Ref<BalloonTapItem> self(this);
    // The balloon stays taken while the burst plays on its own; freeing it at once could respawn
    // it without its particles.
    tw::DelayedCall(kFreeAfter, [self] {
        if (!self) return;
        if (auto& p = self->m_ExplosionParticle) {
            auto& pt = p->GetTransform();
            pt.SetParent(&self->GetTransform(), false);
            // Scale and position are set afresh because detaching and reattaching can leave other
            // local values.
            pt.SetLocalScale({1, 1, 1});
            pt.SetLocalPosition({0, 0.9f, 0});
        }
        self->m_Active = false;
    });
}

// ---- cloud ----

void Cloud::Fields(engine::FieldVisitor& v) {
    v("m_BalloonSpawnPoint", m_BalloonSpawnPoint);
    v("m_TargetPoints", m_TargetPoints);
}

void Cloud::Awake() {
    m_InitialPosition = GetTransform().Position();
}

// Active is set at once, which keeps EnableCloud from choosing this cloud again before the flight
// completes.
void Cloud::Fly(const std::vector<engine::Ref<BalloonTapItem>>& balloons) {
    m_Active = true;
    auto& t = GetTransform();
    t.SetPosition(m_InitialPosition);
    std::vector<engine::Vector3> points;
    for (const auto& p : m_TargetPoints)
        if (p) points.push_back(p->Position());
    engine::Ref<Cloud> self(this);
    m_Flight.Kill();
    m_Flight = tw::Path(t, points, kCloudFlight, tw::PathType::Linear)
                   .SetEase(tw::Ease::Linear)
                   .OnWaypointChange([self, balloons](int waypoint) {
                       if (self && (waypoint == 1 || waypoint == 2)) self->DropBalloon(balloons);
                   })
                   .OnComplete([self] {
                       if (self) self->m_Active = false;
                   });
}

void Cloud::DropBalloon(const std::vector<engine::Ref<BalloonTapItem>>& balloons) {
    auto* b = FirstFree(balloons);
    if (!b) return;
    // Must come before Spawn, which takes this position as the foot of the rise.
    b->GetTransform().SetPosition(m_BalloonSpawnPoint ? m_BalloonSpawnPoint->Position() : GetTransform().Position());
    b->GetSceneObject().SetActive(true);
    // The upper bound is exclusive, so a cloud's balloon needs 1 to 4 taps.
    b->SetNumberOfTaps(engine::Random::Range(1, 5));
    b->SetDropTimer(false);
    b->Spawn(0.4f);
}

// ---- controller ----

void BalloonController::Fields(engine::FieldVisitor& v) {
    v("m_BalloonTemplate", m_BalloonTemplate);
    v("m_PoolNumber", m_PoolNumber);
    v("m_LeftTopCorner", m_LeftTopCorner);
    v("m_RightBotCorner", m_RightBotCorner);
    v("m_Clouds", m_Clouds);
}

void BalloonController::CreatePool() {
    AddInactiveCopies(std::vector<engine::Ref<BalloonTapItem>>{m_BalloonTemplate}, m_PoolNumber, m_Pool);
}

void BalloonController::SpawnBalloon(int level, bool dropTimer) {
    // The 0 asks Spawn for a size from the balloon's full range, while cloud balloons are capped
    // at 0.4.
    if (auto* balloon = PlaceFloater(m_Pool, m_LeftTopCorner.Get(), m_RightBotCorner.Get(), level, dropTimer))
        balloon->Spawn(0);
}

void BalloonController::EnableCloud() {
    std::vector<engine::Ref<Cloud>> idle;
    for (const auto& c : m_Clouds)
        if (c && !c->Active()) idle.push_back(c);
    // With all clouds in flight there is nothing to choose from, and the random pick needs a
    // non-empty list.
    if (idle.empty()) return;
    Zell::Utils::GetRandomElement(idle)->Fly(m_Pool);
}

// ---- game ----

void TapBalloon::Fields(engine::FieldVisitor& v) {
    SpawningTapGame::Fields(v);
    v("m_BalloonController", m_BalloonController);
}

void TapBalloon::Mission() {
    PlayIntro("ts_dz-193", "ts_dz-194");
    // The pool has to be filled before spawning starts, or early spawns would find no balloon.
    if (m_BalloonController) m_BalloonController->CreatePool();
    StartSpawning();
}

void TapBalloon::SpawnItem(int k, bool dropTimer) {
    if (m_BalloonController) m_BalloonController->SpawnBalloon(k, dropTimer);
}

void TapBalloon::AfterSpawnTick() {
    // Tried after each spawn tick, so a cloud that finished its flight can soon set off again.
    if (m_BalloonController) m_BalloonController->EnableCloud();
}

void TapBalloon::ItemClickHandler(TapItem& item) {
    SpawningTapGame::ItemClickHandler(item);
    // The round timer is requested on a click and not in Mission, so the intro and waiting for a
    // first tap do not ask for it.
    StartRoundTimerOnce();
}

void TapBalloon::MissionComplete() {
    SpawningTapGame::MissionComplete();
    // Ends new spawns only; balloons already in the air keep their own sequences and pop at the
    // top.
    StopSpawning();
}

}  // namespace Dreams::Tap
