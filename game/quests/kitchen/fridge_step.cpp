/*
 * Chills the dough by passing control between the bowl, the timer and the fridge door. Mission
 * subscribes to the bowl and timer events and readies the bowl; placing the bowl starts the timer,
 * and the timer's completion puts the dough in the bowl and arms the door with TakeOut, which ends
 * the step. The fridge holds a single door action, so setting one replaces the one before.
 */
#include "game/quests/kitchen/fridge_step.h"

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "framework/core/buffer_manager.h"
#include "game/frame/layer_controller.h"
#include "game/quests/kitchen/bowl.h"
#include "game/quests/kitchen/kitchen_common.h"
#include "game/quests/kitchen/recipes.h"
#include "game/quests/kitchen/tab.h"
#include "game/quests/kitchen/timers.h"

namespace tw = engine::tween;
using engine::Ref;

ENGINE_COMPONENT(MotherMissionCompleteCooking, "MotherMissionCompleteCooking");

Ref<MotherMissionCompleteCooking> MotherMissionCompleteCooking::instance;
ENGINE_STATIC_RESET([] { MotherMissionCompleteCooking::instance.Reset(); });

void MotherMissionCompleteCooking::Fields(engine::FieldVisitor& v) {
    v("m_border", m_border);
    v("m_recipeManager", m_recipeManager);
    v("_fridgeTimer", _fridgeTimer);
    v("m_fridge", m_fridge);
    v("m_bowl", m_bowl);
}

void MotherMissionCompleteCooking::Awake() {
    instance = Ref<MotherMissionCompleteCooking>(this);
    m_camera = engine::Camera::Main();
}

void MotherMissionCompleteCooking::Init() {
    // Each piece is subscribed on its own, because Mission calls this before it checks that the
    // fridge and the bowl exist.
    if (m_bowl) m_bowl->OnPlacedInFridge.Add(engine::Action<>(this, &MotherMissionCompleteCooking::PlacedInFridge));
    if (_fridgeTimer) {
        _fridgeTimer->OnClicked.Add(engine::Action<>(this, &MotherMissionCompleteCooking::TimerClicked));
        _fridgeTimer->OnTimeCompleted.Add(engine::Action<>(this, &MotherMissionCompleteCooking::TimeCompleted));
    }
    if (m_recipeManager) m_recipe = m_recipeManager->GetRecipe(Zell::BufferManager::GetVar<int>("RecipeIndex", 0));
}

void MotherMissionCompleteCooking::OnDisable() {
    // Removal passes an action rebuilt from the same object and method, so it has to name the same
    // handler that Init added.
    if (m_bowl) m_bowl->OnPlacedInFridge.Remove(engine::Action<>(this, &MotherMissionCompleteCooking::PlacedInFridge));
    if (_fridgeTimer) _fridgeTimer->OnClicked.Remove(engine::Action<>(this, &MotherMissionCompleteCooking::TimerClicked));
}

// A missing fridge counts as closed, so CloseFridge leaves the door alone and TakeOut does
// nothing.
bool MotherMissionCompleteCooking::FridgeIsOpen() const {
    return m_fridge && m_fridge->TabIsOpen();
}

void MotherMissionCompleteCooking::EnableFridge(bool enable) {
    if (!m_fridge) return;
    if (enable)
        m_fridge->EnableTab();
    else
        m_fridge->DisableTab();
}

void MotherMissionCompleteCooking::CloseFridge() {
    // OpenTab is called only on a fridge that is already open. The tab is disabled afterwards in
    // either case.
    if (FridgeIsOpen()) m_fridge->OpenTab();
    EnableFridge(false);
}

void MotherMissionCompleteCooking::SetFridgeAction(engine::Action<> action) {
    if (m_fridge) m_fridge->OnTabOpen = std::move(action);
}

void MotherMissionCompleteCooking::ClearFridgeAction() {
    if (m_fridge) m_fridge->OnTabOpen = nullptr;
}

void MotherMissionCompleteCooking::Mission() {
    Init();
    // Neither the placing nor the taking out could happen without both of these, so the step ends
    // instead of waiting.
    if (!m_fridge || !m_bowl) {
        engine::Log::Error("MotherMissionCompleteCooking: the fridge or the bowl is missing.");
        End();
        return;
    }
    EnableFridge(true);
    m_bowl->Init();
    if (m_border) {
        // The border object supplies the upper limits of the view; without it the camera stays
        // where it is.
        const engine::Vector3 b = m_border->Position();
        PanCamera({4.3f, 0}, {-15, 0}, {b.x, b.y}, 1.5f);
    }
    Ref<MotherMissionCompleteCooking> self(this);
    tw::DelayedCall(0.1f, [self] {
        if (self && !self->IsEnd()) self->Say("ts_dz-249");
    }).SetTarget(*this);
}

// The cloud shown here stays up until the timer is clicked, when TimerClicked hides it.
void MotherMissionCompleteCooking::PlacedInFridge() {
    Kitchen::CloudShow(2, 0);
    Say("ts_dz-250");
    if (_fridgeTimer) _fridgeTimer->Activate();
}

void MotherMissionCompleteCooking::TimerClicked() {
    Kitchen::CloudHide();
}

void MotherMissionCompleteCooking::TimeCompleted() {
    Kitchen::CloudShow(1, 0);
    Say("ts_dz-249");
    // The dough is put in the bowl before the door gets its take-out action, so the bowl cannot
    // come out without it.
    if (m_bowl) m_bowl->EnableDoughInBowl();
    EnableFridge(true);
    SetFridgeAction(engine::Action<>(this, &MotherMissionCompleteCooking::TakeOut));
}

void MotherMissionCompleteCooking::TakeOut() {
    // The door action can also run with the door shut; the bowl leaves only through an open one.
    if (!FridgeIsOpen() || !m_bowl) return;
    LayerController::SetOrderInLayer(m_bowl->GetSceneObject(), 125, LayerController::LayerDirection::Min);
    m_bowl->ClickAction(false, 1);
    Kitchen::CloudHide();
    // The door action is this call: clear it after End has moved on.
    Ref<MotherMissionCompleteCooking> self(this);
    // Ending may take this step away, so the door is cleared only if the reference is still set.
    End();
    if (self) ClearFridgeAction();
}
