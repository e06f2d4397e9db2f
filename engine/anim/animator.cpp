/*
 * Runs state-machine animators and simple clip players once per frame. Enabled components put
 * themselves in shared lists, and the frame hook advances a snapshot of them. An animator binds to
 * its controller, and then for each layer applies a queued Play or starts the default state, takes
 * at most one transition, moves time on, fires clip events, samples the clip and calls the state
 * behaviours. Callbacks may disable the animator or swap its controller, so a generation number is
 * checked after each one and the pass stops when it has changed.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/event_receiver.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/formats/json_record.h"
#include "engine/runtime/runtime.h"

namespace engine::anim {

namespace {

// The first two lists hold raw pointers that OnEnable adds and OnDisable removes. The snapshots
// are filled only during a pass and kept as members so their storage is reused.
struct State {
    std::vector<Animator*> animators;
    std::vector<LegacyAnimation*> legacy;
    std::vector<Ref<Animator>> snapshot;
    std::vector<Ref<LegacyAnimation>> legacySnapshot;
};

State& S() {
    static State s;
    return s;
}

std::vector<EventReceiver>& Receivers() {
    static std::vector<EventReceiver> r;
    return r;
}

void AdvanceAll() {
    State& s = S();
    s.snapshot.clear();
    // Advancing runs callbacks that can enable, disable or destroy animators, which would change
    // the live list during the loop. An animator enabled meanwhile waits for the next frame.
    for (Animator* a : s.animators) s.snapshot.emplace_back(a);
    for (auto& a : s.snapshot) {
        // An earlier callback in this pass may have destroyed or disabled this one.
        if (!a || !a->IsHookEnabled()) continue;
        a->Advance(a->UpdateMode() == AnimatorUpdateMode::UnscaledTime ? engine::Time::UnscaledDelta()
                                                                       : engine::Time::Delta());
    }
    s.snapshot.clear();
    s.legacySnapshot.clear();
    for (LegacyAnimation* l : s.legacy) s.legacySnapshot.emplace_back(l);
    // Legacy players run after all animators and always on scaled time.
    for (auto& l : s.legacySnapshot)
        if (l && l->IsHookEnabled()) l->Advance(engine::Time::Delta());
    s.legacySnapshot.clear();
}

template <class T>
void Remove(std::vector<T*>& v, T* item) {
    v.erase(std::remove(v.begin(), v.end(), item), v.end());
}

const std::vector<ParameterInfo> kNoParameters;

}  // namespace

// Only the component lists are reset; the registered event receivers stay.
ENGINE_STATIC_RESET([] { S() = State{}; });
ENGINE_FRAME_HOOK(Animation, &AdvanceAll);
ENGINE_COMPONENT(Animator, "engine::anim::Animator");
ENGINE_COMPONENT(LegacyAnimation, "engine::anim::LegacyAnimation");

// Returns the count after adding, so the first receiver gets 1. Adding may move the table, so a
// pointer from Find must not be kept across a registration.
int EventReceivers::Register(EventReceiver receiver) {
    Receivers().push_back(std::move(receiver));
    return static_cast<int>(Receivers().size());
}

// Registration order decides: the first receiver with this name that accepts the target wins.
const EventReceiver* EventReceivers::Find(const Object& target, std::string_view name) {
    for (const EventReceiver& r : Receivers())
        if (r.name == name && r.accepts(target)) return &r;
    return nullptr;
}

bool StateInfo::Is(std::string_view name) const {
    // Matches the short name or the full path; an unset info matches nothing.
    return m_State && (m_State->name == name || m_State->fullPath == name);
}

const std::string& StateInfo::Name() const {
    static const std::string empty;
    return m_State ? m_State->name : empty;
}

// ---- per-layer state ----

struct Animator::Layer {
    int state = -1;         // -1: starts at its default in the next pass
    double normalised = 0;  // unwrapped: whole cycles + fraction
    // Set by Play and taken by the next pass; -1 means nothing is queued. A second Play before
    // that pass replaces the first.
    int pendingPlay = -1;
    float pendingTime = 0;
    // Indexed like the layer's states, and the next field like its machines, so both outer lists
    // keep an entry even where there are no behaviours.
    std::vector<std::vector<std::unique_ptr<StateBehaviour>>> stateBehaviours;
    std::vector<std::vector<std::unique_ptr<StateBehaviour>>> machineBehaviours;
    ClipSampler sampler;
};

namespace {

// Each animator gets its own behaviour objects, so their fields are not shared between animators
// using one controller.
std::vector<std::unique_ptr<StateBehaviour>> MakeBehaviours(const std::vector<BehaviourSpec>& specs,
                                                            const RuntimeController& owner) {
    std::vector<std::unique_ptr<StateBehaviour>> out;
    for (const BehaviourSpec& spec : specs) {
        auto b = StateBehaviourRegistry::Instance().Create(spec.type);
        if (!b) {
            if (owner.FirstWarning("behaviour:" + spec.type))
                Log::Warning("Animator controller '" + owner.Name() + "': unknown state behaviour '" +
                             spec.type + "'");
            // The animator still works without this behaviour; the warning appears once per type
            // and controller.
            continue;
        }
        if (spec.fields.is_object()) {
            try {
                json::FromValue(spec.fields, MakeFieldRef(*b));
            } catch (const std::exception& e) {
                // A bad field does not cost the behaviour: it is still added to the list.
                Log::Warning("State behaviour '" + spec.type + "': " + e.what());
            }
        }
        out.push_back(std::move(b));
    }
    return out;
}

template <class F>
bool Guarded(F&& f) {
    // Keeps an exception from one callback from ending the pass. Only types derived from
    // std::exception are caught.
    try {
        f();
    } catch (const std::exception& e) {
        Log::Exception(e);
    }
    return true;
}

}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

const std::vector<Animator*>& Animator::AllEnabled() {
    return S().animators;
}

// Called at the top of nearly every public operation, so an animator can be used before its first
// pass. It is cheap while the controller is unchanged and rebuilds values, layers and behaviours
// when it differs.
bool Animator::Bind() {
    const RuntimeController* now = m_Controller.IsSet() ? m_Controller.Get() : nullptr;
    if (now == m_Bound) return m_Bound != nullptr;
    m_Bound = now;
    // Tells a pass that is still running that its layer references are gone.
    ++m_Generation;
    m_Values.clear();
    m_Layers.clear();
    m_NoReceiver.clear();
    if (!now) return false;
    try {
        const anim::Controller& c = now->Source();
        // Values are stored in the order of the controller's parameters, so one index serves both
        // lists.
        for (const ParameterInfo& p : c.Parameters())
            m_Values.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
        for (const LayerData& ld : c.Layers()) {
            auto layer = std::make_unique<Layer>();
            for (const StateData& s : ld.states)
                layer->stateBehaviours.push_back(MakeBehaviours(s.behaviours, *now));
            for (const MachineData& m : ld.machines)
                layer->machineBehaviours.push_back(MakeBehaviours(m.behaviours, *now));
            m_Layers.push_back(std::move(layer));
        }
    } catch (const std::exception& e) {
        Log::Exception(e);
        m_Values.clear();
        m_Layers.clear();
        return false;
    }
    return true;
}

void Animator::SetController(Ref<RuntimeController> controller) {
    m_Controller = std::move(controller);
    // Forgetting the bound controller forces a rebuild even when the same one is set again, which
    // returns parameters to their defaults.
    m_Bound = nullptr;
    m_Values.clear();
    m_Layers.clear();
    ++m_Generation;
    Bind();
}

// ---- parameters ----

int Animator::Index(const std::string& name) {
    // Returns -1 when there is no controller or no such parameter; setters then do nothing and
    // getters return a neutral value.
    if (!Bind()) return -1;
    int i = m_Bound->Source().ParameterIndex(name);
    if (i < 0 && m_Bound->FirstWarning(name))
        Log::Warning("Parameter '" + name + "' does not exist in animator controller '" + m_Bound->Name() +
                     "'");
    return i;
}

int Animator::Index(int hash) {
    if (!Bind()) return -1;
    int i = m_Bound->Source().ParameterIndex(hash);
    // The # prefix keeps hash warnings apart from names in the controller's record of warnings
    // already given.
    if (i < 0 && m_Bound->FirstWarning("#" + std::to_string(hash)))
        Log::Warning("Parameter hash " + std::to_string(hash) + " does not exist in animator controller '" +
                     m_Bound->Name() + "'");
    return i;
}

// Makes the name and hash forms of each accessor. The declared kind is not checked: each accessor
// touches only its own field, so SetFloat writes f while a condition on an Int parameter reads i.
#define ENGINE_ANIMATOR_PARAMETER(Setter, Getter, Type, Field, Init)        \
    void Animator::Setter(const std::string& name, Type value) {            \
        if (int i = Index(name); i >= 0) m_Values[size_t(i)].Field = value; \
    }                                                                       \
    void Animator::Setter(int hash, Type value) {                           \
        if (int i = Index(hash); i >= 0) m_Values[size_t(i)].Field = value; \
    }                                                                       \
    Type Animator::Getter(const std::string& name) {                        \
        int i = Index(name);                                                \
        return i >= 0 ? m_Values[size_t(i)].Field : Init;                   \
    }                                                                       \
    Type Animator::Getter(int hash) {                                       \
        int i = Index(hash);                                                \
        return i >= 0 ? m_Values[size_t(i)].Field : Init;                   \
    }
ENGINE_ANIMATOR_PARAMETER(SetBool, GetBool, bool, b, false)
ENGINE_ANIMATOR_PARAMETER(SetInteger, GetInteger, int, i, 0)
ENGINE_ANIMATOR_PARAMETER(SetFloat, GetFloat, float, f, 0.0f)
#undef ENGINE_ANIMATOR_PARAMETER

void Animator::SetTrigger(const std::string& name) {
    // A trigger is kept in the bool field and stays set until a transition that uses it fires or
    // ResetTrigger clears it.
    if (int i = Index(name); i >= 0) m_Values[size_t(i)].b = true;
}
void Animator::SetTrigger(int hash) {
    if (int i = Index(hash); i >= 0) m_Values[size_t(i)].b = true;
}
void Animator::ResetTrigger(const std::string& name) {
    if (int i = Index(name); i >= 0) m_Values[size_t(i)].b = false;
}
void Animator::ResetTrigger(int hash) {
    if (int i = Index(hash); i >= 0) m_Values[size_t(i)].b = false;
}

const std::vector<ParameterInfo>& Animator::Parameters() const {
    // Reads the controller without binding, because this method is const; a source that fails to
    // load gives an empty list.
    if (!m_Controller) return kNoParameters;
    try {
        return m_Controller->Source().Parameters();
    } catch (const std::exception&) {
        return kNoParameters;
    }
}

// ---- conditions ----

bool Animator::ConditionHolds(const Condition& c) {
    if (c.parameterIndex < 0) {
        if (m_Bound->FirstWarning(c.parameter))
            Log::Warning("Parameter '" + c.parameter + "' does not exist in animator controller '" +
                         m_Bound->Name() + "'");
        // An unknown parameter counts as not met, so a transition that depends on it cannot fire.
        return false;
    }
    const ParameterInfo& p = m_Bound->Source().Parameters()[size_t(c.parameterIndex)];
    const Value& v = m_Values[size_t(c.parameterIndex)];
    // Bools and triggers count as 1 or 0, which lets every mode work on one number.
    float number = p.kind == ParameterKind::Float ? v.f
                   : p.kind == ParameterKind::Int ? float(v.i)
                                                  : (v.b ? 1.f : 0.f);
    switch (c.mode) {
        case ConditionMode::If:
            return number != 0;
        case ConditionMode::IfNot:
            return number == 0;
        case ConditionMode::Greater:
            return number > c.threshold;
        case ConditionMode::Less:
            return number < c.threshold;
        case ConditionMode::Equals:
            // Int parameters compare as integers with the threshold cut off: a threshold of 2.9
            // equals a value of 2.
            return p.kind == ParameterKind::Int ? v.i == static_cast<int>(c.threshold)
                                                : number == c.threshold;
        case ConditionMode::NotEqual:
            return p.kind == ParameterKind::Int ? v.i != static_cast<int>(c.threshold)
                                                : number != c.threshold;
    }
    return false;
}

bool Animator::Holds(const Transition& t) {
    // All conditions must hold, and an empty list holds at once, which is how a transition can
    // depend on exit time alone.
    for (const Condition& c : t.conditions)
        if (!ConditionHolds(c)) return false;
    return true;
}

void Animator::Consume(const Transition& t) {
    const auto& params = m_Bound->Source().Parameters();
    // Clears only the triggers named by the transition being taken; other set triggers wait for a
    // later pass.
    for (const Condition& c : t.conditions)
        if (c.parameterIndex >= 0 && params[size_t(c.parameterIndex)].kind == ParameterKind::Trigger)
            m_Values[size_t(c.parameterIndex)].b = false;
}

// ---- states ----

float Animator::StateSpeed(const StateData& s) const {
    float speed = s.speed;
    // The parameter multiplies the fixed speed: 2 with a parameter of 0.5 gives 1, and 0 freezes
    // the state.
    if (s.speedParameter >= 0) speed *= m_Values[size_t(s.speedParameter)].f;
    return speed;
}

StateInfo Animator::Info(int layerIndex) const {
    const Layer& l = *m_Layers[size_t(layerIndex)];
    const LayerData& ld = m_Bound->Source().Layers()[size_t(layerIndex)];
    int state = l.state;
    // Before the first pass, this reports the state the layer would start in by following default
    // targets, without entering it or testing entry transitions.
    if (state < 0) {
        TransitionTarget t = ld.machines.empty() ? TransitionTarget{} : ld.machines[0].defaultTarget;
        // The limit of 64 steps ends the walk if machines point at each other in a circle.
        for (int guard = 0; t.machine >= 0 && guard < 64; ++guard)
            t = ld.machines[size_t(t.machine)].defaultTarget;
        state = t.state;
    }
    if (state < 0) return {};
    const StateData& s = ld.states[size_t(state)];
    Ref<anim::Clip> clip = m_Bound->ClipFor(s.clip);
    float length = clip ? clip->Length() : 0;
    return StateInfo(&s, l.state < 0 ? 0.0f : static_cast<float>(l.normalised), length, StateSpeed(s));
}

// Leaves machines from the inside out until one also contains the destination. If machine 2 lies
// in 1 and both 1 and 3 lie in root 0, going from 2 to 3 exits 2, then 1. The root is never
// exited. False means a callback ended the pass.
bool Animator::ExitMachines(int layerIndex, int fromMachine, int toMachine, int generation) {
    const LayerData& ld = m_Bound->Source().Layers()[size_t(layerIndex)];
    auto isAncestorOrSelf = [&](int m, int of) {
        for (int x = of; x >= 0; x = ld.machines[size_t(x)].parent)
            if (x == m) return true;
        return false;
    };
    for (int m = fromMachine; m > 0; m = ld.machines[size_t(m)].parent) {
        if (isAncestorOrSelf(m, toMachine)) break;
        for (auto& b : m_Layers[size_t(layerIndex)]->machineBehaviours[size_t(m)]) {
            Guarded([&] { b->OnStateMachineExit(*this, ld.machines[size_t(m)].pathHash); });
            if (!Alive(generation)) return false;
        }
    }
    return true;
}

// Walks down from a machine to an actual state, calling the enter callbacks on the way. True only
// means the pass may go on; when no state is found, the layer keeps the one it had.
bool Animator::EnterTarget(int layerIndex, TransitionTarget target, float normalisedTime, int generation) {
    const LayerData& ld = m_Bound->Source().Layers()[size_t(layerIndex)];
    Layer& l = *m_Layers[size_t(layerIndex)];
    for (int guard = 0; target.machine >= 0 && guard < 64; ++guard) {
        const MachineData& m = ld.machines[size_t(target.machine)];
        for (auto& b : l.machineBehaviours[size_t(target.machine)]) {
            Guarded([&] { b->OnStateMachineEnter(*this, m.pathHash); });
            if (!Alive(generation)) return false;
        }
        TransitionTarget next = m.defaultTarget;
        // The first entry transition whose conditions hold beats the default target, so their
        // order matters.
        for (const Transition& t : m.entryTransitions)
            if (Holds(t)) {
                Consume(t);
                next = t.destination;
                break;
            }
        target = next;
    }
    if (target.state < 0) return true;
    const StateData& s = ld.states[size_t(target.state)];
    // Set before the enter callbacks, so a callback that asks for the current state sees the new
    // one.
    l.state = target.state;
    float offset = normalisedTime;
    // A start time of zero gives way to the state's cycle offset, where a parameter takes
    // precedence over the fixed number.
    if (normalisedTime == 0)
        offset = s.cycleOffsetParameter >= 0 ? m_Values[size_t(s.cycleOffsetParameter)].f : s.cycleOffset;
    l.normalised = offset;
    // The sampler may hold data from the previous clip.
    l.sampler.Reset();
    StateInfo info = Info(layerIndex);
    for (auto& b : l.stateBehaviours[size_t(target.state)]) {
        Guarded([&] { b->OnStateEnter(*this, info, layerIndex); });
        if (!Alive(generation)) return false;
    }
    return true;
}

bool Animator::Transit(int layerIndex, const Transition& t, int generation) {
    const LayerData& ld = m_Bound->Source().Layers()[size_t(layerIndex)];
    Layer& l = *m_Layers[size_t(layerIndex)];
    Consume(t);
    int from = l.state;
    // Taken before anything changes, so exit callbacks are told about the state being left.
    StateInfo info = Info(layerIndex);
    for (auto& b : l.stateBehaviours[size_t(from)]) {
        Guarded([&] { b->OnStateExit(*this, info, layerIndex); });
        if (!Alive(generation)) return false;
    }
    // For a machine target, its parent is used, because EnterTarget enters the machine itself.
    // Going from a state in machine 2 to machine 2 therefore exits and enters it again.
    int toMachine = t.destination.state >= 0 ? ld.states[size_t(t.destination.state)].machine
                                             : ld.machines[size_t(t.destination.machine)].parent;
    if (!ExitMachines(layerIndex, ld.states[size_t(from)].machine, std::max(toMachine, 0), generation))
        return false;
    return EnterTarget(layerIndex, t.destination, 0, generation);
}

// ---- the pass ----

void Animator::Advance(float delta) {
    if (!Bind()) return;
    // References to the layers and the controller hold only while this number is current; after
    // each callback it must be checked before they are used again.
    const int generation = m_Generation;
    const anim::Controller& c = m_Bound->Source();
    for (int li = 0; li < static_cast<int>(m_Layers.size()); ++li) {
        Layer& l = *m_Layers[size_t(li)];
        const LayerData& ld = c.Layers()[size_t(li)];
        if (ld.states.empty()) continue;
        if (l.pendingPlay >= 0) {
            int target = l.pendingPlay;
            // Cleared before the callbacks run, so a Play made inside one is kept for the next
            // pass.
            l.pendingPlay = -1;
            if (l.state >= 0) {
                StateInfo info = Info(li);
                for (auto& b : l.stateBehaviours[size_t(l.state)]) {
                    Guarded([&] { b->OnStateExit(*this, info, li); });
                    if (!Alive(generation)) return;
                }
            }
            TransitionTarget t;
            t.state = target;
            if (!EnterTarget(li, t, l.pendingTime, generation)) return;
            // EnterTarget turns a zero into the cycle offset, but Play with time 0 means the very
            // start.
            if (l.pendingTime == 0) l.normalised = 0;
        } else if (l.state < 0) {
            if (!EnterTarget(li, ld.machines[0].defaultTarget, 0, generation)) return;
            // The defaults led to no state, so the layer stays idle and tries again next pass.
            if (l.state < 0) continue;
        }

        // Transitions: any-state first, then the current state's; at most one.
        const StateData* current = &ld.states[size_t(l.state)];
        const Transition* fire = nullptr;
        for (const Transition& t : ld.anyState) {
            // Without this, an any-state transition whose conditions stay true would restart its
            // own target on every pass.
            if (t.destination.state == l.state && !t.canTransitionToSelf) continue;
            if (Holds(t)) {
                fire = &t;
                break;
            }
        }
        if (!fire) {
            Ref<anim::Clip> clip = m_Bound->ClipFor(current->clip);
            bool looping = clip && clip->IsLooping();
            for (int ti : current->transitions) {
                const Transition& t = ld.transitions[size_t(ti)];
                if (t.hasExitTime) {
                    double n = l.normalised;
                    // For a looping clip, an exit time below 1 is tested within each cycle: with
                    // 0.75, n = 2.8 passes and n = 3.1 does not. Otherwise the total counts, so
                    // 1.5 means one and a half cycles. The second test keeps out negative times,
                    // where -0.1 has a fraction of 0.9.
                    bool reached = looping && t.exitTime < 1
                                       ? n - std::floor(n) >= t.exitTime && n >= t.exitTime
                                       : n >= t.exitTime;
                    if (!reached) continue;
                }
                if (Holds(t)) {
                    fire = &t;
                    break;
                }
            }
        }
        // The new state is advanced in this same pass, so a transition costs no frame.
        if (fire && !Transit(li, *fire, generation)) return;
        if (l.state < 0) continue;

        // Advance, fire events, sample.
        current = &ld.states[size_t(l.state)];
        Ref<anim::Clip> clip = m_Bound->ClipFor(current->clip);
        double length = clip ? clip->Length() : 0;
        // Turns seconds into cycles: 0.02 s at speed 1 on a 0.5 s clip adds 0.04. A state without
        // a clip counts one second as a cycle.
        double rate =
            static_cast<double>(delta) * m_Speed * StateSpeed(*current) / (length > 0 ? length : 1.0);
        double before = l.normalised;
        l.normalised += rate;
        if (clip) {
            // Events run before sampling, so what they change can still be overwritten by the
            // clip's pose.
            if (!FireEvents(*clip, before * length, l.normalised * length, generation)) return;
            // An event may have changed which clip the controller gives for this state, so it is
            // looked up again.
            clip = m_Bound->ClipFor(current->clip);
            if (clip) l.sampler.Sample(GetSceneObject(), *clip, l.normalised * length);
        }
        StateInfo info = Info(li);
        for (auto& b : l.stateBehaviours[size_t(l.state)]) {
            Guarded([&] { b->OnStateUpdate(*this, info, li); });
            if (!Alive(generation)) return;
        }
    }
}

// Events whose time lies in [from, to) (forwards) or (to, from] (backwards), once per cycle crossed.
bool Animator::FireEvents(const Clip& clip, double from, double to, int generation) {
    // A time that did not move, as at speed 0, fires nothing, so a paused state does not repeat
    // its events.
    if (clip.Events().empty() || from == to) return true;
    const double len = clip.Length();
    const bool forward = to > from;
    const double lo = forward ? from : to, hi = forward ? to : from;
    // One end is open, so an event exactly where two passes meet fires in only one of them.
    auto inRange = [&](double t) { return forward ? (t >= lo && t < hi) : (t > lo && t <= hi); };
    // Copies: a receiver may edit the clip's events.
    std::vector<AnimationEvent> due;
    if (clip.IsLooping() && len > 0) {
        // Covers each cycle the range touches. With a length of 1, moving from 0.9 to 2.1 fires an
        // event at 0 twice, at 1 and at 2.
        long first = static_cast<long>(std::floor(lo / len)), last = static_cast<long>(std::floor(hi / len));
        // Bounds the work of a huge step or a tiny clip to 1,001 cycles.
        last = std::min(last, first + 1000);
        for (long k = first; k <= last; ++k)
            for (const AnimationEvent& e : clip.Events())
                if (inRange(k * len + e.time)) due.push_back(e);
        // Playing backwards meets the events in the opposite order.
        if (!forward) std::reverse(due.begin(), due.end());
    } else {
        // A one-shot holds at its ends: only the part of the range inside the clip counts.
        const double clo = std::clamp(lo, 0.0, len), chi = std::clamp(hi, 0.0, len);
        // The whole range lies beyond one end, so a finished clip does not fire its last event
        // again.
        if (clo == chi) return true;
        for (const AnimationEvent& e : clip.Events()) {
            // An event placed outside the clip is treated as sitting at the nearest end.
            double t = std::clamp<double>(e.time, 0.0, len);
            // The end needs its own test because the range is half open. With a length of 1, going
            // from 0.98 to 1.02 clamps to 1, and an event at 1 still fires.
            bool in = forward ? (t >= clo && (t < chi || (t == len && chi == len)))
                              : ((t > clo && t <= chi) || (t == 0 && clo == 0));
            if (in) due.push_back(e);
        }
        if (!forward) std::reverse(due.begin(), due.end());
    }
    for (const AnimationEvent& e : due) {
        Dispatch(e);
        // The remaining events are dropped once a receiver has disabled or rebound the animator.
        if (!Alive(generation)) return false;
    }
    return true;
}

// Offers the event to each component on the object. A registered receiver comes first, and the
// general method table is tried only when there is none. Several components can answer the same
// event.
void Animator::Dispatch(const AnimationEvent& e) {
    bool received = false;
    // By index: a receiver may add components; each one is held while it runs.
    const auto& list = GetSceneObject().Components();
    for (size_t i = 0; i < list.size(); ++i) {
        std::shared_ptr<Component> c = list[i];
        // Disabled behaviours are passed over; components of other types have no such switch.
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->IsActiveAndEnabled()) continue;
        if (c->IsDestroyed()) continue;
        if (const EventReceiver* r = EventReceivers::Find(*c, e.functionName)) {
            received = true;
            Guarded([&] { r->invoke(*c, e, r->fn.get()); });
            continue;
        }
        const RegisteredMethod* m = MethodRegistry::Find(*c, e.functionName);
        // An event carries one argument at most, so a method with more cannot be called from it.
        if (!m || m->arguments.size() > 1) continue;
        received = true;
        MethodArgument arg;
        // The kind says which of the fields filled below the method reads; a method without
        // parameters gets None.
        arg.kind = m->arguments.empty() ? MethodArgument::Kind::None : m->arguments[0];
        arg.s = e.stringParameter;
        arg.i = e.intParameter;
        arg.f = e.floatParameter;
        // Events have no bool of their own, so a non-zero int is passed as true.
        arg.b = e.intParameter != 0;
        arg.object = e.objectReferenceParameter;
        Guarded([&] { m->invoke(*c, &arg, m->fn.get()); });
    }
    // The insert succeeds only the first time, so a looping clip logs a missing receiver once per
    // function name.
    if (!received && m_NoReceiver.insert(e.functionName).second)
        Log::Error("Animation event '" + e.functionName + "' on '" + Name() + "' has no receiver");
}

// ---- queries and control ----

void Animator::Play(const std::string& stateName, int layer, float normalisedTime) {
    // The request is only queued here. Until the next pass, CurrentState still reports the old
    // state.
    if (!Bind()) return;
    if (layer < 0 || layer >= static_cast<int>(m_Layers.size())) {
        Log::Warning("Animator.Play: layer " + std::to_string(layer) + " out of range on '" + Name() + "'");
        return;
    }
    const LayerData& ld = m_Bound->Source().Layers()[size_t(layer)];
    for (size_t i = 0; i < ld.states.size(); ++i)
        if (ld.states[i].name == stateName || ld.states[i].fullPath == stateName) {
            m_Layers[size_t(layer)]->pendingPlay = static_cast<int>(i);
            m_Layers[size_t(layer)]->pendingTime = normalisedTime;
            return;
        }
    if (m_Bound->FirstWarning("state:" + stateName))
        Log::Warning("Animator.Play: state '" + stateName + "' not found in animator controller '" +
                     m_Bound->Name() + "'");
}

StateInfo Animator::CurrentState(int layer) {
    if (!Bind() || layer < 0 || layer >= static_cast<int>(m_Layers.size())) return {};
    return Info(layer);
}

Ref<anim::Clip> Animator::CurrentClip(int layer) {
    StateInfo info = CurrentState(layer);
    if (!info.IsSet()) return {};
    const LayerData& ld = m_Bound->Source().Layers()[size_t(layer)];
    // The info carries no index, so the state is found again by the hash of its full path.
    for (const StateData& s : ld.states)
        if (s.fullPathHash == info.FullPathHash()) return m_Bound->ClipFor(s.clip);
    return {};
}

int Animator::LayerCount() {
    return Bind() ? static_cast<int>(m_Layers.size()) : 0;
}

std::vector<Ref<anim::Clip>> Animator::Clips() const {
    // Asks the controller directly, without binding the animator or creating its layers.
    if (!m_Controller) return {};
    try {
        return m_Controller->AnimationClips();
    } catch (const std::exception& e) {
        Log::Exception(e);
        return {};
    }
}

void Animator::Fields(FieldVisitor& v) {
    // The strings identify the fields to the visitor, so a renamed member should keep its old
    // string here.
    v("m_Controller", m_Controller);
    v("m_UpdateMode", m_UpdateMode);
    v("m_Speed", m_Speed);
}

void Animator::OnEnable() {
    S().animators.push_back(this);
    // If a callback switches the component off and on again, the pass in progress must not
    // continue with the restarted layers.
    ++m_Generation;
    if (Bind())
        for (auto& l : m_Layers) {
            // Each enable starts again at the default state, and its enter callbacks run in the
            // next pass. Parameter values and a queued Play are kept.
            l->state = -1;
            l->normalised = 0;
        }
}

void Animator::OnDisable() {
    Remove(S().animators, this);
    // Stops a pass that is running on this animator as soon as the current callback returns.
    ++m_Generation;
}

// ---- legacy ----

const std::vector<LegacyAnimation*>& LegacyAnimation::AllEnabled() {
    return S().legacy;
}

Ref<anim::Clip> LegacyAnimation::GetClip(const std::string& name) const {
    // The list is searched before the default clip, so on equal names the list wins, and within it
    // the clip added first.
    for (const auto& c : m_Animations)
        if (c && c->Name() == name) return c;
    if (m_Animation && m_Animation->Name() == name) return m_Animation;
    return {};
}

void LegacyAnimation::AddClip(Ref<anim::Clip> clip) {
    if (clip) m_Animations.push_back(std::move(clip));
}

void LegacyAnimation::Play(const std::string& name) {
    Ref<anim::Clip> clip = GetClip(name);
    if (!clip) {
        Log::Warning("Animation '" + name + "' not found on '" + Name() + "'");
        return;
    }
    // Starts from zero even if this clip is already playing; the pose changes at the next Advance.
    m_Current = clip;
    m_Time = 0;
    m_Playing = true;
}

void LegacyAnimation::Play() {
    if (m_Animation) Play(m_Animation->Name());
}

void LegacyAnimation::Stop() {
    // The object keeps its last pose, since nothing is sampled here.
    m_Playing = false;
    m_Time = 0;
}

bool LegacyAnimation::IsPlaying(const std::string& name) const {
    return m_Playing && m_Current && m_Current->Name() == name;
}

void LegacyAnimation::Advance(float delta) {
    if (!m_Playing || !m_Current) return;
    m_Time += delta;
    // Either the component or the clip can ask for looping.
    const bool loop = m_WrapMode == Wrap::Loop || m_Current->IsLooping();
    double len = m_Current->Length();
    double t = m_Time;
    // With a length of 2, a time of 5 samples at 1. The length test avoids a remainder by zero.
    if (loop && len > 0) t = std::fmod(t, len);
    // Holding at the end makes the last sample the exact final pose, even when the step
    // overshoots.
    if (!loop && t >= len) t = len;
    m_Sampler.Sample(GetSceneObject(), *m_Current, t);
    // Cleared after sampling, so the final pose is applied before the player stops.
    if (!loop && m_Time >= len) m_Playing = false;
}

void LegacyAnimation::Fields(FieldVisitor& v) {
    v("m_Animation", m_Animation);
    v("m_Animations", m_Animations);
    v("m_PlayAutomatically", m_PlayAutomatically);
    v("m_WrapMode", m_WrapMode);
}

void LegacyAnimation::OnEnable() {
    S().legacy.push_back(this);
    // A clip already playing, whether started before enabling or left running by a disable, goes
    // on from its time.
    if (m_PlayAutomatically && !m_Playing) Play();
}

void LegacyAnimation::OnDisable() {
    // The playing flag and time are left as they are, so enabling again resumes the clip.
    Remove(S().legacy, this);
}

}  // namespace engine::anim
