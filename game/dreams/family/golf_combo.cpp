/*
 * Drives a timed round around a progress bar: hits fill the bar, a steady loss drains it, filling
 * it raises the combo level and running empty ends the combo. A derived game calls StartRound and
 * StartLaunches, supplies Launch and reports hits through ScoreHit; the rest arrives as callbacks
 * from the bar and the timer. Combo hits are counted apart from the score and paid out multiplied
 * when the combo breaks or the round ends. m_InGame shuts out bar events once the round is over.
 * AchievementsController shows the badges and pop-ups and keeps no score.
 */
#include "game/dreams/family/golf_combo.h"

#include "engine/anim/animator.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/utils.h"
#include "game/dreams/family/family_voices.h"
#include "game/dreams/runner/best_score.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"
#include "game/widgets/progress_bar.h"
#include "game/widgets/timer.h"

ENGINE_COMPONENT(Dreams::Dad::AchievementsController, "Dreams::Dad::AchievementsController");
ENGINE_METHOD(Dreams::Dad::AchievementsController, SetCombo);

namespace tw = engine::tween;

namespace Dreams::Dad {

namespace {
constexpr float kBarShowY = -55;
constexpr float kPlusOneDelay = 0.4f;
constexpr float kPlusOneShown = 1;

void Toggle(const engine::Ref<engine::anim::Animator>& animator, bool on) {
    if (animator) animator->SetBool("Enabled", on);
}
}  // namespace

// ---- badges and pop-ups ----

void AchievementsController::Fields(engine::FieldVisitor& v) {
    v("m_ComboList", m_ComboList);
    v("m_PlusOneEffect", m_PlusOneEffect);
    v("m_SpawnPoints", m_SpawnPoints);
}

// Takes the badge index, or -1 to hide all badges and cancel a pending one; other negative values
// are ignored. An index past the end of m_ComboList still hides the old badge but shows no new
// one.
void AchievementsController::SetCombo(int n) {
    if (n == -1) {
        for (const auto& badge : m_ComboList) Toggle(badge, false);
        m_Tween.Kill();
        return;
    }
    if (n < 0) return;
    for (const auto& badge : m_ComboList) Toggle(badge, false);
    if (!m_SpawnPoints.empty()) m_SpawnPoint = Zell::Utils::Shuffle(m_SpawnPoints).front();
    m_Delay = 0;
    m_Tween.Kill();
    if (static_cast<size_t>(n) >= m_ComboList.size() || !m_ComboList[static_cast<size_t>(n)]) return;
    engine::Ref<engine::anim::Animator> badge = m_ComboList[static_cast<size_t>(n)];
    engine::Ref<engine::Transform> point = m_SpawnPoint;
    // The callback holds the badge and the point themselves, so it does not depend on this
    // controller or on a later change of m_SpawnPoint. Without a point the badge appears where it
    // stands.
    m_Tween = tw::DelayedCall(m_Delay, [badge, point] {
        if (!badge) return;
        if (point) badge->GetTransform().SetPosition(point->Position());
        Toggle(badge, true);
        Zell::AudioController::PlaySound("x2", Zell::StreamGroup::FX, 1, false);
    });
}

// Shares m_Tween with SetCombo, so only one of badge and pop-up can be pending and the newer call
// cancels the older. The pop-up comes 0.4 s after the call, at the position given then.
void AchievementsController::PlusOne(engine::Vector3 position) {
    Toggle(m_PlusOneEffect, false);
    m_Tween.Kill();
    engine::Ref<engine::anim::Animator> popup = m_PlusOneEffect;
    m_Tween = tw::DelayedCall(kPlusOneDelay, [popup, position] {
        if (!popup) return;
        popup->GetTransform().SetPosition(position);
        Toggle(popup, true);
        Zell::AudioController::PlaySound("scores", Zell::StreamGroup::FX, 1, false);
        // Not kept in m_Tween, so a later Kill does not cancel it and the pop-up is still switched
        // off.
        tw::DelayedCall(kPlusOneShown, [popup] { Toggle(popup, false); });
    });
}

// ---- the round ----

void ComboGame::ProgressBarSettings::Fields(engine::FieldVisitor& v) {
    v("ProgressBar", ProgressBar);
    v("Colors", Colors);
}

void ComboGame::Fields(engine::FieldVisitor& v) {
    v("m_InitProgressLossSpeed", m_InitProgressLossSpeed);
    v("m_ProgressLossMultiplier", m_ProgressLossMultiplier);
    v("m_ProgressBarSettings", m_ProgressBarSettings);
    v("m_AchievementsController", m_AchievementsController);
    v("m_OnScoreUpdate", m_OnScoreUpdate);
}

void ComboGame::OnEnable() {
    MissionBase::OnEnable();
    engine::Ref<ComboGame> self(this);
    EventAggregator::AddListener<EventsContainer::OnItemClick<ActionItemBase>>(this, [self](const auto& e) {
        if (self) self->OnItemClick(e.Value);
    });
    EventAggregator::AddListener<EventsContainer::OnProgressBarLoss>(this, [self](const auto&) {
        if (self) self->OnProgressBarLoss();
    });
    EventAggregator::AddListener<EventsContainer::OnProgressBarComplete>(this, [self](const auto&) {
        if (self) self->OnProgressBarComplete();
    });
}

// Must mirror the event types and the key used in OnEnable, or a disabled game would go on
// receiving events.
void ComboGame::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnItemClick<ActionItemBase>>(this);
    EventAggregator::RemoveListener<EventsContainer::OnProgressBarLoss>(this);
    EventAggregator::RemoveListener<EventsContainer::OnProgressBarComplete>(this);
}

