#pragma once
// The visible side of the daily gift: the panel that waits half hidden at the
// bottom and slides to the centre over a dark screen, the gift box that jumps
// while a claim waits, the dial in its place while none is due, the reward
// preview and the three hint-finger steps of the guided first claim.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "game/progress/daily_reward_buttons.h"
#include "game/progress/daily_reward_timer.h"

namespace Zell_Tutorials {
class FingerTutorial;
}

namespace engine {
class RectTransform;
class Transform;
namespace anim {
class Animator;
}
namespace ui {
class Button;
class Image;
}  // namespace ui
}  // namespace engine

namespace DailyReward {

class Box : public engine::Behaviour {
public:
    static engine::Event<> OnOpenAnimationComplete;

    void SetJump(bool value);
    void SetActiveForClaim(bool value);
    void OpenBox(engine::Transform& previewTransform);

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<engine::anim::Animator> m_Animator;
    engine::Ref<engine::Transform> m_InitialParent;
    engine::Vector3 m_InitialScale{1, 1, 1};
    engine::Vector3 m_InitialLocalPosition{};
    int m_SiblingIndex = 0;

private:
    engine::tween::Sequence m_Open;
};

// The scene references the rules and the view share.
class DailyRewardElements : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::ui::Image> m_DarknessScreen;
    engine::Ref<engine::ui::Button> m_ShowPanelButton;
    engine::Ref<engine::ui::Button> m_HidePanelButton;
    engine::Ref<engine::RectTransform> m_Panel;
    engine::Ref<engine::ui::Button> m_GetTutorialRewardButton;
    engine::Ref<Box> m_Box;
    engine::Ref<DailyRewardTimer> m_Timer;
    engine::Ref<engine::Transform> m_BoxPreviewPosition;
    engine::Ref<engine::ui::Image> m_DarknessPanelReward;
    engine::Ref<RewardsPreview> m_RewardsPreview;
    std::vector<engine::Ref<RewardButton>> m_RewardButtons;
    int m_RemoveButtonIndex = 4;
    engine::Ref<engine::SceneObject> m_NotActiveInTutorial;
    engine::Ref<RewardsData> m_RewardsData;
};

class DailyRewardView : public engine::Behaviour {
public:
    void ShowPanel();
    void HidePanel();
    void SwitchToTimer();
    void SwitchToBox();
    void ShowRewards();
    void HideReward();
    void DisablePanel();
    void SetTutorialFinger(int tutorialStep);
    void SetActiveForClaimPreviewBox();
    void TutorialFingerStop();
    void SetPanelAnchors(float minX, float minY, float maxX, float maxY);
    bool IsShowed() const { return m_IsShowed; }

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    engine::Ref<DailyRewardElements> m_Elements;
    std::shared_ptr<Zell_Tutorials::FingerTutorial> m_TutorialFinger;
    bool m_IsShowed = false;
    engine::Event<> OnPanelShowed;
    engine::Event<> OnPanelHiden;
    engine::Event<> OnCompleteGetReward;
    engine::Event<> OnShowRewards;

private:
    void PreviewEnded();

    engine::Action<> m_PreviewListener;
    engine::tween::Sequence m_PanelMove;
    engine::tween::Sequence m_Swap;
    engine::tween::Tween m_RewardFade;
    engine::tween::Tween m_FingerFade;
};

}  // namespace DailyReward
