/*
 * Runs a ride scene from the visitor's arrival to the scene's end. AttractionMissionController
 * spawns the visitor in Awake, and Mission enables the buffered ride, places camera and visitor
 * and offers the play buttons once the voice is over. A button's static LoadAttraction event
 * selects a ride, whose SeatCharacter starts the visitor's animation; that animation's events then
 * seat the visitor and activate the ride. From the selection on, the controller steps the ride
 * each Update, until UnloadAttraction schedules End. The fountain and palace classes add behaviour
 * of their own.
 */
#include "game/dreams/attractions/attraction_base.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/events/scene_event.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/resources/assets.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/core/buffer_manager.h"
#include "game/frame/animation_events.h"
#include "game/frame/character.h"
#include "game/frame/layer_controller.h"
#include "game/telemetry/small_banner_manager.h"
#include "game/widgets/popup_particle.h"
#include "game/widgets/room_props.h"

ENGINE_COMPONENT(AttractionCharacterSpawner, "AttractionCharacterSpawner");
ENGINE_COMPONENT(AttractionBase, "AttractionBase");
ENGINE_COMPONENT(GUIAttraction, "GUIAttraction");
ENGINE_COMPONENT(AttractionSelectButton, "AttractionSelectButton");
ENGINE_COMPONENT(AttractionMissionController, "AttractionMissionController");
ENGINE_COMPONENT(AttractionFountain, "AttractionFountain");
ENGINE_COMPONENT(AttractionPalace, "AttractionPalace");
ENGINE_METHOD(AttractionBase, Deactivate);
ENGINE_METHOD(AttractionMissionController, UnloadAttraction);
ENGINE_METHOD(AttractionMissionController, LoadAttraction);
ENGINE_METHOD(GUIAttraction, EnablePlayButtons);
ENGINE_METHOD(GUIAttraction, DisablePlayButtons);
ENGINE_METHOD(GUIAttraction, CompleteAttraction);
ENGINE_METHOD(AttractionFountain, FountainClick);
ENGINE_METHOD(AttractionFountain, EnableFountainClick);

engine::Ref<AttractionMissionController> AttractionMissionController::Instance;
engine::Event<Enums::Attraction> AttractionSelectButton::LoadAttraction;
// Both statics outlive any one scene, so the reset drops the controller handle and whatever
// handlers are still attached to the event.
ENGINE_STATIC_RESET([] {
    AttractionMissionController::Instance.Reset();
    AttractionSelectButton::LoadAttraction.Clear();
});

namespace tw = engine::tween;

// ---- visitor ----

void AttractionCharacterSpawner::Fields(engine::FieldVisitor& v) {
    v("m_tibbyStarTemplate", m_tibbyStarTemplate);
    v("m_starZinnieTemplate", m_starZinnieTemplate);
}

// Returns an empty handle, with a logged error, when the template is missing or its copy has no
// Character; callers must test the result.
engine::Ref<Character> AttractionCharacterSpawner::SpawnCharacter(Enums::Characters character) {
    // Only Zinnie has a separate template; every other character value falls back to
    // m_tibbyStarTemplate.
    const auto& tpl = character == Enums::Characters::Zinnie ? m_starZinnieTemplate : m_tibbyStarTemplate;
    if (!tpl) {
        engine::Log::Error("AttractionCharacterSpawner on '" + Name() + "': no visitor template for " +
                           engine::EnumInfo<Enums::Characters>::ToString(character));
        return {};
    }
    auto copy = engine::Instantiate(*tpl);
    auto visitor = copy ? copy->GetComponent<Character>() : engine::Ref<Character>();
    if (!visitor)
        engine::Log::Error("AttractionCharacterSpawner on '" + Name() + "': the visitor has no Character");
    return visitor;
}

// ---- ride base ----

void AttractionBase::Fields(engine::FieldVisitor& v) {
    v("TargetCharacterPosition", TargetCharacterPosition);
    v("SitCharacterPosition", SitCharacterPosition);
    v("m_fakeProccess", m_fakeProccess);
}

