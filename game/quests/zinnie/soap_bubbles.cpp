/*
 * Keeps a set of bubbles and sends them up again and again instead of creating new ones. The
 * controller's Spawn routine calls Release, which takes a bubble from the pool, activates it and
 * calls StartMove; the bubble then drifts until its lifetime ends or a tap comes, both of which go
 * through StopMove. After the shrink the bubble hands itself back through the controller's static
 * instance, so Release and Add form a loop around the list m_Bubbles.
 */
#include "game/quests/zinnie/soap_bubbles.h"

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/resources/assets.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/math/random.h"
#include "engine/physics2d/body.h"
#include "engine/render/particles.h"
#include "engine/tween/shortcuts.h"

ENGINE_COMPONENT(InteractiveBubble, "InteractiveBubble");
ENGINE_COMPONENT(InteractiveBubbleController, "InteractiveBubbleController");
ENGINE_METHOD(InteractiveBubbleController, StartSpawn);
ENGINE_METHOD(InteractiveBubbleController, StopSpawn);

engine::Ref<InteractiveBubbleController> InteractiveBubbleController::instance;
ENGINE_STATIC_RESET([] { InteractiveBubbleController::instance.Reset(); });

namespace tw = engine::tween;
using engine::physics2d::BodyType;

// ---- one bubble ----

void InteractiveBubble::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_ExplosionParticle", m_ExplosionParticle);
}

void InteractiveBubble::Awake() {
    m_Rigidbody = GetSceneObject().GetComponent<engine::physics2d::Body>();
    // Must be read before the controller sets the copy's scale to 0, or the bubble would grow to
    // nothing. Only x is kept, so the template is taken to be equally scaled on its axes.
    m_StartScale = GetTransform().LocalScale().x;
}

void InteractiveBubble::StartMove(float lifetime) {
    m_ChangeDirection = StartCoroutine(ChangeDirection());
    m_Move = true;
    m_Popping = false;
    // A tap doesn't cancel the pending lifetime call, so the call compares numbers: with a
    // lifetime of 5, a bubble tapped at 2 and released again at 4 is on flight 2 when the call of
    // flight 1 arrives, and flies on.
    const int flight = ++m_Flight;
    if (m_Rigidbody) m_Rigidbody->SetType(BodyType::Dynamic);
    engine::Ref<InteractiveBubble> self(this);
    tw::DelayedCall(
        lifetime,
        [self, flight] {
            if (self && self->m_Flight == flight) self->StopMove();
        },
        true);
}

engine::Routine InteractiveBubble::ChangeDirection() {
    while (true) {
        m_DirectionX = engine::Random::Range(-0.3f, 0.3f);
        m_DirectionY = engine::Random::Range(1.0f, 1.5f);
        co_yield engine::WaitForSeconds{2};
    }
}

void InteractiveBubble::FixedUpdate() {
    // Written on every physics step, so gravity on the Dynamic body can't build up speed.
    if (m_Move && m_Rigidbody) m_Rigidbody->SetVelocity({m_DirectionX, m_DirectionY});
}

void InteractiveBubble::Update() {
    ActionItemBase::Update();
    if (!m_Move || m_ScaleTween.IsActive()) return;
    // Width and height are drawn apart, which makes the wobble: at a start scale of 0.3 each goes
    // to between 0.225 and 0.375.
    const float a = engine::Random::Range(0.75f, 1.25f);
    const float b = engine::Random::Range(0.75f, 1.25f);
    engine::Ref<InteractiveBubble> self(this);
    m_ScaleTween = tw::Scale(GetTransform(), {m_StartScale * a, m_StartScale * b, 1}, 0.5f).OnComplete([self] {
        if (self) self->m_ScaleTween = {};
    });
}

void InteractiveBubble::Action() { StopMove(); }

