/*
 * Picks a correction from a table of aspect ratios and applies it to the orthographic camera on
 * the same object. Awake compares the screen with the design aspect, takes the first table entry
 * the screen reaches, and lets that entry's type decide how far the size changes.
 */
#include "framework/layout/smart_ratio.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"

namespace Zell {
namespace {

// Relative tolerance without the floor of 1 that the engine's test has.
bool Near(float a, float b) {
    // The FLT_MIN term keeps the tolerance above zero, so two zeros still compare as near.
    return std::fabs(a - b) < std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), FLT_MIN * 8);
}

}  // namespace

void SmartAspectRatio::Aspect::Fields(engine::FieldVisitor& v) {
    v("x", x);
    v("y", y);
    v("type", type);
}

float SmartAspectRatio::Aspect::Value() const {
    if (y == 0) return -21474836.0f;
    // 16:9 gives 177.78, cut to 177 and returned as 1.77.
    const float ratio = static_cast<float>(x) / static_cast<float>(y) * 100.0f;
    return static_cast<float>(engine::math::SaturatedInt(std::trunc(ratio))) / 100.0f;
}

void SmartAspectRatio::Fields(engine::FieldVisitor& v) {
    v("defaultAspectX", defaultAspectX);
    v("defaultAspectY", defaultAspectY);
    v("aspects", aspects);
}

void SmartAspectRatio::Awake() {
    const float W = static_cast<float>(engine::Screen::Width());
    const float H = static_cast<float>(engine::Screen::Height());
    float def, screen;
    // Both branches put the longer screen side on top, so 2400x1080 and 1080x2400 both look up
    // 2.22.
    if (H < W) {
        def = static_cast<float>(defaultAspectX) / static_cast<float>(defaultAspectY);
        screen = W / H;
    } else {
        def = static_cast<float>(defaultAspectY) / static_cast<float>(defaultAspectX);
        screen = H / W;
    }
    if (Near(def, screen)) return;
    const float g = engine::math::Round(screen * 100.0f) / 100.0f;
    const Aspect* chosen = nullptr;
    // The first match wins, so entries must run from widest to narrowest. A 16:9 screen rounds to
    // 1.78 and passes 1.77; a 5:4 screen, 1.25, reaches none of the default entries and keeps its
    // size.
    for (const auto& a : aspects) {
        const float value = a.Value();
        if (g > value || Near(g, value)) {
            chosen = &a;
            break;
        }
    }
    if (chosen && chosen->type != 0) {
        if (auto camera = GetSceneObject().GetComponent<engine::Camera>()) {
            const float s = camera->OrthographicSize();
            const float a = camera->Aspect();
            camera->SetOrthographicSize(def * s / (a + (1 - chosen->type * 0.5f) * (def - a)));
        }
    }
    engine::Destroy(*this);
}

// Blends between keeping height and keeping width: size 5, aspect 1.333 and default 1.778 give 5
// for fraction 0, about 5.71 for 1 and 6.67 for 2.
float SmartAspectRatio::SizeForAspect(float size, float aspect, float fraction, float defaultAspect) {
    return size * defaultAspect / ((defaultAspect - aspect) * (1 - fraction * 0.5f) + aspect);
}

ENGINE_COMPONENT(SmartAspectRatio, "Zell::SmartAspectRatio");
ENGINE_EXECUTION_ORDER(SmartAspectRatio, -50);

}  // namespace Zell
