#include "game/widgets/rate_me_button.h"

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"

ENGINE_COMPONENT(RateMeButton, "RateMeButton");

namespace {
engine::Event<> s_Press;
engine::Event<> s_Close;
ENGINE_STATIC_RESET([] {
    s_Press.Clear();
    s_Close.Clear();
});
}  // namespace

bool RateMeSeam::Positive() {
    return false;
}

void RateMeSeam::ShowDialogue() {}

engine::Event<>& RateMeSeam::OnCloseDialogue() {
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

void RateMeButton::Start() {
    if (RateMeSeam::Positive()) GetSceneObject().SetActive(false);
}

void RateMeButton::OnPointerClick(engine::ui::PointerEvent&) {
    GetSceneObject().SetActive(false);
    s_Press.Invoke();
    RateMeSeam::ShowDialogue();
}
