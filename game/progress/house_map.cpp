/*
 * Runs the family map from greeting to scene change. VoiceInMap plays the greeting and then times
 * the spoken hint and the finger hint; its event makes CharacterButtonController choose a member
 * and show the finger there. A tap on a MapCharacter raises OnTapButtonCharacter, on which the
 * controller locks the buttons, and after a short punch the member's scene opens. A member's state
 * from DataManager decides its face, its scene and the light in its window.
 */
#include "game/progress/house_map.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/store/key_value_store.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/scenes/scene_loader.h"
#include "game/frame/data_manager.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/tutorials/finger.h"
#include "game/tutorials/finger_tutorial.h"
#include "game/tutorials/gestures.h"

ENGINE_COMPONENT(MapCharacter, "MapCharacter");
ENGINE_COMPONENT(WindowInHouse, "WindowInHouse");
ENGINE_COMPONENT(HouseOnMap, "HouseOnMap");
ENGINE_COMPONENT(CharacterButtonController, "CharacterButtonController");
ENGINE_COMPONENT(VoiceInMap, "VoiceInMap");
ENGINE_COMPONENT(Game::Quest::Map::Scripts::BlinkAnimation, "Game::Quest::Map::Scripts::BlinkAnimation");
ENGINE_METHOD(VoiceInMap, EnableVoice);
ENGINE_METHOD(VoiceInMap, VoiceHelpPause);
ENGINE_METHOD(VoiceInMap, VoiceHelpPlay);
ENGINE_METHOD(CharacterButtonController, SetInteractable);
ENGINE_METHOD(CharacterButtonController, SetPauseAnimation);
ENGINE_METHOD(CharacterButtonController, ReloadButtons);
ENGINE_METHOD(HouseOnMap, Activate);

Enums::Characters MapCharacter::m_LastClickedCharacter = Enums::Characters::None;
ENGINE_STATIC_RESET([] { MapCharacter::m_LastClickedCharacter = Enums::Characters::None; });

using Game::Scripts::DataManager::DataManager;

// ---- member button ----

void MapCharacter::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_Character", m_Character);
    v("m_MainQuest", m_MainQuest);
    v("m_SleepQuest", m_SleepQuest);
    v("m_Face", m_Face);
    v("m_AwakeFace", m_AwakeFace);
    v("m_DreamFace", m_DreamFace);
    v("m_Zzz", m_Zzz);
    v("m_Handler", m_Handler);
}

void MapCharacter::Awake() {
    // Recorded before any punch, so a tap during a running punch still uses the resting scale.
    if (m_Handler) m_StartHandlerScaleX = m_Handler->LocalScale().x;
}

void MapCharacter::OnEnable() {
    UpdateData();
}

void MapCharacter::UpdateData() {
    m_Mission = DataManager::GetCharacterState(m_Character);
    // Any state other than Default counts as asleep, for the face here and for the scene in
    // GetActiveScene.
    const bool awake = m_Mission == Enums::CharacterMission::Default;
    if (m_Face) {
        const auto& face = awake ? m_AwakeFace : m_DreamFace;
        // If the needed sprite is not set, the face keeps the one it has.
        if (face) m_Face->SetSprite(face);
    }
    if (m_Zzz) m_Zzz->SetActive(!awake);
}

Zell::Scenes MapCharacter::GetActiveScene() {
    // Read afresh, since the state may have changed after the button was enabled; the scene then
    // agrees with the face on show.
    UpdateData();
    return m_Mission == Enums::CharacterMission::Default ? m_MainQuest : m_SleepQuest;
}

Enums::CharacterMission MapCharacter::GetTypeMission() {
    UpdateData();
    return m_Mission;
}

void MapCharacter::Action() {
    // Sent before the punch starts, so the controller has locked the buttons while the animation
    // is still playing.
    EventAggregator::Invoke<EventsContainer::OnTapButtonCharacter>();
    const float x = m_StartHandlerScaleX;
    engine::Ref<MapCharacter> self(this);
    // The scene is looked up when the punch ends, not at the tap. The last clicked member is
    // recorded here too, so a button destroyed during its punch changes neither.
    auto done = [self] {
        if (!self) return;
        Zell::SceneLoader::SwitchToScene(self->GetActiveScene(), -1);
        m_LastClickedCharacter = self->m_Character;
    };
    // Without a handler there is nothing to animate, so the scene opens immediately.
    if (!m_Handler) {
        done();
        return;
    }
    // The strength follows the resting x scale, widening while it flattens: a scale of 2 gives 0.6
    // in x and -0.6 in y.
    m_Punch = engine::tween::PunchScale(*m_Handler, {0.3f * x, -0.3f * x, 0}, 0.3f, 1, 1).OnComplete(done);
}

