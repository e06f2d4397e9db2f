/*
 * Maps points between world, viewport and target pixels, and keeps the list of enabled cameras.
 * Point conversions go through viewport space, where x and y run from 0 to 1 across the view and z
 * is the distance along the camera's forward axis. FromViewport and ToViewport do the projection,
 * and PixelRect ties the viewport to pixels. WorldToPixelMatrix folds both steps into one matrix.
 * OnEnable and OnDisable maintain the shared list that Main and AllCameras read.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/mathf.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen.h"
#include "engine/render/software_renderer.h"

namespace engine {
namespace {

// Non-owning and sorted by CreationIndex. A camera leaves in OnDisable and again in its
// destructor, so no entry outlives its camera.
std::vector<Camera*>& List() {
    static std::vector<Camera*> list;
    return list;
}

ENGINE_STATIC_RESET([] { List().clear(); });

float Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Position and the camera's x, y and z axes in world space. The transform's scale is not used.
struct Frame {
    Vector3 p, r, u, f;
};

Frame FrameOf(const Camera& c) {
    const Transform& t = c.GetTransform();
    const Quat q = t.Rotation();
    return {t.Position(), q * Vector3{1, 0, 0}, q * Vector3{0, 1, 0}, q * Vector3{0, 0, 1}};
}

}  // namespace

int Camera::TargetWidth() const {
    if (m_TargetTexture) return m_TargetTexture->Width();
    return Screen::Width();
}

int Camera::TargetHeight() const {
    if (m_TargetTexture) return m_TargetTexture->Height();
    return Screen::Height();
}

engine::Rect Camera::PixelRect() const {
    const float w = static_cast<float>(TargetWidth()), h = static_cast<float>(TargetHeight());
    // The viewport is clipped to the target, as a view cannot leave it.
    const float x0 = math::Clamp01(m_Rect.XMin()), y0 = math::Clamp01(m_Rect.YMin());
    // Clamps the edges, not the size, so the part outside is cut off: x -0.25 with width 1 becomes
    // 0 to 0.75, or 600 pixels of an 800 pixel target. A viewport wholly outside gets zero size.
    const float x1 = math::Clamp01(m_Rect.XMax()), y1 = math::Clamp01(m_Rect.YMax());
    return engine::Rect(x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h);
}

int Camera::PixelWidth() const {
    return static_cast<int>(std::lround(PixelRect().width));
}
int Camera::PixelHeight() const {
    return static_cast<int>(std::lround(PixelRect().height));
}

float Camera::Aspect() const {
    const engine::Rect r = PixelRect();
    // An empty view reports 1 to avoid dividing by zero.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Vector3 Camera::FromViewport(const Vector3& v) const {
    const Frame fr = FrameOf(*this);
    float half = m_OrthographicSize;
    // half is half the visible height in world units. In perspective it grows with depth: 60
    // degrees at z = 10 gives 10 * tan(30) = 5.77.
    if (!m_Orthographic) half = v.z * std::tan(m_FieldOfView * 0.5f * math::Deg2Rad);
    const float aspect = Aspect();
    // With orthographic size 5 and aspect 2, viewport x = 1 lies (1 - 0.5) * 2 * 5 * 2 = 10 units
    // to the right of the centre. In perspective z = 0 gives the camera position for any x and y.
    return fr.p + fr.r * ((v.x - 0.5f) * 2 * half * aspect) + fr.u * ((v.y - 0.5f) * 2 * half) + fr.f * v.z;
}

Vector3 Camera::ToViewport(const Vector3& w) const {
    const Frame fr = FrameOf(*this);
    const Vector3 d = w - fr.p;
    const float z = Dot(d, fr.f);
    float half = m_OrthographicSize;
    // Behind the camera z and half are negative, which mirrors x and y, so check the sign of z
    // before using them.
    if (!m_Orthographic) half = z * std::tan(m_FieldOfView * 0.5f * math::Deg2Rad);
    const float aspect = Aspect();
    // With no extent to divide by, as at z = 0 in perspective, the point falls on the view centre,
    // 0.5.
    const float sx = half * aspect != 0 ? Dot(d, fr.r) / (2 * half * aspect) : 0.0f;
    const float sy = half != 0 ? Dot(d, fr.u) / (2 * half) : 0.0f;
    return {sx + 0.5f, sy + 0.5f, z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
    const engine::Rect pr = PixelRect();
    return {pr.width != 0 ? (s.x - pr.x) / pr.width : 0.0f, pr.height != 0 ? (s.y - pr.y) / pr.height : 0.0f,
            s.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    const engine::Rect pr = PixelRect();
    return {pr.x + v.x * pr.width, pr.y + v.y * pr.height, v.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const {
    return FromViewport(ScreenToViewportPoint(s));
}
Vector3 Camera::WorldToScreenPoint(const Vector3& w) const {
    return ViewportToScreenPoint(ToViewport(w));
}
Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
    return FromViewport(v);
}
Vector3 Camera::WorldToViewportPoint(const Vector3& w) const {
    return ToViewport(w);
}

Matrix4x4 Camera::WorldToPixelMatrix() const {
    const Frame fr = FrameOf(*this);
    const engine::Rect pr = PixelRect();
    const float aspect = Aspect();
    Matrix4x4 m = Matrix4x4::Identity();
    // Makes a row that yields Dot(world - fr.p, axis) * scale + offset; the camera position is
    // folded into the last column.
    auto row = [&](int i, const Vector3& axis, float scale, float offset) {
        m.SetRow(i,
                 Vector4{axis.x * scale, axis.y * scale, axis.z * scale, offset - Dot(fr.p, axis) * scale});
    };
    const float cx = pr.x + pr.width * 0.5f, cy = pr.y + pr.height * 0.5f;
    // Written as a negation so that a NaN angle also ends up here; a zero angle would make the
    // tangent below zero and divide by it.
    if (m_Orthographic || !(m_FieldOfView > 0)) {
        const float size = m_OrthographicSize != 0 ? m_OrthographicSize : 1e-6f;
        // Pixels per world unit: an 800 x 400 view with size 5 and aspect 2 gives 800 / 20 = 40,
        // and 400 / 10 = 40 for y.
        row(0, fr.r, pr.width / (2 * size * aspect), cx);
        row(1, fr.u, pr.height / (2 * size), cy);
        row(2, fr.f, 1.0f, 0.0f);
        return m;
    }
    // Perspective: x and y carry z (the divide by the last row gives pixels).
    const float t = std::tan(m_FieldOfView * 0.5f * math::Deg2Rad);
    const float kx = pr.width / (2 * t * aspect), ky = pr.height / (2 * t);
    const float pf = Dot(fr.p, fr.f);
    // The row yields k * Dot(d, axis) + c * depth, with d measured from the camera. Dividing by
    // depth leaves the scaled offset plus the view centre c.
    auto mix = [&](int i, const Vector3& axis, float k, float c) {
        const Vector3 a = axis * k + fr.f * c;
        m.SetRow(i, Vector4{a.x, a.y, a.z, -Dot(fr.p, axis) * k - pf * c});
    };
    mix(0, fr.r, kx, cx);
    mix(1, fr.u, ky, cy);
    // After the divide the third component is 1 / depth, 0.1 at depth 10, whereas the orthographic
    // branch gives depth itself.
    m.SetRow(2, Vector4{0, 0, 0, 1});
    m.SetRow(3, Vector4{fr.f.x, fr.f.y, fr.f.z, -pf});
    return m;
}

void Camera::Render() {
    SoftwareRenderer::DrawCamera(*this);
}

Ref<Camera> Camera::Main() {
    // A camera without a scene object is skipped before its tag is read. No match gives an empty
    // Ref.
    for (Camera* c : List())
        if (c->SceneObjectOrNull() && c->GetSceneObject().CompareTag("MainCamera")) return Ref<Camera>(c);
    return {};
}

std::vector<Ref<Camera>> Camera::AllCameras() {
    std::vector<Ref<Camera>> out;
    for (Camera* c : List()) out.push_back(Ref<Camera>(c));
    return out;
}

// The live list, not a copy: enabling or disabling a camera while looping over it invalidates the
// iterators. AllCameras returns a snapshot.
const std::vector<Camera*>& Camera::ActiveList() {
    return List();
}

void Camera::Fields(FieldVisitor& v) {
    v("m_Orthographic", m_Orthographic);
    v("m_OrthographicSize", m_OrthographicSize);
    v("m_FieldOfView", m_FieldOfView);
    // The key differs from the member name. Data is matched by the string, so keep it when
    // renaming the member.
    v("m_NormalizedViewPortRect", m_Rect);
    v("m_Depth", m_Depth);
    v("m_ClearFlags", m_ClearFlags);
    v("m_BackGroundColor", m_BackGroundColor);
    v("m_CullingMask", m_CullingMask);
    v("m_TargetTexture", m_TargetTexture);
    v("m_NearClip", m_NearClip);
    v("m_FarClip", m_FarClip);
}

void Camera::OnEnable() {
    auto& list = List();
    // The search relies on CreationIndex not changing while a camera is listed. Finding this
    // camera already at its place makes a second OnEnable harmless.
    auto at = std::lower_bound(list.begin(), list.end(), this, [](const Camera* a, const Camera* b) {
        return a->CreationIndex() < b->CreationIndex();
    });
    if (at == list.end() || *at != this) list.insert(at, this);
}

void Camera::OnDisable() {
    auto& list = List();
    // Does nothing for a camera that is not listed, so the destructor can repeat it after a normal
    // disable.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

Camera::~Camera() {
    Camera::OnDisable();
}

ENGINE_COMPONENT(Camera, "engine::Camera");

}  // namespace engine
