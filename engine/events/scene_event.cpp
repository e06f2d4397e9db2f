#include "engine/events/scene_event.h"

#include "engine/base/log.h"
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {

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
    }
    return "unknown";
}

void Skip(PersistentCall& call, const std::string& why) {
    if (call.warned) return;
    call.warned = true;
    Log::Warning("SceneEvent: skipped call to '" + call.m_MethodName + "': " + why);
}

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

MethodArgument ArgumentOf(const PersistentCall& call, const MethodArgument& own) {
    MethodArgument a;
    const auto& args = call.m_Arguments;
    switch (call.m_Mode) {
        case PersistentMode::None:
            break;
        case PersistentMode::EventDefined:
            return own;
        case PersistentMode::Object:
            a.kind = MethodArgument::Kind::Object;
            a.object = args.m_ObjectArgument;
            break;
        case PersistentMode::Int:
            a.kind = MethodArgument::Kind::Int;
            a.i = args.m_IntArgument;
            break;
        case PersistentMode::Float:
            a.kind = MethodArgument::Kind::Float;
            a.f = args.m_FloatArgument;
            break;
        case PersistentMode::String:
            a.kind = MethodArgument::Kind::String;
            a.s = args.m_StringArgument;
            break;
        case PersistentMode::Bool:
            a.kind = MethodArgument::Kind::Bool;
            a.b = args.m_BoolArgument;
            break;
        default:
            a.kind = MethodArgument::Kind::Unsupported;
            break;
    }
    return a;
}

}  // namespace

int MethodRegistry::Register(RegisteredMethod method) {
    auto& methods = Methods();
    methods.push_back(std::move(method));
    return static_cast<int>(methods.size());
}

const RegisteredMethod* MethodRegistry::Find(const Object& target, std::string_view name) {
    for (auto& m : Methods())
        if (m.name == name && m.accepts(target)) return &m;
    return nullptr;
}

void detail::InvokePersistent(PersistentCall& call, const MethodArgument& own) {
    Ref<Object> target = ResolveTarget(call);
    if (!target) {
        Skip(call, call.m_Target.IsSet() ? "the target has been destroyed or has no " + call.m_TargetType
                                         : "no target");
        return;
    }
    const RegisteredMethod* method = MethodRegistry::Find(*target, call.m_MethodName);
    if (!method) {
        Skip(call, "no such registered method on '" + target->Name() + "'");
        return;
    }
    MethodArgument arg = ArgumentOf(call, own);
    if (arg.kind != method->argument) {
        Skip(call, std::string("the argument (") + ModeName(call.m_Mode) + ") does not fit the method");
        return;
    }
    method->invoke(*target, arg, method->fn.get());
}

}  // namespace engine

// The engine's own wirable methods.
ENGINE_METHOD(engine::SceneObject, SetActive);
ENGINE_METHOD(engine::Behaviour, SetEnabled);
