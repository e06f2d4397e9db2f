#pragma once
// Base of scene objects, components and assets, and the reference type that
// everything outside the engine holds. Objects are owned through
// std::shared_ptr; a Ref keeps the memory valid and tests destruction.
#include <memory>
#include <string>
#include <type_traits>

#include "engine/base/exceptions.h"

namespace engine {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return m_Name; }
    virtual void SetName(std::string name) { m_Name = std::move(name); }
    // Positive, unique for the run, never reused.
    int InstanceId() const { return m_InstanceId; }
    // True from the Destroy call on, pending end-of-frame destruction included.
    bool IsDestroyed() const { return m_Destroyed || m_PendingDestroy; }
    // True once destruction has run; calls through a Ref throw from then on.
    bool IsDestructed() const { return m_Destroyed; }

    // Engine-internal: the destroy paths set these.
    void MarkPendingDestroy() { m_PendingDestroy = true; }
    void MarkDestroyed() { m_Destroyed = true; }

private:
    std::string m_Name;
    int m_InstanceId;
    bool m_Destroyed = false;
    bool m_PendingDestroy = false;
};

[[noreturn]] void ThrowReferenceNotSet();
[[noreturn]] void ThrowDestroyed(const Object& object);
void ReportUnowned(const Object& object);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(std::shared_ptr<T> ptr) : m_Ptr(std::move(ptr)) {}
    // From a raw pointer to an engine-owned object (shared_from_this). An object nobody owns
    // gives an unset Ref (logged): an owner-less pointer would outlive the object unnoticed.
    Ref(T* raw) {
        if (!raw) return;
        auto owner = static_cast<const Object*>(raw)->weak_from_this().lock();
        if (owner)
            m_Ptr = std::shared_ptr<T>(std::move(owner), raw);
        else
            ReportUnowned(*static_cast<const Object*>(raw));
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : m_Ptr(other.Shared()) {}

    // The engine's destroyed-object test: false when unset, destroyed or pending destruction.
    explicit operator bool() const { return m_Ptr && !ObjectOf(m_Ptr.get())->IsDestroyed(); }
    // The plain reference test.
    bool IsSet() const { return static_cast<bool>(m_Ptr); }

    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    T* Get() const { return m_Ptr.get(); }
    const std::shared_ptr<T>& Shared() const { return m_Ptr; }
    void Reset() { m_Ptr.reset(); }

    // Checked down-cast; unset on mismatch.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(std::dynamic_pointer_cast<U>(m_Ptr));
    }

    template <class U>
    bool operator==(const Ref<U>& other) const {
        return static_cast<const void*>(ObjectOfOrNull(m_Ptr.get())) ==
               static_cast<const void*>(Ref<U>::ObjectOfOrNull(other.Get()));
    }
    bool operator==(std::nullptr_t) const { return !m_Ptr; }

    static const Object* ObjectOfOrNull(const T* p) { return p ? ObjectOf(p) : nullptr; }

private:
    static const Object* ObjectOf(const T* p) { return static_cast<const Object*>(p); }
    T* Checked() const {
        if (!m_Ptr) ThrowReferenceNotSet();
        // A pending Destroy keeps fields and methods usable until the end of the frame.
        if (ObjectOf(m_Ptr.get())->IsDestructed()) ThrowDestroyed(*ObjectOf(m_Ptr.get()));
        return m_Ptr.get();
    }

    std::shared_ptr<T> m_Ptr;
};

}  // namespace engine
