/*
 * Gives C++ code typed access to Java classes and objects. The templates turn each argument into a
 * JavaValue, hand the call to a detail function, and convert the result back to the type the
 * caller asked for. A null or disposed handle is refused before any lookup. A result of another
 * kind ends in InvalidCastException, apart from two conversions that FromValue allows.
 */
#pragma once
// Bridge to Java classes. No Java runtime exists on the desktop: classes are
// missing unless a test registers a fake, so every plug-in's off-switch path
// runs at once.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/exceptions.h"

namespace engine::android {

class JavaProxy;
struct JavaInstance;

// A handle to a Java object; copies share the object.
class JavaObject {
public:
    // A default handle is null: Invoke and Field throw on it, Dispose does nothing and ClassName
    // returns an empty string.
    JavaObject() = default;
    explicit JavaObject(std::shared_ptr<JavaInstance> instance) : m_Instance(std::move(instance)) {}

    template <class R = void, class... Args>
    R Invoke(const std::string& method, Args&&... args);
    template <class R>
    R Field(const std::string& field);
    void Dispose();
    bool IsNull() const { return !m_Instance; }
    std::string ClassName() const;
    const std::shared_ptr<JavaInstance>& Instance() const { return m_Instance; }

private:
    std::shared_ptr<JavaInstance> m_Instance;
};

using JavaValue = std::variant<std::monostate, bool, int, int64_t, std::vector<int64_t>, std::string, JavaObject,
                               std::shared_ptr<JavaProxy>>;
using JavaArgs = std::vector<JavaValue>;

// A Java interface implemented in C++; fakes (or plug-ins) call it on any thread.
class JavaProxy : public std::enable_shared_from_this<JavaProxy> {
public:
    explicit JavaProxy(std::string interfaceName) : m_Interface(std::move(interfaceName)) {}
    virtual ~JavaProxy() = default;
    const std::string& InterfaceName() const { return m_Interface; }
    virtual std::optional<JavaValue> OnCall(const std::string& method, const JavaArgs& args) = 0;

private:
    std::string m_Interface;
};

class JavaClass {
public:
    // The name is only stored, so an unknown class shows up through IsMissing or at the first
    // call.
    explicit JavaClass(std::string name);  // never throws
    bool IsMissing() const;
    const std::string& Name() const { return m_Name; }

    template <class R = void, class... Args>
    R InvokeStatic(const std::string& method, Args&&... args);
    template <class R>
    R StaticField(const std::string& field);
    // The flag belongs to this object alone. Copies of a JavaClass are disposed separately, unlike
    // copies of a JavaObject.
    void Dispose() { m_Disposed = true; }

private:
    std::string m_Name;
    bool m_Disposed = false;
};

JavaObject CurrentActivity();
extern const char* const kActivityClass;

namespace detail {
JavaValue CallStatic(const std::string& cls, const std::string& method, const JavaArgs& args);
JavaValue GetStaticField(const std::string& cls, const std::string& field);
JavaValue CallInstance(const JavaInstance& instance, const std::string& method, const JavaArgs& args);
JavaValue GetInstanceField(const JavaInstance& instance, const std::string& field);
[[noreturn]] void ThrowDisposed();
[[noreturn]] void ThrowResultKind(const std::string& what);
bool IsDisposed(const JavaInstance& instance);
void DisposeInstance(JavaInstance& instance);
std::string ClassOf(const JavaInstance& instance);

template <class T>
struct IsProxyPointer : std::false_type {};
// Matches a shared pointer to JavaProxy or to a class derived from it, so callers can pass their
// own proxy type directly.
template <class T>
struct IsProxyPointer<std::shared_ptr<T>> : std::is_base_of<JavaProxy, T> {};

// Integers of type long are widened to int64_t where the platform treats the two as different
// types; without that, the variant has no exact match for them.
template <class T>
JavaValue ToValue(T&& value) {
    using D = std::decay_t<T>;
    // Text pointers become strings explicitly, since a plain pointer can also convert to bool. The
    // pointer must not be null.
    if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>)
        return JavaValue(std::string(value));
    else if constexpr (std::is_same_v<D, long> && !std::is_same_v<long, int64_t>)
        return JavaValue(static_cast<int64_t>(value));
    else if constexpr (IsProxyPointer<D>::value)
        return JavaValue(std::static_pointer_cast<JavaProxy>(value));
    else
        return JavaValue(std::forward<T>(value));
}

// The type must match exactly, with two exceptions: an int is accepted where int64_t is asked for,
// and an empty value where a JavaObject is. The reverse does not hold, so an int64_t result read
// as int throws.
template <class R>
R FromValue(JavaValue&& value, const std::string& what) {
    if constexpr (std::is_void_v<R>) {
        // Whatever came back is dropped, so a void call accepts a result of any kind.
        return;
    } else {
        if (auto* v = std::get_if<R>(&value)) return std::move(*v);
        if constexpr (std::is_same_v<R, int64_t>) {
            if (auto* i = std::get_if<int>(&value)) return *i;
        }
        if constexpr (std::is_same_v<R, JavaObject>) {
            // An empty value stands for Java null and becomes a null handle, which the caller can
            // test with IsNull.
            if (std::holds_alternative<std::monostate>(value)) return JavaObject();
        }
        ThrowResultKind(what);
    }
}
}  // namespace detail

template <class R, class... Args>
R JavaClass::InvokeStatic(const std::string& method, Args&&... args) {
    if (m_Disposed) detail::ThrowDisposed();
    // The braces convert the arguments from left to right, so they keep their order in the list.
    JavaValue result = detail::CallStatic(m_Name, method, JavaArgs{detail::ToValue(std::forward<Args>(args))...});
    // The class and method names go along only for the text of a kind mismatch.
    return detail::FromValue<R>(std::move(result), m_Name + "." + method);
}

template <class R>
R JavaClass::StaticField(const std::string& field) {
    if (m_Disposed) detail::ThrowDisposed();
    return detail::FromValue<R>(detail::GetStaticField(m_Name, field), m_Name + "." + field);
}

template <class R, class... Args>
R JavaObject::Invoke(const std::string& method, Args&&... args) {
    // Must come before the disposed check, which dereferences the instance.
    if (!m_Instance) throw NullReferenceException("Reference not set");
    if (detail::IsDisposed(*m_Instance)) detail::ThrowDisposed();
    JavaValue result =
        detail::CallInstance(*m_Instance, method, JavaArgs{detail::ToValue(std::forward<Args>(args))...});
    return detail::FromValue<R>(std::move(result), method);
}

template <class R>
R JavaObject::Field(const std::string& field) {
    if (!m_Instance) throw NullReferenceException("Reference not set");
    // Disposal through any copy of the handle stops field reads here too.
    if (detail::IsDisposed(*m_Instance)) detail::ThrowDisposed();
    return detail::FromValue<R>(detail::GetInstanceField(*m_Instance, field), field);
}

}  // namespace engine::android
