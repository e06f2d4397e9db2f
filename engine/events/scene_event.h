#pragma once
// Events wired in scene data: persistent calls (target, registered method,
// argument) run first, in data order, then the listeners added at run time.
//
// A method becomes wirable by registering it once, at namespace scope in a .cpp:
//
//   ENGINE_METHOD(Zell::Door, Open);          // void Open()
//   ENGINE_METHOD(Zell::Door, SetLocked);     // void SetLocked(bool)
//
// Registered methods take no argument or one bool, int, float, std::string or
// object reference (Ref<T> or T*).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/object.h"
#include "engine/data/field_visitor.h"
#include "engine/events/action.h"

namespace engine {

// What a persistent call passes to its method.
enum class PersistentMode : int {
    None = 0,          // no argument
    EventDefined = 1,  // the event's own argument
    Object = 2,
    Int = 3,
    Float = 4,
    String = 5,
    Bool = 6,
};

struct PersistentArguments {
    Ref<Object> m_ObjectArgument;
    int m_IntArgument = 0;
    float m_FloatArgument = 0;
    std::string m_StringArgument;
    bool m_BoolArgument = false;

    void Fields(FieldVisitor& v) {
        v("m_ObjectArgument", m_ObjectArgument);
        v("m_IntArgument", m_IntArgument);
        v("m_FloatArgument", m_FloatArgument);
        v("m_StringArgument", m_StringArgument);
        v("m_BoolArgument", m_BoolArgument);
    }
};

struct PersistentCall {
    Ref<Object> m_Target;      // an object, component or asset
    std::string m_TargetType;  // registered component type on the target's object; empty: the target itself
    std::string m_MethodName;
    PersistentMode m_Mode = PersistentMode::None;
    PersistentArguments m_Arguments;

    bool warned = false;  // one warning per call site

    void Fields(FieldVisitor& v) {
        v("m_Target", m_Target);
        v("m_TargetType", m_TargetType);
        v("m_MethodName", m_MethodName);
        v("m_Mode", m_Mode);
        v("m_Arguments", m_Arguments);
    }
};

// One argument value on its way to a registered method.
struct MethodArgument {
    enum class Kind { None, Bool, Int, Float, String, Object, Unsupported };
    Kind kind = Kind::None;
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
    Ref<Object> object;
};

struct RegisteredMethod {
    std::string name;
    std::type_index type = typeid(void);
    MethodArgument::Kind argument = MethodArgument::Kind::None;
    bool (*accepts)(const Object&) = nullptr;
    void (*invoke)(Object& target, const MethodArgument& arg, const void* fn) = nullptr;
    std::shared_ptr<const void> fn;  // the member function pointer
};

class MethodRegistry {
public:
    static int Register(RegisteredMethod method);
    // The method `name` registered for the target's type (or a base of it).
    static const RegisteredMethod* Find(const Object& target, std::string_view name);