// ---- houses and windows ----

void WindowInHouse::Fields(engine::FieldVisitor& v) {
    v("m_Window", m_Window);
    v("m_LightOnWindow", m_LightOnWindow);
    v("m_Character", m_Character);
    v("m_Animator", m_Animator);
}

void WindowInHouse::OnEnable() {
    if (!m_Character || !m_Window) return;
    // The window may be enabled before its member, so it refreshes the member's state itself
    // instead of relying on the order.
    m_Character->UpdateData();
    const bool awake = m_Character->m_Mission == Enums::CharacterMission::Default;
    // A sleeping member gets an empty sprite, which leaves the window unlit.
    m_Window->SetSprite(awake ? m_LightOnWindow : engine::Ref<engine::Sprite>());
}

void WindowInHouse::SetActive(bool value) {
    if (m_Animator) m_Animator->SetBool("Active", value);
}

void WindowInHouse::SetPause(bool value) {
    if (m_Animator) m_Animator->SetBool("Pause", value);
}

void WindowInHouse::Blink() {
    if (m_Animator) m_Animator->SetTrigger("Blink");
}

void HouseOnMap::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_WindowsInHouse", m_WindowsInHouse);
    v("m_Active", m_Active);
}

// Always switches on, so repeated calls from the controller change nothing further. Action toggles
// instead, so the first tap after this turns the windows off.
void HouseOnMap::Activate() {
    m_Active = true;
    for (auto& w : m_WindowsInHouse)
        if (w) w->SetActive(true);
}

void HouseOnMap::Action() {
    m_Active = !m_Active;
    for (auto& w : m_WindowsInHouse)
        if (w) w->SetActive(m_Active);
}

void HouseOnMap::SetPause(bool value) {
    for (auto& w : m_WindowsInHouse)
        if (w) w->SetPause(value);
}

// ---- window blinking ----

namespace Game::Quest::Map::Scripts {

void BlinkAnimation::Fields(engine::FieldVisitor& v) {
    v("_blinkElements", _blinkElements);
    v("_interval", _interval);
    v("_delayForRepeat", _delayForRepeat);
    v("_delayAtStart", _delayAtStart);
}

// Builds one endless loop over the windows. With the default delays and three windows they blink
// at 1.2, 1.4 and 1.6 s, and the round ends at 6.6 s. The start delay is part of the loop, so the
// next round's first blink comes at 7.8 s.
void BlinkAnimation::ActivateEffect() {
    // Ends a loop already running, so a repeated call restarts the blinking instead of doubling
    // it.
    Deactivate();
    _sequence = engine::tween::NewSequence();
    _sequence.AppendInterval(_delayAtStart);
    for (auto& window : _blinkElements) {
        // Copied so that the callback owns its own reference and can tell later whether the window
        // still exists.
        engine::Ref<WindowInHouse> w = window;
        _sequence.AppendInterval(_interval);
        _sequence.AppendCallback([w] {
            if (w) w->Blink();
        });
    }
    _sequence.AppendInterval(_delayForRepeat);
    _sequence.SetLoops(-1);
}

void BlinkAnimation::Deactivate() {
    if (_sequence.IsActive()) _sequence.Kill();
}

void BlinkAnimation::OnDisable() {
    // The loop has no end of its own, so it must be killed when the component goes off.
    Deactivate();
}

}  // namespace Game::Quest::Map::Scripts

// ---- voice ----

void VoiceInMap::Fields(engine::FieldVisitor& v) {
    v("_timeForFirstHelp", _timeForFirstHelp);
    v("m_TimeToHelp", m_TimeToHelp);
}

