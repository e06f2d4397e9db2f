/*
 * Throws flowers across the sky, collects the tapped ones in Mom's hand and turns them into
 * bouquet levels. Mission makes one pool per template flower, and a routine keeps throwing a free
 * flower from a random pool. A tap arrives as an event, adds to the score and the progress bar,
 * and puts the flower in the hand; a full bar raises the level and sends the held flowers back
 * through Flower::Init. When the timer ends, Mom bows, and her state change from Bow to Idle
 * brings up the result. m_Score is the base for both the level and the final bouquet.
 */
#include "game/dreams/family/flower_catching.h"

#include <algorithm>
#include <string>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/math/random.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/ease.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/utils.h"
#include "game/dreams/family/family_voices.h"
#include "game/dreams/runner/best_score.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/fsm.h"
#include "game/frame/layer_controller.h"
#include "game/frame/tween_extensions.h"
#include "game/widgets/end_panels.h"
#include "game/widgets/popup_particle.h"
#include "game/widgets/progress_bar.h"
#include "game/widgets/timer.h"
#include "game/widgets/voice_reactions.h"

ENGINE_COMPONENT(Dreams::Mother::Flower, "Dreams::Mother::Flower");
ENGINE_COMPONENT(Dreams::Mother::CatchingFlowers, "Dreams::Mother::CatchingFlowers");

namespace Dreams::Mother {

namespace tw = engine::tween;

// ---- a flower ----

void Flower::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
}

// Both tweens act on this flower's transform, so they must not outlive it.
void Flower::OnDestroy() {
    m_ThrowTween.Kill();
    m_ShowTween.Kill();
}

void Flower::Throw(engine::Vector3 spawn, engine::Vector3 target, float jumpPower, float duration) {
    auto& t = GetTransform();
    GetSceneObject().SetActive(true);
    t.SetPosition(spawn);
    // The sign follows the direction of flight. From x = -3 to x = 4 it is 1 and the flower turns
    // from 30 to -30 degrees; the other way round the turn is mirrored. Equal x counts as
    // leftward.
    const float a = spawn.x < target.x ? 1.0f : -1.0f;
    t.SetLocalEulerAngles({0, 0, 30 * a});
    // Marks the flower as taken, so the pool search passes over it. Landing does not clear the
    // mark; only Init does.
    m_Active = true;
    // An older flight must end first, or two tweens would move the same transform.
    m_ThrowTween.Kill();
    engine::Ref<Flower> self(this);
    m_ThrowTween = tw::NewSequence()
                       .Append(TweenExtensions::DOJump(t, target, jumpPower, 1, duration))
                       .Join(tw::LocalRotate(t, {0, 0, -30 * a}, duration))
                       .OnComplete([self] {
                           // Landed uncaught: it stays there, busy, out of play.
                           if (self) self->clickAllowed = false;
                       });
}

engine::tween::Tween Flower::Throw(const std::vector<engine::Vector3>& points, float duration) {
    // With no points there is no start position, so the flower is left untouched and an empty
    // tween is returned.
    if (points.empty()) return {};
    auto& t = GetTransform();
    GetSceneObject().SetActive(true);
    t.SetPosition(points.front());
    m_Active = true;
    m_ThrowTween.Kill();
    engine::Ref<Flower> self(this);
    m_ThrowTween = tw::Path(t, points, duration).SetEase(tw::Ease::Linear).OnComplete([self] {
        if (self) self->clickAllowed = false;
    });
    return m_ThrowTween;
}

void Flower::Catch(engine::Transform& hand, int order, float RotZ, float Delay) {
    // Killed, so the landing that would make it untappable never comes.
    m_ThrowTween.Kill();
    auto& t = GetTransform();
    PopUpParticle::Play(t.Position(), 0, false);
    t.SetLocalScale(StartScale);
    t.SetParent(&hand, true);
    engine::Ref<Flower> self(this);
    // Shared by the immediate and the delayed catch. It switches the flower on because the delayed
    // path hides it first, and the Ref is tested because the flower may be destroyed during the
    // delay. A RotZ of -2 gives a lean of -40 degrees.
    auto place = [self, order, RotZ] {
        if (!self) return;
        auto& ft = self->GetTransform();
        self->GetSceneObject().SetActive(true);
        ft.SetLocalPosition({0, 0, 0});
        ft.SetLocalEulerAngles({0, 0, 20 * RotZ});
        LayerController::SetOrderInLayer(self->GetSceneObject(), order, LayerController::LayerDirection::Min);
    };
    m_ShowTween.Kill();
    if (Delay == 0) {
        place();
        return;
    }
    // Until the delay is over the flower is seen neither in the sky nor in the hand.
    GetSceneObject().SetActive(false);
    m_ShowTween = tw::DelayedCall(Delay, place);
}