// Prepares the ride in one of two ways. With m_fakeProccess set it needs no controller or visitor
// and activates at once. Otherwise it takes the controller's visitor and hooks two of its
// animation events, so activation waits for the animation. The controller must have spawned the
// visitor by then, or the ride stops at the error below.
void AttractionBase::Start() {
    if (!m_fakeProccess) {
        if (auto controller = AttractionMissionController::GetInstance())
            m_character = controller->AttractionCharacter;
    }
    // Init runs after the visitor is fetched but before its animator is looked up, so it may use
    // m_character if set, but not m_characterAnimator.
    Init();
    if (m_fakeProccess) {
        Activate();
        return;
    }
    if (!m_character) {
        engine::Log::Error("Attraction '" + Name() + "' has no visitor to seat");
        return;
    }
    m_characterAnimator = m_character->GetSceneObject().GetComponentInChildren<engine::anim::Animator>(true);
    auto& events = m_character->AnimationEventHandler;
    if (!events) {
        engine::Log::Error("Attraction '" + Name() + "': the visitor has no AnimationEventHandler");
        return;
    }
    // A ride runs once per scene, so its visitor's two events are free.
    events->AddEvent("SeatToAttractionPlace", engine::Action<>(this, &AttractionBase::SeatToAttractionPlace));
    events->AddEvent("ActivateAttraction", engine::Action<>(this, &AttractionBase::Activate));
}

void AttractionBase::Update() {
    // Only a ride with m_fakeProccess steps itself; a ride chosen by the player is stepped by the
    // controller's Update, and doing both would advance it twice a frame.
    if (m_fakeProccess) ProcessAttraction();
}

// Only sets the trigger. Seating and activation follow from the events hooked in Start, so without
// an animator this call does nothing.
void AttractionBase::SeatCharacter() {
    if (m_characterAnimator) m_characterAnimator->SetTrigger("A_Appearance");
}

void AttractionBase::SeatToAttractionPlace() {
    if (!m_character) return;
    engine::Transform& visitor = m_character->GetTransform();
    // The burst is placed before the visitor moves, so it appears where the visitor stood and not
    // at the seat.
    HeartBurst(visitor.Position());
    if (SitCharacterPosition) {
        // The parent is set first because the local scale is relative to it; the position is then
        // copied from the seat. Without a seat the visitor stays where it is, but its layer is
        // still set below.
        visitor.SetParent(SitCharacterPosition.Get());
        visitor.SetLocalScale({1, 1, 1});
        visitor.SetPosition(SitCharacterPosition->Position());
    }
    SetCharacterLayer(*m_character);
}

void AttractionBase::LayerVisitor(Character& character, int order, bool highest) {
    LayerController::SetOrderInLayer(
        character.GetSceneObject(), order,
        highest ? LayerController::LayerDirection::Max : LayerController::LayerDirection::Min);
}

void AttractionBase::ForceBanner() {
    SmallBannerManager::ShowBanner();
}

void AttractionBase::HeartBurst(engine::Vector3 at) {
    auto burst = PopUpParticle::Play(at, 0, false);
    if (burst) burst->GetTransform().SetLocalScale({4, 4, 4});
}

// ---- play and finish buttons ----

void GUIAttraction::Fields(engine::FieldVisitor& v) {
    v("m_playButtons", m_playButtons);
    v("m_finishButton", m_finishButton);
}

void GUIAttraction::EnablePlayButtons() {
    if (m_playButtons) m_playButtons->SetActive(true);
}

// Swaps the play buttons for a finish button that appears after a delay of 10, giving the ride
// time to run before it can be ended by hand.
void GUIAttraction::DisablePlayButtons() {
    if (m_playButtons) m_playButtons->SetActive(false);
    // Drops a call still pending from an earlier press, so at most one is waiting.
    m_showFinish.Kill();
    engine::Ref<GUIAttraction> self(this);
    m_showFinish = tw::DelayedCall(
        10,
        [self] {
            if (self && self->m_finishButton) self->m_finishButton->SetActive(true);
        },
        true);
}

void GUIAttraction::CompleteAttraction() {
    if (m_finishButton) m_finishButton->SetActive(false);
}

// Cancels the pending call so that it does not fire for a destroyed object.
void GUIAttraction::OnDestroy() {
    m_showFinish.Kill();
}

void AttractionSelectButton::Fields(engine::FieldVisitor& v) {
    // The inherited button fields go to the visitor first; without this call they would be
    // skipped.
    WorldSpaceButton::Fields(v);
    v("AttractionType", AttractionType);
    v("OnSelectAttraction", OnSelectAttraction);
}

void AttractionSelectButton::OnClick() {
    OnSelectAttraction.Invoke();
    // This event is static, so the controller hears every button without holding a reference to
    // it. The button's own event has already run by now.
    LoadAttraction.Invoke(AttractionType);
}

