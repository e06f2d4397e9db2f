#pragma once
// A panel that slides out with the language toggles and scrolls to the
// current language when it opens.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "engine/ui/scroll_view.h"
#include "framework/localization/localized_lang.h"

namespace Zell::Localization {

class SlidingPanel : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;

    virtual void Init();
    // Bound to a button: a second call stops the first movement and turns back from where it is.
    void ShowMenu();
    // index / (count - 1), or 1 for fewer than two toggles.
    float GetScrollPos(int index) const;

    bool default_hidden = true;
    bool sliderShown = false;
    bool isMoving = false;
    engine::Ref<engine::RectTransform> Slider;
    engine::Ref<engine::RectTransform> Rotator;
    engine::Ref<engine::ui::ScrollView> scroller;
    engine::Vector2 slide_direction;
    float sliderDeuration = 0.5f;
    std::vector<engine::Ref<LangToggle>> children;

private:
    engine::Vector3 ShownPosition() const;
    void ScrollTo(float position);
    void MoveEnded();

    engine::RoutineHandle m_Rotation;
    engine::RoutineHandle m_Slide;
};

}  // namespace Zell::Localization
