/*
 * Carries the model's events to the view and the view's reports back to the model. Subscribe
 * attaches the handlers in OnEnable, and they must be in place before Start, because Initialize
 * already fires OnTutorialNeeded and may fire OnReadyForClaim. A claim runs from the model's
 * reward event to ShowRewards on the view, and the view's OnCompleteGetReward later frees the
 * close button. The handlers share the model's IsOpen and tutorial state and pass the main moments
 * on as scene events.
 */
#include "game/progress/daily_reward_controller.h"

#include "engine/core/component_registry.h"
#include "engine/data/field_visitor.h"
#include "engine/render/sprite.h"
#include "engine/store/key_value_store.h"
#include "engine/time/date_time.h"
#include "framework/analytics/analytics_manager.h"
#include "framework/audio/audio_controller.h"
#include "framework/core/utils.h"

ENGINE_COMPONENT(DailyReward::DailyRewardController, "DailyReward::DailyRewardController");
ENGINE_COMPONENT(DailyReward::DailyRewardAnalytics, "DailyReward::DailyRewardAnalytics");
ENGINE_COMPONENT(DailyReward::DailyRewardAudio, "DailyReward::DailyRewardAudio");
ENGINE_METHOD(DailyReward::DailyRewardAnalytics, LogShowDailyReward);
ENGINE_METHOD(DailyReward::DailyRewardAudio, PlayGetRewardAudio);

