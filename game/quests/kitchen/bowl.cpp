/*
 * Moves the bowl between fridge, mixer and baking tray, and runs the mixer. A first tap with the
 * fridge open puts the bowl inside; later taps pour the dough once the tray is selected. The
 * blender borrows the bowl, hangs it on its mixer bone for four animation rounds and raises
 * OnEndAnimation, which sends the bowl back. Product::OnComplete is static and shared by all
 * products, so handlers are added just before a move and take themselves off when called.
 */
#include "game/quests/kitchen/bowl.h"

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/audio/playing_sound.h"
#include "game/frame/layer_controller.h"
#include "game/quests/kitchen/baking_step.h"
#include "game/quests/kitchen/fridge_step.h"
#include "game/quests/kitchen/kitchen_common.h"

namespace tw = engine::tween;
using engine::Ref;

ENGINE_COMPONENT(Bowl, "Bowl");
ENGINE_COMPONENT(Blender, "Blender");
ENGINE_METHOD(Bowl, ProtonAction);
ENGINE_METHOD(Bowl, EnableDoughInBowl);
ENGINE_METHOD(Bowl, SetStartPosition);

// Carries no sender: each enabled bowl hears the end of any blender's mixing.
engine::Event<> Blender::OnEndAnimation;
ENGINE_STATIC_RESET([] { Blender::OnEndAnimation.Clear(); });

namespace {
void Effect(const char* name) {
    Zell::AudioController::PlaySound(name, Zell::StreamGroup::FX, 1, false);
}
}  // namespace

// ---- the bowl ----

void Bowl::Fields(engine::FieldVisitor& v) {
    Product::Fields(v);
    v("m_doughObject", m_doughObject);
    v("m_firstStageComplete", m_firstStageComplete);
}

void Bowl::OnEnable() {
    Blender::OnEndAnimation.Add(engine::Action<>(this, &Bowl::EndBlenderAction));
}

void Bowl::OnDisable() {
    Blender::OnEndAnimation.Remove(engine::Action<>(this, &Bowl::EndBlenderAction));
}

// ShowTimer normally takes itself off the shared event. This covers a bowl destroyed between the
// tap and its arrival in the fridge.
void Bowl::OnDestroy() {
    Product::OnComplete.Remove(ShowTimerAction());
}

engine::Action<> Bowl::ShowTimerAction() {
    return engine::Action<>(this, &Bowl::ShowTimer);
}

// The pouring animation raises this event, which passes the moment on to the listeners of
// DoughAction, the baking step among them.
void Bowl::RegisterDough() {
    AddAnimationEvent("EnableDough", engine::Action<>(engine::ActionKey(this, "EnableDough"),
                                                      [weak = Kitchen::Weak(*this)] {
                          auto self = Kitchen::Lock(weak);
                          if (!self) return;
                          self->DoughAction.Invoke();
                          Effect("testo");
                      }));
}

void Bowl::Init() {
    clickAllowed = true;
    ShowWishCloud(false);
    m_motherMissionCompleteCooking = Kitchen::StepInstance(MotherMissionCompleteCooking::instance);
    Kitchen::CloudShow(1, 0);
    if (auto cooking = m_motherMissionCompleteCooking) {
        cooking->SetFridgeAction(engine::Action<>(engine::ActionKey(this, "FridgeOpened"),
                                                  [step = Kitchen::Weak(*cooking)] {
            auto fridge = Kitchen::Lock(step);
            // The action can also come with the fridge closed; the voice line is meant for the
            // open one.
            if (!fridge || !fridge->FridgeIsOpen()) return;
            Zell::Audio::AudioControllerBase::PlayVoice("ts_dz-248", 1, false);
            fridge->EnableFridge(false);
            Kitchen::CloudShow(0, 0);
        }));
    }
    RegisterDough();
}

