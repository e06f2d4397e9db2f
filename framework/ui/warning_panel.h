/*
 * Raises the panel through static calls and lets the caller fill it in one expression. The Show
 * forms return a WarningPanel reference rather than a handle that may be empty, so chaining
 * setters can follow without a null test. Members that return void, such as SetProgress or the
 * plain HideMessage, can only end a chain. The static side shows or looks up the panel; the
 * instance side keeps the widget handles, the progress and close state, and the flags behind
 * IsPlaceholder and IsDisposed.
 */
#pragma once
// The modal message panel on the service canvas: title, message, optional
// toggle and picture, a progress indicator, accept and cancel buttons and a
// dimmed background that reacts to clicks. Setters chain; on the placeholder
// made when the template is missing they do nothing.
#include <string>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/routine/routine.h"
#include "engine/ui/event_system.h"
#include "framework/ui/ordered_views.h"

namespace engine {
// Names are enough here because the header uses these types only inside engine::Ref; code that
// touches their members needs the full headers.
class RectTransform;
class Sprite;
namespace anim {
class Animator;
}
namespace ui {
class Text;
class Toggle;
class Image;
class Button;
}  // namespace ui
}  // namespace engine

namespace Zell {

class EndlessRotation;

class WarningPanel : public engine::Behaviour, public IOrderedView, public engine::ui::IPointerClick {
public:
    static constexpr const char* template_path = "WarningPanel";

    void OnVisibilityChanged(bool visible) override;
    void OnPointerClick(engine::ui::PointerEvent& e) override;

    // The current panel, or none.
    static engine::Ref<WarningPanel> Instance();
    static bool IsShown();

    static WarningPanel& Show(bool layer_above_fade, bool isOrderedView = true);
    static WarningPanel& Show(const std::string& message, bool layer_above_fade, bool isOrderedView = true);
    // Keeps a text literal from choosing the flag form.
    static WarningPanel& Show(const char* message, bool layer_above_fade, bool isOrderedView = true) {
        // The explicit std::string selects the text overload; passing the bare pointer on would
        // call this same function again without end.
        return Show(std::string(message), layer_above_fade, isOrderedView);
    }
    static WarningPanel& ShowUpdateApplication();
    static WarningPanel& ShowWarningTryLater(bool layer_above_fade = true, bool isOrderedView = true);
    // The second flag is externalLink, not isOrderedView as in the neighbouring forms, so a bare
    // true or false moved over from one of those calls changes its meaning.
    static WarningPanel& ShowPleaseWait(bool layer_above_fade = true, bool externalLink = true);
    static WarningPanel& ShowNoConnection(bool layer_above_fade = true, bool isOrderedView = true);
    [[deprecated("call HideMessage on the panel")]] static void Hide();

    static std::string PleaseWaitText();

    WarningPanel& SetTitle(const std::string& message);
    WarningPanel& SetMessage(const std::string& message);
    WarningPanel& SetToggle(const std::string& toggle_message, engine::Action<bool> on_toggle = nullptr,
                            bool def_value = true);
    bool TryGetToggleValue(bool& value) const;
    WarningPanel& SetImage(engine::Ref<engine::Sprite> sprite, bool isBlinking = false);
    WarningPanel& OnAccept(engine::Action<> on_accept, bool close_on_accept = true);
    WarningPanel& OnCancel(engine::Action<> on_cancel, bool cloase_on_cancel = true);
    // Unlike OnAccept and OnCancel, this has no default for closing, so each caller must decide
    // whether a background click also closes the panel.
    WarningPanel& OnFadeClick(engine::Action<> on_fade_click, bool close_on_click);
    WarningPanel& SetEndlessProgress(bool with_rotation = true);
    WarningPanel& HideMessage(float delay);

    void SetProgress(float percent);
    void HideProgressIndicator();
    void HideMessage();
    void SetEndlessImageBlinking();
    void OnAcceptUpdate();
    void OnImageClick(engine::ui::PointerEvent* eventData);

    bool IsPlaceholder() const { return placeholder; }
    bool IsDisposed() const { return disposed; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::anim::Animator> animator;
    engine::Ref<engine::RectTransform> panel;
    engine::Ref<engine::ui::Text> tigle_text;
    engine::Ref<engine::ui::Text> warning_text;
    engine::Ref<engine::ui::Toggle> toggle;
    engine::Ref<engine::ui::Text> toggle_text;
    engine::Ref<engine::ui::Image> image;
    engine::Ref<engine::ui::Image> process_indicator;
    engine::Ref<engine::ui::Button> accept_button;
    engine::Ref<engine::ui::Button> cancel_button;

    engine::Event<> click_on_fade;
    bool endless_process_enabled = false;
    float close_delay = -20;

    // How often the no-connection form was asked for in this run, and with what.
    static int NoConnectionShownCount();
    static bool LastLayerAboveFade();
    static bool LastIsOrderedView();

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void DestroySelf();
    void StartIndicator();
    void StopEndless();
    void Trigger(const char* name);
    // The image is passed by value so that the routine keeps its own handle; a reference could
    // dangle once the caller has returned.
    engine::Routine EndlessIndicatorAction(engine::Ref<engine::ui::Image> fillImage);
    engine::Action<> HideAction() {
        // HideMessage is overloaded, so its bare address is ambiguous; the cast picks the form
        // without a delay.
        return engine::Action<>(this, static_cast<void (WarningPanel::*)()>(&WarningPanel::HideMessage));
    }

    // Outside code can read these two flags through their getters but cannot change them.
    bool placeholder = false;
    bool disposed = false;
    bool orderedView = false;
    engine::Ref<EndlessRotation> rotation;
};

}  // namespace Zell
