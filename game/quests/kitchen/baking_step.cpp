/*
 * Carries the baking step forward through callbacks, each stage arming the next. Mission makes the
 * oven, tray and bowl tappable; the bowl reports the poured dough, and closing the oven then leads
 * to the panel. The panel calls BakingComplete, after which the recipe shows its result, Mom walks
 * to her place and the light switch becomes tappable. The step ends on the OnLightOff event, not
 * in the switch handler itself. Delayed callbacks check that the step still exists before they
 * touch it.
 */
#include "game/quests/kitchen/baking_step.h"

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/camera.h"
#include "engine/store/key_value_store.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/next_frame_call.h"
#include "game/frame/camera_controller.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/frame/family.h"
#include "game/frame/light_switch.h"
#include "game/quests/kitchen/baking_panel.h"
#include "game/quests/kitchen/bowl.h"
#include "game/quests/kitchen/kitchen_common.h"
#include "game/quests/kitchen/oven.h"
#include "game/quests/kitchen/recipes.h"
#include "game/tutorials/hints.h"
#include "game/widgets/small_widgets.h"

namespace tw = engine::tween;
using engine::Ref;

ENGINE_COMPONENT(MotherMissionBaking, "MotherMissionBaking");
ENGINE_METHOD(MotherMissionBaking, LightOff);
ENGINE_METHOD(MotherMissionBaking, BakingComplete);

// Set in Awake and read by the bowl and the baking panel, which reach this step without a
// reference of their own.
Ref<MotherMissionBaking> MotherMissionBaking::instance;
ENGINE_STATIC_RESET([] { MotherMissionBaking::instance.Reset(); });

void MotherMissionBaking::Fields(engine::FieldVisitor& v) {
    v("m_border", m_border);
    v("m_motherFinishPosition", m_motherFinishPosition);
    v("m_bowlPosition", m_bowlPosition);
    v("m_proton", m_proton);
    v("m_stove", m_stove);
    v("m_bowl", m_bowl);
    v("m_blenderObject", m_blenderObject);
    v("m_completeBaking", m_completeBaking);
    v("m_recipesManager", m_recipesManager);
    v("m_switchOffHelper", m_switchOffHelper);
    v("m_switch", m_switch);
}

void MotherMissionBaking::Awake() {
    instance = Ref<MotherMissionBaking>(this);
    m_camera = engine::Camera::Main();
}

void MotherMissionBaking::OnEnable() {
    // The listener below captures a bare this, so OnDisable has to remove it before the step can
    // go away.
    KitchenStep::OnEnable();
    EventAggregator::AddListener<EventsContainer::OnLightOff>(
        this, [this](const EventsContainer::OnLightOff&) { EndQuest(); });
}

void MotherMissionBaking::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnLightOff>(this);
}

bool MotherMissionBaking::ProtonIsSelected() const {
    return m_proton && m_proton->IsSelected();
}

// The bowl calls this once it stands in the fridge, so that its next move leads to the pouring
// place. Only x and y are passed on.
void MotherMissionBaking::SetNewTargetBowlPosition() {
    if (!m_bowl || !m_bowlPosition) return;
    const engine::Vector3 p = m_bowlPosition->Position();
    m_bowl->SetTargetPosition(p.x, p.y);
}

void MotherMissionBaking::Mission() {
    // The four objects are checked together before anything moves, so a missing one leaves the
    // step unstarted instead of half armed.
    if (!m_camera || !m_stove || !m_proton || !m_bowl) {
        engine::Log::Error("MotherMissionBaking: the camera, oven, tray or bowl is missing.");
        return;
    }
    tw::Move(m_camera->GetTransform(), {0.5f, 0, -10}, 1.5f);
    Say("ts_dz-251");
    m_stove->clickAllowed = true;
    m_proton->clickAllowed = true;
    m_bowl->clickAllowed = true;
    Ref<MotherMissionBaking> self(this);
    // Pan, cloud and oven hint wait for the zoom. Without a camera controller the same action runs
    // at once, so the oven still gets its handler.
    auto afterZoom = engine::Action<>([self] {
        if (!self || self->IsEnd()) return;
        if (self->m_border) {
            const engine::Vector3 b = self->m_border->Position();
            self->PanCamera({-50, 0}, {b.x, b.y}, {15, 0}, 1.5f);
        }
        Kitchen::CloudShow(1, 1);
        if (self->m_stove)
            self->m_stove->OnStoveOpen = engine::Action<>(self.Get(), &MotherMissionBaking::BakingHelper);
    });
    if (CameraController::instance)
        CameraController::instance->Zoom(5, 1.5f, afterZoom);
    else
        afterZoom();
}

void MotherMissionBaking::BakingHelper() {
    if (m_stove) Kitchen::CloudShow(1, m_stove->IsOpen() ? 3 : 1);
}

