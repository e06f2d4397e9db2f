#pragma once
// Fits an interface rectangle to the device's safe area, following it for the
// object's whole life; the static side gives the safe area in world points.
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace Zell::Utility {

class SafeAreaContainer : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    void Refresh();
    // While the screen has no size yet, retried at the next frame.
    static void Refresh(const engine::Ref<engine::RectTransform>& rect, bool IgnoreX = false,
                        bool IgnoreY = false);

    static engine::Rect SafeArea();
    static engine::Vector3 MinSafeAreaWorld();
    static engine::Vector3 MaxSafeAreaWorld();
    static engine::Vector3 CenterSafeAreaWorld();
    static float left();
    static float right();
    static float bottom();
    static float top();

    bool ignoreX = false;
    bool ignoreY = false;
    engine::Ref<engine::RectTransform> container;
    engine::Rect lastSafeArea;
};

}  // namespace Zell::Utility
