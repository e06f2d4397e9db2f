/*
 * The model owns the claim state and announces changes through its events, leaving the reaction to
 * its listeners. Call Initialize once those listeners are attached, since it fires events itself.
 * SetDaysForRewards leaves the numbered buttons shut, so it is followed by one of the two enable
 * methods when a claim is due.
 */
#pragma once
// The daily gift's claim state: guided first claim, the 07:00 opening, the
// day numbering of the row, and claiming and granting.
#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/time/date_time.h"
#include "engine/time/time_span.h"
#include "game/progress/daily_reward_view.h"

namespace DailyReward {

class DailyRewardModel : public engine::Behaviour {
public:
    void Initialize();
    void OpenButtonPress();
    void CloseButtonPress();
    void RewardButton_OnButtonPress(RewardButton& button);
    void Timer_OnComplete();
    void SkipReward();
    void SetDaysForRewards();
    void EnableClaim();
    void EnableTutorialClaim();
    void SetTimerParams();
    void SetInteractableCloseButton(bool value);
    bool IsReadyNextReward() const;
    bool IsTutorial() const { return m_IsTutorial; }
    static int GetLastDay();

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    engine::Ref<DailyRewardElements> m_Elements;
    engine::Ref<SkinHandler> m_SkinHandler;
    bool m_IsTutorial = false;
    // Written by the controller when the view reports the panel shown or hidden; the model only
    // reads it.
    bool IsOpen = false;
    // The day to claim next, not the one claimed last: EnableClaim opens the button showing this
    // day.
    int m_LastDay = 0;
    engine::DateTime m_LastClaim;
    // False makes ComputeExpiration count from now and ignore m_LastClaim.
    bool m_HasLastClaim = false;
    engine::DateTime m_FirstClaim;
    engine::DateTime m_ExpirationDateTime;
    engine::TimeSpan m_ExpirationTime = engine::TimeSpan::FromHours(7);
    engine::Ref<engine::SceneObject> m_TutorialRewardButton;

    engine::Event<bool> OnTutorialNeeded;
    engine::Event<> OnOpenPanel;
    engine::Event<> OnClosePanel;
    engine::Event<> OnTutorialComplete;
    engine::Event<> OnReadyForClaim;
    engine::Event<RewardButton&> OnGetTutorialReward;
    engine::Event<RewardButton&> OnGetDailyReward;
    engine::Event<> OnSkipContentPress;
    engine::Event<> OnTimerComplete;

private:
    void ComputeExpiration();
    void ReadClaimCounter();

    // Kept as members so that OnDisable removes the same actions OnEnable added.
    engine::Action<> m_TimerListener;
    engine::Action<> m_OpenListener;
    engine::Action<> m_CloseListener;
    engine::Action<RewardButton&> m_PressListener;
};

}  // namespace DailyReward
