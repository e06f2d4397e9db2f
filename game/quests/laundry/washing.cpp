/*
 * Takes the shirt through the wash, from its hop out of place to the end of the drum's run.
 * Mission starts the shirt's hop and Mom's walk together; once she arrives, AtTheMachine sends the
 * shirt into the drum and opens the panel. The panel's completion action starts WashMachine's
 * coroutine, and the coroutine's own completion action ends the step. Where the shirt, a position
 * or the panel is missing, that stage is skipped and the next one follows directly.
 */
#include "game/quests/laundry/washing.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/time/time.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_controller_base.h"
#include "game/frame/characters.h"
#include "game/frame/layer_controller.h"
#include "game/quests/kitchen/kitchen_common.h"
#include "game/quests/laundry/wash_panel.h"
#include "game/quests/zinnie/soap_bubbles.h"

using engine::Ref;

ENGINE_COMPONENT(WashMachine, "WashMachine");
ENGINE_COMPONENT(MotherMissionWashClothes, "MotherMissionWashClothes");

namespace {
// Moves value toward target by at most step and stops exactly on it: from 10 toward 12 by 5 gives
// 12, from 3 toward 0 by 5 gives 0. The step must not be negative.
float Toward(float value, float target, float step) {
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}
}  // namespace

// ---- the machine ----

void WashMachine::Fields(engine::FieldVisitor& v) {
    v("m_cylinder", m_cylinder);
    v("m_speedRotation", m_speedRotation);
    v("m_washingTime", m_washingTime);
}

void WashMachine::Start() {
    m_animator = GetSceneObject().GetComponent<engine::anim::Animator>();
}

void WashMachine::AddToWashMachine(engine::Transform& thing) {
    // As a child of the cylinder the thing turns along with it.
    thing.SetParent(m_cylinder.Get());
}

void WashMachine::StartWashing(engine::Action<> onComplete) {
    m_wash = StartCoroutine(Washing(std::move(onComplete)));
    if (InteractiveBubbleController::instance) InteractiveBubbleController::instance->StartSpawn();
}

engine::Routine WashMachine::Washing(engine::Action<> onComplete) {
    // Looks the animator up again in case the wash is started before Start has run.
    if (!m_animator) m_animator = GetSceneObject().GetComponent<engine::anim::Animator>();
    float t = 0;
    m_speed = 0;
    // A third of the full speed per second, so speeding up or slowing down takes about three
    // seconds. With a speed of 360 this is 120: the drum turns at 120 after one second and 360
    // after three.
    const float a = m_speedRotation / 3;
    m_washingSound = Zell::AudioController::PlaySound("washing runnung", Zell::StreamGroup::FX, 1, true);
    if (m_animator) m_animator->SetBool("Washing", true);
    while (t < m_washingTime) {
        const float dt = engine::Time::Delta();
        t += dt;
        // The drum speeds up until second 3, holds its speed, and slows down from second 8, coming
        // to rest near second 11. A shorter m_washingTime cuts the slowdown off, and the speed is
        // then set to 0 at once.
        if (t <= 3) m_speed = Toward(m_speed, m_speedRotation, a * dt);
        if (t >= 8) m_speed = Toward(m_speed, 0, a * dt);
        // Scaled by the frame time, so the turn does not depend on the frame rate.
        if (m_cylinder) m_cylinder->Rotate({0, 0, m_speed * dt});
        co_yield engine::NextFrame;
    }
    m_speed = 0;
    if (m_animator) m_animator->SetBool("Washing", false);
    if (InteractiveBubbleController::instance) InteractiveBubbleController::instance->StopSpawn();
    if (m_washingSound) m_washingSound->Stop();
    // Runs last, when drum, animation, bubbles and sound have been stopped, since the action may
    // end the step.
    if (onComplete) onComplete();
}

// ---- the step ----

void MotherMissionWashClothes::Fields(engine::FieldVisitor& v) {
    v("m_washMinigame", m_washMinigame);
    v("m_washMachine", m_washMachine);
    v("m_tShirt", m_tShirt);
    v("m_tShirtPosition", m_tShirtPosition);
    v("m_tShirtWashPosition", m_tShirtWashPosition);
    v("m_motherPosition", m_motherPosition);
}

void MotherMissionWashClothes::Mission() {
    Zell::Audio::AudioControllerBase::PlayVoice("ts_dz-65", 1, false);
    if (m_tShirt) {
        if (m_tShirtPosition)
            Laundry::PopTo(m_tShirt->GetTransform(), m_tShirtPosition->Position(), {0.25f, 0.3f, false});
        LayerController::SetOrderInLayer(*m_tShirt, 8, LayerController::LayerDirection::Max);
    }
    WalkMom(m_motherPosition.Get(), [weak = Kitchen::Weak(*this)] {
        if (auto self = Kitchen::Lock(weak)) self->AtTheMachine();
    });
}

void MotherMissionWashClothes::AtTheMachine() {
    if (auto mom = Characters::Mother::instance) mom->Rotate();
    Ref<MotherMissionWashClothes> self(this);
    auto inTheDrum = [self] {
        // The hop takes time, so the step is checked again before the shirt goes in.
        if (!self || self->IsEnd()) return;
        // The shirt joins the cylinder after its hop, so the flight is not tied to the drum.
        if (self->m_tShirt && self->m_washMachine) self->m_washMachine->AddToWashMachine(self->m_tShirt->GetTransform());
        // The panel and the machine keep these actions: they hold the step weakly.
        auto wash = [weak = Kitchen::Weak(*self)] {
            auto self = Kitchen::Lock(weak);
            if (!self) return;
            // Without a machine there is nothing to wait for; the step logs the error and ends, so
            // the quest is not left hanging.
            if (!self->m_washMachine) {
                engine::Log::Error("MotherMissionWashClothes has no washing machine.");
                self->EndOnce();
                return;
            }
            // Captures the weak handle again rather than self, so the machine's stored action does
            // not keep the step alive during the wash.
            self->m_washMachine->StartWashing([weak] {
                if (auto step = Kitchen::Lock(weak)) step->EndOnce();
            });
        };
        if (self->m_washMinigame)
            self->m_washMinigame->OpenMinigame(wash);
        else
            wash();
    };
    if (m_tShirt && m_tShirtWashPosition)
        Laundry::PopTo(m_tShirt->GetTransform(), m_tShirtWashPosition->Position(), {0.25f, 0.3f, false}, inTheDrum);
    else
        inTheDrum();
}
