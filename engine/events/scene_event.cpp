/*
 * Runs the calls wired in scene data against a process-wide table of registered methods.
 * InvokePersistent resolves the target, chooses a method and its argument values, checks that they
 * fit and then calls through the method's stored invoke function. Each step that fails ends in
 * Skip, so a badly wired call does not stop the calls after it. The table is filled by
 * ENGINE_METHOD lines, which run as static initialisers.
 */
#include "engine/events/scene_event.h"

#include "engine/base/log.h"
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {

// A function-local static is built on first use, so registrations from other .cpp files find it
// ready whatever order their static initialisers run in.
std::vector<RegisteredMethod>& Methods() {
    static std::vector<RegisteredMethod> methods;
    return methods;
}

const char* ModeName(PersistentMode mode) {
    switch (mode) {
        case PersistentMode::None:
            return "none";
        case PersistentMode::EventDefined:
            return "event argument";
        case PersistentMode::Object:
            return "object";
        case PersistentMode::Int:
            return "int";
        case PersistentMode::Float:
            return "float";
        case PersistentMode::String:
            return "string";
        case PersistentMode::Bool:
            return "bool";
        case PersistentMode::Constants:
            return "constants";
    }
    return "unknown";
}

// The flag belongs to the call, not to the reason: after one warning, a later failure of the same
// call for another cause is silent.
void Skip(PersistentCall& call, const std::string& why) {
    if (call.warned) return;
    call.warned = true;
    Log::Warning("SceneEvent: skipped call to '" + call.m_MethodName + "': " + why);
}

// With no type name the target is used as it is. Otherwise the search starts from the scene
// object, either the target itself or the one its component belongs to, so a target of one
// component type can lead to a sibling of another. The first live component whose registered name
// matches wins. A target that is neither a scene object nor a component resolves to nothing once a
// type is given.
Ref<Object> ResolveTarget(const PersistentCall& call) {
    if (!call.m_Target) return {};
    if (call.m_TargetType.empty()) return call.m_Target;
    SceneObject* object = dynamic_cast<SceneObject*>(call.m_Target.Get());
    if (!object) {
        if (auto* component = dynamic_cast<Component*>(call.m_Target.Get()))
            object = component->SceneObjectOrNull();
    }
    if (!object || object->IsDestroyed()) return {};
    if (call.m_TargetType == "engine::SceneObject") return Ref<Object>(object);
    for (auto& c : object->Components())
        if (!c->IsDestroyed() && ComponentRegistry::NameOf(*c) == call.m_TargetType)
            return Ref<Object>(std::shared_ptr<Object>(c));
    return {};
}

const char* KindName(MethodArgument::Kind kind) {
    switch (kind) {
        case MethodArgument::Kind::None:
            return "none";
        case MethodArgument::Kind::Bool:
            return "bool";
        case MethodArgument::Kind::Int:
            return "int";
        case MethodArgument::Kind::Float:
            return "float";
        case MethodArgument::Kind::String:
            return "string";
        case MethodArgument::Kind::Object:
            return "object";
        case MethodArgument::Kind::Vector2:
            return "Vector2";
        case MethodArgument::Kind::Vector3:
            return "Vector3";
        case MethodArgument::Kind::Unsupported:
            break;
    }
    return "unsupported";
}

// Copies the one stored constant of the given kind. A kind without a constant comes back
// Unsupported, which Push turns into the flag that makes Fits fail.
MethodArgument Constant(const PersistentArguments& args, MethodArgument::Kind kind) {
    MethodArgument a;
    a.kind = kind;
    switch (kind) {
        case MethodArgument::Kind::Object:
            a.object = args.m_ObjectArgument;
            break;
        case MethodArgument::Kind::Int:
            a.i = args.m_IntArgument;
            break;
        case MethodArgument::Kind::Float:
            a.f = args.m_FloatArgument;
            break;
        case MethodArgument::Kind::String:
            a.s = args.m_StringArgument;
            break;
        case MethodArgument::Kind::Bool:
            a.b = args.m_BoolArgument;
            break;
        case MethodArgument::Kind::Vector2:
            a.v2 = args.m_Vector2Argument;
            break;
        case MethodArgument::Kind::Vector3:
            a.v3 = args.m_Vector3Argument;
            break;
        default:
            a.kind = MethodArgument::Kind::Unsupported;
            break;
    }
    return a;
}

// The values the call passes; for Constants they follow the method's parameters.
MethodArguments ArgumentsOf(const PersistentCall& call, const MethodArguments& own, const RegisteredMethod& method) {
    MethodArguments out;
    switch (call.m_Mode) {
        case PersistentMode::None:
            break;
        case PersistentMode::EventDefined:
            return own;
        case PersistentMode::Object:
            out.Push(Constant(call.m_Arguments, MethodArgument::Kind::Object));
            break;
        case PersistentMode::Int:
            out.Push(Constant(call.m_Arguments, MethodArgument::Kind::Int));
            break;
        case PersistentMode::Float:
            out.Push(Constant(call.m_Arguments, MethodArgument::Kind::Float));
            break;
        case PersistentMode::String:
            out.Push(Constant(call.m_Arguments, MethodArgument::Kind::String));
            break;
        case PersistentMode::Bool:
            out.Push(Constant(call.m_Arguments, MethodArgument::Kind::Bool));
            break;
        case PersistentMode::Constants:
            // For parameters {String, Bool} this pushes m_StringArgument, then m_BoolArgument. A
            // method without parameters gets no values.
            for (MethodArgument::Kind kind : method.arguments) out.Push(Constant(call.m_Arguments, kind));
            break;
        // A mode value outside the enum ends here and is refused by Fits for every method.
        default:
            out.unsupported = true;
            break;
    }
    return out;
}

// Builds the parameter list for warnings: {String, Bool} gives "(string, bool)" and an empty list
// gives "()".
std::string Signature(const std::vector<MethodArgument::Kind>& kinds) {
    std::string s = "(";
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (i) s += ", ";
        s += KindName(kinds[i]);
    }
    return s + ")";
}

