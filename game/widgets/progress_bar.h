#pragma once
// The scene's fill bar of successes towards a goal. A full bar is announced
// once on the bus; with decay on, the bar drains between additions and
// announces every frame it stands empty.
#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"
#include "engine/tween/tween.h"

namespace engine {
class RectTransform;
namespace ui {
class Image;
}
}  // namespace engine

class ProgressBar : public engine::Behaviour {
public:
    static engine::Ref<ProgressBar> instance;

    float Progress() const { return m_Progress; }
    void Show(float YPos) { Show(engine::Vector2{0, YPos}); }
    void Show(engine::Vector2 anchoredPosition);
    void Hide();
    // Decay starts after the next addition and stays on for the bar's life.
    ProgressBar& SetProgressLoss(float Speed);
    void AddProgress(float value, float duration);
    void ClearProgress(float duration);

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<engine::ui::Image> m_ProgressImage;

private:
    engine::Routine Decay();

    float m_Progress = 0;
    engine::Ref<engine::RectTransform> m_Transform;
    engine::Vector2 m_StartPosition{};
    float m_ProgressLossSpeed = 1;
    engine::RoutineHandle m_ProgressLossCoroutine;
    bool m_ProgressLoss = false;
    engine::tween::Tween m_AddProgressTween;
};