// Starts the greeting after 0.1 s, and the hints when it stops. If no sound comes back there is no
// stop to wait for, so the hints start directly.
void VoiceInMap::EnableVoice() {
    m_Voice.Kill();
    engine::Ref<VoiceInMap> self(this);
    m_Voice = engine::tween::DelayedCall(0.1f, [self] {
        if (!self || !self->IsActiveAndEnabled()) return;
        self->m_PlayingSound = Zell::Audio::AudioControllerBase::PlayVoice("ts_dz-1", 1, false);
        if (!self->m_PlayingSound) {
            self->ActivateVoiceHelp();
            return;
        }
        // Also raised when the greeting is cut by the scene's end; the check keeps it quiet then.
        self->m_PlayingSound->OnStop([self] {
            if (self && self->IsActiveAndEnabled()) self->ActivateVoiceHelp();
        });
    });
}

bool VoiceInMap::HelpLinePlaying() const {
    // The handle is empty before the first start and after a pause, so that is tested before
    // asking whether it runs.
    return !m_HelpLine.IsNone() && m_HelpLine.IsRunning();
}

void VoiceInMap::ActivateVoiceHelp() {
    // A greeting that ends during a pause starts nothing, and a second call cannot add a second
    // hint loop.
    if (!m_IsReadyActivateVoiceHelp || HelpLinePlaying()) return;
    m_HelperCall.Kill();
    engine::Ref<VoiceInMap> self(this);
    // The finger and the spoken line are timed from the same moment. With the defaults the first
    // finger is due at 3 s and the line at 7 s; on later starts both are due at 7 s.
    m_HelperCall = engine::tween::DelayedCall(_isFirstHelp ? _timeForFirstHelp : m_TimeToHelp, [self] {
        if (self) self->OnVoiceHelperStart.Invoke();
    });
    m_HelpLine = StartCoroutine(HelpLine());
    // Cleared only after the delay above has been chosen, so the shorter wait applies to the first
    // start alone.
    _isFirstHelp = false;
}

// Repeats until its coroutine is stopped. The silence is counted from the end of the line, not its
// start, because the loop waits while the sound plays; if no sound comes back it goes straight to
// the next wait.
engine::Routine VoiceInMap::HelpLine() {
    for (;;) {
        co_yield engine::WaitForSeconds{m_TimeToHelp};
        m_VoiceHelp = Zell::Audio::AudioControllerBase::PlayVoice("ts_dz-3", 1, false);
        while (m_VoiceHelp && m_VoiceHelp->IsPlaying()) co_yield engine::NextFrame;
    }
}

void VoiceInMap::VoiceHelpPause() {
    // Blocks ActivateVoiceHelp until VoiceHelpPlay. The greeting itself is not stopped here, so
    // its end may still come during the pause.
    m_IsReadyActivateVoiceHelp = false;
    if (!m_HelpLine.IsNone()) StopCoroutine(m_HelpLine);
    // Emptied so that HelpLinePlaying reports false and VoiceHelpPlay can start a new loop.
    m_HelpLine = {};
    m_HelperCall.Kill();
    if (m_VoiceHelp) m_VoiceHelp->Stop();
}

void VoiceInMap::VoiceHelpPlay() {
    m_IsReadyActivateVoiceHelp = true;
    // Starts the waits from the beginning; time that had passed before the pause is not credited.
    ActivateVoiceHelp();
}

// Stops the pending calls, the loop and both sounds. The ready flag is left alone, so a pause
// still holds after the component is enabled again.
void VoiceInMap::OnDisable() {
    m_Voice.Kill();
    m_HelperCall.Kill();
    if (!m_HelpLine.IsNone()) StopCoroutine(m_HelpLine);
    m_HelpLine = {};
    if (m_PlayingSound) m_PlayingSound->Stop();
    if (m_VoiceHelp) m_VoiceHelp->Stop();
}

// ---- controller ----

void CharacterButtonController::Fields(engine::FieldVisitor& v) {
    v("m_Characters", m_Characters);
    v("m_VoiceInMap", m_VoiceInMap);
    v("m_HousesOnMap", m_HousesOnMap);
    v("_blinkAnimation", _blinkAnimation);
}

