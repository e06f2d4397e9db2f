/*
 * Drives three steps in turn: waiting for the recipe book to report a choice, walking Mom to her
 * place and then moving the camera, and starting the recipe and waiting for it to finish. The
 * recipe index reaches the cooking step through the buffer variable RecipeIndex or through
 * SetRecipe, and it must be resolved before Mission runs. Callbacks check that their step is still
 * there, and most also that it has not ended, because a choice or a walk can finish after the step
 * has moved on.
 */
#include "game/quests/kitchen/cooking_steps.h"

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/camera.h"
#include "engine/routine/routine.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/buffer_manager.h"
#include "game/frame/camera_controller.h"
#include "game/frame/characters.h"
#include "game/quests/kitchen/kitchen_common.h"
#include "game/quests/kitchen/recipes.h"

namespace tw = engine::tween;
using engine::Ref;

ENGINE_COMPONENT(MotherMissionSelectRecipe, "MotherMissionSelectRecipe");
ENGINE_COMPONENT(MotherMissionPrepareToCooking, "MotherMissionPrepareToCooking");
ENGINE_COMPONENT(MotherMissionKitchenCooking, "MotherMissionKitchenCooking");
ENGINE_METHOD(MotherMissionPrepareToCooking, SetRecipeProducts);
ENGINE_METHOD(MotherMissionKitchenCooking, MissionComplete);
ENGINE_METHOD(MotherMissionKitchenCooking, SetRecipe);

// ---- choosing ----

void MotherMissionSelectRecipe::Fields(engine::FieldVisitor& v) {
    v("m_recipesBook", m_recipesBook);
}

void MotherMissionSelectRecipe::Mission() {
    if (!m_recipesBook) {
        engine::Log::Error("MotherMissionSelectRecipe has no recipe book.");
        End();
        return;
    }
    const auto weak = Kitchen::Weak(*this);
    m_recipesBook->ShowRecipeBook([weak] {
        if (auto self = Kitchen::Lock(weak)) self->EndOnce();
    });
    Ref<MotherMissionSelectRecipe> step(this);
    // A recipe may be picked within this first 0.1 s; the IsEnd check then keeps the opening line
    // from being spoken over the next step.
    tw::DelayedCall(0.1f, [step, weak] {
        if (!step || step->IsEnd()) return;
        step->Say("ts_dz-257");
        // The step holds its voice: the voice holds the step only weakly.
        step->m_Voice->OnComplete([weak] {
            // The book's recipes are enabled as the second line starts, so the player need not
            // wait for it to finish.
            auto self = Kitchen::Lock(weak);
            if (!self || self->IsEnd()) return;
            self->Say("ts_dz-258");
            if (self->m_recipesBook) self->m_recipesBook->EnableRecipes();
        });
    }).SetTarget(*this);
}

// ---- to the worktop ----

void MotherMissionPrepareToCooking::Fields(engine::FieldVisitor& v) {
    v("m_motherCookingPosition", m_motherCookingPosition);
    v("m_recipeProducts", m_recipeProducts);
}

void MotherMissionPrepareToCooking::Awake() {
    m_Mother = Characters::Mother::instance;
    m_mainCamera = engine::Camera::Main();
    if (m_Mother) m_Mother->SetOrderInLayer(35, Character::LayerDirection::Min);
}

// With three entries, indices 0 to 2 are accepted, while -1, 3 or an unset entry is logged and
// shows nothing. A set shown by an earlier call is not hidden here.
void MotherMissionPrepareToCooking::SetRecipeProducts(int index) {
    if (index < 0 || index >= static_cast<int>(m_recipeProducts.size()) || !m_recipeProducts[index]) {
        engine::Log::Error("MotherMissionPrepareToCooking has no products for recipe " + std::to_string(index) + ".");
        return;
    }
    m_recipeProducts[index]->SetActive(true);
}

void MotherMissionPrepareToCooking::Mission() {
    if (!m_Mother || !m_motherCookingPosition) {
        engine::Log::Error("MotherMissionPrepareToCooking: Mom or her place at the worktop is missing.");
        // Without Mom or her place there is no walk to wait for, so the camera move starts at once
        // and the step can still end.
        Zoom();
        return;
    }
    m_Mother->SetMoveSpeed(3, 0).SetTarget(*m_motherCookingPosition).Play();
    m_Mother->OnComplete([weak = Kitchen::Weak(*this)] {
        auto self = Kitchen::Lock(weak);
        if (self && !self->IsEnd()) self->Zoom();
    });
}

// The step ends when the camera move completes, not when the controller's zoom does. With no main
// camera there is no tween to wait for, so it ends immediately.
void MotherMissionPrepareToCooking::Zoom() {
    if (CameraController::instance) CameraController::instance->Zoom(1.5f, 2.5f);
    if (!m_mainCamera) {
        End();
        return;
    }
    Ref<MotherMissionPrepareToCooking> self(this);
    tw::Move(m_mainCamera->GetTransform(), {2, -1.35f, -10}, 2.5f).OnComplete([self] {
        if (self) self->EndOnce();
    });
}

// ---- cooking ----

void MotherMissionKitchenCooking::Fields(engine::FieldVisitor& v) {
    v("m_recipeManager", m_recipeManager);
}

void MotherMissionKitchenCooking::Awake() {
    // Index 0 is used when nothing has been stored. A later SetRecipe call replaces this choice,
    // provided it comes before Mission.
    SetRecipe(Zell::BufferManager::GetVar<int>("RecipeIndex", 0));
}

void MotherMissionKitchenCooking::SetRecipe(int index) {
    if (!m_recipeManager) {
        engine::Log::Error("MotherMissionKitchenCooking has no recipe manager.");
        return;
    }
    m_recipe = m_recipeManager->GetRecipe(index);
}

// On success this returns with the step still running; MissionComplete ends it later. An unset
// recipe ends the step here, since nothing would ever report completion.
void MotherMissionKitchenCooking::Mission() {
    if (!m_recipe) {
        engine::Log::Error("MotherMissionKitchenCooking: no recipe to cook.");
        End();
        return;
    }
    m_recipe->InitRecipe();
}

void MotherMissionKitchenCooking::MissionComplete() {
    EndOnce();
}