void ComboGame::OnDestroy() {
    if (m_Voice) m_Voice->Stop();
}

// Opens play at once but leaves the countdown to the end of the intro, and the timer's completion
// leads to TimerComplete. An earlier voice is stopped first so that two intros do not overlap.
void ComboGame::StartRound(const std::vector<std::string>& intro, float seconds) {
    engine::Ref<ComboGame> self(this);
    auto startTimer = [self, seconds] {
        if (!self || !Timer::instance) return;
        Timer::instance->StartTimer(seconds, 0).Show().OnComplete([self] {
            if (self) self->TimerComplete();
        });
    };
    if (m_Voice) m_Voice->Stop();
    m_Voice = Dreams::Family::PlayVoices(intro, {1, 0.5f});
    if (m_Voice && m_Voice->IsLive())
        m_Voice->OnComplete(startTimer);
    else
        tw::DelayedCall(0, startTimer);  // the round must run without its voices too
    m_InGame = true;
    if (auto bar = ProgressBar::instance) {
        bar->Show(kBarShowY);
    }
    SetLoss(m_InitProgressLossSpeed);
    Paint();
}

// Call it once per round: only the latest handle is kept, and TimerComplete stops just that one.
void ComboGame::StartLaunches(float rate) {
    m_LaunchRoutine = StartCoroutine(LaunchCoroutine(rate));
}

// The rate is the pause in seconds between launches, so a larger value means fewer balls. The loop
// has no end of its own and runs until its routine is stopped.
engine::Routine ComboGame::LaunchCoroutine(float rate) {
    while (true) {
        Launch();
        co_yield engine::WaitForSeconds{rate};
    }
}

void ComboGame::ScoreHit() {
    // Hits at level 0 only fill the bar; they are not part of any payout.
    if (m_ComboCounter > 0) ++m_HitsInComboCounter;
    if (auto bar = ProgressBar::instance) bar->AddProgress(kHitProgress, 0.5f);
}

void ComboGame::SetLoss(float speed) {
    m_LossSpeed = speed;
    if (auto bar = ProgressBar::instance) bar->SetProgressLoss(speed);
}

void ComboGame::Paint() {
    const auto& s = m_ProgressBarSettings;
    if (!s.ProgressBar || s.Colors.empty()) return;
    // Levels beyond the palette keep the last colour: with three colours, level 5 uses index 2.
    const size_t i = std::min(static_cast<size_t>(m_ComboCounter), s.Colors.size() - 1);
    s.ProgressBar->SetColor(s.Colors[i]);
}

void ComboGame::OnProgressBarComplete() {
    if (!m_InGame) return;
    auto bar = ProgressBar::instance;
    // At the top level the bar is only nudged below full; level, loss speed and badge stay as they
    // are.
    if (m_ComboCounter >= kMaxCombo) {
        if (bar) bar->AddProgress(-0.01f, 0);
        return;
    }
    // The two factors first, then the new level: 0.102 at level 1.
    SetLoss(m_ProgressLossMultiplier * m_InitProgressLossSpeed * static_cast<float>(m_ComboCounter + 1));
    // Taking 0.5 back off leaves the new level some reserve against the faster loss. That loss
    // grows linearly from the initial speed, so level 2 drains at 0.204, twice level 1.
    if (bar) bar->AddProgress(-0.5f, 0.5f);
    // Called before the increment because badges count from 0: reaching level 1 shows badge 0,
    // while Paint and LevelUpVoice below get the new level.
    if (m_AchievementsController) m_AchievementsController->SetCombo(m_ComboCounter);
    ++m_ComboCounter;
    Paint();
    LevelUpVoice(m_ComboCounter);
}

// The level reached last multiplies all hits of the combo, including those made at lower levels.
// Three hits at level 1 and two at level 2 pay 5 * 3 = 15, on top of the points already given for
// each hit. The counters are left for the caller to reset.
void ComboGame::PayCombo() {
    if (m_ComboCounter <= 0 || m_HitsInComboCounter <= 0) return;
    m_Score += m_HitsInComboCounter * (m_ComboCounter + 1);
    m_OnScoreUpdate.Invoke(m_Score);
}

// The bar drains on after the round: its combo was paid at the end.
void ComboGame::OnProgressBarLoss() {
    if (!m_InGame) return;
    if (m_AchievementsController) m_AchievementsController->SetCombo(-1);
    SetLoss(m_InitProgressLossSpeed);
    // Must run before the counters are cleared, or the combo would pay nothing.
    PayCombo();
    m_ComboCounter = 0;
    m_HitsInComboCounter = 0;
    Paint();
}

void ComboGame::TimerComplete() {
    if (!m_LaunchRoutine.IsNone()) StopCoroutine(m_LaunchRoutine);
    if (Timer::instance) Timer::instance->Hide();
    // Cleared before the payout below, so a bar that runs empty later cannot pay the same combo
    // again.
    m_InGame = false;
    if (auto bar = ProgressBar::instance) bar->Hide();
    if (m_AchievementsController) m_AchievementsController->GetSceneObject().SetActive(false);
    // The running combo has to be paid before the result is shown, or the final score would lack
    // it.
    PayCombo();
    ShowScoreResult(GetSceneObject().Name(), m_Score);
}

}  // namespace Dreams::Dad