void Flower::Init() {
    // Both tweens go first: a pending m_ShowTween would otherwise show the flower again after it
    // had been returned to the pool.
    m_ThrowTween.Kill();
    m_ShowTween.Kill();
    LayerController::SetInitialParams(GetSceneObject());
    auto& t = GetTransform();
    t.SetParent(nullptr, true);
    GetSceneObject().SetActive(false);
    t.SetLocalEulerAngles({0, 0, 0});
    clicked = false;
    clickAllowed = true;
    m_Active = false;
}

// ---- the step ----

float CatchingFlowers::FlySettings::JumpPower() const {
    return engine::Random::Range(JumpPowerMin, JumpPowerMax);
}

void CatchingFlowers::FlySettings::Fields(engine::FieldVisitor& v) {
    v("JumpPowerMin", JumpPowerMin);
    v("JumpPowerMax", JumpPowerMax);
    v("JumpDuration", JumpDuration);
    v("SpawnPoints", SpawnPoints);
}

void CatchingFlowers::Fields(engine::FieldVisitor& v) {
    v("m_StartDelay", m_StartDelay);
    v("m_UpgradeNumber", m_UpgradeNumber);
    v("m_FlowerThrowRate", m_FlowerThrowRate);
    v("m_Upgrades", m_Upgrades);
    v("m_FlowersProgressBar", m_FlowersProgressBar);
    v("m_FlySettings", m_FlySettings);
    v("m_Flowers", m_Flowers);
    v("m_Particle", m_Particle);
    v("m_FlowersResult", m_FlowersResult);
}

namespace {
// Null when the scene has no Mom or she has no state viewer; callers have to test it.
FSM* MomStates() {
    auto& mom = Characters::Mother::instance;
    return mom && mom->StateViewer ? mom->StateViewer.Get() : nullptr;
}
}  // namespace

void CatchingFlowers::OnEnable() {
    MissionBase::OnEnable();
    engine::Ref<CatchingFlowers> self(this);
    EventAggregator::AddListener<EventsContainer::OnItemClick<ActionItemBase>>(this, [self](const auto& e) {
        if (self) self->OnItemClick(e);
    });
    EventAggregator::AddListener<EventsContainer::OnProgressBarComplete>(this, [self](const auto& e) {
        if (self) self->OnProgressBarComplete(e);
    });
    if (auto* fsm = MomStates()) {
        fsm->OnStateChanged.AddListener(engine::Action<>(this, &CatchingFlowers::StateChanged));
        // Remembers that the listener was really added, so OnDisable removes it only in that case.
        // Mom is looked up again there, as she may be gone by then.
        m_ListeningMom = true;
    }
}

void CatchingFlowers::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnItemClick<ActionItemBase>>(this);
    EventAggregator::RemoveListener<EventsContainer::OnProgressBarComplete>(this);
    if (m_ListeningMom)
        if (auto* fsm = MomStates())
            fsm->OnStateChanged.RemoveListener(engine::Action<>(this, &CatchingFlowers::StateChanged));
    m_ListeningMom = false;
}

void CatchingFlowers::OnDestroy() {
    m_StartTween.Kill();
    if (m_Voice) m_Voice->Stop();
    m_Voice.reset();
}

// This is used as a divisor and for the remainder, so a scene value of 0 or less must not get
// through.
int CatchingFlowers::PerLevel() const {
    return std::max(1, m_UpgradeNumber);
}