// ---- ride scene step ----

void AttractionMissionController::Fields(engine::FieldVisitor& v) {
    v("m_guiAttraction", m_guiAttraction);
    v("m_attractions", m_attractions);
    v("m_attractionsPosition", m_attractionsPosition);
    v("m_characterSpawner", m_characterSpawner);
}

// Searches the scene when no controller is recorded, which covers a call made before Awake; a
// controller found that early may not have its visitor yet.
engine::Ref<AttractionMissionController> AttractionMissionController::GetInstance() {
    if (!Instance) Instance = engine::FindObjectOfType<AttractionMissionController>(true);
    return Instance;
}

// The visitor is spawned here and not in Mission, so that it exists when the ride's Start asks for
// it.
void AttractionMissionController::Awake() {
    Instance = engine::Ref<AttractionMissionController>(this);
    const auto who = Zell::BufferManager::GetVar<Enums::Characters>(AttractionBuffer::kCharacter,
                                                                    Enums::Characters::TibbyStar);
    if (m_characterSpawner)
        AttractionCharacter = m_characterSpawner->SpawnCharacter(who);
    else
        engine::Log::Error("AttractionMissionController on '" + Name() + "' has no character spawner");
}

void AttractionMissionController::OnEnable() {
    MissionBase::OnEnable();
    // The action is kept in a member so that OnDisable can remove the same one it added here.
    m_loadHandler = engine::Action<Enums::Attraction>(this, &AttractionMissionController::LoadAttraction);
    AttractionSelectButton::LoadAttraction.Add(m_loadHandler);
}

void AttractionMissionController::OnDisable() {
    AttractionSelectButton::LoadAttraction.Remove(m_loadHandler);
}

void AttractionMissionController::OnDestroy() {
    // Cancels the delayed End if the controller goes away during the wait.
    m_endCall.Kill();
}

// Sets the stage: picks the ride, moves the camera and visitor to it, then plays the voice that
// leads to the play buttons. Each scene reference is tested, so a missing one skips its own step
// and the rest still runs.
void AttractionMissionController::Mission() {
    m_camera = engine::Camera::Main();
    const int count = static_cast<int>(m_attractions.size());
    m_currentAttraction = static_cast<int>(Zell::BufferManager::GetVar<Enums::Attraction>(
        AttractionBuffer::kAttraction, Enums::Attraction::Train));
    // With five rides, a stored value of 7 is logged and becomes 0. With no rides at all, 0 is out
    // of range too, which is why the next step checks count again before indexing.
    if (m_currentAttraction < 0 || m_currentAttraction >= count) {
        engine::Log::Error("AttractionMissionController: no ride " + std::to_string(m_currentAttraction) +
                           " in the scene; the first one opens");
        m_currentAttraction = 0;
    }
    auto ride = count ? m_attractions[m_currentAttraction] : engine::Ref<AttractionBase>();
    if (ride) ride->SetEnabled(true);
    // The positions are a list separate from the rides and may be shorter, so the index is checked
    // against its size as well.
    if (m_camera && m_currentAttraction < static_cast<int>(m_attractionsPosition.size()) &&
        m_attractionsPosition[m_currentAttraction]) {
        const engine::Vector3 p = m_attractionsPosition[m_currentAttraction]->Position();
        // Only x and y follow the ride; z is fixed at -10 whatever the marker holds.
        m_camera->GetTransform().SetPosition({p.x, p.y, -10});
    }
    if (AttractionCharacter) {
        engine::Transform& visitor = AttractionCharacter->GetTransform();
        // Detached from any parent, so the local scale of 1 set below is also its scale in the
        // world.
        visitor.SetParent(nullptr);
        LayerController::SetOrderInLayer(AttractionCharacter->GetSceneObject(), 55);
        visitor.SetLocalScale({1, 1, 1});
        if (ride && ride->TargetCharacterPosition)
            visitor.SetPosition(ride->TargetCharacterPosition->Position());
        AttractionCharacter->YesAnim();
    }
    m_Voice = Zell::Audio::AudioControllerBase::PlayVoice("ts_dz-146", 1, false);
    // A member action: the voice's handle must not keep the step alive.
    engine::Action<> showButtons(this, &AttractionMissionController::ShowPlayButtons);
    // Without a voice there is no completion to wait for, so the buttons must be shown directly or
    // they would never appear.
    if (m_Voice)
        m_Voice->OnComplete(showButtons);
    else
        ShowPlayButtons();
}

