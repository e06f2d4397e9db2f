#pragma once
// Components and behaviours: the lifecycle hooks the engine calls.
//
// Override a hook with the same signature (public, protected or private all
// work). The engine calls the per-frame and application hooks only for types
// that override them, found when the type is added or registered.
#include <cstdint>
#include <memory>
#include <type_traits>

#include "engine/core/object.h"
#include "engine/routine/routine_handle.h"

namespace engine {

class FieldVisitor;
class SceneObject;
class Transform;
class IEnumerator;
class Routine;

namespace physics2d {
class Collider;
class Collision;
}  // namespace physics2d

// Bits of the hooks a component type overrides.
enum HookBits : uint32_t {
    kHookAwake = 1u << 0,
    kHookOnEnable = 1u << 1,
    kHookStart = 1u << 2,
    kHookFixedUpdate = 1u << 3,
    kHookUpdate = 1u << 4,
    kHookLateUpdate = 1u << 5,
    kHookOnDisable = 1u << 6,
    kHookOnDestroy = 1u << 7,
    kHookAppPause = 1u << 8,
    kHookAppFocus = 1u << 9,
    kHookAppQuit = 1u << 10,
    kHookOverlayGUI = 1u << 11,
    // Any of the trigger and collision callbacks.
    kHookContacts = 1u << 12,
    kHookAll = 0x1FFFu,
};

class Component : public Object {
public:
    Component();
    ~Component() override;

    // The owning object; throws NullReferenceException once the component is destructed.
    SceneObject& GetSceneObject() const;
    Transform& GetTransform() const;
    // Null once destructed (no throw).
    SceneObject* SceneObjectOrNull() const { return m_Object; }
    bool CompareTag(const std::string& tag) const;

    // Scene data fields (see engine/data/field_visitor.h).
    virtual void Fields(FieldVisitor&) {}

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnApplicationQuit() {}
    // Camera's own object, after the camera drew.
    virtual void OnPostRender() {}
    virtual void OnOverlayGUI() {}
    // Physics callbacks (delivered after a fixed step).
    virtual void OnTriggerEnter(physics2d::Collider&) {}
    virtual void OnTriggerStay(physics2d::Collider&) {}
    virtual void OnTriggerExit(physics2d::Collider&) {}
    virtual void OnCollisionEnter(const physics2d::Collision&) {}
    virtual void OnCollisionStay(const physics2d::Collision&) {}
    virtual void OnCollisionExit(const physics2d::Collision&) {}
    // Collider pointer callbacks (main camera, primary pointer).
    virtual void OnColliderPointerDown() {}
    virtual void OnColliderPointerUp() {}
    virtual void OnColliderPointerUpAsButton() {}
    virtual void OnColliderPointerEnter() {}
    virtual void OnColliderPointerExit() {}
    virtual void OnColliderPointerOver() {}
    virtual void OnColliderPointerDrag() {}

    // True between OnEnable and OnDisable: enabled, awake and active in the hierarchy.
    bool IsHookEnabled() const { return m_HookEnabled; }
    bool HasAwoken() const { return m_Awoken; }
    bool HasStarted() const { return m_StartState == StartState::Done; }
    int ExecutionOrder() const { return m_Order; }
    uint64_t CreationIndex() const { return m_Seq; }
    uint32_t HookMask() const { return m_Hooks; }

protected:
    // Component-level enabled flag; Behaviour (and renderers) publish it.
    bool EnabledFlag() const { return m_Enabled; }
    void SetEnabledFlag(bool enabled);

private:
    friend class SceneObject;
    friend struct LifecycleAccess;
    friend class RoutineScheduler;
    enum class StartState : uint8_t { NotQueued, Queued, Done };

    SceneObject* m_Object = nullptr;
    uint64_t m_Seq = 0;
    int m_Order = 0;
    uint32_t m_Hooks = 0;
    int m_RoutineCount = 0;
    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_HookEnabled = false;
    StartState m_StartState = StartState::NotQueued;
};

class Behaviour : public Component {
public:
    bool Enabled() const { return EnabledFlag(); }
    // Runs OnEnable/OnDisable inside the call when the object is active and awake.
    void SetEnabled(bool enabled) { SetEnabledFlag(enabled); }
    bool IsActiveAndEnabled() const;

