/*
 * Turns controller JSON into tables of parameters, layers, machines, states and transitions that
 * refer to each other by index, and answers lookups on them. ControllerReader handles parameters
 * first, then inline clips, then layers, since states and conditions look up both while being
 * read. Within a layer it collects the whole machine tree before it resolves transitions, so these
 * can name states declared later. Many bad entries are logged and then skipped or given defaults;
 * an exception ends the load, and the loader functions turn it into an error message and null.
 * Override controllers keep the base controller's tables and swap clips by name.
 */
#include "engine/anim/controller.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/anim/name_hash.h"
#include "engine/base/log.h"
#include "engine/data/field_visitor.h"
#include "engine/data/object_builder.h"
#include "engine/resources/resources.h"

namespace engine::anim {

// Overrides are applied before the duplicate check, so two states whose different clips are
// overridden by the same clip add one entry. Identity is the clip object, not its name. On an
// override controller without a base, Source throws and so does this.
std::vector<Ref<anim::Clip>> RuntimeController::AnimationClips() const {
    std::vector<Ref<anim::Clip>> out;
    for (const LayerData& layer : Source().Layers()) {
        for (const StateData& s : layer.states) {
            Ref<anim::Clip> c = ClipFor(s.clip);
            if (!c.IsSet()) continue;
            bool seen = false;
            for (auto& o : out) seen = seen || o.Get() == c.Get();
            if (!seen) out.push_back(c);
        }
    }
    return out;
}

// The reader also calls this while the list is still growing, to detect a name declared twice. The
// index stays valid because parameters are only appended.
int Controller::ParameterIndex(const std::string& name) const {
    for (size_t i = 0; i < m_Parameters.size(); ++i)
        if (m_Parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// If two names share a hash, the parameter declared first is returned.
int Controller::ParameterIndex(int hash) const {
    for (size_t i = 0; i < m_Parameters.size(); ++i)
        if (m_Parameters[i].hash == hash) return static_cast<int>(i);
    return -1;
}

const Controller& OverrideController::Source() const {
    if (!m_Base)
        throw InvalidOperationException("Override controller '" + Name() + "' has no base controller");
    return *m_Base;
}

// Replacing in place keeps one entry per name. An unset clip is stored too, and ClipFor then
// treats that name as not overridden.
void OverrideController::SetOverride(const std::string& originalName, Ref<anim::Clip> clip) {
    for (auto& [name, c] : m_Overrides)
        if (name == originalName) {
            c = std::move(clip);
            return;
        }
    m_Overrides.emplace_back(originalName, std::move(clip));
}

// Matches by the clip's name, so different clips with the same name get the same override. The
// result isn't looked up again: overrides A to B and B to A swap the two clips instead of
// chaining.
Ref<anim::Clip> OverrideController::ClipFor(const Ref<anim::Clip>& original) const {
    if (!original.IsSet()) return original;
    for (const auto& [name, c] : m_Overrides)
        if (name == original->Name() && c.IsSet()) return c;
    return original;
}

struct ControllerReader {
    // Filled in place while reading, so it must outlive the reader.
    Controller& c;
    std::string file;
    std::string clipFolder;
    // Holds the file's own clips and also caches those loaded from `clipFolder`, so states naming
    // the same clip share one object.
    std::map<std::string, Ref<anim::Clip>> inlineClips;

    void Warn(const std::string& what) const { Log::Warning("Animator controller '" + file + "': " + what); }

    // A missing key, or a `v` that is not an object, gives the fallback silently. Only a value
    // that is present but can't be converted is warned about.
    template <class T>
    T Get(const json::Value& v, const char* key, T fallback) const {
        if (!v.is_object() || !v.contains(key)) return fallback;
        try {
            return v.at(key).get<T>();
        } catch (const std::exception&) {
            Warn(std::string("value of the wrong kind for '") + key + "'");
            return fallback;
        }
    }
    // Null stands for both absent and wrong kind, and only the latter is warned about. The pointer
    // refers into the parsed document, which must stay alive while it is used.
    const json::Value* Array(const json::Value& v, const char* key) const {
        if (!v.is_object() || !v.contains(key)) return nullptr;
        if (!v.at(key).is_array()) {
            Warn(std::string("'") + key + "' is not an array");
            return nullptr;
        }
        return &v.at(key);
    }

    // An empty name means a state without a clip and is not an error. Inline clips are tried
    // first, so they hide an asset reference or folder file of the same name.
    Ref<anim::Clip> ResolveClip(const std::string& name) {
        if (name.empty()) return {};
        if (auto it = inlineClips.find(name); it != inlineClips.end()) return it->second;
        Ref<anim::Clip> clip;
        if (data::ResolveAssetReference(name, MakeFieldRef(clip))) return clip;
        // A name with ".." anywhere in it skips the folder lookup. Otherwise "Idle" with folder
        // "Anim" looks for "Anim/Idle.anim.json".
        if (!clipFolder.empty() && name.find("..") == std::string::npos) {
            std::filesystem::path p = std::filesystem::path(clipFolder) / (name + ".anim.json");
            // With an error code, a failing file query returns false instead of throwing, and the
            // clip is then reported as not found.
            std::error_code ec;
            if (std::filesystem::is_regular_file(p, ec)) {
                std::ifstream in(p, std::ios::binary);
                std::string text(std::istreambuf_iterator<char>(in), {});
                try {
                    auto loaded = anim::Clip::FromJson(text, name);
                    inlineClips[name] = Ref<anim::Clip>(loaded);
                    return Ref<anim::Clip>(loaded);
                } catch (const std::exception& e) {
                    // Control goes on to the "not found" warning below as well. Nothing is cached,
                    // so the next state naming this clip tries the file again.
                    Warn("clip '" + name + "': " + e.what());
                }
            }
        }
        Warn("clip '" + name + "' not found");
        return {};
    }

    std::vector<BehaviourSpec> Behaviours(const json::Value& v) {
        std::vector<BehaviourSpec> out;
        if (const json::Value* a = Array(v, "behaviours"))
            for (const auto& b : *a) {
                BehaviourSpec s;
                s.type = Get<std::string>(b, "type", "");
                // Kept as raw JSON; without "fields" the value stays null. The type name is not
                // checked against any registry at this point.
                if (b.is_object() && b.contains("fields")) s.fields = b.at("fields");
                if (s.type.empty())
                    Warn("a behaviour without a type");
                else
                    out.push_back(std::move(s));
            }
        return out;
    }

    std::vector<Condition> Conditions(const json::Value& t) {
        std::vector<Condition> out;
        if (const json::Value* a = Array(t, "conditions"))
            for (const auto& v : *a) {
                Condition cond;
                std::string mode = Get<std::string>(v, "mode", "If");
                if (!EnumInfo<ConditionMode>::TryParse(mode, cond.mode)) {
                    Warn("unknown condition mode '" + mode + "'; condition never holds");
                    // Zero is no enumerator of ConditionMode, so the entry can't be mistaken for a
                    // real mode. The condition is kept rather than dropped, so the transition
                    // doesn't lose a requirement.
                    cond.mode = static_cast<ConditionMode>(0);
                }
                cond.parameter = Get<std::string>(v, "parameter", "");
                cond.threshold = Get<float>(v, "threshold", 0.0f);
                // Stays -1 for an undeclared parameter, without a warning. The lookup works
                // because Read fills the parameters before any layer.
                cond.parameterIndex = c.ParameterIndex(cond.parameter);
                out.push_back(std::move(cond));
            }
        return out;
    }

    // Entries of unknown kind and repeated names are left out, so the first declaration wins. A
    // name left out for its kind later resolves to -1 like any undeclared one.
    void Parameters(const json::Value& root) {
        if (const json::Value* a = Array(root, "parameters"))
            for (const auto& v : *a) {
                ParameterInfo p;
                p.name = Get<std::string>(v, "name", "");
                std::string kind = Get<std::string>(v, "kind", "Float");
                if (!EnumInfo<ParameterKind>::TryParse(kind, p.kind)) {
                    Warn("parameter '" + p.name + "' has unknown kind '" + kind + "'");
                    continue;
                }
                if (v.is_object() && v.contains("default")) {
                    const json::Value& d = v.at("default");
                    // The default passes through a float and fills all three fields whatever the
                    // kind: 2.7 gives 2.7, 2 and true, while a JSON true gives 1.0, 1 and true.
                    // Other JSON kinds count as zero.
                    float f = d.is_boolean()  ? (d.get<bool>() ? 1.0f : 0.0f)
                              : d.is_number() ? d.get<float>()
                                              : 0.0f;
                    p.defaultFloat = f;
                    p.defaultInt = static_cast<int>(f);
                    p.defaultBool = f != 0;
                }
                p.hash = NameHash(p.name);
                // Checked before the push; afterwards the lookup would find the entry itself.
                if (c.ParameterIndex(p.name) >= 0) {
                    Warn("parameter '" + p.name + "' declared twice");
                    continue;
                }
                c.m_Parameters.push_back(std::move(p));
            }
    }

    // A machine whose targets are still to be resolved. It holds an index because the machine
    // vector can still grow, and a pointer into the parsed document, which outlives the reading.
    struct Pending {
        int machine;
        const json::Value* json;
    };

    // Adds the machine, its states and, by recursion, its sub-state machines. A machine is pushed
    // before its children, so the layer's own machine gets index 0 and a parent's index is always
    // lower than its child's. Names resolve nothing here; that waits until the tree is complete.
    int Machine(LayerData& layer, const json::Value& m, int parent, const std::string& parentPath,
                std::vector<Pending>& pending) {
        int index = static_cast<int>(layer.machines.size());
        MachineData md;
        md.name = Get<std::string>(m, "name", parent < 0 ? layer.name : "StateMachine");
        // The root's path is the layer name even if the machine has a name of its own. State "Run"
        // in sub-machine "Move" of layer "Base Layer" becomes "Base Layer.Move.Run".
        md.fullPath = parent < 0 ? layer.name : parentPath + "." + md.name;
        md.pathHash = NameHash(md.fullPath);
        md.parent = parent;
        md.behaviours = Behaviours(m);
        layer.machines.push_back(std::move(md));
        // A copy, because the recursion below pushes to `layer.machines` and can reallocate it,
        // which would leave a reference dangling.
        const std::string path = layer.machines[static_cast<size_t>(index)].fullPath;
        if (const json::Value* a = Array(m, "states"))
            for (const auto& v : *a) {
                StateData s;
                s.name = Get<std::string>(v, "name", "");
                s.fullPath = path + "." + s.name;
                s.nameHash = NameHash(s.name);
                s.fullPathHash = NameHash(s.fullPath);
                s.tag = Get<std::string>(v, "tag", "");
                s.tagHash = NameHash(s.tag);
                s.clip = ResolveClip(Get<std::string>(v, "clip", ""));
                s.speed = Get<float>(v, "speed", 1.0f);
                s.speedParameter = ParameterOf(Get<std::string>(v, "speedParameter", ""));
                s.cycleOffset = Get<float>(v, "cycleOffset", 0.0f);
                s.cycleOffsetParameter = ParameterOf(Get<std::string>(v, "cycleOffsetParameter", ""));
                // Ties the state to its machine. States of all machines share one list per layer,
                // so Resolve and the default state search filter by this index.
                s.machine = index;
                s.behaviours = Behaviours(v);
                layer.states.push_back(std::move(s));
            }
        if (const json::Value* a = Array(m, "stateMachines"))
            for (const auto& v : *a) Machine(layer, v, index, path, pending);
        // Added after the recursion, so nested machines are processed before the one that holds
        // them. Their any-state transitions therefore come first in the layer's list.
        pending.push_back({index, &m});
        return index;
    }

    // An empty name means the state uses no parameter and gives -1 silently; an undeclared name
    // gives -1 with a warning.
    int ParameterOf(const std::string& name) {
        if (name.empty()) return -1;
        int i = c.ParameterIndex(name);
        if (i < 0) Warn("parameter '" + name + "' not declared");
        return i;
    }

    // A name inside machine `m`, a "Sub/State" path from it, or a state name unique in the layer.
    TransitionTarget Resolve(const LayerData& layer, int m, const std::string& name) const {
        TransitionTarget t;
        size_t slash = name.find('/');
        // Without a slash, `slash` is npos and the head is the entire name.
        std::string head = name.substr(0, slash);
        // Child machines are tried before states, so a sub-state machine hides a state of the same
        // name beside it. "Move/Run" finds child "Move" of `m`, then looks up "Run" inside it.
        for (size_t i = 0; i < layer.machines.size(); ++i)
            if (layer.machines[i].parent == m && layer.machines[i].name == head) {
                if (slash == std::string::npos) {
                    t.machine = static_cast<int>(i);
                    return t;
                }
                return Resolve(layer, static_cast<int>(i), name.substr(slash + 1));
            }
        // Only a plain name can match a state here. A path whose first part is no child machine of
        // `m` returns with both indices at -1.
        if (slash == std::string::npos)
            for (size_t i = 0; i < layer.states.size(); ++i)
                if (layer.states[i].machine == m && layer.states[i].name == name) {
                    t.state = static_cast<int>(i);
                    return t;
                }
        return t;
    }

    // Tries the name from machine `m`, then from the layer's own machine, then as a state name
    // across the layer. The second step lets a nested machine use a path written from the root,
    // such as "Move/Run".
    TransitionTarget ResolveAnywhere(const LayerData& layer, int m, const std::string& name) const {
        TransitionTarget t = Resolve(layer, m, name);
        if (t.state >= 0 || t.machine >= 0) return t;
        t = Resolve(layer, 0, name);
        if (t.state >= 0 || t.machine >= 0) return t;
        int found = -1;
        for (size_t i = 0; i < layer.states.size(); ++i)
            if (layer.states[i].name == name) {
                // A second state with this name makes it ambiguous, so nothing is returned rather
                // than the first match.
                if (found >= 0) return {};
                found = static_cast<int>(i);
            }
        t.state = found;
        return t;
    }

    // Bad sources and destinations are only reported here; the returned transition keeps -1 and
    // Layer decides whether to store it. Entry and any-state transitions pass `withSource` as
    // false and keep source -1.
    Transition MakeTransition(const LayerData& layer, int m, const json::Value& v, bool withSource) {
        Transition t;
        if (withSource) {
            std::string source = Get<std::string>(v, "source", "");
            TransitionTarget s = ResolveAnywhere(layer, m, source);
            // Only a state can be a source. A name that resolves to a sub-state machine leaves -1
            // here and gets the warning.
            t.source = s.state;
            if (t.source < 0) Warn("transition source state '" + source + "' not found");
        }
        std::string destination = Get<std::string>(v, "destination", "");
        t.destination = ResolveAnywhere(layer, m, destination);
        if (t.destination.state < 0 && t.destination.machine < 0)
            Warn("transition destination '" + destination + "' not found");
        t.conditions = Conditions(v);
        t.hasExitTime = Get<bool>(v, "hasExitTime", false);
        t.exitTime = Get<float>(v, "exitTime", 1.0f);
        t.canTransitionToSelf = Get<bool>(v, "canTransitionToSelf", false);
        return t;
    }

    void Layer(const json::Value& l, const std::string& fallbackName) {
        LayerData layer;
        layer.name = Get<std::string>(l, "name", fallbackName);
        // A layer may hold its machine under "stateMachine" or be the machine itself, with
        // "states" and "transitions" directly in it.
        const json::Value& m = l.is_object() && l.contains("stateMachine") ? l.at("stateMachine") : l;
        std::vector<Pending> pending;
        // Must finish the whole tree before the loop below, which looks up names in the completed
        // state and machine lists.
        Machine(layer, m, -1, "", pending);
        for (const Pending& p : pending) {
            const json::Value& mj = *p.json;
            std::string def = Get<std::string>(mj, "defaultState", "");
            // The reference stays valid through the loop because no machine is added after the
            // tree is built.
            MachineData& md = layer.machines[static_cast<size_t>(p.machine)];
            // Uses Resolve, not ResolveAnywhere: a default has to lie in this machine or on a path
            // below it.
            if (!def.empty()) md.defaultTarget = Resolve(layer, p.machine, def);
            if (md.defaultTarget.state < 0 && md.defaultTarget.machine < 0) {
                // No (valid) default: the machine's first state.
                if (!def.empty()) Warn("default state '" + def + "' not found");
                // States of nested machines don't count. A machine with no states of its own keeps
                // both indices at -1.
                for (size_t i = 0; i < layer.states.size(); ++i)
                    if (layer.states[i].machine == p.machine) {
                        md.defaultTarget.state = static_cast<int>(i);
                        break;
                    }
            }
            // Transitions that lead nowhere were reported and are left out.
            auto valid = [](const Transition& t) {
                return t.destination.state >= 0 || t.destination.machine >= 0;
            };
            if (const json::Value* a = Array(mj, "entryTransitions"))
                for (const auto& v : *a) {
                    Transition t = MakeTransition(layer, p.machine, v, false);
                    if (valid(t))
                        layer.machines[static_cast<size_t>(p.machine)].entryTransitions.push_back(
                            std::move(t));
                }
            if (const json::Value* a = Array(mj, "anyStateTransitions"))
                for (const auto& v : *a) {
                    Transition t = MakeTransition(layer, p.machine, v, false);
                    if (valid(t)) layer.anyState.push_back(std::move(t));
                }
            if (const json::Value* a = Array(mj, "transitions"))
                for (const auto& v : *a) {
                    Transition t = MakeTransition(layer, p.machine, v, true);
                    // The source is used as a subscript into `layer.states` below, so a transition
                    // with source -1 must not get into this list.
                    if (t.source >= 0 && valid(t)) layer.transitions.push_back(std::move(t));
                }
        }
        // Per-state lists keep data order.
        for (size_t i = 0; i < layer.transitions.size(); ++i)
            layer.states[static_cast<size_t>(layer.transitions[i].source)].transitions.push_back(
                static_cast<int>(i));
        // The layer is added even when empty, so layer indices keep matching the order in the
        // file.
        if (layer.states.empty()) Warn("layer '" + layer.name + "' has no states");
        c.m_Layers.push_back(std::move(layer));
    }

    void Read(const json::Value& root) {
        if (!root.is_object()) throw ArgumentException("an animator controller is a JSON object");
        Parameters(root);
        if (const json::Value* a = Array(root, "clips"))
            for (const auto& v : *a) {
                std::string name = Get<std::string>(v, "name", "");
                // Writes the entry back to text so that inline clips take the same route as clip
                // files. Nothing here catches an exception, so an inline clip that fails to parse
                // ends the whole load, while a bad clip file only causes warnings. With repeated
                // names the last clip stays.
                auto clip = anim::Clip::FromJson(json::Write(v), name);
                inlineClips[name] = Ref<anim::Clip>(clip);
            }
        if (const json::Value* a = Array(root, "layers")) {
            int n = 0;
            // `n` is already raised when the second name is built, so unnamed layers are called
            // "Base Layer", "Layer 2", "Layer 3" and so on.
            for (const auto& l : *a) Layer(l, n++ == 0 ? "Base Layer" : "Layer " + std::to_string(n));
        } else if (root.contains("stateMachine")) {
            // Short form without "layers": the root object serves as the only layer, so a "name"
            // at the root becomes the layer's name.
            Layer(root, "Base Layer");
        }
    }
};

std::shared_ptr<Controller> Controller::FromJson(const std::string& text, const std::string& name,
                                                 const std::string& clipFolder) {
    auto c = std::make_shared<Controller>();
    c->SetName(name);
    ControllerReader reader{*c, name, clipFolder, {}};
    // The parsed document is a temporary that lives until Read returns, which covers the pointers
    // the reader keeps into it. If Read throws, the half-filled controller is discarded.
    reader.Read(json::Parse(text));
    return c;
}

namespace {

// A file that can't be opened gives an empty string, not an error.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::shared_ptr<Object> LoadController(const std::filesystem::path& file, const std::string& path) {
    try {
        // Passing the file's own folder lets states name clips that lie next to the controller
        // without a "res:" prefix.
        return Controller::FromJson(ReadText(file), std::filesystem::path(path).filename().string(),
                                    file.parent_path().string());
    } catch (const std::exception& e) {
        Log::Error("Animator controller '" + path + "': " + e.what());
        return nullptr;
    }
}

// {"controller": "res:Anim/Bird", "overrides": [{"original": "Idle", "clip": "res:Anim/IdleRed"}]}
std::shared_ptr<Object> LoadOverride(const std::filesystem::path& file, const std::string& path) {
    try {
        json::Value v = json::Parse(ReadText(file));
        if (!v.is_object()) throw ArgumentException("an override controller is a JSON object");
        auto o = std::make_shared<OverrideController>();
        o->SetName(std::filesystem::path(path).filename().string());
        Ref<Controller> base;
        std::string baseText = v.value("controller", "");
        if (!data::ResolveAssetReference(baseText, MakeFieldRef(base)))
            Log::Warning("Override controller '" + path + "': base controller '" + baseText + "' not found");
        // Set even when the reference wasn't resolved. The file then still loads, and an override
        // controller left without a base throws once Source is called.
        o->SetBase(base);
        if (v.contains("overrides") && v["overrides"].is_array())
            for (const auto& e : v["overrides"]) {
                Ref<anim::Clip> clip;
                // A missing key gives the empty default, but an entry that isn't an object, or a
                // "clip" that isn't a string, throws and abandons the whole file.
                std::string clipText = e.value("clip", "");
                if (!data::ResolveAssetReference(clipText, MakeFieldRef(clip)))
                    Log::Warning("Override controller '" + path + "': clip '" + clipText + "' not found");
                // Goes through even after the warning; for an unset clip, ClipFor falls back to
                // the original. A later entry for the same original replaces an earlier one.
                o->SetOverride(e.value("original", ""), clip);
            }
        return o;
    } catch (const std::exception& e) {
        Log::Error("Override controller '" + path + "': " + e.what());
        return nullptr;
    }
}

}  // namespace

ENGINE_RESOURCE_LOADER(".controller.json", &LoadController);
ENGINE_RESOURCE_LOADER(".overrideController.json", &LoadOverride);

}  // namespace engine::anim