void CatchingFlowers::Mission() {
    engine::Ref<CatchingFlowers> self(this);
    m_Voice = Family::PlayVoices({"ts_dz-159", "ts_dz-160", "ts_dz-161"}, {1, 0.5f, 0.5f});
    // The end of the intro starts the round timer. If no voice comes back, the first catch does
    // it.
    if (m_Voice)
        m_Voice->OnComplete([self] {
            if (self) self->StartTimer();
        });
    m_PoolFlowers.clear();
    for (auto& flower : m_Flowers) {
        if (!flower) continue;
        // The template is marked busy, so it is not thrown itself and serves as the original for
        // copies.
        flower->SetActive();
        m_PoolFlowers.push_back({flower});
    }
    m_StartTween = tw::DelayedCall(m_StartDelay, [self] {
        // The handle test keeps a second throwing routine from starting beside a running one.
        if (self && self->m_ThrowFlowers.IsNone()) self->m_ThrowFlowers = self->StartCoroutine(self->ThrowFlowers());
    });
    if (ProgressBar::instance) ProgressBar::instance->Show(-50);
}

// Called at the end of the intro and on each catch, but only the first call counts. The flag is
// set before the timer is looked for, so a scene without one logs the error once.
void CatchingFlowers::StartTimer() {
    if (m_IsSkipVoice) return;
    m_IsSkipVoice = true;
    if (!Timer::instance) {
        engine::Log::Error("CatchingFlowers '" + Name() + "': the scene has no timer");
        return;
    }
    engine::Ref<CatchingFlowers> self(this);
    Timer::instance->StartTimer(kRoundSeconds, 0).Show().OnComplete([self] {
        if (self) self->TimerComplete();
    });
}

// The first flower goes up at once, the wait comes after it. The loop has no end of its own;
// TimerComplete stops it.
engine::Routine CatchingFlowers::ThrowFlowers() {
    while (true) {
        Throw();
        co_yield engine::WaitForSeconds{m_FlowerThrowRate};
    }
}

void CatchingFlowers::Throw() {
    if (m_PoolFlowers.empty()) return;
    auto& pool = m_PoolFlowers[engine::Random::Range(0, static_cast<int>(m_PoolFlowers.size()))];
    // The pool is captured by reference, so the second call below also sees the copy that has just
    // been added.
    auto free = [&pool]() -> engine::Ref<Flower> {
        for (auto& f : pool)
            if (f && !f->Active()) return f;
        return {};
    };
    engine::Ref<Flower> flower = free();
    if (!flower) {
        // This is a reference into the vector and must not be used after push_back, which may move
        // the elements.
        auto& original = pool.front();
        auto* parent = original->GetTransform().Parent();
        engine::Ref<Flower> copy = engine::Instantiate(*original, parent);
        if (!copy) return;
        pool.push_back(copy);
        flower = free();
        if (!flower) return;
        flower->Init();
    }
    const auto& points = m_FlySettings.SpawnPoints;
    if (points.empty()) {
        engine::Log::Error("CatchingFlowers '" + Name() + "': no spawn points");
        return;
    }
    auto spawnAt = Zell::Utils::Shuffle(points);
    // A null spawn point counts as the world origin.
    const auto spawn = spawnAt.front() ? spawnAt.front()->Position() : engine::Vector3{};
    engine::Vector3 target = spawn;
    // A second shuffle gives the first point that lies somewhere else than the spawn. If there is
    // none, the target stays the spawn and the flower jumps on the spot.
    for (auto& p : Zell::Utils::Shuffle(points))
        if (p && !(p->Position() == spawn)) {
            target = p->Position();
            break;
        }
    flower->Throw(spawn, target, m_FlySettings.JumpPower(), m_FlySettings.JumpDuration);
    m_CurrentFlower = flower;
}

void CatchingFlowers::OnItemClick(const EventsContainer::OnItemClick<ActionItemBase>& e) {
    // The event is raised for ActionItemBase, so items that aren't flowers are dropped here.
    engine::Ref<Flower> flower(dynamic_cast<Flower*>(e.Value.Get()));
    if (!flower) return;
    Zell::AudioController::PlaySound("scores", Zell::StreamGroup::FX, 1, false);
    StartTimer();
    ++m_Score;
    // The extra 0.01 makes sure the bar gets full despite rounding: at five per level each catch
    // adds 0.21, and five make 1.05. The score is raised before this, because
    // OnProgressBarComplete works out the level from it.
    if (ProgressBar::instance) ProgressBar::instance->AddProgress(1.0f / PerLevel() + 0.01f, 0.5f);
    // Place within the level: with five per level, catches 1 to 4 give 1 to 4 and the fifth gives
    // 0. It sets both the lean and the sorting order; over a hand at order 10, k = 2 is drawn at
    // 13.
    const int k = m_Score % PerLevel();
    auto mom = Characters::Mother::instance;
    auto hand = mom ? mom->GetLimb(Character::Limbs::LeftHand) : engine::Ref<engine::Transform>{};
    if (hand) {
        auto sprite = mom->GetSpriteRenderer(Character::Limbs::LeftHand);
        const int order = (sprite ? sprite->SortingOrder() : 0) + k + 1;
        // The very first catch appears in the hand at once, later ones after half a second.
        flower->Catch(*hand, order, static_cast<float>(-k), m_FirstFlowerCatch ? 0 : 0.5f);
    } else {
        engine::Log::Error("CatchingFlowers '" + Name() + "': Mom has no left hand to catch with");
    }
    m_FirstFlowerCatch = true;
    m_CatchedFlowers.push_back(flower);
    if (mom) mom->CatchFlowers();
    VoiceReactions::PlayRndSuccessSounds(3);
}

