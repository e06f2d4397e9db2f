/*
 * Simulates particle systems and draws their particles as flat squares. Enabled systems sit in a
 * shared list, which a frame hook walks once per run to call Advance on those whose hook is
 * enabled. Advance ages and moves the live particles, then emits new ones from the rate and the
 * bursts through Emit. The renderer reads the particles of the system on its own object and
 * converts positions according to the simulation space. Playing, emitting and paused are separate
 * flags: a system can have finished emitting and still be playing until its last particle dies.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/mathf.h"
#include "engine/render/draw_context.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/frame_order.h"

namespace engine {
namespace {

// Holds raw pointers it does not own, sorted by creation index; OnEnable adds a system and
// OnDisable removes it. Being a function-local static, it is built on first use, whatever the
// order of static initialisation.
std::vector<ParticleSystem*>& List() {
    static std::vector<ParticleSystem*> list;
    return list;
}

ENGINE_STATIC_RESET([] { List().clear(); });

constexpr float kGravity = 9.81f;

void AdvanceAll() {
    // A copy (a system may start or stop others), reused across frames.
    static std::vector<ParticleSystem*> systems;
    systems.assign(List().begin(), List().end());
    for (ParticleSystem* p : systems) {
        if (!p->IsHookEnabled()) continue;
        p->Advance(p->UseUnscaledTime() ? Time::UnscaledDelta() : Time::Delta());
    }
}

// Exists for the side effect of its initialiser, which registers AdvanceAll during static
// initialisation.
[[maybe_unused]] const int g_Hook = FrameHooks::Register(FramePhase::Particles, &AdvanceAll, frame_order::kParticlesSystems);

}  // namespace

void ParticleValue::Fields(FieldVisitor& v) {
    v("min", min);
    v("max", max);
}

void ParticleBurst::Fields(FieldVisitor& v) {
    v("time", time);
    v("count", count);
    v("cycles", cycles);
    v("interval", interval);
}

// Takes one number from the shared stream as a seed; the shape picks then draw from the system's
// own generator.
ParticleSystem::ParticleSystem() : m_Random(Random::Stream().NextUInt()) {}

// Takes the raw pointer out of the shared list before the object goes away. It does no harm if the
// system was already disabled, since removing an absent entry changes nothing.
ParticleSystem::~ParticleSystem() {
    ParticleSystem::OnDisable();
}

// With children, fn reaches this system only through the search result, so the search has to
// include the object itself.
void ParticleSystem::ForSubtree(bool withChildren, void (ParticleSystem::*fn)()) {
    SceneObject* o = SceneObjectOrNull();
    if (!withChildren || !o) return (this->*fn)();
    for (auto& p : o->GetComponentsInChildren<ParticleSystem>(true)) (p.Get()->*fn)();
}

void ParticleSystem::Play(bool withChildren) {
    ForSubtree(withChildren, &ParticleSystem::DoPlay);
}
void ParticleSystem::Stop(bool withChildren) {
    ForSubtree(withChildren, &ParticleSystem::DoStop);
}
void ParticleSystem::Pause(bool withChildren) {
    ForSubtree(withChildren, &ParticleSystem::DoPause);
}
void ParticleSystem::Clear(bool withChildren) {
    ForSubtree(withChildren, &ParticleSystem::DoClear);
}

// On a paused system this only resumes, keeping time and burst counters. On one still playing it
// does nothing, even if emission has ended and only old particles remain. Otherwise the clock
// starts from 0, and particles left from an earlier run stay.
void ParticleSystem::DoPlay() {
    if (m_Paused) {
        m_Paused = false;
        return;
    }
    if (m_Playing) return;
    m_Playing = true;
    m_Emitting = true;
    m_Time = 0;
    m_EmitCarry = 0;
    m_BurstCycles.assign(m_Bursts.size(), 0);
}

// Live particles are kept and go on ageing in Advance. Clearing the pause makes the next DoPlay
// start over instead of resuming.
void ParticleSystem::DoStop() {
    m_Playing = false;
    m_Emitting = false;
    m_Paused = false;
}

// Pausing an idle system must not set the flag, or the next DoPlay would only clear it and not
// start.
void ParticleSystem::DoPause() {
    if (m_Playing) m_Paused = true;
}

void ParticleSystem::DoClear() {
    m_Particles.clear();
}

// Works whether or not the system is playing; a count of zero or less emits nothing.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    // At the cap the particle is dropped, not postponed: the caller has already spent its carry or
    // counts the burst cycle as done.
    if (static_cast<int>(m_Particles.size()) >= m_MaxParticles) return;
    // Without a shape, particles start at the origin and head along +z. Box changes only the
    // position and keeps this direction.
    Vector3 pos{0, 0, 0}, dir{0, 0, 1};
    if (m_ShapeEnabled) {
        switch (m_ShapeType) {
            case ParticleShape::Cone: {
                const Vector2 d = m_Random.InDisc();
                pos = Vector3{d.x * m_ShapeRadius, d.y * m_ShapeRadius, 0};
                // The direction leans outwards in proportion to the distance from the axis. With
                // an angle of 45 the spread is 1, so d = (1, 0) gives (1, 0, 1) normalised, 45
                // degrees off z. The clamp to 89 keeps the tangent finite.
                const float spread = std::tan(std::clamp(m_ShapeAngle, 0.0f, 89.0f) * math::Deg2Rad);
                dir = Vector3{d.x * spread, d.y * spread, 1}.Normalized();
                break;
            }
            case ParticleShape::Circle: {
                const Vector2 d = m_Random.InDisc();
                pos = Vector3{d.x * m_ShapeRadius, d.y * m_ShapeRadius, 0};
                const float len = std::sqrt(d.x * d.x + d.y * d.y);
                // A point at the very centre has no outward direction and dividing by its length
                // would blow up, so a random one is used. Sphere does the same.
                if (len > 1e-6f) {
                    dir = Vector3{d.x / len, d.y / len, 0};
                } else {
                    const float a = m_Random.Range(0.0f, 2 * math::PI);
                    dir = Vector3{std::cos(a), std::sin(a), 0};
                }
                break;
            }
            case ParticleShape::Sphere: {
                const Vector3 b = m_Random.InBall();
                pos = b * m_ShapeRadius;
                dir = b.Magnitude() > 1e-6f ? b.Normalized() : m_Random.OnSphere();
                break;
            }
            case ParticleShape::Box:
                pos = Vector3{m_Random.Range(-0.5f, 0.5f) * m_ShapeBox.x,
                              m_Random.Range(-0.5f, 0.5f) * m_ShapeBox.y,
                              m_Random.Range(-0.5f, 0.5f) * m_ShapeBox.z};
                break;
        }
    }
    Particle p;
    // The floor keeps a zero or negative pick from producing a particle that is already expired at
    // age 0.
    p.lifetime = std::max(1e-4f, m_StartLifetime.Pick(m_Random));
    const float speed = m_StartSpeed.Pick(m_Random);
    p.size = m_StartSize.Pick(m_Random);
    p.color = m_StartColor;
    p.position = pos;
    p.velocity = dir * speed;
    // World particles take the object's transform once, at birth, and no longer follow it. Local
    // ones stay untransformed until they are drawn.
    if (m_SimulationSpace == ParticleSimulationSpace::World && SceneObjectOrNull()) {
        const Transform& t = GetTransform();
        p.position = t.TransformPoint(pos);
        p.velocity = t.TransformDirection(dir) * speed;
    }
    m_Particles.push_back(p);
}

void ParticleSystem::EmitBursts(float, float to) {
    // The loop needs one counter per burst; if the number of bursts has changed, all counters
    // restart.
    if (m_BurstCycles.size() != m_Bursts.size()) m_BurstCycles.assign(m_Bursts.size(), 0);
    for (std::size_t i = 0; i < m_Bursts.size(); ++i) {
        const ParticleBurst& b = m_Bursts[i];
        const int cycles = std::max(1, b.cycles);
        while (m_BurstCycles[i] < cycles) {
            // A negative interval counts as 0, so all remaining cycles then fire together.
            const float at = b.time + m_BurstCycles[i] * std::max(0.0f, b.interval);
            if (at >= to) break;
            Emit(b.count);
            ++m_BurstCycles[i];
        }
    }
}

void ParticleSystem::Advance(float dt) {
    // Written as a negation so that NaN also becomes 0.
    if (!(dt > 0)) dt = 0;
    if (!m_Paused) {
        // Age and move the live particles first, so new ones start at age 0.
        const float g = -kGravity * m_GravityModifier * dt;
        // Velocity changes before position, so gravity already acts in the first step: at rest,
        // with modifier 1 and dt 0.1, velocity becomes -0.981 and the particle falls 0.0981. This
        // also runs for stopped systems.
        for (Particle& p : m_Particles) {
            p.age += dt;
            p.velocity.y += g;
            p.position += p.velocity * dt;
        }
        std::erase_if(m_Particles, [](const Particle& p) { return p.age >= p.lifetime; });
    }
    if (m_Playing && !m_Paused && m_Emitting) {
        float from = m_Time, to = m_Time + dt;
        // Splits the step at each end of the duration. With duration 5, time 4.9 and dt 0.3, a
        // looping system emits for 4.9 to 5, then for 0 to 0.2, and ends at 0.2. The cap ends the
        // loop when a duration of 0 would never use up the step.
        for (int guard = 0; guard < 1000; ++guard) {
            const float end = std::min(to, m_Duration);
            if (m_EmissionEnabled) {
                m_EmitCarry += m_RateOverTime * (end - from);
                // The slack keeps float sums of frame deltas (0.1 x 10) from emitting a frame late.
                const int n = static_cast<int>(std::floor(m_EmitCarry + 1e-4f));
                // The fraction is kept for later steps: rate 10 with dt 0.25 emits 2 and carries
                // 0.5, then emits 3. The slack can leave a tiny negative carry, which pays back
                // the early particle.
                m_EmitCarry -= static_cast<float>(n);
                Emit(n);
                EmitBursts(from, end);
            }
            if (to < m_Duration) {
                m_Time = to;
                break;
            }
            if (!m_Looping) {
                m_Time = m_Duration;
                // Only emission ends here; m_Playing stays set until the check at the end finds no
                // particles left.
                m_Emitting = false;
                break;
            }
            to -= m_Duration;
            from = 0;
            m_Time = 0;
            // Lets the bursts fire again in the new loop. The rate's carry is kept, so no fraction
            // is lost at the seam.
            m_BurstCycles.assign(m_Bursts.size(), 0);
        }
    }
    if (m_Playing && !m_Emitting && m_Particles.empty()) m_Playing = false;
}

const std::vector<ParticleSystem*>& ParticleSystem::ActiveList() {
    return List();
}

void ParticleSystem::Fields(FieldVisitor& v) {
    v("m_Duration", m_Duration);
    v("m_Looping", m_Looping);
    v("m_StartLifetime", m_StartLifetime);
    v("m_StartSpeed", m_StartSpeed);
    v("m_StartSize", m_StartSize);
    v("m_StartColor", m_StartColor);
    v("m_GravityModifier", m_GravityModifier);
    v("m_SimulationSpace", m_SimulationSpace);
    v("m_PlayOnAwake", m_PlayOnAwake);
    v("m_MaxParticles", m_MaxParticles);
    v("m_UseUnscaledTime", m_UseUnscaledTime);
    v("m_EmissionEnabled", m_EmissionEnabled);
    v("m_RateOverTime", m_RateOverTime);
    v("m_Bursts", m_Bursts);
    v("m_ShapeEnabled", m_ShapeEnabled);
    v("m_ShapeType", m_ShapeType);
    v("m_ShapeRadius", m_ShapeRadius);
    v("m_ShapeAngle", m_ShapeAngle);
    v("m_ShapeBox", m_ShapeBox);
}

void ParticleSystem::OnEnable() {
    auto& list = List();
    auto at = std::lower_bound(list.begin(), list.end(), this,
                               [](const ParticleSystem* a, const ParticleSystem* b) {
                                   return a->CreationIndex() < b->CreationIndex();
                               });
    // Inserting at the lower bound keeps creation order whatever the order of enabling, and the
    // comparison prevents a second entry.
    if (at == list.end() || *at != this) list.insert(at, this);
    // A system disabled while playing carries on from where it was.
    if (m_PlayOnAwake && !m_Playing) DoPlay();
}

// Only unlists the system; its particles, clock and flags are left as they are.
void ParticleSystem::OnDisable() {
    auto& list = List();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// ---- ParticleRenderer ----

engine::Bounds ParticleRenderer::LocalBounds() const {
    SceneObject* o = SceneObjectOrNull();
    auto ps = o ? o->GetComponent<ParticleSystem>() : Ref<ParticleSystem>();
    if (!ps || ps->Particles().empty()) return {};
    const bool world = ps->SimulationSpace() == ParticleSimulationSpace::World;
    engine::Bounds b;
    bool first = true;
    for (const Particle& p : ps->Particles()) {
        // The result must be in local space, so world particles are transformed back.
        const Vector3 c = world ? o->GetTransform().InverseTransformPoint(p.position) : p.position;
        const engine::Bounds one(c, Vector3{p.size, p.size, 0});
        if (first) {
            b = one;
        } else {
            b.Encapsulate(one);
        }
        first = false;
    }
    return b;
}

const char* ParticleRenderer::DefaultShader() const {
    // The view covers a whole string literal, so data() is NUL-terminated; a view of part of a
    // longer string would not be.
    return shaders::kParticlesDefault.data();
}

void ParticleRenderer::Draw(const DrawContext& ctx) {
    SceneObject* o = SceneObjectOrNull();
    auto ps = o ? o->GetComponent<ParticleSystem>() : Ref<ParticleSystem>();
    if (!ps || ps->Particles().empty()) return;
    const Material* material = DrawMaterial();
    Color tint;
    const Texture* texture = material ? material->MainTexture().Get() : nullptr;
    const raster::Paint paint = ctx.PaintOf(material, texture, tint);
    const Transform& t = o->GetTransform();
    const Matrix4x4 toWorld = t.LocalToWorld();
    const Vector3 scale = t.LossyScale();
    const bool world = ps->SimulationSpace() == ParticleSimulationSpace::World;
    for (const Particle& p : ps->Particles()) {
        const Vector3 centre = world ? p.position : toWorld.MultiplyPoint3x4(p.position);
        // The object's scale sizes the square in both spaces, and the absolute value keeps a
        // mirrored object's rect positive: size 2 with scale -1.5 gives a half-width of 1.5. The
        // matrix below only translates, so rotating the object moves local particles without
        // turning their squares.
        const float hx = p.size * std::fabs(scale.x) * 0.5f, hy = p.size * std::fabs(scale.y) * 0.5f;
        const Matrix4x4 m = Matrix4x4::Translate(centre);
        DrawWorldRect(ctx, m, Rect(-hx, -hy, 2 * hx, 2 * hy), raster::UvRect{}, p.color * tint, paint);
    }
}

ENGINE_COMPONENT(ParticleSystem, "engine::ParticleSystem");
ENGINE_COMPONENT(ParticleRenderer, "engine::ParticleRenderer");

}  // namespace engine
