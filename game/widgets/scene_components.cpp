/*
 * Holds small components that work independently of one another, each attached to a scene object
 * and set up through its Fields. Most of the work hangs on lifecycle calls: what OnEnable starts
 * or subscribes to has to be undone when the component is disabled or destroyed. The timer keeps a
 * routine handle and the pulse keeps a sequence for that purpose.
 */
#include "game/widgets/scene_components.h"

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/render_tweens.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/store/key_value_store.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "framework/audio/audio_controller.h"
#include "framework/localization/localization_manager.h"
#include "framework/scenes/scene_switch.h"
#include "game/frame/extensions.h"

ENGINE_COMPONENT(MouseEvents, "MouseEvents");
ENGINE_COMPONENT(Game::Scripts::AutoClickButtonAfterTime, "Game::Scripts::AutoClickButtonAfterTime");
ENGINE_COMPONENT(Game::Scripts::Common::Scaling, "Game::Scripts::Common::Scaling");
ENGINE_COMPONENT(LocalizationLogo, "LocalizationLogo");
ENGINE_COMPONENT(PhotoEffect, "PhotoEffect");
ENGINE_COMPONENT(TibbyManor::DisableIfHasntSavedKey, "TibbyManor::DisableIfHasntSavedKey");
ENGINE_COMPONENT(LayersInspector, "LayersInspector");
ENGINE_COMPONENT(StandaloneBuildHotkey, "StandaloneBuildHotkey");

// ---- pointer events ----

void MouseEvents::Fields(engine::FieldVisitor& v) {
    // The strings are the names under which scene data stores these fields, so they must stay the
    // same even if a member is renamed.
    v("OnMouseUpEvent", OnMouseUpEvent);
    v("OnMouseDownEvent", OnMouseDownEvent);
    v("OnMouseEnterEvent", OnMouseEnterEvent);
    v("OnMouseExitEvent", OnMouseExitEvent);
    v("OnMouseOverEvent", OnMouseOverEvent);
    v("OnMouseUpAsButtonEvent", OnMouseUpAsButtonEvent);
    v("OnMouseDragEvent", OnMouseDragEvent);
}

// One filter for all the pointer callbacks, checked afresh for each event. A press on the collider
// followed by a release over the interface raises down but no up, so listeners must not count on
// pairs.
void MouseEvents::Raise(engine::SceneEvent<>& e) {
    if (Extensions::IsPointerOverUIObject()) return;
    e.Invoke();
}

void MouseEvents::OnColliderPointerUp() { Raise(OnMouseUpEvent); }
void MouseEvents::OnColliderPointerDown() { Raise(OnMouseDownEvent); }
void MouseEvents::OnColliderPointerEnter() { Raise(OnMouseEnterEvent); }
void MouseEvents::OnColliderPointerExit() { Raise(OnMouseExitEvent); }
void MouseEvents::OnColliderPointerOver() { Raise(OnMouseOverEvent); }
void MouseEvents::OnColliderPointerUpAsButton() { Raise(OnMouseUpAsButtonEvent); }
void MouseEvents::OnColliderPointerDrag() { Raise(OnMouseDragEvent); }

// ---- self-pressing button ----

namespace Game::Scripts {

void AutoClickButtonAfterTime::Fields(engine::FieldVisitor& v) {
    v("_delay", _delay);
    v("_goToSceneButton", _goToSceneButton);
}

void AutoClickButtonAfterTime::OnEnable() {
    _button = GetSceneObject().GetComponent<engine::ui::Button>();
    m_Timer = StartCoroutine(StartTimer());
}

void AutoClickButtonAfterTime::OnDestroy() { StopTimer(); }

// Can be called with no timer running; clearing the handle keeps a stopped routine from being
// stopped again.
void AutoClickButtonAfterTime::StopTimer() {
    if (!m_Timer.IsNone()) StopCoroutine(m_Timer);
    m_Timer = {};
}

// Restarts the full delay: with a delay of 5 s, a reset after 3 s moves the press to 8 s.
void AutoClickButtonAfterTime::ResetTimer() {
    StopTimer();
    m_Timer = StartCoroutine(StartTimer());
}

engine::Routine AutoClickButtonAfterTime::StartTimer() {
    co_yield engine::WaitForSeconds{_delay};
    // Cleared before the press, because click handlers may reset the timer or destroy this object,
    // and StopTimer must not then act on the routine that is still running.
    m_Timer = {};
    engine::Log::Error("StartTimer");
    if (_button) {
        // Submitting through the event system treats the press as input to the button's object;
        // with no event system, the click event is raised directly.
        if (auto es = engine::ui::EventSystem::Current())
            es->Submit(_button->GetSceneObject());
        else
            _button->OnClick().Invoke();
    }
    // Pressed in addition to the button above, not instead of it.
    if (_goToSceneButton) _goToSceneButton->Click();
}

// ---- attention pulse ----

namespace Common {

void Scaling::Fields(engine::FieldVisitor& v) {
    v("_scaleOffset", _scaleOffset);
    v("_duration", _duration);
    v("_interval", _interval);
    v("_intervalLoopCounts", _intervalLoopCounts);
    v("_playOnStart", _playOnStart);
}

// Remembers the resting size for StopScale. Since disabling restores that size, the next enable
// does not record a half-swollen one.
void Scaling::OnEnable() { _startScale = GetTransform().LocalScale(); }

void Scaling::Start() {
    if (_playOnStart) StartScale();
}

void Scaling::OnDisable() { StopScale(); }

// Swells from the scale held at the time of the call, not from _startScale.
void Scaling::StartScale() {
    _scaleSequence.Kill(false);
    auto& t = GetTransform();
    const engine::Vector3 s = t.LocalScale();
    _delayToStart = 1;
    _scaleSequence = engine::tween::NewSequence();
    // The lead-in is inside the loop, so it repeats every cycle. With the defaults a cycle is 1 s
    // of waiting, four passes of 0.5 s and 2 s of rest, 5 s in all. Under Yoyo, four passes make
    // two swells that end at the starting size; an odd count would end enlarged and jump back at
    // the restart.
    _scaleSequence.AppendInterval(_delayToStart)
        .Append(engine::tween::Scale(t, s + _scaleOffset, _duration).SetLoops(_intervalLoopCounts, _intervalLoopType))
        .AppendInterval(_interval);
    _scaleSequence.SetLoops(-1, engine::tween::LoopType::Restart).SetEase(engine::tween::Ease::Linear);
}

// Killing the sequence can leave the object between sizes, so the recorded scale is put back.
void Scaling::StopScale() {
    _scaleSequence.Kill(false);
    GetTransform().SetLocalScale(_startScale);
}

}  // namespace Common
}  // namespace Game::Scripts

