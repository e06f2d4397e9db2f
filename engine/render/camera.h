#pragma once
// Cameras: an orthographic (or, from data, perspective) view onto the world,
// drawn into the screen or a render texture by the software renderer.
#include <vector>

#include "engine/core/component.h"
#include "engine/data/layer_mask.h"
#include "engine/math/color.h"
#include "engine/math/matrix.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

class RenderTexture;

enum class CameraClearMode { Color = 0, DepthOnly = 1, None = 2 };

class Camera : public Behaviour {
public:
    bool Orthographic() const { return m_Orthographic; }
    void SetOrthographic(bool on) { m_Orthographic = on; }
    float OrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size) { m_OrthographicSize = size; }
    // Vertical, degrees (perspective cameras).
    float FieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float degrees) { m_FieldOfView = degrees; }
    // Pixel width / pixel height of the view on its target.
    float Aspect() const;
    // Normalised viewport on the target.
    engine::Rect Rect() const { return m_Rect; }
    void SetRect(const engine::Rect& rect) { m_Rect = rect; }
    // Rect() times the target size.
    engine::Rect PixelRect() const;
    int PixelWidth() const;
    int PixelHeight() const;
    float Depth() const { return m_Depth; }
    void SetDepth(float depth) { m_Depth = depth; }
    CameraClearMode ClearMode() const { return m_ClearFlags; }
    void SetClearMode(CameraClearMode mode) { m_ClearFlags = mode; }
    engine::Color BackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const engine::Color& color) { m_BackGroundColor = color; }
    LayerMask CullingMask() const { return m_CullingMask; }
    void SetCullingMask(LayerMask mask) { m_CullingMask = mask; }
    Ref<RenderTexture> TargetTexture() const { return m_TargetTexture; }
    void SetTargetTexture(Ref<RenderTexture> texture) { m_TargetTexture = std::move(texture); }
    float NearClip() const { return m_NearClip; }
    void SetNearClip(float d) { m_NearClip = d; }
    float FarClip() const { return m_FarClip; }
    void SetFarClip(float d) { m_FarClip = d; }

    // Target pixels: the target texture's, else the screen's.
    int TargetWidth() const;
    int TargetHeight() const;

    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // World -> (target pixel x, y, depth along the view).
    Matrix4x4 WorldToPixelMatrix() const;

    // Draws this camera now into its target (the screen image without one).
    void Render();

    // First enabled camera on an active object tagged "MainCamera", in creation order.
    static Ref<Camera> Main();
    // Enabled cameras on active objects, in creation order.
    static std::vector<Ref<Camera>> AllCameras();
    static const std::vector<Camera*>& ActiveList();

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;

    // Data field names.
    bool m_Orthographic = true;
    float m_OrthographicSize = 5;
    float m_FieldOfView = 60;
    engine::Rect m_Rect{0, 0, 1, 1};
    float m_Depth = 0;
    CameraClearMode m_ClearFlags = CameraClearMode::Color;
    engine::Color m_BackGroundColor{0.192f, 0.302f, 0.475f, 1.0f};
    LayerMask m_CullingMask = LayerMask::Everything();
    Ref<RenderTexture> m_TargetTexture;
    float m_NearClip = 0.3f;
    float m_FarClip = 1000;

private:
    // Viewport (vx, vy, z) <-> world.
    Vector3 FromViewport(const Vector3& v) const;
    Vector3 ToViewport(const Vector3& w) const;
};

}  // namespace engine