void CharacterButtonController::OnEnable() {
    EventAggregator::AddListener<EventsContainer::OnTapButtonCharacter>(
        this, [this](const EventsContainer::OnTapButtonCharacter&) { SetInteractable(false); });
    // Removed in OnDisable, so the plain pointer never outlives the controller.
    m_HintListener = engine::Action<>([this] { VoiceInMap_OnVoiceHelperStart(); });
    if (m_VoiceInMap) m_VoiceInMap->OnVoiceHelperStart.Add(m_HintListener);
}

void CharacterButtonController::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnTapButtonCharacter>(this);
    if (m_VoiceInMap) m_VoiceInMap->OnVoiceHelperStart.Remove(m_HintListener);
    m_HousesCall.Kill();
    if (_blinkAnimation) _blinkAnimation->Deactivate();
}

void CharacterButtonController::OnDestroy() {
    if (m_TutorialFinger) m_TutorialFinger->Stop();
    m_TutorialFinger.reset();
}

void CharacterButtonController::VoiceInMap_OnVoiceHelperStart() {
    // The finger is kept until OnDestroy, so every later hint event ends here. If no member could
    // be chosen the field stays empty and the next event tries again.
    if (m_TutorialFinger) return;
    engine::Ref<MapCharacter> chosen;
    // Until the quest key exists only Tibby Star may be pointed at, matching the one button that
    // SetInteractable leaves on. Afterwards the list is shuffled and the first allowed member is
    // taken, so the hint varies.
    if (!engine::Store().HasKey("TibbyQuestCompleted")) {
        for (auto& c : m_Characters)
            if (c && c->Character() == Enums::Characters::TibbyStar) {
                chosen = c;
                break;
            }
    } else {
        for (auto& c : Zell_Tutorials::FingerUtils::Shuffle(m_Characters)) {
            if (!c) continue;
            const auto who = c->Character();
            if (who == MapCharacter::LastClickedCharacter() || who == Enums::Characters::Grandma ||
                who == Enums::Characters::Grandpa)
                continue;
            chosen = c;
            break;
        }
    }
    if (!chosen) return;
    auto tap =
        std::make_shared<Zell_Tutorials::Tap>(chosen->GetTransform().Position() - m_FingerOffset, false);
    tap->SetLoops(-1, engine::tween::LoopType::Restart);
    m_TutorialFinger = std::make_shared<Zell_Tutorials::FingerTutorial>(tap);
    if (auto finger = m_TutorialFinger->GetFinger()) {
        if (auto renderer = finger->GetSelfMeshRenderer()) {
            renderer->SetSortingLayerName("Default");
            renderer->SetSortingOrder(200);
        }
        finger->SelfTransform().SetLocalScale({1.3f, 1.3f, 1.3f});
    }
    m_TutorialFinger->Play();
}

// Switches the buttons to the given value. The houses and the blinking are started for either
// value, so locking the buttons does not quiet the map.
void CharacterButtonController::SetInteractable(bool value) {
    for (auto& c : m_Characters)
        if (c) c->SetClick(value);
    // The first loop has enabled them all, so this pass must come second to switch off the others
    // while the quest key is absent.
    if (value && !engine::Store().HasKey("TibbyQuestCompleted")) {
        engine::Log::Info("LastClickedCharacter Characters.None");
        for (auto& c : m_Characters)
            if (c && c->Character() != Enums::Characters::TibbyStar) c->SetClick(false);
    }
    // Repeated calls leave a single activation, due 0.5 s after the last of them.
    m_HousesCall.Kill();
    engine::Ref<CharacterButtonController> self(this);
    m_HousesCall = engine::tween::DelayedCall(0.5f, [self] {
        if (!self) return;
        for (auto& h : self->m_HousesOnMap)
            if (h) h->Activate();
    });
    if (_blinkAnimation) _blinkAnimation->ActivateEffect();
}

void CharacterButtonController::SetPauseAnimation(bool pause) {
    for (auto& h : m_HousesOnMap)
        if (h) h->SetPause(pause);
}

void CharacterButtonController::ReloadButtons() {
    for (auto& c : m_Characters) {
        if (!c) continue;
        // Switching off and on makes OnEnable run again, which calls UpdateData. A button that was
        // off before ends up on.
        c->GetSceneObject().SetActive(false);
        c->GetSceneObject().SetActive(true);
    }
}