    // The first step runs inside the call. Nothing starts (error log, none
    // handle) when the behaviour is disabled or its object inactive.
    RoutineHandle StartCoroutine(std::shared_ptr<IEnumerator> routine);
    RoutineHandle StartCoroutine(Routine&& routine);
    void StopCoroutine(RoutineHandle handle);
    void StopCoroutine(const IEnumerator& routine);
    void StopAllCoroutines();
};

namespace detail {

// A hook counts as overridden when &T::Hook is no longer Component's (or is
// not accessible from here, which means a class below redeclared it).
#define ENGINE_HOOK_OVERRIDDEN(Hook, Sig)                    \
    template <class T>                                       \
    constexpr bool Overrides##Hook() {                       \
        if constexpr (requires { &T::Hook; }) {              \
            return !std::is_same_v<decltype(&T::Hook), Sig>; \
        } else {                                             \
            return true;                                     \
        }                                                    \
    }
ENGINE_HOOK_OVERRIDDEN(Awake, void (Component::*)())
ENGINE_HOOK_OVERRIDDEN(OnEnable, void (Component::*)())
ENGINE_HOOK_OVERRIDDEN(Start, void (Component::*)())
ENGINE_HOOK_OVERRIDDEN(FixedUpdate, void (Component::*)())
ENGINE_HOOK_OVERRIDDEN(Update, void (Component::*)())
ENGINE_HOOK_OVERRIDDEN(LateUpdate, void (Component::*)())
ENGINE_HOOK_OVERRIDDEN(OnDisable, void (Component::*)())
ENGINE_HOOK_OVERRIDDEN(OnDestroy, void (Component::*)())
ENGINE_HOOK_OVERRIDDEN(OnApplicationPause, void (Component::*)(bool))
ENGINE_HOOK_OVERRIDDEN(OnApplicationFocus, void (Component::*)(bool))
ENGINE_HOOK_OVERRIDDEN(OnApplicationQuit, void (Component::*)())
ENGINE_HOOK_OVERRIDDEN(OnOverlayGUI, void (Component::*)())
ENGINE_HOOK_OVERRIDDEN(OnTriggerEnter, void (Component::*)(physics2d::Collider&))
ENGINE_HOOK_OVERRIDDEN(OnTriggerStay, void (Component::*)(physics2d::Collider&))
ENGINE_HOOK_OVERRIDDEN(OnTriggerExit, void (Component::*)(physics2d::Collider&))
ENGINE_HOOK_OVERRIDDEN(OnCollisionEnter, void (Component::*)(const physics2d::Collision&))
ENGINE_HOOK_OVERRIDDEN(OnCollisionStay, void (Component::*)(const physics2d::Collision&))
ENGINE_HOOK_OVERRIDDEN(OnCollisionExit, void (Component::*)(const physics2d::Collision&))
#undef ENGINE_HOOK_OVERRIDDEN

}  // namespace detail

// The hooks type T overrides, as HookBits.
template <class T>
constexpr uint32_t HookMaskOf() {
    static_assert(std::is_base_of_v<Component, T>);
    uint32_t m = 0;
    if (detail::OverridesAwake<T>()) m |= kHookAwake;
    if (detail::OverridesOnEnable<T>()) m |= kHookOnEnable;
    if (detail::OverridesStart<T>()) m |= kHookStart;
    if (detail::OverridesFixedUpdate<T>()) m |= kHookFixedUpdate;
    if (detail::OverridesUpdate<T>()) m |= kHookUpdate;
    if (detail::OverridesLateUpdate<T>()) m |= kHookLateUpdate;
    if (detail::OverridesOnDisable<T>()) m |= kHookOnDisable;
    if (detail::OverridesOnDestroy<T>()) m |= kHookOnDestroy;
    if (detail::OverridesOnApplicationPause<T>()) m |= kHookAppPause;
    if (detail::OverridesOnApplicationFocus<T>()) m |= kHookAppFocus;
    if (detail::OverridesOnApplicationQuit<T>()) m |= kHookAppQuit;
    if (detail::OverridesOnOverlayGUI<T>()) m |= kHookOverlayGUI;
    if (detail::OverridesOnTriggerEnter<T>() || detail::OverridesOnTriggerStay<T>() ||
        detail::OverridesOnTriggerExit<T>() || detail::OverridesOnCollisionEnter<T>() ||
        detail::OverridesOnCollisionStay<T>() || detail::OverridesOnCollisionExit<T>())
        m |= kHookContacts;
    return m;
}

}  // namespace engine