void InteractiveBubble::StopMove() {
    if (!m_Move || m_Popping) return;
    m_Popping = true;
    m_Move = false;
    // The wobble has to end first, or two tweens would write the scale at once.
    m_ScaleTween.Kill();
    m_ScaleTween = {};
    if (m_ExplosionParticle) m_ExplosionParticle->Play();
    engine::Ref<InteractiveBubble> self(this);
    tw::Scale(GetTransform(), 0.0f, 0.5f).SetEase(tw::Ease::OutQuint).OnComplete([self] {
        if (!self) return;
        if (!self->m_ChangeDirection.IsNone()) self->StopCoroutine(self->m_ChangeDirection);
        self->m_ChangeDirection = {};
        if (self->m_Rigidbody) {
            self->m_Rigidbody->SetType(BodyType::Kinematic);
            self->m_Rigidbody->SetVelocity({0, 0});
        }
        if (self->m_ExplosionParticle) self->m_ExplosionParticle->Stop();
        self->m_Popping = false;
        // Comes last because Add deactivates the bubble and makes it free for the next Release; by
        // then routine, body and particles must be at rest.
        if (auto controller = InteractiveBubbleController::instance) controller->Add(*self);
    });
}

// ---- the pool and its cycle ----

void InteractiveBubbleController::Fields(engine::FieldVisitor& v) {
    v("m_InteractiveBubbleTemplate", m_InteractiveBubbleTemplate);
    v("m_MaxCountSpawnBubblePerCycle", m_MaxCountSpawnBubblePerCycle);
    v("m_MaxTimeDelayForSpawnCycle", m_MaxTimeDelayForSpawnCycle);
    v("m_BubbleLifetime", m_BubbleLifetime);
    v("m_RangeX", m_RangeX);
    v("m_CountBubbles", m_CountBubbles);
}

void InteractiveBubbleController::Awake() {
    instance = engine::Ref<InteractiveBubbleController>(this);
    m_Bubbles.clear();
    if (!m_InteractiveBubbleTemplate) return;
    for (int i = 0; i < m_CountBubbles; ++i) {
        auto copy = engine::Instantiate(*m_InteractiveBubbleTemplate, &GetTransform());
        if (!copy) continue;
        auto bubble = copy->GetComponent<InteractiveBubble>();
        if (!bubble) continue;
        copy->GetTransform().SetLocalScale({0, 0, 0});
        copy->SetActive(false);
        m_Bubbles.push_back(bubble);
    }
}

void InteractiveBubbleController::StartSpawn() { m_Spawn = StartCoroutine(Spawn()); }

void InteractiveBubbleController::StopSpawn() {
    if (m_Spawn.IsNone()) return;
    StopCoroutine(m_Spawn);
    m_Spawn = {};
}

engine::Routine InteractiveBubbleController::Spawn() {
    while (true) {
        const int n = engine::Random::Range(1, m_MaxCountSpawnBubblePerCycle + 1);
        // An empty pool ends the surplus calls quietly: with two bubbles left and n at 3, the
        // third releases nothing.
        for (int i = 0; i < n; ++i) Release();
        co_yield engine::WaitForSeconds{engine::Random::Range(1.0f, m_MaxTimeDelayForSpawnCycle)};
    }
}

void InteractiveBubbleController::Release() {
    if (m_Bubbles.empty()) return;
    auto bubble = m_Bubbles.front();
    // Taken from the front while Add appends at the back, so the bubble that has rested longest
    // goes next.
    m_Bubbles.erase(m_Bubbles.begin());
    if (!bubble) return;
    // Active before StartMove, which starts a coroutine on this object.
    bubble->GetSceneObject().SetActive(true);
    bubble->StartMove(m_BubbleLifetime);
    engine::Vector3 at = GetTransform().Position();
    at.x += engine::Random::Range(-m_RangeX, m_RangeX);
    bubble->GetTransform().SetPosition(at);
    bubble->GetTransform().SetLocalScale({0, 0, 0});
    const float s = bubble->StartScale();
    tw::Scale(bubble->GetTransform(), {s, s, s}, 0.5f);
}

void InteractiveBubbleController::Add(InteractiveBubble& bubble) {
    m_Bubbles.push_back(engine::Ref<InteractiveBubble>(&bubble));
    bubble.GetSceneObject().SetActive(false);
    bubble.GetTransform().SetLocalScale({0, 0, 0});
}