void AttractionMissionController::ShowPlayButtons() {
    // The voice may finish after a ride has been chosen; the second test keeps the buttons from
    // coming back then.
    if (m_guiAttraction && !m_selectedAttraction) m_guiAttraction->EnablePlayButtons();
}

void AttractionMissionController::LoadAttraction(Enums::Attraction type) {
    const int index = static_cast<int>(type);
    // The first valid choice wins: later clicks are ignored, as are indexes outside the list.
    if (m_selectedAttraction || index < 0 || index >= static_cast<int>(m_attractions.size())) return;
    if (!m_attractions[index]) return;
    // Update starts stepping the ride from this assignment on, before the visitor is seated, so
    // ProcessAttraction must cope with a ride that is not yet active.
    m_selectedAttraction = m_attractions[index];
    m_selectedAttraction->SeatCharacter();
    if (m_guiAttraction) m_guiAttraction->DisablePlayButtons();
}

void AttractionMissionController::Update() {
    // The selection is not cleared at the end of a ride, so stepping continues through the delay
    // in UnloadAttraction.
    if (m_selectedAttraction) m_selectedAttraction->ProcessAttraction();
}

void AttractionMissionController::UnloadAttraction() {
    // The slide and the finish button may both end the ride: one end, one scene change.
    if (m_unloading) return;
    m_unloading = true;
    if (m_guiAttraction) m_guiAttraction->CompleteAttraction();
    engine::Ref<AttractionMissionController> self(this);
    // End waits 1.8 after the finish button is hidden. The handle is stored so that OnDestroy can
    // cancel it.
    m_endCall = tw::DelayedCall(
        1.8f,
        [self] {
            if (self) self->End();
        },
        true);
}

// ---- fountain and palace ----

void AttractionFountain::Fields(engine::FieldVisitor& v) {
    v("m_bird", m_bird);
    v("m_needClick", m_needClick);
}

// Must come before OnEnable, which registers on the handler found here.
void AttractionFountain::Awake() {
    if (m_bird) m_birdAnimationEventHandler = m_bird->GetSceneObject().GetComponent<AnimationEventHandler>();
}

void AttractionFountain::OnEnable() {
    // The key test avoids adding the event twice when it is already registered.
    if (m_birdAnimationEventHandler && !m_birdAnimationEventHandler->HasEventWithKey("BirdGoFromScreen"))
        m_birdAnimationEventHandler->AddEvent(
            "BirdGoFromScreen", engine::Action<>(this, &AttractionFountain::EnableFountainClick));
}

void AttractionFountain::OnDisable() {
    if (m_birdAnimationEventHandler) m_birdAnimationEventHandler->RemoveEvent("BirdGoFromScreen");
}

void AttractionFountain::Start() {
    m_actionItemBase = GetSceneObject().GetComponent<FunTouchItem>();
    m_clickCount = 0;
}

// Counts clicks up to m_needClick and then sends the bird off. With a value of 3, the first two
// clicks only count, the third blocks further clicks and calls GetOut, and later calls return at
// the first test.
void AttractionFountain::FountainClick() {
    if (m_clickCount >= m_needClick) return;
    ++m_clickCount;
    if (m_clickCount < m_needClick) return;
    if (m_actionItemBase) m_actionItemBase->SetClick(false);
    if (m_bird) m_bird->GetOut();
}

// Runs on the bird's BirdGoFromScreen event and makes the touch item clickable again. m_clickCount
// keeps its final value, so the bird is not sent off a second time.
void AttractionFountain::EnableFountainClick() {
    if (m_actionItemBase) m_actionItemBase->SetClick(true);
    if (m_bird) m_bird->GetSceneObject().SetActive(false);
}

// Gives the animators random Offset values between 0 and 1 so that the parts do not move in step.
// The loop stops at the smaller of the child and animator counts: four children with three
// animators give three passes.
void AttractionPalace::Start() {
    auto animators = GetSceneObject().GetComponentsInChildren<engine::anim::Animator>(true);
    const int parts = GetTransform().ChildCount();
    for (int i = 0; i < parts && i < static_cast<int>(animators.size()); ++i)
        if (animators[i]) animators[i]->SetFloat("Offset", engine::Random::Range(0.0f, 1.0f));
}
