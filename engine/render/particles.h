#pragma once
// Particle systems: main settings, emission (rate over time and bursts) and
// an emission shape; advanced in frame step 9 with a generator of their own,
// seeded from the engine generator when made, so seeded runs repeat.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/random.h"
#include "engine/math/vector.h"
#include "engine/render/renderer.h"

namespace engine {

enum class ParticleSimulationSpace { Local = 0, World = 1 };
enum class ParticleShape { Cone = 0, Circle = 1, Sphere = 2, Box = 3 };

// A constant, or a random value between two constants.
struct ParticleValue {
    float min = 0;
    float max = 0;
    ParticleValue() = default;
    ParticleValue(float v) : min(v), max(v) {}
    ParticleValue(float lo, float hi) : min(lo), max(hi) {}
    float Pick(RandomStream& random) const { return min == max ? min : random.Range(min, max); }
    void Fields(FieldVisitor& v);
};

struct ParticleBurst {
    float time = 0;
    int count = 30;
    int cycles = 1;
    float interval = 0.01f;
    void Fields(FieldVisitor& v);
};

struct Particle {
    Vector3 position;  // in the simulation space
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
    engine::Color color = engine::Color::White();
};

class ParticleSystem : public Component {
public:
    ParticleSystem();
    ~ParticleSystem() override;

    // Main settings.
    float Duration() const { return m_Duration; }
    void SetDuration(float seconds) { m_Duration = seconds > 0 ? seconds : 0.05f; }
    bool Loop() const { return m_Looping; }
    void SetLoop(bool loop) { m_Looping = loop; }
    ParticleValue StartLifetime() const { return m_StartLifetime; }
    void SetStartLifetime(ParticleValue v) { m_StartLifetime = v; }
    ParticleValue StartSpeed() const { return m_StartSpeed; }
    void SetStartSpeed(ParticleValue v) { m_StartSpeed = v; }
    ParticleValue StartSize() const { return m_StartSize; }
    void SetStartSize(ParticleValue v) { m_StartSize = v; }
    engine::Color StartColor() const { return m_StartColor; }
    void SetStartColor(const engine::Color& c) { m_StartColor = c; }
    float GravityModifier() const { return m_GravityModifier; }
    void SetGravityModifier(float g) { m_GravityModifier = g; }
    ParticleSimulationSpace SimulationSpace() const { return m_SimulationSpace; }
    void SetSimulationSpace(ParticleSimulationSpace s) { m_SimulationSpace = s; }
    bool PlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool on) { m_PlayOnAwake = on; }
    int MaxParticles() const { return m_MaxParticles; }
    void SetMaxParticles(int n) { m_MaxParticles = n < 0 ? 0 : n; }
    bool UseUnscaledTime() const { return m_UseUnscaledTime; }
    void SetUseUnscaledTime(bool on) { m_UseUnscaledTime = on; }

    // Emission.
    bool EmissionEnabled() const { return m_EmissionEnabled; }
    void SetEmissionEnabled(bool on) { m_EmissionEnabled = on; }
    float RateOverTime() const { return m_RateOverTime; }
    void SetRateOverTime(float perSecond) { m_RateOverTime = perSecond > 0 ? perSecond : 0; }
    const std::vector<ParticleBurst>& Bursts() const { return m_Bursts; }
    void SetBursts(std::vector<ParticleBurst> bursts) { m_Bursts = std::move(bursts); }

    // Shape.
    bool ShapeEnabled() const { return m_ShapeEnabled; }
    void SetShapeEnabled(bool on) { m_ShapeEnabled = on; }
    ParticleShape Shape() const { return m_ShapeType; }
    void SetShape(ParticleShape shape) { m_ShapeType = shape; }
    float ShapeRadius() const { return m_ShapeRadius; }
    void SetShapeRadius(float r) { m_ShapeRadius = r; }
    // Degrees off the cone's axis (local +z).
    float ShapeAngle() const { return m_ShapeAngle; }
    void SetShapeAngle(float degrees) { m_ShapeAngle = degrees; }
    Vector3 ShapeBox() const { return m_ShapeBox; }
    void SetShapeBox(Vector3 size) { m_ShapeBox = size; }

    // Playback. Play on a playing system does nothing; Stop ends emission and
    // lets live particles finish.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits n particles at once (also while stopped).
    void Emit(int count);
    // From Play until Stop, or for a non-looping system until its duration has
    // passed and its last particle died; false while paused.
    bool IsPlaying() const { return m_Playing && !m_Paused; }
    bool IsPaused() const { return m_Paused; }
    bool IsEmitting() const { return m_Playing && m_Emitting; }
    // True while a particle lives or the system still emits.
    bool IsAlive() const { return !m_Particles.empty() || IsEmitting(); }
    int ParticleCount() const { return static_cast<int>(m_Particles.size()); }
    // Seconds into the current cycle.
    float Time() const { return m_Time; }
    const std::vector<Particle>& Particles() const { return m_Particles; }
    RandomStream& Generator() { return m_Random; }

    // Advances by dt seconds (the frame does this in step 9).
    void Advance(float dt);
    // Enabled systems on active objects, in creation order.
    static const std::vector<ParticleSystem*>& ActiveList();

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Data field names.
    float m_Duration = 5;
    bool m_Looping = true;
    ParticleValue m_StartLifetime{5};
    ParticleValue m_StartSpeed{5};
    ParticleValue m_StartSize{1};
    engine::Color m_StartColor = engine::Color::White();
    float m_GravityModifier = 0;
    ParticleSimulationSpace m_SimulationSpace = ParticleSimulationSpace::Local;
    bool m_PlayOnAwake = true;
    int m_MaxParticles = 1000;
    bool m_UseUnscaledTime = false;
    bool m_EmissionEnabled = true;
    float m_RateOverTime = 10;
    std::vector<ParticleBurst> m_Bursts;
    bool m_ShapeEnabled = true;
    ParticleShape m_ShapeType = ParticleShape::Cone;
    float m_ShapeRadius = 1;
    float m_ShapeAngle = 25;
    Vector3 m_ShapeBox{1, 1, 1};

private:
    void ForSubtree(bool withChildren, void (ParticleSystem::*fn)());
    void DoPlay();
    void DoStop();
    void DoPause();
    void DoClear();
    void EmitOne();
    void EmitBursts(float from, float to);

    RandomStream m_Random;
    std::vector<Particle> m_Particles;
    std::vector<int> m_BurstCycles;  // cycles fired in this loop pass
    float m_Time = 0;
    float m_EmitCarry = 0;
    bool m_Playing = false;
    bool m_Emitting = false;
    bool m_Paused = false;
};

// Draws its object's particle system: one quad per particle, textured by
// the material's main texture, coloured by the particle colour.
class ParticleRenderer : public Renderer {
public:
    engine::Bounds LocalBounds() const override;
    void Draw(const DrawContext& ctx) override;
    const char* DefaultShader() const override;
};

}  // namespace engine