void CatchingFlowers::OnProgressBarComplete(const EventsContainer::OnProgressBarComplete&) {
    // Whole levels reached: at five per level, a score of 5 gives 1 and 10 gives 2. Levels outside
    // m_Upgrades are ignored, which also keeps the indexes below in range.
    const int level = m_Score / PerLevel();
    if (level < 1 || static_cast<int>(m_Upgrades.size()) < level) return;
    Zell::AudioController::PlaySound("score up", Zell::StreamGroup::FX, 1, false);
    if (m_Particle) m_Particle->Play();
    engine::Ref<CatchingFlowers> self(this);
    tw::DelayedCall(0.2f, [self, level] {
        if (!self) return;
        if (auto& shown = self->m_Upgrades[level - 1]) shown->SetActive(true);
        if (level >= 2)
            if (auto& before = self->m_Upgrades[level - 2]) before->SetActive(false);
    });
    // Init unparents the flowers and frees them for throwing, so the hand is empty for the next
    // level.
    for (auto& flower : m_CatchedFlowers)
        if (flower) flower->Init();
    m_CatchedFlowers.clear();
    if (static_cast<int>(m_Upgrades.size()) == level) {
        if (ProgressBar::instance) ProgressBar::instance->Hide();
        return;
    }
    // Level 1 shows icon 1 and hides icon 0. The two bounds are tested separately, so a list with
    // too few icons still has its last one hidden.
    const int icons = static_cast<int>(m_FlowersProgressBar.size());
    if (level < icons && m_FlowersProgressBar[level]) m_FlowersProgressBar[level]->SetActive(true);
    if (level - 1 < icons && m_FlowersProgressBar[level - 1]) m_FlowersProgressBar[level - 1]->SetActive(false);
    if (ProgressBar::instance) ProgressBar::instance->ClearProgress(0.5f);
}

void CatchingFlowers::TimerComplete() {
    StopCoroutine(m_ThrowFlowers);
    m_ThrowFlowers = {};
    // The start tween has to be killed too: with the handle now empty, a pending one would start
    // the throwing again.
    m_StartTween.Kill();
    if (m_CurrentFlower) m_CurrentFlower->GetSceneObject().SetActive(false);
    if (Timer::instance) Timer::instance->Hide();
    if (ProgressBar::instance) ProgressBar::instance->Hide();
    if (auto mom = Characters::Mother::instance) mom->Bow();
}

void CatchingFlowers::StateChanged() {
    auto* fsm = MomStates();
    // Only the step from Bow to Idle counts. Any other return to Idle during the round would
    // otherwise bring up the result too early.
    if (!fsm || fsm->GetPrevState<Enums::MomState>() != Enums::MomState::Bow ||
        fsm->GetState<Enums::MomState>() != Enums::MomState::Idle)
        return;
    engine::Ref<engine::Transform> bouquet;
    if (!m_FlowersResult.empty()) {
        // The level reached is capped at the last bouquet. With five per level and three bouquets,
        // 3 catches give index 0, 12 give 2, and 40 give 2 as well.
        const int index = std::min(m_Score / PerLevel(), static_cast<int>(m_FlowersResult.size()) - 1);
        bouquet = m_FlowersResult[index];
        if (bouquet) bouquet->GetSceneObject().SetActive(true);
    }
    if (bouquet && ResultPanel::Instance) ResultPanel::SetResourceTransform(*bouquet);
    ShowScoreResult("CatchingFlowers '" + Name() + "'", m_Score);
}

}  // namespace Dreams::Mother
