/*
 * Builds user interface pieces in code, from whole canvases down to text, buttons, toggles, scroll
 * views and input fields. Widgets start in AddObject, which creates an object with a RectTransform
 * under a required parent, and then receive their components and default colours. Overloads that
 * take an anchor and a rect also go through Place, while the plain ones leave size and position to
 * the caller or to a layout on the parent. Text shares one built-in font, looked up on first use
 * and kept until the static reset.
 */
#include "framework/core/canvas_constructor.h"

#include <exception>
#include <memory>

#include "engine/base/exceptions.h"
#include "engine/base/static_reset.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/mask.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/core/service_container.h"

namespace Zell {

namespace {

const engine::Color kBodyColor{190 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1.0f};
const engine::Color kFlagOnColor{150 / 255.0f, 220 / 255.0f, 160 / 255.0f, 1.0f};
const engine::Color kFlagOffColor{215 / 255.0f, 160 / 255.0f, 160 / 255.0f, 1.0f};
const engine::Color kScrollViewColor{0.8f, 0.8f, 0.8f, 0.3f};

// The flag records that a lookup was made, not that it succeeded, so an empty font with loaded set
// means that no built-in font was found.
struct FontSlot {
    bool loaded = false;
    engine::Ref<engine::ui::Font> font;
};
FontSlot s_Font;

ENGINE_STATIC_RESET([] { s_Font = FontSlot{}; });

// Tries the second name only when the first one throws. If both throw, the result is an empty
// reference and not an exception, so text can still be created.
engine::Ref<engine::ui::Font> LoadFont() {
    try {
        return engine::ui::Font::GetBuiltin("Arial.ttf");
    } catch (const std::exception&) {
    }
    try {
        return engine::ui::Font::GetBuiltin("LegacyRuntime.ttf");
    } catch (const std::exception&) {
    }
    return {};
}

void CheckParent(const engine::Ref<engine::RectTransform>& parent) {
    if (!parent) throw engine::ArgumentNullException("parent");
}

// The anchor packs the minimum corner in x and y and the maximum corner in z and w. The rect's
// width and height are added to the span between the anchors, so 0 means exactly that span. For
// example, anchor (0, 1, 1, 1), rect (0, -20, 0, 40) and pivot (0.5, 1) give a strip as wide as
// the parent, 40 high, with its top 20 below the parent's top.
void Place(engine::RectTransform& rect, engine::Vector4 anchor, engine::Rect r, float pivotX, float pivotY) {
    rect.SetPivot({pivotX, pivotY});
    rect.SetAnchorMin({anchor.x, anchor.y});
    rect.SetAnchorMax({anchor.z, anchor.w});
    rect.SetAnchoredPosition({r.x, r.y});
    rect.SetSizeDelta({r.width, r.height});
}

// A text child that covers its parent.
engine::Ref<engine::ui::Text> AddFillingText(const engine::Ref<engine::RectTransform>& parent,
                                             const std::string& label) {
    auto text = CanvasConstructor::AddText(parent, engine::Vector4(0, 0, 1, 1), engine::Rect(0, 0, 0, 0));
    text->SetText(label);
    return text;
}

void AddHorizontalGroup(engine::SceneObject& obj) {
    auto group = obj.AddComponent<engine::ui::HorizontalLayout>();
    group->SetSpacing(10);
    engine::ui::RectOffset padding;
    padding.m_Left = padding.m_Right = padding.m_Top = padding.m_Bottom = 5;
    group->SetPadding(padding);
}

// Owns a toggle row's live part on the toggle's object: the row holds references to
// the toggle, so the toggle's own listener may only hold it weakly.
class ChangeToggleHolder : public engine::Component {
public:
    std::shared_ptr<CanvasConstructor::ChangeToggle> change;
};

}  // namespace

CanvasConstructor::ChangeToggle::ChangeToggle(engine::Ref<engine::ui::Image> background_,
                                              engine::Ref<engine::ui::Text> label_,
                                              engine::Ref<engine::ui::Toggle> toggle_)
    : background(std::move(background_)), label(std::move(label_)), toggle(std::move(toggle_)) {}

// Shows the state by moving the flag: the left half of the row when on, the right half when off.
// The event comes after the redraw, so handlers see the new look, and it is raised even when the
// background is gone.
void CanvasConstructor::ChangeToggle::OnChange(bool isOn) {
    if (background) {
        auto& rect = background->GetRectTransform();
        rect.SetAnchorMin({isOn ? 0.0f : 0.5f, 0.0f});
        rect.SetAnchorMax({isOn ? 0.5f : 1.0f, 1.0f});
        background->SetColor(isOn ? kFlagOnColor : kFlagOffColor);
    }
    m_OnChangeEvent.Invoke(*this, isOn);
}

CanvasConstructor::CanvasConstructor(const std::string& nameObj)
    : CanvasConstructor(nameObj, ServiceContainer::canvas()) {}

CanvasConstructor::CanvasConstructor(const std::string& nameObj,
                                     const engine::Ref<engine::RectTransform>& canvasRect) {
    // AddObject fills baseTran, so the lines below may use it; a missing canvas throws there
    // before an object is made. Zero size with anchors from 0 to 1 then makes the base cover the
    // whole canvas.
    baseObject = AddObject(nameObj, canvasRect, baseTran);
    baseTran->SetSizeDelta({0, 0});
    baseTran->SetAnchorMin({0, 0});
    baseTran->SetAnchorMax({1, 1});
}

engine::Ref<engine::ui::Font> CanvasConstructor::defaultFont() {
    if (!s_Font.loaded) {
        // Set before the lookup, so a failed search is not repeated for each new text.
        s_Font.loaded = true;
        s_Font.font = LoadFont();
    }
    return s_Font.font;
}

// Does nothing when an event system is already current, so canvases made one after another share
// it instead of each adding their own.
void CanvasConstructor::CreateEventSystemIfNotExist() {
    if (engine::ui::EventSystem::Current()) return;
    auto obj = engine::SceneObject::Create("EventSystem");
    obj->AddComponent<engine::ui::EventSystem>();
    obj->AddComponent<engine::ui::InputModule>();
    obj->SetActive(true);
}

// Returns the canvas and hands its transform back through rect, which replaces whatever the caller
// had in it. The caller still has to choose a sorting order and a reference resolution if the
// defaults do not suit.
engine::Ref<engine::ui::Canvas> CanvasConstructor::CreateCanvas(const std::string& nameObj,
                                                                engine::ui::RenderMode renderMode,
                                                                engine::Ref<engine::RectTransform>& rect) {
    auto obj = engine::SceneObject::Create(nameObj);
    rect = obj->AddComponent<engine::RectTransform>();
    auto canvas = obj->AddComponent<engine::ui::Canvas>();
    canvas->SetRenderMode(renderMode);
    obj->AddComponent<engine::ui::GraphicHitTest>();
    auto scaler = obj->AddComponent<engine::ui::CanvasScaler>();
    scaler->SetMode(engine::ui::ScaleMode::FromScreenSize);
    scaler->SetMatch(engine::ui::ScreenMatch::Expand);
    CreateEventSystemIfNotExist();
    return canvas;
}

engine::Ref<engine::RectTransform> CanvasConstructor::CreateCanvas(const std::string& nameObj,
                                                                   engine::ui::RenderMode renderMode,
                                                                   int sortingOrder) {
    engine::Ref<engine::RectTransform> rect;
    auto canvas = CreateCanvas(nameObj, renderMode, rect);
    canvas->SetSortingOrder(sortingOrder);
    return rect;
}

engine::Ref<engine::RectTransform> CanvasConstructor::CreateSimpleCanvas() {
    // The negative order places this canvas behind those with a higher sorting order, such as 0.
    auto rect = CreateCanvas("SimpleCanvas", engine::ui::RenderMode::ScreenSpaceOverlay, -500);
    if (auto scaler = rect->GetSceneObject().GetComponent<engine::ui::CanvasScaler>())
        scaler->SetReferenceResolution({700, 700});
    return rect;
}

engine::Ref<engine::SceneObject> CanvasConstructor::AddObject(
    const std::string& name, const engine::Ref<engine::RectTransform>& parent,
    engine::Ref<engine::RectTransform>& rectTran) {
    // Checked before anything is created, so a null parent leaves no stray object in the scene.
    CheckParent(parent);
    auto obj = engine::SceneObject::Create(name);
    rectTran = obj->AddComponent<engine::RectTransform>();
    rectTran->SetParent(parent.Get(), false);
    return obj;
}

engine::Ref<engine::SceneObject> CanvasConstructor::AddObject(
    const std::string& name, const engine::Ref<engine::RectTransform>& parent,
    engine::Ref<engine::RectTransform>& rectTran, engine::Vector4 anchor, engine::Rect rect, float pivotX,
    float pivotY) {
    auto obj = AddObject(name, parent, rectTran);
    Place(*rectTran, anchor, rect, pivotX, pivotY);
    return obj;
}

engine::Ref<engine::SceneObject> CanvasConstructor::AddObject(
    const std::string& name, const engine::Ref<engine::RectTransform>& parent, engine::Vector4 anchor,
    engine::Rect rect, float pivotX, float pivotY) {
    engine::Ref<engine::RectTransform> rectTran;
    return AddObject(name, parent, rectTran, anchor, rect, pivotX, pivotY);
}

engine::Ref<engine::RectTransform> CanvasConstructor::AddHorizontal(
    const engine::Ref<engine::RectTransform>& parent) {
    engine::Ref<engine::RectTransform> rect;
    auto obj = AddObject("Horizontal", parent, rect);
    AddHorizontalGroup(*obj);
    return rect;
}

// Makes a full-width row fixed to the parent's top, with positionY counted downwards and therefore
// negated. A row with height 40 and positionY 20 covers 20 to 60 below the top, so the next row
// can start at 60.
engine::Ref<engine::RectTransform> CanvasConstructor::AddHorizontal(
    const engine::Ref<engine::RectTransform>& parent, float height, float positionY) {
    engine::Ref<engine::RectTransform> rect;
    auto obj = AddObject("Horizontal", parent, rect, engine::Vector4(0, 1, 1, 1),
                         engine::Rect(0, -positionY, 0, height), 0.5f, 1.0f);
    AddHorizontalGroup(*obj);
    return rect;
}

engine::Ref<engine::RectTransform> CanvasConstructor::AddVertical(
    const engine::Ref<engine::RectTransform>& parent) {
    engine::Ref<engine::RectTransform> rect;
    auto obj = AddObject("Vertical", parent, rect);
    // Spacing and padding stay at the component's defaults here, unlike in the horizontal rows,
    // which set 10 and 5.
    obj->AddComponent<engine::ui::VerticalLayout>();
    return rect;
}

engine::Ref<engine::ui::Text> CanvasConstructor::AddText(const engine::Ref<engine::RectTransform>& parent,
                                                         engine::Vector4 anchor, engine::Rect rect,
                                                         float pivotX, float pivotY) {
    auto obj = AddObject("Text", parent, anchor, rect, pivotX, pivotY);
    auto text = obj->AddComponent<engine::ui::Text>();
    // Without a built-in font the component keeps whatever font it starts with.
    if (auto font = defaultFont()) text->SetFont(font);
    text->SetBestFit(true);
    text->SetColor(engine::Color::Black());
    text->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
    return text;
}

// The height is added to the vertical span of the anchors and is the exact height only when both
// have the same y. In a parent 200 high, anchors from y 0 to 0.5 with height 10 give 0.5 * 200 +
// 10 = 110.
engine::Ref<engine::ui::Text> CanvasConstructor::AddText(const engine::Ref<engine::RectTransform>& parent,
                                                         engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                                                         float height) {
    return AddText(parent, engine::Vector4(anchorMin.x, anchorMin.y, anchorMax.x, anchorMax.y),
                   engine::Rect(0, 0, 0, height), 0.5f, 0.5f);
}

engine::Ref<engine::ui::Text> CanvasConstructor::AddText(const std::string& label,
                                                         const engine::Ref<engine::RectTransform>& parent,
                                                         float height, float positionY) {
    auto text =
        AddText(parent, engine::Vector4(0, 1, 1, 1), engine::Rect(0, -positionY, 0, height), 0.5f, 1.0f);
    text->SetText(label);
    return text;
}

engine::Ref<engine::ui::Button> CanvasConstructor::AddButton(const engine::Ref<engine::RectTransform>& parent,
                                                             const std::string& label,
                                                             const engine::Action<>& onClick) {
    engine::Ref<engine::RectTransform> rect;
    auto obj = AddObject("Button", parent, rect);
    auto image = obj->AddComponent<engine::ui::Image>();
    image->SetColor(kBodyColor);
    auto button = obj->AddComponent<engine::ui::Button>();
    button->SetTargetGraphic(image);
    AddFillingText(rect, label);
    // An empty action is not registered; the caller can still add listeners through the returned
    // button.
    if (onClick) button->OnClick().AddListener(onClick);
    return button;
}

engine::Ref<engine::ui::Toggle> CanvasConstructor::AddToggle(const engine::Ref<engine::RectTransform>& parent,
                                                             const std::string& label, bool isOn,
                                                             const ChangeToggle::Handler& onChange) {
    engine::Ref<engine::RectTransform> rect;
    auto obj = AddObject("Toggle", parent, rect);
    auto body = obj->AddComponent<engine::ui::Image>();
    body->SetColor(kBodyColor);
    auto toggle = obj->AddComponent<engine::ui::Toggle>();

    engine::Ref<engine::RectTransform> flagRect;
    auto flagObj = AddObject("Flag", rect, flagRect);
    // With no size of its own, the flag fills exactly the half of the row that OnChange picks
    // through the anchors.
    flagRect->SetSizeDelta({0, 0});
    auto flag = flagObj->AddComponent<engine::ui::Image>();

    auto text = AddFillingText(rect, label);

    auto change = std::make_shared<ChangeToggle>(flag, text, toggle);
    // The holder is the lasting owner of the change object. Without it the object would die at the
    // end of this method and the weak listener below would find nothing to call.
    obj->AddComponent<ChangeToggleHolder>()->change = change;
    toggle->SetTargetGraphic(flag);
    // The state is set before the listener is attached, so this assignment does not reach
    // OnChange; the direct call further down draws the first state once.
    toggle->SetIsOn(isOn);
    std::weak_ptr<ChangeToggle> weak = change;
    toggle->OnValueChanged().AddListener(
        engine::Action<bool>(engine::ActionKey(change.get(), "OnChange"), [weak](bool on) {
            if (auto live = weak.lock()) live->OnChange(on);
        }));
    change->OnChange(isOn);
    // Added after the first draw, so the caller's handler hears only later changes. With isOn
    // true, the flag is drawn on the left without a call, and the first switch moves it right and
    // passes false.
    if (onChange) change->AddOnChangeEvent(onChange);
    return toggle;
}

// Returns the content, where the caller adds children, and gives the outer view back through
// viewTran so that it can be placed. The view serves as its own viewport.
engine::Ref<engine::RectTransform> CanvasConstructor::AddRectView(
    const engine::Ref<engine::RectTransform>& parent, float contentHeight,
    engine::Ref<engine::RectTransform>& viewTran) {
    auto obj = AddObject("RectView", parent, viewTran);
    viewTran->SetPivot({0.5f, 1.0f});
    auto scroll = obj->AddComponent<engine::ui::ScrollView>();
    scroll->SetHorizontal(false);
    scroll->SetVertical(true);
    scroll->SetViewport(viewTran);
    auto image = obj->AddComponent<engine::ui::Image>();
    image->SetColor(kScrollViewColor);
    obj->AddComponent<engine::ui::Mask>();

    engine::Ref<engine::RectTransform> content;
    // The content hangs from the top edge of the view and takes its full width. With contentHeight
    // 600 in a view 200 high, 400 remain to be scrolled; the height is fixed here and does not
    // follow children added later.
    AddObject("Content", viewTran, content, engine::Vector4(0, 1, 1, 1), engine::Rect(0, 0, 0, contentHeight),
              0.5f, 1.0f);
    scroll->SetContent(content);
    return content;
}

engine::Ref<engine::ui::InputField> CanvasConstructor::AddInputField(
    const engine::Ref<engine::RectTransform>& parent) {
    engine::Ref<engine::RectTransform> rect;
    auto obj = AddObject("InputField", parent, rect);
    obj->AddComponent<engine::ui::Image>();
    auto field = obj->AddComponent<engine::ui::InputField>();
    auto text = AddFillingText(rect, "");
    // Rich text is turned off so that typed markup shows as plain characters instead of changing
    // the style.
    text->SetRichText(false);
    field->SetTextComponent(text);
    return field;
}

}  // namespace Zell
