/*
 * Builds modal panels from a template and carries them from showing to delayed destruction. A
 * static Show makes the panel, records it as current and returns it, so texts, buttons and
 * progress can be chained on. If no panel can be made, a placeholder component comes back whose
 * setters do nothing, and callers need no null test. Hiding goes through the HideMessage without
 * arguments, which runs once per panel: it gives up the current slot, triggers the animation and
 * destroys the object later. Panels under the fade may also join the ordered views, which switch
 * them on and off.
 */
#include "framework/ui/warning_panel.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/platform/app.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/base/type_name.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/sprite.h"
#include "engine/resources/resources.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/core/catched_exception.h"
#include "framework/core/delayed_call_handler.h"
#include "framework/core/do_smooth_instruction.h"
#include "framework/core/service_container.h"
#include "framework/localization/localization_manager.h"
#include "framework/services/const_settings.h"
#include "framework/ui/click_handlers.h"
#include "framework/ui/endless_rotation.h"

namespace Zell {

namespace {

using Languages::Language;

// Outlives the panels, so the arguments of the last no-connection panel can still be read after it
// is gone.
struct NoConnectionRecord {
    int count = 0;
    bool layer_above_fade = false;
    bool isOrderedView = false;
};
NoConnectionRecord record;
// The newest panel that is not being hidden. It is emptied when hiding starts, not when the object
// is destroyed.
engine::Ref<WarningPanel> current;
ENGINE_STATIC_RESET([] {
    record = {};
    current.Reset();
});

bool IsRussian() {
    return LocalizationManager::GetLanguage() == Language::Russian;
}

// Accepts null, so optional widgets can be passed without a test.
void SetActive(const engine::Component* c, bool active) {
    if (c) c->GetSceneObject().SetActive(active);
}

}  // namespace

// ---- making panels ----

engine::Ref<WarningPanel> WarningPanel::Instance() {
    return current ? current : engine::Ref<WarningPanel>();
}

bool WarningPanel::IsShown() {
    return static_cast<bool>(current);
}

WarningPanel& WarningPanel::Show(bool layer_above_fade, bool isOrderedView) {
    current.Reset();  // an older panel stays on screen until someone hides it
    engine::Ref<WarningPanel> made;
    if (auto original = engine::Resources::Load<engine::Template>(template_path)) {
        auto obj = ServiceContainer::InstantiateUI(*original, !layer_above_fade);
        if (obj) made = obj->GetComponent<WarningPanel>();
        // A template without the component is of no use here, so its instance is destroyed rather
        // than left on screen, and the placeholder path below takes over.
        if (!made && obj) {
            engine::Log::Error("WarningPanel: the template \"WarningPanel\" has no WarningPanel component");
            engine::Destroy(*obj);
        }
    } else {
        engine::Log::Warning(engine::FullTypeName<WarningPanel>() + ": Prefab not found to path " +
                             template_path);
    }
    if (!made) {
        // The placeholder also becomes current, so IsShown is true and Hide can dispose of it. It
        // skips the ordered views and the animation.
        made = ServiceContainer::AddComponent<WarningPanel>();
        made->placeholder = true;
        current = made;
        return *made;
    }
    current = made;
    // A panel above the fade does not join the ordered views, even when isOrderedView is true. The
    // flag set here tells OnDestroy to unregister.
    if (!layer_above_fade && isOrderedView) {
        made->orderedView = true;
        OrderedViewsManager::AddView(made.Get(), 0);
    }
    made->Trigger("Show");
    return *made;
}

WarningPanel& WarningPanel::Show(const std::string& message, bool layer_above_fade, bool isOrderedView) {
    return Show(layer_above_fade, isOrderedView).SetMessage(message);
}

WarningPanel& WarningPanel::ShowUpdateApplication() {
    const bool ru = IsRussian();
    auto& panel = Show(true, true);
    // The accept button does not close the panel by itself: OnAcceptUpdate opens the market page
    // on Android and leaves the panel up, and hides it on other platforms.
    return panel.SetMessage(ru ? "Пожалуйста, обновите игру!" : "Please update!")
        .SetTitle(ru ? "Вышло важное обновление!" : "Update is available!")
        .OnAccept(engine::Action<>(&panel, &WarningPanel::OnAcceptUpdate), false);
}

WarningPanel& WarningPanel::ShowWarningTryLater(bool layer_above_fade, bool isOrderedView) {
    // Repeated failures do not stack panels. A panel that is already up is returned unchanged, so
    // its text stays and both arguments are ignored.
    if (current) return *current;
    return Show(IsRussian() ? "Ой, что-то сломалось. Пожалуйста, повторите попытку позже."
                            : "Oh, something broken. Please try again later.",
                layer_above_fade, isOrderedView);
}

std::string WarningPanel::PleaseWaitText() {
    switch (LocalizationManager::GetLanguage()) {
        case Language::Arabic: return "ارجوك انتظر";
        case Language::Chinese: return "请耐心等待";
        case Language::French: return "S'il vous plaît, attendez";
        case Language::German: return "Warten Sie mal";
        case Language::Italian: return "Attendere prego";
        case Language::Polish: return "Proszę czekać";
        case Language::Portuguese: return "Por favor aguarde";
        case Language::Russian: return "Пожалуйста, подождите";
        case Language::Spanish: return "Por favor espera";
        default: return "Please wait";
    }
}

WarningPanel& WarningPanel::ShowPleaseWait(bool layer_above_fade, bool externalLink) {
    // The second argument takes the place of isOrderedView, so true puts the panel in the ordered
    // views when it lies below the fade.
    return Show(layer_above_fade, externalLink)
        .SetMessage(PleaseWaitText())
        .SetEndlessProgress(true)
        .OnFadeClick(nullptr, true);
}

WarningPanel& WarningPanel::ShowNoConnection(bool layer_above_fade, bool isOrderedView) {
    // Counted and recorded before Show, so the attempt is noted even when only a placeholder
    // results.
    ++record.count;
    record.layer_above_fade = layer_above_fade;
    record.isOrderedView = isOrderedView;
    auto& panel = Show(layer_above_fade, isOrderedView);
    return panel.SetImage(engine::Resources::Load<engine::Sprite>("Nointernet"), true);
}

void WarningPanel::Hide() {
    if (current) current->HideMessage();
}

int WarningPanel::NoConnectionShownCount() {
    return record.count;
}

bool WarningPanel::LastLayerAboveFade() {
    return record.layer_above_fade;
}

bool WarningPanel::LastIsOrderedView() {
    return record.isOrderedView;
}

// ---- setters ----

void WarningPanel::Fields(engine::FieldVisitor& v) {
    v("animator", animator);
    v("panel", panel);
    v("tigle_text", tigle_text);
    v("warning_text", warning_text);
    v("toggle", toggle);
    v("toggle_text", toggle_text);
    v("image", image);
    v("process_indicator", process_indicator);
    v("accept_button", accept_button);
    v("cancel_button", cancel_button);
}

WarningPanel& WarningPanel::SetTitle(const std::string& message) {
    // The setters share this pattern: a placeholder or an unassigned widget is skipped, and a used
    // one is switched on first, so the template can keep its optional parts off.
    if (placeholder || !tigle_text) return *this;
    SetActive(tigle_text.Get(), true);
    tigle_text->SetText(message);
    return *this;
}

WarningPanel& WarningPanel::SetMessage(const std::string& message) {
    if (placeholder || !warning_text) return *this;
    SetActive(warning_text.Get(), true);
    warning_text->SetText(message);
    return *this;
}

WarningPanel& WarningPanel::SetToggle(const std::string& toggle_message, engine::Action<bool> on_toggle,
                                      bool def_value) {
    if (placeholder || !toggle) return *this;
    // An empty label is the way to take the toggle away; its listeners and value stay as they
    // were.
    if (toggle_message.empty()) {
        SetActive(toggle.Get(), false);
        return *this;
    }
    SetActive(toggle.Get(), true);
    if (toggle_text) toggle_text->SetText(toggle_message);
    // Old listeners go before the value is set and the new one comes after, so setting the default
    // notifies neither.
    toggle->OnValueChanged().RemoveAllListeners();
    toggle->SetIsOn(def_value);
    if (on_toggle) toggle->OnValueChanged().AddListener(std::move(on_toggle));
    return *this;
}

bool WarningPanel::TryGetToggleValue(bool& value) const {
    // On failure the caller's value is left untouched, so it can hold a default beforehand.
    if (placeholder || !toggle) return false;
    value = toggle->IsOn();
    return true;
}

WarningPanel& WarningPanel::SetImage(engine::Ref<engine::Sprite> sprite, bool isBlinking) {
    if (placeholder || !image) return *this;
    SetActive(image.Get(), true);
    image->SetSprite(std::move(sprite));
    auto& obj = image->GetSceneObject();
    auto handler = obj.GetComponent<PointerClickHandler>();
    if (!handler) handler = obj.AddComponent<PointerClickHandler>();
    PointerClickHandler::ClickEvent::Listener onClick(this, &WarningPanel::OnImageClick);
    // Removed before it is added, so calling SetImage twice still leaves one listener; with two, a
    // single click would run the accept actions twice.
    handler->click.RemoveListener(onClick);
    handler->OnClick(onClick);
    if (isBlinking) SetEndlessImageBlinking();
    return *this;
}

void WarningPanel::OnImageClick(engine::ui::PointerEvent*) {
    // A click on the picture counts as a click on the accept button and runs the same listeners,
    // including the hide action if there is one.
    if (accept_button) accept_button->OnClick().Invoke();
}

WarningPanel& WarningPanel::OnAccept(engine::Action<> on_accept, bool close_on_accept) {
    if (placeholder || !accept_button) return *this;
    SetActive(accept_button.Get(), true);
    // The caller's action is added ahead of the hide action. Further calls add to the earlier
    // listeners rather than replace them; a second hide is stopped by the disposed flag.
    if (on_accept) accept_button->OnClick().AddListener(std::move(on_accept));
    if (close_on_accept) accept_button->OnClick().AddListener(HideAction());
    return *this;
}

WarningPanel& WarningPanel::OnCancel(engine::Action<> on_cancel, bool cloase_on_cancel) {
    if (placeholder || !cancel_button) return *this;
    SetActive(cancel_button.Get(), true);
    if (on_cancel) cancel_button->OnClick().AddListener(std::move(on_cancel));
    if (cloase_on_cancel) {
        // Taking the hide action out first keeps it single and moves it behind the newly added
        // on_cancel.
        cancel_button->OnClick().RemoveListener(HideAction());
        cancel_button->OnClick().AddListener(HideAction());
    }
    return *this;
}

WarningPanel& WarningPanel::OnFadeClick(engine::Action<> on_fade_click, bool close_on_click) {
    if (placeholder) return *this;
    // Removes every copy of the hide action, so close_on_click alone decides whether one remains.
    // A panel from ShowPleaseWait closes on a click; calling this again with nullptr and false
    // turns that off.
    while (click_on_fade.Remove(HideAction())) {
    }
    if (on_fade_click) click_on_fade.Add(std::move(on_fade_click));
    if (close_on_click) click_on_fade.Add(HideAction());
    return *this;
}

WarningPanel& WarningPanel::SetEndlessProgress(bool with_rotation) {
    // The endless flag stops a second call from adding another rotation and another coroutine.
    if (placeholder || endless_process_enabled || !process_indicator) return *this;
    SetActive(process_indicator.Get(), true);
    if (with_rotation) rotation = process_indicator->GetSceneObject().AddComponent<EndlessRotation>();
    endless_process_enabled = true;
    StartIndicator();
    return *this;
}

WarningPanel& WarningPanel::HideMessage(float delay) {
    // Only sets the countdown; Update does the hiding once the value has dropped below zero.
    close_delay = delay;
    return *this;
}

// ---- progress ----

void WarningPanel::StopEndless() {
    if (!endless_process_enabled) return;
    if (rotation) engine::Destroy(*rotation);
    rotation.Reset();
    // Stops all coroutines of this panel, so a running image blink ends together with the
    // indicator.
    StopAllCoroutines();
    endless_process_enabled = false;
}

void WarningPanel::SetProgress(float percent) {
    if (placeholder) return;
    try {
        // The endless animation has to stop first, or its coroutine would overwrite the fill
        // amount in a later frame. Exceptions are logged here and do not reach the code that
        // reports progress.
        StopEndless();
        if (!process_indicator) return;
        SetActive(process_indicator.Get(), true);
        process_indicator->SetFillAmount(percent);
    } catch (const std::exception& e) {
        Utils::LogException(e, "Warning Panel progress");
    }
}

void WarningPanel::HideProgressIndicator() {
    if (placeholder || !process_indicator) return;
    StopEndless();
    SetActive(process_indicator.Get(), false);
}

void WarningPanel::StartIndicator() {
    if (process_indicator) StartCoroutine(EndlessIndicatorAction(process_indicator));
}

engine::Routine WarningPanel::EndlessIndicatorAction(engine::Ref<engine::ui::Image> fillImage) {
    while (fillImage) {
        // Rises 0 to 1 in one second and falls back in the next.
        float t = std::fmod(engine::Time::UnscaledElapsed(), 2.0f);
        // Folds the two-second cycle into a triangle: t = 0.25 gives 0.25, and t = 1.75 gives 2 -
        // 1.75 = 0.25 on the way down.
        float fill = t <= 1.0f ? t : 2.0f - t;
        fillImage->SetFillAmount(fill);
        if (fill < 0.01f || fill > 0.99f) {
            auto& rt = fillImage->GetTransform();
            engine::Vector3 s = rt.LocalScale();
            rt.SetLocalScale({-s.x, 1, 1});
        }
        // Waits for the next frame; the loop ends by itself once the image is destroyed.
        co_yield nullptr;
    }
}

// ---- hiding ----

void WarningPanel::HideMessage() {
    // Buttons, the fade, Update and static Hide can all ask for hiding; only the first request
    // gets past this flag.
    if (disposed) return;
    disposed = true;
    // Freed before the animation ends, so IsShown is already false and a new panel can take the
    // slot. The comparison protects a newer panel from being dropped by an older one.
    if (current.Get() == this) current.Reset();
    if (placeholder) {
        OrderedViewsManager::RemoveView(this);
        // Destroys just the component, because Show added a placeholder without creating an object
        // from the template.
        engine::Destroy(*this);
        return;
    }
    Trigger("Hide");
    engine::Ref<WarningPanel> self(this);
    // Leaves half a second for the hide animation. The Ref covers a panel that is destroyed by
    // something else in the meantime.
    DelayedCallHandler::Invoke(
        engine::Action<>([self] {
            if (self) self->DestroySelf();
        }),
        0.5f, true, true);
}

void WarningPanel::DestroySelf() {
    OrderedViewsManager::RemoveView(this);
    engine::Destroy(GetSceneObject());
}

void WarningPanel::OnDestroy() {
    // Covers destruction that did not pass through HideMessage, so neither the ordered views nor
    // current keep a dead panel.
    if (orderedView) OrderedViewsManager::RemoveView(this);
    if (current.Get() == this) current.Reset();
}

void WarningPanel::SetEndlessImageBlinking() {
    if (placeholder || !image) return;
    float start = image->Color().a;
    // An opaque image blinks between 1 and 0.25; another one between its own alpha and 1, for
    // example 0.5 and 1.
    float target = start == 1.0f ? 0.25f : 1.0f;
    engine::Ref<engine::ui::Image> picture = image;
    // One second each way, whatever the distance.
    auto step = std::make_shared<DoSmoothInstruction>(start, target, 1.0f,
                                                      engine::Action<float>([picture](float a) {
                                                          if (!picture) return;
                                                          auto c = picture->Color();
                                                          c.a = a;
                                                          picture->SetColor(c);
                                                      }));
    // Unscaled time keeps the blink going while game time is stopped.
    step->SetUnscaleTime(true).SetLoop(-1, true);
    StartCoroutine(step);
}

void WarningPanel::OnAcceptUpdate() {
    if (engine::App::Platform() == engine::RuntimePlatform::Android)
        engine::App::OpenURL(ConstSettings::GetApplicationMarketURL());
    else
        HideMessage();
}

// ---- frame, view and clicks ----

void WarningPanel::Update() {
    // At -10 or below the countdown is off. With a delay of 0.5 and frames of 0.2 seconds the
    // value goes 0.3, 0.1, -0.1, and the fourth Update hides the panel. Later calls end at the
    // disposed flag.
    if (close_delay <= -10) return;
    if (close_delay < 0) HideMessage();
    close_delay -= engine::Time::UnscaledDelta();
}

void WarningPanel::OnVisibilityChanged(bool visible) {
    if (IsDestroyed()) return;
    // Read before SetActive, so the code below can tell a real return to the screen from a
    // repeated call.
    const bool wasActive = GetSceneObject().ActiveSelf();
    GetSceneObject().SetActive(visible);
    if (!visible) return;
    // A panel that comes back into view becomes current again, unless it is already on its way
    // out.
    if (!disposed) current = engine::Ref<WarningPanel>(this);
    if (!wasActive) {
        Trigger("Show");
        // Deactivating the object ends its coroutines, so the indicator needs a new one while the
        // endless flag is still set.
        if (endless_process_enabled) StartIndicator();
    }
}

void WarningPanel::OnPointerClick(engine::ui::PointerEvent&) {
    // A click that reaches the panel itself counts as a click on the fade and runs the actions set
    // by OnFadeClick.
    click_on_fade.Invoke();
}

void WarningPanel::Trigger(const char* name) {
    // The animator is optional; without one the panel appears and goes without animation, but the
    // delay before destruction stays.
    if (animator) animator->SetTrigger(name);
}

ENGINE_COMPONENT(WarningPanel, "Zell::WarningPanel");
ENGINE_METHOD(Zell::WarningPanel, HideProgressIndicator);
ENGINE_METHOD(Zell::WarningPanel, SetEndlessImageBlinking);
ENGINE_METHOD(Zell::WarningPanel, OnAcceptUpdate);

}  // namespace Zell