// Called from the bowl's pouring animation. From here on the oven's callback starts the baking
// instead of changing the hint.
void MotherMissionBaking::DoughAction() {
    if (!m_proton || !m_stove) return;
    m_proton->EnableDough();
    m_proton->clickAllowed = true;
    m_stove->OnStoveOpen = engine::Action<>(this, &MotherMissionBaking::StartBaking);
}

void MotherMissionBaking::StartBaking() {
    // The callback can come while the oven is open. That call is let pass with the handler still
    // set, so a later one with the oven closed starts the baking.
    if (!m_stove || m_stove->IsOpen()) return;
    m_stove->clickAllowed = false;
    Kitchen::CloudHide();
    // Cleared so that a further oven callback cannot start the baking a second time.
    m_stove->OnStoveOpen = nullptr;
    Ref<MotherMissionBaking> self(this);
    Kitchen::AfterRealtime(*this, 1.5f, [self] {
        if (!self) return;
        self->Say("ts_dz-252");
        // Say has just replaced m_Voice, so its time is that of the new line. Without a voice the
        // wait is 0.1 + 0.4 = 0.5.
        const float wait = (self->m_Voice ? static_cast<float>(*self->m_Voice) : 0.1f) + 0.4f;
        Kitchen::AfterRealtime(*self, wait, [self] {
            if (self) self->OpenPanel();
        });
    });
}

void MotherMissionBaking::OpenPanel() {
    auto recipe = m_recipesManager ? m_recipesManager->CurrentRecipe : Ref<Recipe>();
    if (!recipe || !m_completeBaking) {
        engine::Log::Error("MotherMissionBaking: no chosen recipe or no baking panel.");
        // With nothing to bake the panel is skipped and the step goes on, so the child is not left
        // with a closed oven.
        BakingComplete();
        return;
    }
    // The panel finds its goods by this name, so the goods group and the saucer's recipe entry
    // must bear the same name as the recipe object.
    m_completeBaking->ShowMinigamePanel(recipe->Name());
    recipe->HideProducts();
}

void MotherMissionBaking::BakingComplete() {
    if (m_blenderObject) m_blenderObject->SetActive(false);
    Ref<MotherMissionBaking> self(this);
    // Handed to the recipe to run after its show, or run directly when there is no recipe, so Mom
    // sets out either way.
    auto walk = engine::Action<>([self] {
        if (!self) return;
        tw::DelayedCall(1.5f, [self] {
            if (!self || self->IsEnd()) return;
            auto mom = Characters::Mother::instance;
            if (!mom || !self->m_motherFinishPosition) {
                engine::Log::Error("MotherMissionBaking: Mom or her finish place is missing.");
                self->MotherAtTheEnd();
                return;
            }
            mom->SetMoveSpeed(3, 0).SetTarget(*self->m_motherFinishPosition).Play();
            // This handler is kept by Mom, not by the step, so it holds the step weakly and does
            // nothing once the step is gone or ended.
            mom->OnComplete([weak = Kitchen::Weak(*self)] {
                auto step = Kitchen::Lock(weak);
                if (step && !step->IsEnd()) step->MotherAtTheEnd();
            });
        }).SetTarget(*self);
    });
    auto recipe = m_recipesManager ? m_recipesManager->CurrentRecipe : Ref<Recipe>();
    if (recipe)
        recipe->ShowCompleteBakingRecipe(walk);
    else
        walk();
}

// Also reached when Mom or her place is missing, since the switch is made tappable only here and
// the step could not end without it.
void MotherMissionBaking::MotherAtTheEnd() {
    if (m_switch) {
        HelperTutorial::Show(2.2f, HelperType::Tap, std::string("ts_dz-21"), std::nullopt, std::string(),
                             {m_switch->GetTransform().Position()});
        m_switch->SetClick(true);
    }
    if (m_switchOffHelper) m_switchOffHelper->Helper();
    Say("ts_dz-20");
}

void MotherMissionBaking::LightOff() {
    // Further taps on the switch are ignored, so the light is put out once per step.
    if (m_LightOff) return;
    m_LightOff = true;
    HelperTutorial::Stop();
    if (LampLightControl::instance)
        LampLightControl::instance->DisableLight();
    else
        engine::Log::Error("MotherMissionBaking: the kitchen has no light control.");
}

void MotherMissionBaking::EndQuest() {
    engine::Store().SetInt(engine::EnumInfo<Enums::Characters>::Name(Enums::Characters::Mom) + "Sleep", 1);
    // A kill in the dark must not wake her again.
    Zell::NextFrameCall::SavePrefs();
    Ref<MotherMissionBaking> self(this);
    // Only the ending waits; the sleep flag is already stored by then and does not depend on this
    // call.
    tw::DelayedCall(2, [self] {
        if (self) self->EndOnce();
    }).SetTarget(*this);
}
