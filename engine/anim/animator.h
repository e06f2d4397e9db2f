#pragma once
// Plays a controller on its object: parameters, one current state per layer,
// instant transitions, clip sampling and clip events. Animators advance in
// frame step 6.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/controller.h"
#include "engine/anim/name_hash.h"
#include "engine/anim/sampler.h"
#include "engine/anim/state_behaviour.h"
#include "engine/core/component.h"
#include "engine/reflect/enum_info.h"

namespace engine::anim {

ENGINE_ENUM(AnimatorUpdateMode, (Normal, 0), (UnscaledTime, 2))

class Animator : public Behaviour {
public:
    Animator();
    ~Animator() override;

    static int NameHash(std::string_view name) { return anim::NameHash(name); }

    Ref<RuntimeController> Controller() const { return m_Controller; }
    // Parameters take the new controller's defaults; every layer restarts at its default state.
    void SetController(Ref<RuntimeController> controller);

    // A parameter the controller lacks reads as the default and is not set (one warning).
    void SetBool(const std::string& name, bool value);
    void SetBool(int hash, bool value);
    bool GetBool(const std::string& name);
    bool GetBool(int hash);
    void SetInteger(const std::string& name, int value);
    void SetInteger(int hash, int value);
    int GetInteger(const std::string& name);
    int GetInteger(int hash);
    void SetFloat(const std::string& name, float value);
    void SetFloat(int hash, float value);
    float GetFloat(const std::string& name);
    float GetFloat(int hash);
    // Stays set until a transition that tests it fires, or ResetTrigger.
    void SetTrigger(const std::string& name);
    void SetTrigger(int hash);
    void ResetTrigger(const std::string& name);
    void ResetTrigger(int hash);
    const std::vector<ParameterInfo>& Parameters() const;

    // Switches at the start of the next pass, without transitions.
    void Play(const std::string& stateName, int layer = 0, float normalisedTime = 0);
    // Before the first pass: the state the layer will start in.
    StateInfo CurrentState(int layer = 0);
    Ref<anim::Clip> CurrentClip(int layer = 0);
    int LayerCount();
    float Speed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    AnimatorUpdateMode UpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(AnimatorUpdateMode mode) { m_UpdateMode = mode; }
    std::vector<Ref<anim::Clip>> Clips() const;

    // One pass over every layer (the frame hook calls it with the mode's delta).
    void Advance(float delta);
    static const std::vector<Animator*>& AllEnabled();

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    Ref<RuntimeController> m_Controller;
    AnimatorUpdateMode m_UpdateMode = AnimatorUpdateMode::Normal;
    float m_Speed = 1;

private:
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct Layer;

    bool Bind();
    int Index(const std::string& name);
    int Index(int hash);
    bool Holds(const Transition& t);
    void Consume(const Transition& t);
    bool ConditionHolds(const Condition& c);
    StateInfo Info(int layer) const;
    float StateSpeed(const StateData& s) const;
    bool EnterTarget(int layer, TransitionTarget target, float normalisedTime, int generation);
    bool ExitMachines(int layer, int fromMachine, int toMachine, int generation);
    bool Transit(int layer, const Transition& t, int generation);
    bool FireEvents(const Clip& clip, double from, double to, int generation);
    void Dispatch(const AnimationEvent& e);
    bool Alive(int generation) const { return generation == m_Generation && IsHookEnabled(); }

    const RuntimeController* m_Bound = nullptr;
    std::vector<Value> m_Values;
    std::vector<std::unique_ptr<Layer>> m_Layers;
    std::set<std::string> m_NoReceiver;
    int m_Generation = 0;
};

// Minimal clip player for scene data that carries one; no game code calls it.
class LegacyAnimation : public Behaviour {
public:
    enum class Wrap { Once = 1, Loop = 2 };

    void Play(const std::string& name);
    void Play();
    void Stop();
    bool IsPlaying(const std::string& name) const;
    bool IsPlaying() const { return m_Playing; }
    Ref<anim::Clip> GetClip(const std::string& name) const;
    void AddClip(Ref<anim::Clip> clip);

    void Advance(float delta);
    static const std::vector<LegacyAnimation*>& AllEnabled();

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    Ref<anim::Clip> m_Animation;
    std::vector<Ref<anim::Clip>> m_Animations;
    bool m_PlayAutomatically = true;
    Wrap m_WrapMode = Wrap::Once;

private:
    Ref<anim::Clip> m_Current;
    double m_Time = 0;
    bool m_Playing = false;
    ClipSampler m_Sampler;
};

}  // namespace engine::anim