// ---- logo per language ----

void LocalizationLogo::Fields(engine::FieldVisitor& v) {
    v("_logoImage", _logoImage);
    v("_defaultSprite", _defaultSprite);
    v("_russianSprite", _russianSprite);
}

void LocalizationLogo::OnEnable() {
    current_lang = Languages::GetLanguage();
    // Applied at once because the subscription below only reports later language loads.
    ChangeSprite(current_lang);
    Zell::LocalizationManager::AddOnLanguageLoaded({this, &LocalizationLogo::ChangeSprite});
}

// Removal has to name the same object and method pair that OnEnable added.
void LocalizationLogo::OnDisable() { Zell::LocalizationManager::RemoveOnLanguageLoaded({this, &LocalizationLogo::ChangeSprite}); }

// Looks up the image on its own object each time, replacing any reference set in the scene data.
// Every language except Russian gets the default sprite.
void LocalizationLogo::ChangeSprite(Languages::Language language) {
    _logoImage = GetSceneObject().GetComponent<engine::ui::Image>();
    if (!_logoImage) return;
    _logoImage->SetSprite(language == Languages::Language::Russian ? _russianSprite : _defaultSprite);
}

// ---- camera flash ----

void PhotoEffect::Fields(engine::FieldVisitor& v) { v("m_SpriteRenderer", m_SpriteRenderer); }

// The sound plays even when there is no sprite to flash.
void PhotoEffect::Play(float duration) {
    Zell::AudioController::PlaySound("polaroid", Zell::StreamGroup::FX, 1, false);
    if (!m_SpriteRenderer) return;
    // The previous flash faded the sprite to zero alpha, so full white must be restored before
    // each fade.
    m_SpriteRenderer->SetColor(engine::Color::White());
    engine::tween::Fade(*m_SpriteRenderer, 0, duration);
}

// ---- shown once a key is saved ----

namespace TibbyManor {

void DisableIfHasntSavedKey::Fields(engine::FieldVisitor& v) { v("SavedKey", SavedKey); }

// Checked once, on waking: saving the key later does not bring the object back by itself. An empty
// key name leaves the object active.
void DisableIfHasntSavedKey::Awake() {
    if (!SavedKey.empty() && !engine::Store().HasKey(SavedKey)) GetSceneObject().SetActive(false);
}

}  // namespace TibbyManor

// ---- editing aids ----

void LayersInspector::Fields(engine::FieldVisitor& v) {
    v("m_Layer", m_Layer);
    v("m_LayerDirection", m_LayerDirection);
    v("m_SortingLayer", m_SortingLayer);
    v("m_ChangeColor", m_ChangeColor);
    v("m_Color", m_Color);
}

void LayersInspector::OnValidate() {
    auto& o = GetSceneObject();
    LayerController::SetOrderInLayer(o, m_Layer, m_LayerDirection);
    LayerController::SetSortingLayerName(o, m_SortingLayer);
    // The colour is applied only on request, so the default white does not overwrite existing
    // tints.
    if (m_ChangeColor) LayerController::ChangeColor(o, m_Color);
}

void StandaloneBuildHotkey::Fields(engine::FieldVisitor& v) {
    v("m_KeyCode", m_KeyCode);
    v("m_Press", m_Press);
    v("OnFirstPress", OnFirstPress);
    v("OnSecondPress", OnSecondPress);
}
