/*
 * Declares the behaviour that runs the daily reward panel and the behaviour for a single day
 * button, which the panel holds in a list. Claim progress rests on a saved time and a reward
 * index, while a separate tutorial flag, step and finger track the guided first run. The private
 * readers and the tween handles serve the panel alone; day buttons expose setters and hold no
 * timing state of their own beyond a plain interval number.
 */
#pragma once
// The coin calendar: counting from its guided first claim, every whole 24
// hours make one more day claimable; one claim collects every due day, a
// coin each, and pours five coin sprites into the coin counter.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/scene_event.h"
#include "engine/math/color.h"
#include "engine/time/date_time.h"
#include "engine/time/time_span.h"
#include "engine/tween/tween.h"

// Forward declarations are enough because these types appear here only inside Ref or shared_ptr
// and as reference parameters; a source file that calls through them needs their full headers.
class ItemDropAnimation;

namespace Zell_Tutorials {
class FingerTutorial;
}

namespace engine {
class RectTransform;
class Transform;
namespace ui {
class Button;
class Image;
class ScrollView;
class Text;
}  // namespace ui
}  // namespace engine

namespace CalendarReward {

class RewardedButton : public engine::Behaviour {
public:
    int Day() const { return m_Day; }
    void SetDay(int day);
    void SetInteractable(bool value);
    bool Interactable() const { return m_Interactable; }
    void FillLine(float amount);

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::ui::Button> m_DefaultButton;
    engine::Ref<engine::ui::Text> m_Text;
    engine::Color m_DisabledColor{0.5f, 0.5f, 0.5f, 1};
    std::vector<engine::Ref<engine::ui::Image>> m_DefaultRewardImages;
    engine::Ref<engine::ui::Image> m_LineFill;
    engine::Ref<engine::ui::Button> m_DefaultGetReward;
    int m_Day = 0;
    int m_Index = 0;
    float m_Interval = 120;

private:
    // Starts false, so Interactable() reports false until the flag is set. The getter reads this
    // flag and does not ask the Button components.
    bool m_Interactable = false;
};

class CalendarReward : public engine::Behaviour {
public:
    void OpenPanel();
    void ClosePanel();
    void GetDefaultReward();
    int GetPeriods() const;
    void UpdateCalendarState();
    void SetButtonUnlockedState(bool value);
    void LineFill(float from, float to);
    // A constant, independent of the calendar's state, so it cannot tell how full m_LineFill is at
    // the moment.
    float FillAmount() const { return 0.075f; }
    bool Tutorial() const { return m_Tutorial; }
    int TutorialStep() const { return m_TutorialStep; }

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    engine::Ref<engine::SceneObject> m_ReadyForCollect;
    engine::Ref<engine::SceneObject> m_NotReadyForCollect;
    engine::Ref<engine::RectTransform> m_Panel;
    engine::Ref<engine::ui::ScrollView> m_ScrollRect;
    engine::Ref<engine::ui::Button> m_CloseButton;
    engine::Ref<engine::ui::Button> m_OpenPanelButton;
    engine::Ref<engine::ui::Button> m_GetRewardButton;
    engine::Ref<engine::ui::Image> m_LineFill;
    std::vector<engine::Ref<RewardedButton>> m_RewardedButtons;
    engine::Ref<ItemDropAnimation> m_ItemDropAnimation;
    engine::Ref<engine::Transform> m_SpawnItemDrop;
    engine::Ref<engine::ui::Image> m_CoinTarget;
    engine::Ref<engine::Transform> m_OpenPanelPosition;
    engine::SceneEvent<> m_OnTutorialStart;
    engine::SceneEvent<> m_OnTutorialComplete;
    // Until this key is stored the calendar stays out of sight and guides
    // nothing (empty: always shown).
    std::string m_RequiredKey;
    // Length of one period: 50 hours after the starting time hold two whole periods, and the third
    // is complete at 72.
    engine::TimeSpan m_RewardCooldown = engine::TimeSpan::FromHours(24);
    int m_IndexLastReward = 1;
    bool m_Tutorial = false;
    // Begins at -1, so a reader of TutorialStep() must be ready for a negative value.
    int m_TutorialStep = -1;
    std::shared_ptr<Zell_Tutorials::FingerTutorial> m_TutorialFinger;
    engine::DateTime m_SaveTime;
    bool m_TimerComplete = false;
    engine::tween::Tween m_LineFillTween;

private:
    // Takes a reference, so the caller must check that its Ref still points at something before
    // dereferencing it for this call.
    void ShowFinger(engine::Transform& target, bool turned);
    void StopFinger();
    void LockAll();
    bool ReadSaveTime();
    // "RewardsIndex", held at LargestIndex with one warning.
    void ReadIndex();
    int LargestIndex() const;

    bool m_HasSaveTime = false;
    bool m_WarnedIndex = false;
    // Separate from m_LineFillTween, so the panel's movement and the line's filling can be stopped
    // independently.
    engine::tween::Tween m_PanelMove;
};

}  // namespace CalendarReward