// m_firstStageComplete chooses the job: false means into the fridge, true means onto the tray. A
// tap that does not fit the state of fridge or tray changes nothing.
void Bowl::Action() {
    if (!m_firstStageComplete) {
        auto cooking = Kitchen::StepInstance(MotherMissionCompleteCooking::instance);
        if (!cooking || !cooking->FridgeIsOpen()) return;
        m_motherMissionCompleteCooking = cooking;
        cooking->EnableFridge(false);
        // Added before the hop starts, so it is in place whenever the completion comes.
        Product::OnComplete.Add(ShowTimerAction());
        ClickAction(false, 0.7f);
        return;
    }
    auto baking = Kitchen::StepInstance(MotherMissionBaking::instance);
    if (!baking || !baking->ProtonIsSelected()) return;
    // The step must be listening before ProtonAction starts the animation, whose event invokes
    // DoughAction.
    DoughAction.Add(engine::Action<>(baking.Get(), &MotherMissionBaking::DoughAction));
    ProtonAction();
}

void Bowl::ClickAction(bool moveBack, float scaleMultiplier) {
    clickAllowed = false;
    Burst(0.32f);
    Ref<Bowl> self(this);
    // With a start scale of 1 and a multiplier of 0.7 the bowl ends at 0.7.
    const engine::Vector3 grown = m_startScale * scaleMultiplier;
    Hop(m_targetPosition, grown, 0.5f, {}, [self, moveBack, grown] {
        if (!self) return;
        if (moveBack) {
            self->HopBackLater(grown, [self] {
                if (self) self->Finish();
            });
            return;
        }
        // The order matters: the target first falls back to the start place, and the baking step
        // then overwrites it with the pouring place. The other way round the new target would be
        // lost.
        self->m_targetPosition = self->m_startPosition;
        self->Finish();
        if (!self->m_firstStageComplete) {
            // A minigame bowl stops here: its first stage stays open, and neither the baking step
            // nor the fridge is called.
            if (self->IsMinigameProduct) return;
            if (auto baking = Kitchen::StepInstance(MotherMissionBaking::instance)) baking->SetNewTargetBowlPosition();
            self->m_firstStageComplete = true;
        }
        if (auto cooking = Kitchen::StepInstance(MotherMissionCompleteCooking::instance)) cooking->CloseFridge();
    });
}

void Bowl::ShowTimer() {
    // Comes off first because the event is shared; otherwise the next product to finish would run
    // this again.
    Product::OnComplete.Remove(ShowTimerAction());
    auto cooking = Kitchen::StepInstance(MotherMissionCompleteCooking::instance);
    if (cooking) {
        // Set before CloseFridge so that the closing already finds this action. It clears itself
        // at its end and so serves one closing only.
        cooking->SetFridgeAction(engine::Action<>(engine::ActionKey(this, "Placed"),
                                                  [bowl = Kitchen::Weak(*this), step = Kitchen::Weak(*cooking)] {
            auto self = Kitchen::Lock(bowl);
            auto fridge = Kitchen::Lock(step);
            if (fridge) fridge->EnableFridge(false);
            if (self) LayerController::SetOrderInLayer(self->GetSceneObject(), 0, LayerController::LayerDirection::Min);
            if (fridge) fridge->ClearFridgeAction();
        }));
        cooking->CloseFridge();
    }
    OnPlacedInFridge.Invoke();
}

void Bowl::ProtonAction() {
    Kitchen::CloudHide();
    clickAllowed = false;
    auto& t = GetTransform();
    t.SetEulerAngles({0, 0, 0});
    LayerController::SetOrderInLayer(GetSceneObject(), 300, LayerController::LayerDirection::Min);
    const engine::Vector3 pour{m_targetPosition.x, m_targetPosition.y, 0};
    Burst(0.32f);
    // The present scale is kept, not the start scale. A bowl standing at 0.7 shrinks to 0.35,
    // jumps to the pouring place while small, and grows back to 0.7.
    const engine::Vector3 remembered = t.LocalScale();
    // For a minigame bowl the dough event is registered here, ahead of the animation that raises
    // it.
    if (IsMinigameProduct) RegisterDough();
    Ref<Bowl> self(this);
    m_Hop = tw::NewSequence();
    m_Hop.Append(ScaleTo(remembered * 0.5f, 0.5f))
        .AppendCallback([self, pour] {
            if (!self) return;
            if (self->IsMinigameProduct) Effect("pop");
            self->GetTransform().SetPosition(pour);
            self->PlayAnimation();
        })
        .Append(ScaleTo(remembered, 0.5f));
}

