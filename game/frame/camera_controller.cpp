/*
 * Moves the scene camera in separate ways that share only its references. LateUpdate eases this
 * transform toward m_Target, a coroutine changes the orthographic size, and the SetToBorder
 * overloads compute a clamped position that the caller has to apply. Awake publishes the static
 * instance through which other camera components reach the clamp, so it must run before they use
 * it.
 */
#include "game/frame/camera_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/base/exceptions.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"

ENGINE_COMPONENT(CameraController, "CameraController");

engine::Ref<CameraController> CameraController::instance;
ENGINE_STATIC_RESET([] { CameraController::instance.Reset(); });

namespace {
float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
float Clamped(float wanted, float low, float high) {
    // Unlike std::clamp this accepts low above high, which happens when the border is narrower
    // than the view: with low 6 and high 4, a wanted 5 gives 6 and a wanted 8 gives 4.
    return wanted < low ? low : std::min(wanted, high);
}
}  // namespace

void CameraController::Fields(engine::FieldVisitor& v) {
    v("m_Camera", m_Camera);
    v("m_Target", m_Target);
    v("m_NeedFollowY", m_NeedFollowY);
    v("m_XOffset", m_XOffset);
    v("m_YOffset", m_YOffset);
    v("m_SpeedMoveX", m_SpeedMoveX);
}

void CameraController::Awake() {
    instance = engine::Ref<CameraController>(this);
    if (!m_Camera) m_Camera = GetSceneObject().GetComponent<engine::Camera>();
}

engine::Camera& CameraController::Camera() const {
    if (!m_Camera) throw engine::NullReferenceException("CameraController on '" + Name() + "' has no camera");
    return *m_Camera;
}

engine::Vector3 CameraController::SetToBorder(engine::Vector2 position, engine::Vector2 borderMin,
                                              engine::Vector2 borderMax, bool MoveY, bool MoveX) const {
    const engine::Vector3 cam = GetTransform().Position();
    const engine::Vector3 corner = Camera().ViewportToWorldPoint({1, 1, 0});
    // Half the view, measured from the centre to the top right corner. With w = 5 and a border of
    // 0 to 20 the centre may lie between 5 and 15, so a wanted 18 becomes 15.
    const float w = corner.x - cam.x;
    const float h = corner.y - cam.y;
    engine::Vector3 out = cam;
    if (cam.x != position.x && MoveX) out.x = Clamped(position.x, borderMin.x + w, borderMax.x - w);
    if (cam.y != position.y && MoveY) out.y = Clamped(position.y, borderMin.y + h, borderMax.y - h);
    return out;
}

engine::Vector3 CameraController::SetToBorder(engine::Vector2 position, engine::Vector2 borderMin,
                                              engine::Vector2 borderMax, float targetOrthoSize, bool MoveY) const {
    const engine::Vector3 cam = GetTransform().Position();
    // The camera may still have another size, so the half width comes from the screen ratio: 1920
    // by 1080 at size 5 gives about 8.9.
    const float w = static_cast<float>(engine::Screen::Width()) / static_cast<float>(engine::Screen::Height()) *
                    targetOrthoSize;
    const float h = targetOrthoSize;
    engine::Vector3 out = cam;
    if (cam.x != position.x) out.x = Clamped(position.x, borderMin.x + w, borderMax.x - w);
    if (cam.y != position.y && MoveY) out.y = Clamped(position.y, borderMin.y + h, borderMax.y - h);
    return out;
}

void CameraController::SetTarget(engine::Transform* Target) {
    m_Target = engine::Ref<engine::Transform>(Target);
}

void CameraController::LateUpdate() {
    if (!m_Target) return;
    engine::Transform& t = GetTransform();
    engine::Vector3 p = t.Position();
    const engine::Vector3 target = m_Target->Position();
    const float dt = engine::Time::Delta();
    // The weight is capped at 1, so a long frame lands on the target instead of passing it. At
    // speed 5 a frame of 0.02 s covers a tenth of the gap.
    p.x = Lerp(p.x, target.x - m_XOffset, Clamp01(dt * m_SpeedMoveX));
    if (m_NeedFollowY) {
        p.y = Lerp(p.y, target.y - m_YOffset, Clamp01(dt * 5));
        if (p.y < 0) p.y = 0;
    }
    t.SetPosition(p);
}

engine::RoutineHandle CameraController::Zoom(float orthographicSize, float duration, engine::Action<> OnComplete) {
    return StartCoroutine(ZoomCoroutine(orthographicSize, duration, std::move(OnComplete)));
}

engine::Routine CameraController::ZoomCoroutine(float orthographicSize, float duration, engine::Action<> OnComplete) {
    engine::Camera& camera = Camera();
    // Worked out once from the starting gap, so the pace is even: from 5 to 3 over 2 seconds is 1
    // unit a second.
    const float rate = std::fabs(camera.OrthographicSize() - orthographicSize) / duration;
    while (camera.OrthographicSize() != orthographicSize) {
        const float size = camera.OrthographicSize();
        const float step = rate * engine::Time::Delta();
        // The last step assigns the exact wanted size; without that, the equality test that ends
        // the loop might never hold.
        camera.SetOrthographicSize(std::fabs(orthographicSize - size) <= step
                                       ? orthographicSize
                                       : size + (orthographicSize > size ? step : -step));
        // Leaving before the yield lets OnComplete run in the very frame that reaches the size.
        if (camera.OrthographicSize() == orthographicSize) break;
        co_yield engine::NextFrame;
    }
    if (OnComplete) OnComplete();
}
