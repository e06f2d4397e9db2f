/*
 * Runs a star-rating panel whose parts talk through three shared static events. Pressing a star
 * broadcasts its world x; the enabled stars compare their own position with it and light up or
 * dim, while the rate button becomes clickable. The rate and close buttons raise events of their
 * own for outside listeners. Stars and rate button subscribe on enable and unsubscribe on disable,
 * so a switched-off panel does not react to presses.
 */
#include "framework/ui/rate_me_components.h"

#include <memory>

#include "engine/anim/animator.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/core/do_smooth_instruction.h"
#include "framework/core/zell_settings.h"
#include "framework/scenes/scene_loader_base.h"
#include "framework/services/rate_me.h"

namespace RateMePlugin {

namespace {
engine::Event<bool, float>& StarEvent() {
    static engine::Event<bool, float> event;
    return event;
}
engine::Event<>& RateEvent() {
    static engine::Event<> event;
    return event;
}
engine::Event<>& CloseEvent() {
    static engine::Event<> event;
    return event;
}
// The events outlive the objects that subscribe to them, so a static reset empties them; otherwise
// old listeners would carry over.
ENGINE_STATIC_RESET([] {
    StarEvent().Clear();
    RateEvent().Clear();
    CloseEvent().Clear();
});
}  // namespace

// ---- star ----

engine::Event<bool, float>& StarScript::OnStarClicked() {
    return StarEvent();
}

void StarScript::Fields(engine::FieldVisitor& v) {
    v("positive", positive);
}

void StarScript::Awake() {
    starImage = GetSceneObject().GetComponent<engine::ui::Image>();
}

void StarScript::OnEnable() {
    // Dimmed before subscribing, so a reopened panel shows no rating left from last time.
    SetActive(false);
    OnStarClicked().Add(engine::Action<bool, float>(this, &StarScript::CheckIfActive));
}

void StarScript::OnDisable() {
    OnStarClicked().Remove(engine::Action<bool, float>(this, &StarScript::CheckIfActive));
}

void StarScript::OnPointerDown(engine::ui::PointerEvent&) {
    if (OnStarClicked().Count() > 0) OnStarClicked().Invoke(positive, GetTransform().Position().x);
}

void StarScript::CheckIfActive(bool, float value) {
    // The pressed star gets its own event too and passes on equality. With stars at x = 1 to 5 and
    // a press at 3, stars 1, 2 and 3 light up while 4 and 5 dim. The rule needs a row that runs
    // from left to right.
    SetActive(GetTransform().Position().x <= value);
}

void StarScript::SetActive(bool active) {
    if (!starImage) return;
    auto c = starImage->Color();
    c.a = active ? 1.0f : dimAlpha;
    starImage->SetColor(c);
}

// ---- rate button ----

engine::Event<>& RateButtonScript::OnRateClicked() {
    return RateEvent();
}

void RateButtonScript::Fields(engine::FieldVisitor& v) {
    v("ignoreStars", ignoreStars);
    v("animator", animator);
}

void RateButtonScript::Awake() {
    btn = GetSceneObject().GetComponent<engine::ui::Button>();
    if (btn) btn->OnClick().AddListener(engine::Action<>(this, &RateButtonScript::OnClick));
}

void RateButtonScript::OnDestroy() {
    if (btn) btn->OnClick().RemoveListener(engine::Action<>(this, &RateButtonScript::OnClick));
}

void RateButtonScript::OnEnable() {
    // Without stars there is nothing to wait for, so the button and the animator keep their state
    // and no subscription is made.
    if (ignoreStars) return;
    if (btn) btn->SetInteractable(false);
    StarScript::OnStarClicked().Add(engine::Action<bool, float>(this, &RateButtonScript::OnStar));
    if (animator) animator->SetEnabled(false);
}

void RateButtonScript::OnDisable() {
    // Mirrors the test in OnEnable, so ignoreStars must not change while the component is enabled.
    if (!ignoreStars) StarScript::OnStarClicked().Remove(engine::Action<bool, float>(this, &RateButtonScript::OnStar));
}

void RateButtonScript::OnStar(bool, float) {
    if (btn) btn->SetInteractable(true);
    if (animator) animator->SetEnabled(true);
}

void RateButtonScript::OnClick() {
    // In this mode the button does not wait for a star, so the rating is set to positive here,
    // before listeners of the rate event run.
    if (ignoreStars) RateMeModule::set_positive(true);
    if (btn && btn->IsInteractable() && OnRateClicked().Count() > 0) OnRateClicked().Invoke();
}

// ---- close button ----

engine::Event<>& CloseButton::OnClose() {
    return CloseEvent();
}

void CloseButton::Click(engine::ui::PointerEvent*) {
    // A listener takes over the closing entirely; the scene switch is the fallback when nobody
    // listens.
    if (OnClose().Count() > 0) {
        OnClose().Invoke();
        return;
    }
    Zell::SceneManagement::SceneLoaderBase::SwitchToScene(Zell::ZellSettings::settings().first_scene_name, -1);
}

// ---- panel and text ----

void PanelScript::Fields(engine::FieldVisitor& v) {
    v("order", order);
    v("background", background);
}

void PanelScript::OnEnable() {
    if (background) {
        // The lambda holds the image rather than this and tests it at each step, so a destroyed
        // image is skipped.
        engine::Ref<engine::ui::Image> image = background;
        auto fade = std::make_shared<Zell::DoSmoothInstruction>(0.0f, backgroundAlpha, 1.0f,
                                                                engine::Action<float>([image](float a) {
                                                                    if (!image) return;
                                                                    auto c = image->Color();
                                                                    c.a = a;
                                                                    image->SetColor(c);
                                                                }));
        StartCoroutine(fade);
    }
    Zell::OrderedViewsManager::AddView(this, order);
    RateMeModule::PlaySound(true);
}

void PanelScript::OnDisable() {
    RateMeModule::PlaySound(false);
    Zell::OrderedViewsManager::RemoveView(this);
}

void PanelScript::OnVisibilityChanged(bool visible) {
    // Hides by scaling to zero, because deactivating the object would run OnDisable and take the
    // panel out of the ordered views.
    GetTransform().SetLocalScale(visible ? engine::Vector3{1, 1, 1} : engine::Vector3{0, 0, 0});
}

void TextScript::Fields(engine::FieldVisitor& v) {
    v("localizationKey", localizationKey);
}

void TextScript::OnEnable() {
    if (auto text = GetSceneObject().GetComponent<engine::ui::Text>())
        text->SetText(RateMeModule::GetLocalisedText(localizationKey));
}

ENGINE_COMPONENT(StarScript, "RateMePlugin::StarScript");
ENGINE_COMPONENT(RateButtonScript, "RateMePlugin::RateButtonScript");
ENGINE_COMPONENT(CloseButton, "RateMePlugin::CloseButton");
ENGINE_COMPONENT(PanelScript, "RateMePlugin::PanelScript");
ENGINE_COMPONENT(TextScript, "RateMePlugin::TextScript");

}  // namespace RateMePlugin
