#pragma once
// Canvas scaling and placement: where each canvas sits for its render mode,
// and conversions between screen pixels and canvas space.
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace engine {
class Camera;
class RectTransform;
}  // namespace engine

namespace engine::ui {

enum class ScaleMode { Fixed = 0, FromScreenSize = 1 };
enum class ScreenMatch { Blend = 0, Expand = 1, Shrink = 2 };

class CanvasScaler : public Behaviour {
public:
    ScaleMode Mode() const { return m_UiScaleMode; }
    void SetMode(ScaleMode mode) { m_UiScaleMode = mode; }
    Vector2 ReferenceResolution() const { return m_ReferenceResolution; }
    void SetReferenceResolution(Vector2 r) { m_ReferenceResolution = r; }
    ScreenMatch Match() const { return m_ScreenMatchMode; }
    void SetMatch(ScreenMatch m) { m_ScreenMatchMode = m; }
    float BlendWeight() const { return m_MatchWidthOrHeight; }
    void SetBlendWeight(float w) { m_MatchWidthOrHeight = w; }
    float ScaleFactor() const { return m_ScaleFactor; }
    void SetScaleFactor(float f) { m_ScaleFactor = f; }

    // The canvas scale for a screen of the given size.
    float ComputeScale(Vector2 screen) const;
    static float ComputeScale(ScaleMode mode, Vector2 reference, ScreenMatch match, float weight,
                              float fixedScale, Vector2 screen);

    void Fields(FieldVisitor& v) override;

    ScaleMode m_UiScaleMode = ScaleMode::Fixed;
    Vector2 m_ReferenceResolution{800, 600};
    ScreenMatch m_ScreenMatchMode = ScreenMatch::Blend;
    float m_MatchWidthOrHeight = 0;
    float m_ScaleFactor = 1;
};

// Marks a canvas (and the canvases below it) as hit by pointer raycasts.
class GraphicHitTest : public Behaviour {};

class CanvasSpace {
public:
    // Pixels of the screen the runtime shows.
    static Vector2 ScreenSize();
    // Applies scalers and places the screen-space canvases (input phase and render).
    static void UpdateAll();
    static void Update(Canvas& canvas);
    // The canvas that draws `canvas` as one batch: the root, or a nested one with OverrideSorting.
    static Canvas& BatchOf(Canvas& canvas);
    // Canvases whose elements are in screen pixels (overlay, or camera mode without a camera).
    static bool IsScreenOverlay(const Canvas& canvas);
    // The camera screen points reach the canvas through: a camera canvas's own, a world
    // canvas's own else the main camera; unset for overlays.
    static Ref<Camera> ViewingCamera(const Canvas& canvas);
    // A screen point on the plane of the canvas, in world space.
    static Vector3 ScreenToWorld(const Canvas& canvas, Vector2 screen);
    static Vector2 WorldToScreen(const Canvas& canvas, const Vector3& world);
    // A screen point in the rect's own local space (canvas of the rect's object).
    static Vector2 ScreenToLocal(const RectTransform& rect, Vector2 screen);
};

}  // namespace engine::ui
