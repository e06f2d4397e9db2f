/*
 * Works out how large a canvas unit is on screen, fits root canvases to the screen or their
 * camera, and converts points between screen, world and rect space. UpdateAll places each enabled
 * root canvas and stores its scale factor. The conversions read that factor and the placed
 * transforms, so they match the current screen only after an update. Nested canvases are resolved
 * to the topmost canvas above them, whose render mode and camera decide which mapping applies.
 */
#include "engine/ui/canvas_scaler.h"

#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/camera.h"
#include "engine/runtime/runtime.h"

namespace engine::ui {

float CanvasScaler::ComputeScale(Vector2 screen) const {
    return ComputeScale(m_UiScaleMode, m_ReferenceResolution, m_ScreenMatchMode, m_MatchWidthOrHeight,
                        m_ScaleFactor, screen);
}

float CanvasScaler::ComputeScale(ScaleMode mode, Vector2 reference, ScreenMatch match, float weight,
                                 float fixedScale, Vector2 screen) {
    if (mode == ScaleMode::Fixed) return fixedScale;
    // Written as negated comparisons so that NaN sizes also end up at scale 1.
    if (!(reference.x > 0) || !(reference.y > 0) || !(screen.x > 0) || !(screen.y > 0)) return 1;
    float sx = screen.x / reference.x;
    float sy = screen.y / reference.y;
    // For a reference of 800 x 600 on a 1600 x 900 screen, sx is 2 and sy 1.5. Expand takes 1.5,
    // so the canvas is never smaller than the reference on either axis; Shrink takes 2, so it is
    // never larger.
    switch (match) {
        case ScreenMatch::Expand:
            return std::fmin(sx, sy);
        case ScreenMatch::Shrink:
            return std::fmax(sx, sy);
        case ScreenMatch::Blend:
        default: {
            float w = math::Clamp01(weight);
            // Blending the logarithms treats doubling and halving as equal opposites: sx = 2 and
            // sy = 0.5 at weight 0.5 give 1, where a plain average would give 1.25.
            return std::exp2(math::LerpUnclamped(std::log2(sx), std::log2(sy), w));
        }
    }
}

void CanvasScaler::Fields(FieldVisitor& v) {
    v("m_UiScaleMode", m_UiScaleMode);
    v("m_ReferenceResolution", m_ReferenceResolution);
    v("m_ScreenMatchMode", m_ScreenMatchMode);
    v("m_MatchWidthOrHeight", m_MatchWidthOrHeight);
    v("m_ScaleFactor", m_ScaleFactor);
}

namespace {

// Climbs to the very top instead of stopping at the first hit, so the last canvas found wins. A
// canvas with none above it, or with no scene object, is its own root.
const Canvas& RootOf(const Canvas& canvas) {
    const Canvas* root = &canvas;
    if (SceneObject* o = canvas.SceneObjectOrNull()) {
        for (SceneObject* p = o->Parent(); p; p = p->Parent())
            if (auto c = p->GetComponent<Canvas>(); c.IsSet()) root = c.Get();
    }
    return *root;
}

// The camera a camera-space canvas follows; null when it has none (it is an overlay then).
Camera* CameraOf(const Canvas& root) {
    if (root.RenderMode() != RenderMode::ScreenSpaceCamera) return nullptr;
    Ref<Component> c = root.WorldCamera();
    if (!c) return nullptr;
    // A component of another type gives null, and the canvas is then treated as an overlay.
    return dynamic_cast<Camera*>(c.Get());
}

// The camera that looks at a world-space canvas: its own, else the main camera.
Ref<Camera> ViewerOf(const Canvas& root) {
    if (Ref<Component> c = root.WorldCamera(); c)
        if (auto* cam = dynamic_cast<Camera*>(c.Get())) return Ref<Camera>(cam);
    return Camera::Main();
}

// A camera canvas is drawn at its scale about the pixel where its camera sits
// (the renderer maps it so whatever the camera's viewport); screen points map
// back the same way, so hits land where the elements show.
Vector3 CameraCanvasToWorld(const Canvas& root, const Camera& cam, Vector2 screen) {
    SceneObject* o = root.SceneObjectOrNull();
    RectTransform* rt = o ? o->GetRectTransform() : nullptr;
    if (!rt) return cam.ScreenToWorldPoint({screen.x, screen.y, root.PlaneDistance()});
    // Keeps a zero or negative factor out of the divisions below.
    const float scale = root.ScaleFactor() > 0 ? root.ScaleFactor() : 1.0f;
    const Vector3 centre = cam.WorldToPixelMatrix().MultiplyPoint(cam.GetTransform().Position());
    // Offsets are taken from the rect's centre, whatever its pivot. With the camera at pixel (640,
    // 360) and scale 2, screen point (840, 360) lies 100 canvas units right of the centre.
    const Vector2 middle = rt->GetRect().Center();
    return rt->TransformPoint(
        {(screen.x - centre.x) / scale + middle.x, (screen.y - centre.y) / scale + middle.y, 0});
}

// Exact reverse of CameraCanvasToWorld for points on the canvas plane, with the same fallbacks;
// the two have to change together.
Vector2 CameraCanvasToScreen(const Canvas& root, const Camera& cam, const Vector3& world) {
    SceneObject* o = root.SceneObjectOrNull();
    RectTransform* rt = o ? o->GetRectTransform() : nullptr;
    if (!rt) return Vector2(cam.WorldToScreenPoint(world));
    const float scale = root.ScaleFactor() > 0 ? root.ScaleFactor() : 1.0f;
    const Vector3 centre = cam.WorldToPixelMatrix().MultiplyPoint(cam.GetTransform().Position());
    const Vector2 local = Vector2(rt->InverseTransformPoint(world)) - rt->GetRect().Center();
    return {centre.x + local.x * scale, centre.y + local.y * scale};
}

}  // namespace

// Falls back to 1280 x 720 while no runtime exists or its screen size is not positive.
Vector2 CanvasSpace::ScreenSize() {
    if (Runtime* r = Runtime::CurrentOrNull()) {
        const auto& s = r->Options().screen;
        if (s.width > 0 && s.height > 0) return {static_cast<float>(s.width), static_cast<float>(s.height)};
    }
    return {1280, 720};
}

bool CanvasSpace::IsScreenOverlay(const Canvas& canvas) {
    const Canvas& root = RootOf(canvas);
    switch (root.RenderMode()) {
        case RenderMode::ScreenSpaceOverlay:
            return true;
        case RenderMode::ScreenSpaceCamera:
            return CameraOf(root) == nullptr;
        case RenderMode::WorldSpace:
        default:
            return false;
    }
}

// Unset for overlays, and also for a world-space canvas when neither its own camera nor a main
// camera is found.
Ref<Camera> CanvasSpace::ViewingCamera(const Canvas& canvas) {
    if (IsScreenOverlay(canvas)) return {};
    const Canvas& root = RootOf(canvas);
    if (Camera* cam = CameraOf(root)) return Ref<Camera>(cam);
    return ViewerOf(root);
}

void CanvasSpace::Update(Canvas& canvas) {
    SceneObject* o = canvas.SceneObjectOrNull();
    // Nested canvases are left alone, as only the root is fitted to the screen.
    if (!o || !canvas.IsRootCanvas()) return;
    Vector2 screen = ScreenSize();
    float scale = canvas.ScaleFactor();
    // Without an enabled scaler the factor already stored on the canvas is used.
    if (auto scaler = o->GetComponent<CanvasScaler>(); scaler && scaler->Enabled()) {
        scale = scaler->ComputeScale(screen);
        if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
        canvas.SetScaleFactor(scale);
    }
    // A world-space canvas still gets its scale factor, but its size and place stay as set in the
    // scene.
    if (canvas.RenderMode() == RenderMode::WorldSpace) return;
    if (!(scale > 0)) scale = 1;
    RectTransform& rt = *o->AddComponent<RectTransform>();
    // The rect is measured in canvas units: 1920 x 1080 pixels at scale 1.5 make 1280 x 720. Here
    // and below a setter runs only when the value differs, so an unchanged canvas is not written
    // to.
    Vector2 size = screen / scale;
    if (!(rt.SizeDelta() == size)) rt.SetSizeDelta(size);
    if (!(rt.Pivot() == Vector2{0.5f, 0.5f})) rt.SetPivot({0.5f, 0.5f});
    // Overlays use one world unit per pixel, which is why the centre is simply half the screen;
    // ScreenToWorld relies on this.
    Vector3 centre{screen.x * 0.5f, screen.y * 0.5f, 0};
    Quat rotation = Quat::Identity();
    float worldScale = scale;
    if (Camera* cam = CameraOf(canvas)) {
        // PlaneDistance in front of the camera, turned with it; a canvas unit is
        // scale x (2 x orthographic size / screen height) world units.
        Transform& ct = cam->GetTransform();
        rotation = ct.Rotation();
        centre = cam->ScreenToWorldPoint({screen.x * 0.5f, screen.y * 0.5f, canvas.PlaneDistance()});
        // With orthographic size 5, a screen 1000 pixels high and scale 2, a canvas unit is 0.02
        // world units.
        worldScale = scale * (2 * cam->OrthographicSize() / screen.y);
    }
    if (!(rt.Position() == centre)) rt.SetPosition(centre);
    if (!(rt.Rotation() == rotation)) rt.SetRotation(rotation);
    // Divides out the parent's scale so the canvas has worldScale in the world: under a parent
    // scaled by 2, a world scale of 1 needs a local 0.5. An axis the parent flattens to 0 gets 0
    // rather than infinity.
    Vector3 parentScale{1, 1, 1};
    if (Transform* p = rt.Parent()) parentScale = p->LossyScale();
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    Vector3 local{div(worldScale, parentScale.x), div(worldScale, parentScale.y),
                  div(worldScale, parentScale.z)};
    if (!(rt.LocalScale() == local)) rt.SetLocalScale(local);
}

void CanvasSpace::UpdateAll() {
    // A copy, reused: placing a canvas may add its rect transform.
    static std::vector<Canvas*> canvases;
    canvases.assign(Canvas::ActiveList().begin(), Canvas::ActiveList().end());
    for (Canvas* c : canvases)
        if (!c->IsDestroyed() && c->IsHookEnabled()) Update(*c);
}

// Finds the canvas whose batch this one sorts with: the nearest nested canvas, itself included,
// that overrides sorting, else the topmost. With C inside B inside A, C belongs to B when only B
// overrides, and to A when none does.
Canvas& CanvasSpace::BatchOf(Canvas& canvas) {
    Canvas* batch = &canvas;
    SceneObject* o = canvas.SceneObjectOrNull();
    if (!o) return canvas;
    for (SceneObject* p = o; p; p = p->Parent()) {
        if (auto c = p->GetComponent<Canvas>(); c.IsSet()) {
            batch = c.Get();
            if (c->OverrideSorting() && p != &o->Root()) {
                // The override counts only below another canvas, so the search goes on upward for
                // one.
                bool nested = false;
                for (SceneObject* q = p->Parent(); q && !nested; q = q->Parent())
                    nested = q->GetComponent<Canvas>().IsSet();
                if (nested) return *c;
            }
        }
    }
    return *batch;
}

Vector3 CanvasSpace::ScreenToWorld(const Canvas& canvas, Vector2 screen) {
    if (IsScreenOverlay(canvas)) {
        float z = 0;
        // Takes the canvas's depth so that the point lies in its plane.
        if (SceneObject* o = canvas.SceneObjectOrNull()) z = o->GetTransform().Position().z;
        return {screen.x, screen.y, z};
    }
    const Canvas& root = RootOf(canvas);
    if (Camera* cam = CameraOf(root)) return CameraCanvasToWorld(root, *cam, screen);
    Ref<Camera> viewer = ViewerOf(root);
    SceneObject* o = root.SceneObjectOrNull();
    if (!viewer || !o) return {screen.x, screen.y, 0};
    // The depth of the canvas plane along the view.
    Transform& ct = viewer->GetTransform();
    // Measured along the view direction, not as straight distance: a canvas at z = 10 seen from z
    // = -5 along +z has depth 15, however far it sits to the side.
    float depth = Vector3::Dot(o->GetTransform().Position() - ct.Position(), ct.Forward());
    return viewer->ScreenToWorldPoint({screen.x, screen.y, depth});
}

// Takes the same branches as ScreenToWorld, so a point converted one way comes back by the
// matching route.
Vector2 CanvasSpace::WorldToScreen(const Canvas& canvas, const Vector3& world) {
    if (IsScreenOverlay(canvas)) return {world.x, world.y};
    const Canvas& root = RootOf(canvas);
    Camera* cam = CameraOf(root);
    if (cam) return CameraCanvasToScreen(root, *cam, world);
    Ref<Camera> viewer = ViewerOf(root);
    if (!viewer) return {world.x, world.y};
    return Vector2(viewer->WorldToScreenPoint(world));
}

Vector2 CanvasSpace::ScreenToLocal(const RectTransform& rect, Vector2 screen) {
    SceneObject* o = rect.SceneObjectOrNull();
    Ref<Canvas> canvas = o ? Canvas::Of(*o) : Ref<Canvas>();
    // A rect under no canvas takes the screen point as a world position.
    Vector3 world = canvas ? ScreenToWorld(*canvas, screen) : Vector3(screen);
    return Vector2(rect.InverseTransformPoint(world));
}

ENGINE_COMPONENT(CanvasScaler, "engine::ui::CanvasScaler");
ENGINE_COMPONENT(GraphicHitTest, "engine::ui::GraphicHitTest");

}  // namespace engine::ui
