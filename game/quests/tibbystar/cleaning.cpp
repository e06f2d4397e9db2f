/*
 * Runs the tidying step as a loop driven by pick events: a waiting toy drawn from the toy
 * controller is made clickable and shown in the wish cloud, and picking it starts its flight home.
 * PickToys clears the toy's NeedCollect flag first and only then asks the controller what is left,
 * so that order matters. The hint timer is started again after an accepted pick. Once the
 * controller reports the toys collected, the step ends after a short delay.
 */
#include "game/quests/tibbystar/cleaning.h"

#include <cmath>
#include <memory>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/tween/shortcuts.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/layer_controller.h"
#include "game/quests/tibbystar/room_voice.h"
#include "game/quests/tibbystar/toys.h"
#include "game/widgets/wish_cloud.h"

ENGINE_COMPONENT(TibbyStarMissionCleaning, "TibbyStarMissionCleaning");

using ToyRef = engine::Ref<TibbyStarToys>;

void TibbyStarMissionCleaning::Fields(engine::FieldVisitor& v) {
    v("m_TimeDelayForHelp", m_TimeDelayForHelp);
    v("m_Shelf", m_Shelf);
}

void TibbyStarMissionCleaning::OnEnable() {
    MissionBase::OnEnable();
    EventAggregator::AddListener<EventsContainer::OnPickToys>(this, {this, &TibbyStarMissionCleaning::PickToys});
}

void TibbyStarMissionCleaning::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnPickToys>(this);
}

void TibbyStarMissionCleaning::Mission() {
    TibbyRoom::Voice(m_Voice, "ts_dz-28");
    ReloadCoroutine(Hint());
    if (auto cloud = WishCloud::instance) {
        cloud->Show();
        cloud->ShowNextElement(1);
    }
    OfferToy();
}

// With no controller, or no toy given, the current toy becomes empty and the cloud keeps its last
// picture.
void TibbyStarMissionCleaning::OfferToy() {
    auto controller = TibbyStarToysController::instance;
    m_CurrentToy = controller ? controller->GetRandomCollectToys() : ToyRef{};
    if (!m_CurrentToy) return;
    if (auto drag = m_CurrentToy->Drag()) {
        drag->m_CanDrag = true;
        drag->SetSilhouetteToClean();
    }
    m_CurrentToy->SetClick(true);
    if (auto cloud = WishCloud::instance) cloud->SetNewImageForElement(m_CurrentToy->Sprite(), 1, 1);
}

// m_CurrentToy is read after the wait, so an emptied reference calls no help.
engine::Routine TibbyStarMissionCleaning::Hint() {
    co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
    if (m_CurrentToy) EventAggregator::Invoke(EventsContainer::OnHelperCall<TibbyStarToys>{m_CurrentToy});
}

void TibbyStarMissionCleaning::PickToys(const EventsContainer::OnPickToys& record) {
    ToyRef toy = record.Value;
    // The flag also turns away a second pick of a toy that is already on its way home.
    if (!toy || !toy->NeedCollect) return;
    TibbyRoom::Report("CleanToy " + toy->GetSceneObject().Name());
    LayerController::SetOrderInLayer(toy->GetSceneObject(), 15);
    toy->NeedCollect = false;
    toy->SetClick(false);
    EventAggregator::Invoke(EventsContainer::OnHelperOff<TibbyStarToys>{});
    ReloadCoroutine(Hint());
    auto controller = TibbyStarToysController::instance;
    engine::Ref<TSShelf> shelf = m_Shelf;
    if (controller && controller->IsAdditional(*toy) && shelf) {
        if (!shelf->IsOpen) shelf->Action();
        LayerController::SetOrderInLayer(toy->GetSceneObject(), 3000);
        // The flag is shared on the heap because the update callback runs many times and must
        // remember that the layer was already restored.
        auto restored = std::make_shared<bool>(false);
        auto flight = toy->CleaningMovement(1, 1);
        flight.OnUpdate([toy, restored] {
            if (*restored || !toy || !toy->GetTarget()) return;
            const engine::Vector3 p = toy->GetTransform().Position();
            const engine::Vector3 home = toy->GetTarget()->Position();
            // Near means within 0.2 on both axes: with home at (3, 1), a toy at (3.1, 1.1) gets
            // its initial layer back, while one at (3.5, 1) stays at 3000.
            if (std::fabs(p.x - home.x) <= 0.2f && std::fabs(p.y - home.y) <= 0.2f) {
                *restored = true;
                LayerController::SetInitialParams(toy->GetSceneObject());
            }
        });
        flight.OnComplete([toy, shelf] {
            if (!toy || !shelf) return;
            shelf->SetChild(toy->GetTransform());
            // Two flights may overlap: only an open shelf is closed.
            if (shelf->IsOpen) shelf->Action();
        });
    } else {
        toy->CleaningMovement(1, 1).OnComplete([toy] {
            if (toy) LayerController::SetInitialParams(toy->GetSceneObject());
        });
    }
    if (controller && controller->ToysCollected()) {
        m_CurrentToy.Reset();
        if (auto cloud = WishCloud::instance) cloud->Hide();
        DisableHelperCoroutine();
        engine::Ref<TibbyStarMissionCleaning> self(this);
        // The step may be gone or already ended when the delay runs out, hence both checks.
        engine::tween::DelayedCall(1.5f, [self] {
            if (self && !self->IsEnd()) self->End();
        });
        return;
    }
    // A toy other than the offered one may be picked; the offer then stands as long as its toy
    // still needs collecting.
    if (toy == m_CurrentToy || !m_CurrentToy || !m_CurrentToy->NeedCollect) OfferToy();
}
