/*
 * Shows the runner's score and health: numbers are written straight into texts, and an icon gets a
 * short scale punch. A collected item can send a free marker from the spawn point to the counter;
 * on arrival the marker is hidden for reuse and the number changes. Both indication classes take
 * their rest scale in Awake and pass it to PunchScale with a sequence of their own, which is how a
 * repeated request is recognised. The health icon listens for obstacle collisions only while
 * enabled.
 */
#include "game/dreams/runner/runner_widgets.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/text.h"
#include "framework/audio/audio_controller.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"

ENGINE_COMPONENT(ItemIndication, "ItemIndication");
ENGINE_COMPONENT(HealthIndication, "HealthIndication");
ENGINE_COMPONENT(UIManager, "UIManager");
ENGINE_METHOD(ItemIndication, CollectItem);
ENGINE_METHOD(ItemIndication, AppendIndication);
ENGINE_METHOD(ItemIndication, SetSpawnTransform);
ENGINE_METHOD(ItemIndication, SetSpawnPosition);
ENGINE_METHOD(UIManager, SetPoint);
ENGINE_METHOD(UIManager, SetHealth);

// The rest scale is passed in rather than read from the target, so each punch returns to the same
// size. With scale 1, multiplier 1.05 and duration 0.5 the target reaches 1.05 after 0.5 s and is
// back at 1 after another 0.25 s.
void PunchScale(engine::Transform& target, engine::Vector3 startScale, float multiplier, float duration,
                engine::tween::Sequence& running) {
    // The sequence is the caller's member, so this check spans calls: a request during a punch is
    // dropped, not queued.
    if (running.IsActive()) return;
    running = engine::tween::NewSequence();
    running.Append(engine::tween::Scale(target, startScale * multiplier, duration).SetEase(engine::tween::Ease::InOutBack));
    running.Append(engine::tween::Scale(target, startScale, duration / 2).SetEase(engine::tween::Ease::Linear));
}

// ---- score counter ----

void ItemIndication::Fields(engine::FieldVisitor& v) {
    v("m_Item", m_Item);
    v("m_Text", m_Text);
    v("m_ScaleMultiplier", m_ScaleMultiplier);
    v("m_ScaleDuration", m_ScaleDuration);
    v("m_Particles", m_Particles);
    v("m_ParticleSpawnPos", m_ParticleSpawnPos);
    v("m_OnParticleFlyComplete", m_OnParticleFlyComplete);
    v("m_SoundFX", m_SoundFX);
}

void ItemIndication::Awake() {
    if (m_Item) m_StartScale = m_Item->LocalScale();
}

void ItemIndication::CollectItem(int Count, bool ParticleActive) {
    if (!ParticleActive) {
        AppendIndication(Count);
        return;
    }
    engine::Ref<engine::RectTransform> marker;
    // An inactive marker is a free one. Activating it below claims it for the flight, so calls in
    // quick succession take different markers.
    for (auto& p : m_Particles)
        if (p && !p->GetSceneObject().ActiveSelf()) {
            marker = p;
            break;
        }
    if (!marker) return;
    marker->GetSceneObject().SetActive(true);
    if (m_ParticleSpawnPos) {
        // Over the spawn point, but on the counter's own plane.
        engine::Vector3 at = m_ParticleSpawnPos->Position();
        at.z = marker->Position().z;
        marker->SetPosition(at);
    }
    if (!m_SoundFX.empty()) Zell::AudioController::PlaySound(m_SoundFX, Zell::StreamGroup::FX, 1, false);
    // Without m_Item the marker's target is its own place: it stays there for the one second of
    // the tween and the number still changes afterwards.
    const engine::Vector2 target = m_Item ? m_Item->AnchoredPosition() : marker->AnchoredPosition();
    engine::Ref<ItemIndication> self(this);
    engine::tween::AnchorPos(*marker, target, 1).OnComplete([self, marker, Count] {
        if (!self) return;
        self->m_OnParticleFlyComplete.Invoke();
        // Hiding the marker is what returns it to the search in CollectItem.
        if (marker) marker->GetSceneObject().SetActive(false);
        self->AppendIndication(Count);
    });
}

// Count replaces the shown number and is not added to it: 7 writes "7", so callers pass the total.
void ItemIndication::AppendIndication(int Count) {
    if (m_Text) m_Text->SetText(std::to_string(Count));
    if (m_Item) PunchScale(*m_Item, m_StartScale, m_ScaleMultiplier, m_ScaleDuration, m_IndicationSequence);
}

void ItemIndication::SetSpawnTransform(engine::Transform* transform) {
    m_ParticleSpawnPos = engine::Ref<engine::Transform>(transform);
}

// Moves the spawn object itself. The zero depth does not reach the markers, since CollectItem
// keeps each marker's own z.
void ItemIndication::SetSpawnPosition(engine::Vector2 position) {
    if (m_ParticleSpawnPos) m_ParticleSpawnPos->SetPosition({position.x, position.y, 0});
}

// ---- health icon ----

void HealthIndication::Fields(engine::FieldVisitor& v) {
    v("m_Health", m_Health);
    v("m_ScaleMultiplier", m_ScaleMultiplier);
    v("m_ScaleDuration", m_ScaleDuration);
}

void HealthIndication::Awake() {
    if (m_Health) m_StartScale = m_Health->LocalScale();
}

void HealthIndication::OnEnable() {
    // The listener is registered under this object, and OnDisable removes it by the same key; the
    // callback holds a bare this, so the two must stay paired.
    EventAggregator::AddListener<EventsContainer::OnCollisionObstacle>(
        this, [this](const EventsContainer::OnCollisionObstacle&) { Punch(); });
}

void HealthIndication::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnCollisionObstacle>(this);
}

void HealthIndication::Punch() {
    if (m_Health) PunchScale(*m_Health, m_StartScale, m_ScaleMultiplier, m_ScaleDuration, m_IndicationSequence);
}

// ---- texts ----

void UIManager::Fields(engine::FieldVisitor& v) {
    v("m_CountPointText", m_CountPointText);
    v("m_CountHealthText", m_CountHealthText);
}

void UIManager::SetPoint(int value) {
    if (m_CountPointText) m_CountPointText->SetText(std::to_string(value));
}

void UIManager::SetHealth(int value) {
    if (m_CountHealthText) m_CountHealthText->SetText(std::to_string(value));
}
