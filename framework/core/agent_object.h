#pragma once
// Per-type singleton components ("agents") that live on the service container:
// made on first use; a second instance of the same type removes itself.
#include <string>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/base/type_name.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/resources/resources.h"
#include "framework/core/service_container.h"

namespace Zell {

// Destroys an object or component unless it is the service container itself.
void DestroyUnlessContainer(engine::Object& obj, float delay);

template <class T>
class AgentObject : public engine::Behaviour {
public:
    static engine::Ref<T> Instance() { return agent; }

    static void CheckAgent() {
        if (!agent.IsSet()) ServiceContainer::AddComponent<T>();
    }

    static bool CheckAgent(const std::string& template_path) {
        return CheckFromTemplate(template_path, false, false);
    }

    static bool CheckUIAgent(const std::string& template_path, bool add_beginning = false) {
        return CheckFromTemplate(template_path, true, add_beginning);
    }

    static void Destroy(engine::Object& obj) { Destroy(obj, 0.0f); }
    static void Destroy(engine::Object& obj, float delay) { DestroyUnlessContainer(obj, delay); }

    // The plain reference test (a destroyed agent that is still registered counts).
    static bool IsRegistered() { return agent.IsSet(); }

protected:
    void Awake() override {
        static const int reset = engine::StaticResets::Register([] { agent.Reset(); });
        (void)reset;
        if (agent.IsSet() && agent.Get() != static_cast<T*>(this)) {
            engine::Destroy(*this);
            return;
        }
        agent = engine::Ref<T>(static_cast<T*>(this));
        OnAgentAwake();
    }

    void OnDestroy() override {
        if (agent.Get() == static_cast<T*>(this)) agent.Reset();
        OnAgentDestroy();
    }

    // Hooks for agents, run only for the registered instance (Awake) or always (OnDestroy).
    virtual void OnAgentAwake() {}
    virtual void OnAgentDestroy() {}

private:
    static bool CheckFromTemplate(const std::string& template_path, bool ui, bool add_beginning) {
        if (agent.IsSet()) return true;
        auto original = engine::Resources::Load<engine::Template>(template_path);
        if (!original) {
            engine::Log::Warning(engine::FullTypeName<T>() + ": Prefab not found to path " + template_path);
            return false;
        }
        if (ui)
            ServiceContainer::InstantiateUI(*original, add_beginning);
        else
            ServiceContainer::Instantiate(*original);
        return true;
    }

    static inline engine::Ref<T> agent;
};

}  // namespace Zell