namespace DailyReward {

namespace {
// Only the key's presence counts; its value is not read.
bool TibbyQuestDone() {
    return engine::Store().HasKey("TibbyQuestCompleted");
}

// Adds or removes one member handler, so both directions share one list.
template <class E, class... A>
void Hook(bool on, E& event, DailyRewardController* self, void (DailyRewardController::*fn)(A...)) {
    // Remove gets a freshly built action, not the one that was added, so detaching relies on
    // actions for the same object and method comparing equal.
    engine::Action<A...> action(self, fn);
    if (on)
        event.Add(action);
    else
        event.Remove(action);
}
}  // namespace

void DailyRewardAnalytics::Fields(engine::FieldVisitor& v) {
    v("m_AnalyticsEventName", m_AnalyticsEventName);
}

void DailyRewardAnalytics::LogShowDailyReward() {
    Zell::AnalyticsManager::Log(m_AnalyticsEventName, {{"user_id", Zell::Utils::GetUID()},
                                                       {"start_time", engine::DateTime::Now().ToString()}});
}

void DailyRewardAudio::PlayGetRewardAudio() {
    Zell::AudioController::PlaySound("x2", Zell::StreamGroup::FX, 1, false);
}

void DailyRewardController::Fields(engine::FieldVisitor& v) {
    v("m_Model", m_Model);
    v("m_View", m_View);
    v("m_Analytics", m_Analytics);
    v("m_Audio", m_Audio);
    v("OnTutorialComplete", OnTutorialComplete);
    v("m_OnPanelShow", m_OnPanelShow);
    v("m_OnPanelClose", m_OnPanelClose);
    v("m_OnRewardReady", m_OnRewardReady);
    v("m_OnRewardClaim", m_OnRewardClaim);
}

void DailyRewardController::Subscribe(bool on) {
    if (m_Model) {
        auto& m = *m_Model;
        Hook(on, m.OnTutorialNeeded, this, &DailyRewardController::Model_OnTutorialNeeded);
        Hook(on, m.OnOpenPanel, this, &DailyRewardController::Model_OnOpenPanel);
        Hook(on, m.OnClosePanel, this, &DailyRewardController::Model_OnClosePanel);
        Hook(on, m.OnGetTutorialReward, this, &DailyRewardController::Model_OnGetTutorialReward);
        Hook(on, m.OnTimerComplete, this, &DailyRewardController::Model_OnTimerComplete);
        Hook(on, m.OnTutorialComplete, this, &DailyRewardController::Model_OnTutorialComplete);
        Hook(on, m.OnReadyForClaim, this, &DailyRewardController::Model_OnReadyForClaim);
        Hook(on, m.OnGetDailyReward, this, &DailyRewardController::Model_OnGetDailyReward);
        Hook(on, m.OnSkipContentPress, this, &DailyRewardController::Model_OnSkipContentPress);
    }
    if (m_View) {
        auto& v = *m_View;
        Hook(on, v.OnPanelShowed, this, &DailyRewardController::View_OnPanelShowed);
        Hook(on, v.OnPanelHiden, this, &DailyRewardController::View_OnPanelHiden);
        Hook(on, v.OnCompleteGetReward, this, &DailyRewardController::View_OnCompleteGetReward);
        Hook(on, v.OnShowRewards, this, &DailyRewardController::View_OnShowRewards);
    }
}

void DailyRewardController::OnEnable() {
    Subscribe(true);
}

void DailyRewardController::OnDisable() {
    Subscribe(false);
}

void DailyRewardController::Start() {
    if (m_Model) m_Model->Initialize();
}

// With a tutorial due but the quest key absent, the panel is disabled and OnTutorialComplete still
// fires, so its listeners do not wait for guided steps that were not begun. The model's own
// tutorial flag stays set.
void DailyRewardController::Model_OnTutorialNeeded(bool tutorial) {
    if (!TibbyQuestDone() && m_View) m_View->DisablePanel();
    if (tutorial && TibbyQuestDone()) {
        if (m_View) m_View->SetTutorialFinger(0);
    } else {
        OnTutorialComplete.Invoke();
    }
}

void DailyRewardController::Model_OnOpenPanel() {
    // Without a view nothing opens, so neither the scene event nor the analytics entry is sent.
    if (!m_View) return;
    if (m_Model && m_Model->IsTutorial()) m_View->TutorialFingerStop();
    m_View->ShowPanel();
    m_OnPanelShow.Invoke();
    if (m_Analytics) m_Analytics->LogShowDailyReward();
}

void DailyRewardController::Model_OnClosePanel() {
    if (!m_View) return;
    m_View->TutorialFingerStop();
    m_View->HidePanel();
    m_OnPanelClose.Invoke();
}

// The model has saved the claim and computed the new expiration before it fires this, so
// SetTimerParams hands fresh times to the timer. The close button needs no locking here, since
// Initialize locked it for the guided run.
void DailyRewardController::Model_OnGetTutorialReward(RewardButton&) {
    if (m_View) {
        m_View->TutorialFingerStop();
        m_View->SwitchToTimer();
        m_View->ShowRewards();
    }
    if (m_Model) m_Model->SetTimerParams();
    m_OnRewardClaim.Invoke();
}

void DailyRewardController::Model_OnGetDailyReward(RewardButton&) {
    if (!m_Model || !m_View) return;
    // The next opening normally still lies ahead and the timer starts. If it has already passed,
    // the row is renumbered and the next button opened at once, without a timer.
    if (m_Model->IsReadyNextReward()) {
        m_Model->SetDaysForRewards();
        m_Model->EnableClaim();
    } else {
        m_View->SwitchToTimer();
        m_Model->SetTimerParams();
    }
    m_View->ShowRewards();
    // Keeps the close button locked until View_OnCompleteGetReward unlocks it.
    m_Model->SetInteractableCloseButton(false);
    m_OnRewardClaim.Invoke();
}

void DailyRewardController::Model_OnTimerComplete() {
    if (m_View) m_View->SwitchToBox();
    if (m_Model) {
        // SetDaysForRewards clears the ready flag of the buttons it numbers, so EnableClaim has to
        // follow it.
        m_Model->SetDaysForRewards();
        m_Model->EnableClaim();
    }
    m_OnRewardReady.Invoke();
}

void DailyRewardController::Model_OnTutorialComplete() {
    OnTutorialComplete.Invoke();
}

void DailyRewardController::Model_OnReadyForClaim() {
    if (m_View) m_View->SetActiveForClaimPreviewBox();
    // Initialize has already numbered the row, so only opening is left. A guided claim stays shut
    // here and is opened by View_OnPanelShowed.
    if (m_Model && !m_Model->IsTutorial()) m_Model->EnableClaim();
    m_OnRewardReady.Invoke();
}

void DailyRewardController::Model_OnSkipContentPress() {
    if (m_View) m_View->HideReward();
}

void DailyRewardController::View_OnPanelShowed() {
    if (!m_Model) return;
    // Set only when the view reports the panel shown, so CloseButtonPress ignores a press that
    // comes earlier.
    m_Model->IsOpen = true;
    if (!m_Model->IsTutorial()) return;
    if (m_View) m_View->SetTutorialFinger(1);
    m_Model->SetDaysForRewards();
    m_Model->EnableTutorialClaim();
}

void DailyRewardController::View_OnPanelHiden() {
    if (m_Model) m_Model->IsOpen = false;
}

void DailyRewardController::View_OnCompleteGetReward() {
    if (!m_Model) return;
    m_Model->SetInteractableCloseButton(true);
    // The finger steps are 0 at start, 1 when the panel is shown and 2 here. The tutorial flag is
    // still true because closing the panel, not claiming, clears it.
    if (m_Model->IsTutorial() && m_View) m_View->SetTutorialFinger(2);
}

void DailyRewardController::View_OnShowRewards() {
    if (m_Audio) m_Audio->PlayGetRewardAudio();
}

}  // namespace DailyReward