    template <class T, class C, class R, class... P>
    static int Register(const char* name, R (C::*fn)(P...)) {
        static_assert(sizeof...(P) <= 1, "a wirable method takes at most one argument");
        using Fn = R (C::*)(P...);
        RegisteredMethod m;
        m.name = name;
        m.type = typeid(T);
        m.argument = KindOf<P...>();
        m.accepts = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
        m.fn = std::make_shared<Fn>(fn);
        m.invoke = [](Object& target, const MethodArgument& arg, const void* f) {
            T& self = dynamic_cast<T&>(target);
            Fn member = *static_cast<const Fn*>(f);
            if constexpr (sizeof...(P) == 0) {
                (void)arg;
                (self.*member)();
            } else {
                (self.*member)(Convert<P...>(arg));
            }
        };
        return Register(std::move(m));
    }

private:
    template <class... P>
    static constexpr MethodArgument::Kind KindOf() {
        if constexpr (sizeof...(P) == 0)
            return MethodArgument::Kind::None;
        else
            return KindOfArg<std::remove_cvref_t<P>...>();
    }
    template <class A>
    static constexpr MethodArgument::Kind KindOfArg() {
        static_assert(std::is_same_v<A, bool> || std::is_same_v<A, int> || std::is_same_v<A, float> ||
                          std::is_same_v<A, std::string> || IsObjectArg<A>(),
                      "unsupported argument type for a wirable method");
        if constexpr (std::is_same_v<A, bool>)
            return MethodArgument::Kind::Bool;
        else if constexpr (std::is_same_v<A, int>)
            return MethodArgument::Kind::Int;
        else if constexpr (std::is_same_v<A, float>)
            return MethodArgument::Kind::Float;
        else if constexpr (std::is_same_v<A, std::string>)
            return MethodArgument::Kind::String;
        else
            return MethodArgument::Kind::Object;
    }
    template <class A>
    static constexpr bool IsObjectArg() {
        if constexpr (std::is_pointer_v<A>)
            return std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<A>>>;
        else if constexpr (requires { typename std::remove_cvref_t<decltype(*std::declval<A&>().Get())>; })
            return std::is_base_of_v<Object, std::remove_cvref_t<decltype(*std::declval<A&>().Get())>>;
        else
            return false;
    }
    template <class P>
    static decltype(auto) Convert(const MethodArgument& arg) {
        using A = std::remove_cvref_t<P>;
        if constexpr (std::is_same_v<A, bool>)
            return arg.b;
        else if constexpr (std::is_same_v<A, int>)
            return arg.i;
        else if constexpr (std::is_same_v<A, float>)
            return arg.f;
        else if constexpr (std::is_same_v<A, std::string>)
            return (arg.s);
        else if constexpr (std::is_pointer_v<A>) {
            using X = std::remove_cv_t<std::remove_pointer_t<A>>;
            return arg.object ? dynamic_cast<X*>(arg.object.Get()) : static_cast<X*>(nullptr);
        } else {
            using X = std::remove_cvref_t<decltype(*std::declval<A&>().Get())>;
            return arg.object.template As<X>();
        }
    }
};

namespace detail {

// Runs one persistent call; a missing target or method is skipped with one warning.
void InvokePersistent(PersistentCall& call, const MethodArgument& own);

template <class A>
MethodArgument ToArgument(const A& a) {
    using T = std::remove_cvref_t<A>;
    MethodArgument m;
    if constexpr (std::is_same_v<T, bool>) {
        m.kind = MethodArgument::Kind::Bool;
        m.b = a;
    } else if constexpr (std::is_same_v<T, int>) {
        m.kind = MethodArgument::Kind::Int;
        m.i = a;
    } else if constexpr (std::is_same_v<T, float>) {
        m.kind = MethodArgument::Kind::Float;
        m.f = a;
    } else if constexpr (std::is_convertible_v<T, std::string>) {
        m.kind = MethodArgument::Kind::String;
        m.s = a;
    } else if constexpr (std::is_convertible_v<T, Ref<Object>>) {
        m.kind = MethodArgument::Kind::Object;
        m.object = a;
    } else {
        m.kind = MethodArgument::Kind::Unsupported;
    }
    return m;
}

template <class... Args>
MethodArgument OwnArgument(const Args&... args) {
    if constexpr (sizeof...(Args) == 0)
        return {};
    else if constexpr (sizeof...(Args) == 1)
        return ToArgument(args...);
    else {
        MethodArgument m;
        m.kind = MethodArgument::Kind::Unsupported;
        return m;
    }
}

}  // namespace detail

template <class... Args>
class SceneEvent {
public:
    using Listener = Action<Args...>;

    void AddListener(Listener listener) { m_Listeners.Add(std::move(listener)); }
    // Run-time listeners only; wired calls stay.
    void RemoveListener(const Listener& listener) { m_Listeners.Remove(listener); }
    void RemoveAllListeners() { m_Listeners.Clear(); }
    int ListenerCount() const { return m_Listeners.Count(); }

    int PersistentCount() const { return static_cast<int>(m_PersistentCalls.size()); }
    const std::vector<PersistentCall>& PersistentCalls() const { return m_PersistentCalls; }
    // Wires a call in code, as scene data would.
    void AddPersistentCall(PersistentCall call) { m_PersistentCalls.push_back(std::move(call)); }

    // Persistent calls in data order, then listeners over a snapshot; exceptions propagate.
    void Invoke(Args... args) {
        if (!m_PersistentCalls.empty()) {
            MethodArgument own = detail::OwnArgument(args...);
            for (size_t i = 0; i < m_PersistentCalls.size(); ++i)
                detail::InvokePersistent(m_PersistentCalls[i], own);
        }
        m_Listeners.Invoke(args...);
    }

    void Fields(FieldVisitor& v) { v("m_PersistentCalls", m_PersistentCalls); }

private:
    std::vector<PersistentCall> m_PersistentCalls;
    Event<Args...> m_Listeners;
};

}  // namespace engine

#define ENGINE_METHOD_CAT2(a, b) a##b
#define ENGINE_METHOD_CAT(a, b) ENGINE_METHOD_CAT2(a, b)
#define ENGINE_METHOD(Type, Method)                                                   \
    [[maybe_unused]] static const int ENGINE_METHOD_CAT(engineMethod_, __COUNTER__) = \
        ::engine::MethodRegistry::Register<Type>(#Method, &Type::Method)