void Bowl::AfterEndAnimation() {
    Burst(0);
    GetTransform().SetPosition(m_startPosition);
    // The bowl is hidden by zero scale and stays active, so its handler on the blender's event is
    // not removed by OnDisable.
    GetTransform().SetLocalScale({0, 0, 0});
    Product::OnComplete.Invoke();
    if (!IsMinigameProduct) Kitchen::CloudShow(1, 1);
}

void Bowl::EnableDoughInBowl() {
    if (auto renderer = GetSceneObject().GetComponent<engine::SpriteRenderer>()) renderer->SetEnabled(false);
    if (m_doughObject) m_doughObject->SetActive(true);
}

void Bowl::SetStartPosition(bool /*local*/) {
    // Takes the world position whatever the argument says; later returns of the bowl lead here.
    m_startPosition = GetTransform().Position();
}

// The blender passes in what should follow, and it runs only when the bowl has arrived. An empty
// action is allowed.
void Bowl::BlenderAction(engine::Vector2 bowlPosition, engine::Action<> blenderAnimation) {
    clickAllowed = false;
    Kitchen::CloudHide();
    Burst(0.32f);
    Hop({bowlPosition.x, bowlPosition.y, 0}, m_startScale * 0.75f, 0.5f, {}, [blenderAnimation] {
        if (blenderAnimation) blenderAnimation();
    });
}

void Bowl::EndBlenderAction() {
    // This completion is the bowl's own, and it is what brings the blender to OnCompleteMixed.
    HopBackLater(m_startScale, [] { Product::OnComplete.Invoke(); });
}

// ---- the blender ----

void Blender::Fields(engine::FieldVisitor& v) {
    Product::Fields(v);
    v("bowl", bowl);
    v("m_bowlHandler", m_bowlHandler);
    v("m_mixerBone", m_mixerBone);
}

engine::Action<> Blender::CompleteAction() {
    return engine::Action<>(this, &Blender::OnCompleteMixed);
}

void Blender::OnDestroy() {
    Product::OnComplete.Remove(CompleteAction());
}

void Blender::Action() {
    m_animationCycles = 0;
    clickAllowed = false;
    if (!bowl || !m_bowlHandler) {
        engine::Log::Error("Blender " + Name() + " has no bowl or bowl place.");
        return;
    }
    // Added only after the checks, so a blender without bowl or place leaves no handler on the
    // shared event.
    Product::OnComplete.Add(CompleteAction());
    const engine::Vector3 at = m_bowlHandler->Position();
    bowl->BlenderAction({at.x, at.y}, engine::Action<>(this, &Blender::MixedBowl));
}

void Blender::MixedBowl() {
    // As a child of the bone the bowl follows the mixer's movement.
    if (bowl && m_mixerBone) bowl->GetTransform().SetParent(m_mixerBone.Get());
    if (m_animator) m_animator->SetBool("Idle", false);
    m_mixerSound = Zell::AudioController::PlaySound("mixer", Zell::StreamGroup::FX, 1, true);
    PlayAnimation();
}

void Blender::AfterEndAnimation() {
    // Called at the end of each round: the first three only count, the fourth ends the mixing.
    if (++m_animationCycles < 4) return;
    if (m_mixerSound) m_mixerSound->Stop();
    if (m_animator) m_animator->SetBool("Idle", true);
    m_animationCycles = 0;
    // The bowl must leave the bone before the event, because its way back starts inside that call.
    if (bowl) bowl->GetTransform().SetParent(GetTransform().Parent());
    OnEndAnimation.Invoke();
}

void Blender::OnCompleteMixed() {
    // Must come before the Invoke below: it raises the same event, and a handler still on it would
    // call itself again without end.
    Product::OnComplete.Remove(CompleteAction());
    Product::OnComplete.Invoke();
    PlayOnEndAction();
}
