#pragma once
// The combo rules the two golf dreams share. Every hit adds 0.34 to the bar,
// so three quick hits fill it: a full bar raises the combo level (0..9),
// halves the bar and drains it faster, (multiplier x init speed) x new level
// per second. When the bar drains empty, every hit made while the level was
// above 0 is paid (level + 1) points on top of its single point; a combo still
// open at the end of the round is paid the same way before the best score is
// compared. The best is an integer under the scene's name.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/scene_event.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"
#include "engine/tween/tween.h"
#include "game/frame/mission_base.h"

namespace engine {
class Transform;
namespace anim {
class Animator;
}
namespace ui {
class Image;
}
}  // namespace engine
class ActionItemBase;

namespace Dreams::Dad {

// The combo badges (one per level, index 0 for the first level-up) and the
// "+1" pop-up. Badges and pop-ups share one pending call: starting either
// cancels the other's pending display.
class AchievementsController : public engine::Behaviour {
public:
    // -1 hides every badge; n >= 0 shows badge n; other values do nothing.
    void SetCombo(int n);
    void PlusOne(engine::Vector3 position);

    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<engine::anim::Animator>> m_ComboList;
    engine::Ref<engine::anim::Animator> m_PlusOneEffect;
    std::vector<engine::Ref<engine::Transform>> m_SpawnPoints;

    engine::Ref<engine::Transform> m_SpawnPoint;
    float m_Delay = 0;
    engine::tween::Tween m_Tween;
};

// A golf dream's step: score, combo level, the bar and the end of the round.
class ComboGame : public MissionBase {
public:
    struct ProgressBarSettings {
        engine::Ref<engine::ui::Image> ProgressBar;
        std::vector<engine::Color> Colors;
        void Fields(engine::FieldVisitor& v);
    };
    using OnScoreUpdateEvent = engine::SceneEvent<int>;

    static constexpr int kMaxCombo = 9;
    static constexpr float kHitProgress = 0.34f;

    int Score() const { return m_Score; }
    int ComboLevel() const { return m_ComboCounter; }
    int HitsInCombo() const { return m_HitsInComboCounter; }
    bool InGame() const { return m_InGame; }
    // The drain speed the bar was last given.
    float LossSpeed() const { return m_LossSpeed; }

    void Fields(engine::FieldVisitor& v) override;

    float m_InitProgressLossSpeed = 0.1f;
    float m_ProgressLossMultiplier = 1.02f;
    ProgressBarSettings m_ProgressBarSettings;
    engine::Ref<AchievementsController> m_AchievementsController;
    OnScoreUpdateEvent m_OnScoreUpdate;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The intro voice, then the round timer of `seconds`; the bar shown.
    void StartRound(const std::vector<std::string>& intro, float seconds);
    // The hit's share of the round: count, bar, point.
    void ScoreHit();
    virtual void OnItemClick(const engine::Ref<ActionItemBase>& item) = 0;
    // Spoken on reaching `level`; none by default.
    virtual void LevelUpVoice(int /*level*/) {}
    // One launch now, then one every `rate` seconds until the round ends.
    void StartLaunches(float rate);
    virtual void Launch() = 0;

    int m_Score = 0;
    bool m_InGame = false;
    int m_ComboCounter = 0;
    int m_HitsInComboCounter = 0;

private:
    engine::Routine LaunchCoroutine(float rate);

    void OnProgressBarComplete();
    void OnProgressBarLoss();
    void TimerComplete();
    void PayCombo();
    void SetLoss(float speed);
    void Paint();

    float m_LossSpeed = 0;
    engine::RoutineHandle m_LaunchRoutine;
};

// The first entry of `list` not busy, or none.
template <class T, class Busy>
engine::Ref<T> FirstFree(const std::vector<engine::Ref<T>>& list, Busy&& busy) {
    for (const auto& item : list)
        if (item && !busy(*item)) return item;
    return {};
}

}  // namespace Dreams::Dad
