#pragma once
// Loading elements following the scene loader's progress (0..1): an image
// fill, a percent text and a rectangle whose right edge moves across its parent.
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace Zell::SceneManagement {

class LoadingIndicator : public engine::Behaviour {
public:
    void UpdateIndicator(float progress);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    engine::Ref<engine::ui::Image> indicator;
};

class LoadingPercent : public engine::Behaviour {
public:
    // The device's percent format with one decimal ("50.0%" for 0.5 in en-US).
    void UpdatePercent(float percent);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    engine::Ref<engine::ui::Text> percent_field;
};

class LoadingProgressRect : public engine::Behaviour {
public:
    void OnLoadProgressChange(float percent);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    engine::Ref<engine::RectTransform> transform;
};

}  // namespace Zell::SceneManagement