// PersistentArguments has one constant per kind, so a method taking {Float, Float} would receive
// the same value twice.
bool RepeatsAKind(const std::vector<MethodArgument::Kind>& kinds) {
    for (size_t i = 0; i < kinds.size(); ++i)
        for (size_t j = i + 1; j < kinds.size(); ++j)
            if (kinds[i] == kinds[j]) return true;
    return false;
}

}  // namespace

// The returned count gives ENGINE_METHOD a value to initialise its static with. Adding an entry
// may move the others, so a pointer from Find holds only until the next registration.
int MethodRegistry::Register(RegisteredMethod method) {
    auto& methods = Methods();
    methods.push_back(std::move(method));
    return static_cast<int>(methods.size());
}

// Entries are tried in registration order, so when a base and a derived type both register the
// name, the earlier one is returned.
const RegisteredMethod* MethodRegistry::Find(const Object& target, std::string_view name) {
    for (auto& m : Methods())
        if (m.name == name && m.accepts(target)) return &m;
    return nullptr;
}

const RegisteredMethod* MethodRegistry::Find(const Object& target, std::string_view name,
                                             const MethodArguments& args) {
    const RegisteredMethod* first = nullptr;
    for (auto& m : Methods()) {
        if (m.name != name || !m.accepts(target)) continue;
        if (m.Fits(args)) return &m;
        if (!first) first = &m;
    }
    // Returning a method that does not fit lets the caller report a mismatch with its signature
    // instead of a missing method.
    return first;
}

// Kinds must match exactly, with no conversion: an Int value does not fit a Float parameter. The
// count is compared first, which keeps the loop within the values that were pushed.
bool RegisteredMethod::Fits(const MethodArguments& args) const {
    if (args.unsupported || static_cast<size_t>(args.count) != arguments.size()) return false;
    for (size_t i = 0; i < arguments.size(); ++i)
        if (args.values[i].kind != arguments[i]) return false;
    return true;
}

void detail::InvokePersistent(PersistentCall& call, const MethodArguments& own) {
    Ref<Object> target = ResolveTarget(call);
    if (!target) {
        // Tells a target that was set but could not be resolved from one that was never set.
        Skip(call, call.m_Target.IsSet() ? "the target has been destroyed or has no " + call.m_TargetType
                                         : "no target");
        return;
    }
    static const RegisteredMethod kAnyMethod;
    const bool constants = call.m_Mode == PersistentMode::Constants;
    MethodArguments args;
    const RegisteredMethod* method = nullptr;
    if (constants) {
        // Constants take their kinds from the method, so it has to be found by name alone before
        // there are values. In the other modes the values come first and help choose among
        // overloads.
        method = MethodRegistry::Find(*target, call.m_MethodName);
    } else {
        args = ArgumentsOf(call, own, kAnyMethod);
        method = MethodRegistry::Find(*target, call.m_MethodName, args);
    }
    if (!method) {
        Skip(call, "no such registered method on '" + target->Name() + "'");
        return;
    }
    if (constants) {
        if (RepeatsAKind(method->arguments)) {
            Skip(call, "the method takes two arguments of one kind " + Signature(method->arguments) +
                           ", which constants cannot fill");
            return;
        }
        args = ArgumentsOf(call, own, *method);
    }
    // Needed even after the lookup by arguments, which may have fallen back to a method that does
    // not fit. invoke reads values by position without checking them. Mode Int on a method taking
    // a bool stops here with "the argument (int) does not fit the method (bool)".
    if (!method->Fits(args)) {
        Skip(call, std::string("the argument (") + ModeName(call.m_Mode) + ") does not fit the method " +
                       Signature(method->arguments));
        return;
    }
    method->invoke(*target, args.values.data(), method->fn.get());
}

}  // namespace engine

// The engine's own wirable methods.
ENGINE_METHOD(engine::SceneObject, SetActive);
// Targets are accepted by dynamic_cast, so this one entry also serves types derived from
// Behaviour.
ENGINE_METHOD(engine::Behaviour, SetEnabled);
