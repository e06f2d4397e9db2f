/*
 * Connects the button and the rating module to the panels through two static events. A click hides
 * the button, raises the press event and then opens the dialogue; the module's close callback
 * comes back through RaiseClose to s_Close.
 */
#include "game/widgets/rate_me_button.h"

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "framework/services/rate_me.h"

ENGINE_COMPONENT(RateMeButton, "RateMeButton");

namespace {
engine::Event<> s_Press;
engine::Event<> s_Close;
ENGINE_STATIC_RESET([] {
    s_Press.Clear();
    s_Close.Clear();
});

void RaiseClose(bool) {
    s_Close.Invoke();
}
}  // namespace

bool RateMeSeam::Positive() {
    return RateMePlugin::RateMeModule::countOfPositiveReview() > 0;
}

void RateMeSeam::ShowDialogue() {
    RateMePlugin::RateMeModule::ShowDialogue(true, true, false);
}

// Asking for the event also installs the bridge, so s_Close is not raised until this has been
// called once. A static reset clears the listeners but leaves the bridge in place.
engine::Event<>& RateMeSeam::OnCloseDialogue() {
    // The module drops equal handlers, so this stays one bridge across runs and resets.
    RateMePlugin::RateMeModule::AddOnCloseDialogue(RateMePlugin::RateMeModule::CloseHandler(&RaiseClose));
    return s_Close;
}

engine::Event<>& RateMeButton::OnRateMeButtonPress() {
    return s_Press;
}

void RateMeButton::AddOnRateMeButtonPress(const engine::Action<>& handler) {
    s_Press.Add(handler);
}

void RateMeButton::RemoveOnRateMeButtonPress(const engine::Action<>& handler) {
    s_Press.Remove(handler);
}

// Players who already gave a positive rating are not asked again.
void RateMeButton::Start() {
    if (RateMeSeam::Positive()) GetSceneObject().SetActive(false);
}

void RateMeButton::OnPointerClick(engine::ui::PointerEvent&) {
    GetSceneObject().SetActive(false);
    // Press listeners run before the dialogue is requested.
    s_Press.Invoke();
    RateMeSeam::ShowDialogue();
}
