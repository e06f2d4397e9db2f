#pragma once
// Animator controllers (*.controller.json) and override controllers
// (*.overrideController.json): parameters, layers of state machines with
// states, sub-state machines, transitions and conditions.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/core/object.h"
#include "engine/formats/json_record.h"
#include "engine/reflect/enum_info.h"

namespace engine::anim {

ENGINE_ENUM(ParameterKind, (Float, 1), (Int, 3), (Bool, 4), (Trigger, 9))
ENGINE_ENUM(ConditionMode, (If, 1), (IfNot, 2), (Greater, 3), (Less, 4), (Equals, 6), (NotEqual, 7))

struct ParameterInfo {
    std::string name;
    ParameterKind kind = ParameterKind::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
    int hash = 0;
};

struct BehaviourSpec {
    std::string type;  // registered with ENGINE_STATE_BEHAVIOUR
    json::Value fields;
};

struct Condition {
    ConditionMode mode = ConditionMode::If;
    std::string parameter;
    float threshold = 0;
    int parameterIndex = -1;  // -1: the controller lacks it
};

// A state (index into the layer's states) or a sub-state machine.
struct TransitionTarget {
    int state = -1;
    int machine = -1;
};

struct Transition {
    int source = -1;  // state index; -1 for any-state and entry transitions
    TransitionTarget destination;
    std::vector<Condition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    bool canTransitionToSelf = false;
};

struct StateData {
    std::string name;
    std::string fullPath;  // "Base.Sub.Idle"
    int nameHash = 0;
    int fullPathHash = 0;
    std::string tag;
    int tagHash = 0;
    Ref<anim::Clip> clip;
    float speed = 1;
    int speedParameter = -1;
    float cycleOffset = 0;
    int cycleOffsetParameter = -1;
    int machine = 0;
    std::vector<BehaviourSpec> behaviours;
    std::vector<int> transitions;  // into LayerData::transitions, data order
};

struct MachineData {
    std::string name;
    std::string fullPath;
    int pathHash = 0;
    int parent = -1;
    TransitionTarget defaultTarget;
    std::vector<Transition> entryTransitions;
    std::vector<BehaviourSpec> behaviours;
};

struct LayerData {
    std::string name;
    std::vector<StateData> states;
    std::vector<MachineData> machines;  // 0 is the layer's own machine
    std::vector<Transition> anyState;
    std::vector<Transition> transitions;
};

class Controller;

// What an animator plays: a controller or an override of one.
class RuntimeController : public Object {
public:
    // The controller whose parameters and states are used.
    virtual const Controller& Source() const = 0;
    // The clip played for a state's own clip.
    virtual Ref<anim::Clip> ClipFor(const Ref<anim::Clip>& original) const { return original; }
    // The clips in controller order (state order per layer), each once, after overrides.
    std::vector<Ref<anim::Clip>> AnimationClips() const;

    // True the first time for a name: the caller warns once per controller and name.
    bool FirstWarning(const std::string& name) const { return m_Warned.insert(name).second; }

private:
    mutable std::set<std::string> m_Warned;
};

class Controller : public RuntimeController {
public:
    const Controller& Source() const override { return *this; }

    const std::vector<ParameterInfo>& Parameters() const { return m_Parameters; }
    const std::vector<LayerData>& Layers() const { return m_Layers; }
    int ParameterIndex(const std::string& name) const;
    int ParameterIndex(int hash) const;

    // Throws ArgumentException on malformed text. Clip names resolve against
    // the file's inline "clips", then "res:"/"data:" references, then
    // "<clipFolder>/<name>.anim.json" when a folder is given.
    static std::shared_ptr<Controller> FromJson(const std::string& text, const std::string& name,
                                                const std::string& clipFolder = {});

private:
    friend struct ControllerReader;
    std::vector<ParameterInfo> m_Parameters;
    std::vector<LayerData> m_Layers;
};

class OverrideController : public RuntimeController {
public:
    OverrideController() = default;
    explicit OverrideController(Ref<Controller> base) : m_Base(std::move(base)) {}

    // Throws InvalidOperationException without a base controller.
    const Controller& Source() const override;
    Ref<Controller> Base() const { return m_Base; }
    void SetBase(Ref<Controller> base) { m_Base = std::move(base); }
    // Replaces every state clip named `originalName`.
    void SetOverride(const std::string& originalName, Ref<anim::Clip> clip);
    Ref<anim::Clip> ClipFor(const Ref<anim::Clip>& original) const override;

private:
    Ref<Controller> m_Base;
    std::vector<std::pair<std::string, Ref<anim::Clip>>> m_Overrides;
};

}  // namespace engine::anim
