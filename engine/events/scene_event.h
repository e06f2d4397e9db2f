#pragma once
// Events wired in scene data: persistent calls (target, registered method,
// arguments) run first, in data order, then the listeners added at run time.
//
// A method becomes wirable by registering it once, at namespace scope in a .cpp:
//
//   ENGINE_METHOD(Zell::Door, Open);          // void Open()
//   ENGINE_METHOD(Zell::Door, SetLocked);     // void SetLocked(bool)
//   ENGINE_METHOD_OF(Zell::Door, Tint, void(const std::string&, float));  // one overload
//
// Registered methods take up to two arguments, each a bool, int (or enum),
// float, std::string, Vector2, Vector3 or object reference (Ref<T> or T*).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/data/field_visitor.h"
#include "engine/events/action.h"
#include "engine/math/vector.h"
#include "engine/reflect/enum_info.h"

namespace engine {

// What a persistent call passes to its method.
enum class PersistentMode : int {
    None = 0,          // no argument
    EventDefined = 1,  // the event's own arguments
    Object = 2,
    Int = 3,
    Float = 4,
    String = 5,
    Bool = 6,
    // Every parameter takes the constant of its kind from m_Arguments
    // (SetBool(name, value): m_StringArgument, m_BoolArgument); two
    // parameters of one kind cannot be wired this way.
    Constants = 7,
};
ENGINE_ENUM_NAMES(PersistentMode, None, EventDefined, Object, Int, Float, String, Bool, Constants)

struct PersistentArguments {
    Ref<Object> m_ObjectArgument;
    int m_IntArgument = 0;
    float m_FloatArgument = 0;
    std::string m_StringArgument;
    bool m_BoolArgument = false;
    Vector2 m_Vector2Argument;
    Vector3 m_Vector3Argument;

    void Fields(FieldVisitor& v) {
        v("m_ObjectArgument", m_ObjectArgument);
        v("m_IntArgument", m_IntArgument);
        v("m_FloatArgument", m_FloatArgument);
        v("m_StringArgument", m_StringArgument);
        v("m_BoolArgument", m_BoolArgument);
        v("m_Vector2Argument", m_Vector2Argument);
        v("m_Vector3Argument", m_Vector3Argument);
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
    enum class Kind { None, Bool, Int, Float, String, Object, Vector2, Vector3, Unsupported };
    Kind kind = Kind::None;
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
    Ref<Object> object;
    engine::Vector2 v2;
    engine::Vector3 v3;
};

// The values of one call; `unsupported` when the event's own arguments do not
// fit any method (more than two, or of a kind no method takes).
struct MethodArguments {
    static constexpr int kMax = 2;
    std::array<MethodArgument, kMax> values;
    int count = 0;
    bool unsupported = false;

    void Push(MethodArgument a) {
        if (a.kind == MethodArgument::Kind::Unsupported || count == kMax)
            unsupported = true;
        else
            values[size_t(count++)] = std::move(a);
    }
};

struct RegisteredMethod {
    std::string name;
    std::type_index type = typeid(void);
    std::vector<MethodArgument::Kind> arguments;  // parameter kinds in order
    bool (*accepts)(const Object&) = nullptr;
    // `args` holds arguments.size() values of the kinds above.
    void (*invoke)(Object& target, const MethodArgument* args, const void* fn) = nullptr;
    std::shared_ptr<const void> fn;  // the member function pointer

    bool Fits(const MethodArguments& args) const;
};

class MethodRegistry {
public:
    static int Register(RegisteredMethod method);
    // The method `name` registered for the target's type (or a base of it).
    static const RegisteredMethod* Find(const Object& target, std::string_view name);
    // Among several of that name, the one the arguments fit; else the first.
    static const RegisteredMethod* Find(const Object& target, std::string_view name, const MethodArguments& args);

