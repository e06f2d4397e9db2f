/*
 * The controller holds references to the model, view, analytics and audio, and its private
 * handlers run when the first two raise events. Other scene objects listen through its scene
 * events instead of the model's. Analytics and audio are small separate behaviours, so either can
 * be left out and the panel still works.
 */
#pragma once
// Joins the daily gift's rules to its panel, drives the guided first claim
// and tells the rest of the scene when the panel opens, closes and pays.
#include <string>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/events/scene_event.h"
#include "game/progress/daily_reward_model.h"

namespace DailyReward {

class DailyRewardAnalytics : public engine::Behaviour {
public:
    void LogShowDailyReward();
    void Fields(engine::FieldVisitor& v) override;

    std::string m_AnalyticsEventName = "show_daily_reward";
};

class DailyRewardAudio : public engine::Behaviour {
public:
    void PlayGetRewardAudio();
};

class DailyRewardController : public engine::Behaviour {
public:
    engine::SceneEvent<>& OnPanelShow() { return m_OnPanelShow; }
    engine::SceneEvent<>& OnPanelClose() { return m_OnPanelClose; }

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // Assign these before OnEnable and do not swap the model or view while enabled:
    // Subscribe(false) detaches from whatever object is held at that moment.
    engine::Ref<DailyRewardModel> m_Model;
    engine::Ref<DailyRewardView> m_View;
    engine::Ref<DailyRewardAnalytics> m_Analytics;
    engine::Ref<DailyRewardAudio> m_Audio;
    // Also fires at start when no guided claim is due or the quest key is absent.
    engine::SceneEvent<> OnTutorialComplete;
    engine::SceneEvent<> m_OnPanelShow;
    engine::SceneEvent<> m_OnPanelClose;
    engine::SceneEvent<> m_OnRewardReady;
    engine::SceneEvent<> m_OnRewardClaim;

private:
    void Model_OnTutorialNeeded(bool tutorial);
    void Model_OnOpenPanel();
    void Model_OnClosePanel();
    void Model_OnGetTutorialReward(RewardButton& button);
    void Model_OnGetDailyReward(RewardButton& button);
    void Model_OnTimerComplete();
    void Model_OnTutorialComplete();
    void Model_OnReadyForClaim();
    void Model_OnSkipContentPress();
    void View_OnPanelShowed();
    void View_OnPanelHiden();
    void View_OnCompleteGetReward();
    void View_OnShowRewards();
    void Subscribe(bool on);
};

}  // namespace DailyReward