    template <class T, class C, class R, class... P>
    static int Register(const char* name, R (C::*fn)(P...)) {
        static_assert(sizeof...(P) <= MethodArguments::kMax, "a wirable method takes at most two arguments");
        using Fn = R (C::*)(P...);
        RegisteredMethod m;
        m.name = name;
        m.type = typeid(T);
        m.arguments = {KindOfArg<std::remove_cvref_t<P>>()...};
        m.accepts = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
        m.fn = std::make_shared<Fn>(fn);
        m.invoke = [](Object& target, const MethodArgument* args, const void* f) {
            T& self = dynamic_cast<T&>(target);
            Fn member = *static_cast<const Fn*>(f);
            [&]<size_t... I>(std::index_sequence<I...>) {
                (void)args;
                (self.*member)(Convert<P>(args[I])...);
            }(std::index_sequence_for<P...>{});
        };
        return Register(std::move(m));
    }

private:
    template <class A>
    static constexpr MethodArgument::Kind KindOfArg() {
        static_assert(std::is_same_v<A, bool> || std::is_same_v<A, int> || std::is_enum_v<A> ||
                          std::is_same_v<A, float> || std::is_same_v<A, std::string> ||
                          std::is_same_v<A, Vector2> || std::is_same_v<A, Vector3> || IsObjectArg<A>(),
                      "unsupported argument type for a wirable method");
        if constexpr (std::is_same_v<A, bool>)
            return MethodArgument::Kind::Bool;
        else if constexpr (std::is_same_v<A, int> || std::is_enum_v<A>)
            return MethodArgument::Kind::Int;
        else if constexpr (std::is_same_v<A, float>)
            return MethodArgument::Kind::Float;
        else if constexpr (std::is_same_v<A, std::string>)
            return MethodArgument::Kind::String;
        else if constexpr (std::is_same_v<A, Vector2>)
            return MethodArgument::Kind::Vector2;
        else if constexpr (std::is_same_v<A, Vector3>)
            return MethodArgument::Kind::Vector3;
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
        else if constexpr (std::is_enum_v<A>)
            return static_cast<A>(arg.i);
        else if constexpr (std::is_same_v<A, float>)
            return arg.f;
        else if constexpr (std::is_same_v<A, std::string>)
            return (arg.s);
        else if constexpr (std::is_same_v<A, Vector2>)
            return (arg.v2);
        else if constexpr (std::is_same_v<A, Vector3>)
            return (arg.v3);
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

template <class C, class Signature>
using MemberOf = Signature C::*;

// Runs one persistent call; a missing target or method is skipped with one warning.
void InvokePersistent(PersistentCall& call, const MethodArguments& own);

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
    } else if constexpr (std::is_enum_v<T>) {
        m.kind = MethodArgument::Kind::Int;
        m.i = static_cast<int>(a);
    } else if constexpr (std::is_same_v<T, float>) {
        m.kind = MethodArgument::Kind::Float;
        m.f = a;
    } else if constexpr (std::is_same_v<T, Vector2>) {
        m.kind = MethodArgument::Kind::Vector2;
        m.v2 = a;
    } else if constexpr (std::is_same_v<T, Vector3>) {
        m.kind = MethodArgument::Kind::Vector3;
        m.v3 = a;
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
MethodArguments OwnArguments(const Args&... args) {
    MethodArguments m;
    (m.Push(ToArgument(args)), ...);
    return m;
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
            MethodArguments own = detail::OwnArguments(args...);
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
// One overload of a method: ENGINE_METHOD_OF(Animator, SetBool, void(const std::string&, bool)).
#define ENGINE_METHOD_OF(Type, Method, Signature)                                       \
    [[maybe_unused]] static const int ENGINE_METHOD_CAT(engineMethod_, __COUNTER__) = \
        ::engine::MethodRegistry::Register<Type>(#Method,                              \
                                                 static_cast<::engine::detail::MemberOf<Type, Signature>>(&Type::Method))
