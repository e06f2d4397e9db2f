/*
 * Keeps a chosen index into a list of options, mirrors it in a caption and builds a temporary list
 * of toggles to pick from. Show creates a blocker under the canvas with the list as its child, and
 * a tap on an item goes through Choose to SetValue and then Hide. The live blocker is itself the
 * record that the list is open. Changes of value pass through Set, which clamps, refreshes the
 * caption and optionally notifies; ClearOptions alone resets the index directly.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/ui/canvas.h"
#include "engine/core/component_registry.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine::ui {

void OptionData::Fields(FieldVisitor& v) {
    v("m_Text", m_Text);
    v("m_Image", m_Image);
}

// The value is kept, so an index of 4 with only three new options shows an empty caption until the
// value is set again.
void Dropdown::SetOptions(std::vector<OptionData> options) {
    m_Options = std::move(options);
    RefreshCaption();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (auto& t : texts) m_Options.push_back(OptionData{t, {}});
    RefreshCaption();
}

void Dropdown::ClearOptions() {
    m_Options.clear();
    // Goes back to the first index without raising the change event.
    m_Value = 0;
    RefreshCaption();
}

void Dropdown::Set(int value, bool notify) {
    int n = static_cast<int>(m_Options.size());
    // With three options 7 becomes 2 and -1 becomes 0. An empty list gives 0, which also keeps
    // clamp from getting an upper bound below its lower one.
    value = n == 0 ? 0 : std::clamp(value, 0, n - 1);
    if (value == m_Value) {
        RefreshCaption();
        return;
    }
    m_Value = value;
    RefreshCaption();
    // Runs last, so listeners already see the new value and caption.
    if (notify) Guarded([this, value] { m_OnValueChanged.Invoke(value); });
}

void Dropdown::SetValue(int value) {
    Set(value, true);
}
void Dropdown::SetValueSilently(int value) {
    Set(value, false);
}

void Dropdown::SetCaptionText(Ref<engine::ui::Text> t) {
    m_CaptionText = std::move(t);
    RefreshCaption();
}

void Dropdown::RefreshCaption() {
    if (!m_CaptionText) return;
    bool valid = m_Value >= 0 && m_Value < static_cast<int>(m_Options.size());
    m_CaptionText->SetText(valid ? m_Options[static_cast<size_t>(m_Value)].m_Text : std::string());
}

bool Dropdown::IsExpanded() const {
    return static_cast<bool>(m_Blocker);
}

std::vector<Ref<Toggle>> Dropdown::ListItems() const {
    return IsExpanded() ? m_Items : std::vector<Ref<Toggle>>{};
}

void Dropdown::Show() {
    if (IsExpanded() || !IsActiveAndEnabled() || m_Options.empty()) return;
    SceneObject& self = GetSceneObject();
    Ref<Canvas> canvas = Canvas::Of(self);
    RectTransform* selfRect = self.GetRectTransform();
    if (!canvas || !selfRect) return;
    SceneObject& root = canvas->GetSceneObject();

    // A full-canvas blocker takes taps outside the list and closes it.
    auto blocker = SceneObject::Create("Blocker");
    auto blockerRect = blocker->AddComponent<RectTransform>();
    blockerRect->SetParent(&root.GetTransform(), false);
    blockerRect->SetAnchorMin({0, 0});
    blockerRect->SetAnchorMax({1, 1});
    blockerRect->SetSizeDelta({0, 0});
    blockerRect->SetAnchoredPosition({0, 0});
    // The clear image gives the blocker a graphic that raycasts can hit while the canvas stays
    // visible beneath it.
    blocker->AddComponent<Image>()->SetColor(engine::Color::Clear());
    auto close = blocker->AddComponent<Button>();
    close->OnClick().AddListener(Action<>(ActionKey{this, "close"}, [this] { Hide(); }));
    m_Blocker = blocker;

    Rect own = selfRect->GetRect();
    Vector3 corners[4];
    selfRect->GetWorldCorners(corners);
    float itemHeight = own.height;
    auto list = SceneObject::Create("Dropdown List");
    auto listRect = list->AddComponent<RectTransform>();
    // As a child of the blocker the list is hit before it, and goes away with it when Hide
    // destroys the blocker.
    listRect->SetParent(blockerRect.Get(), false);
    listRect->SetSizeDelta({own.width, itemHeight * static_cast<float>(m_Options.size())});
    listRect->SetPivot({0, 1});
    listRect->SetPosition(corners[0]);  // hangs below the caption
    list->AddComponent<Image>();

    m_Items.clear();
    for (size_t i = 0; i < m_Options.size(); ++i) {
        auto item = SceneObject::Create("Item " + std::to_string(i) + ": " + m_Options[i].m_Text);
        auto r = item->AddComponent<RectTransform>();
        r->SetParent(listRect.Get(), false);
        r->SetAnchorMin({0, 1});
        r->SetAnchorMax({1, 1});
        r->SetPivot({0.5f, 1});
        r->SetSizeDelta({0, itemHeight});
        // Items stack downward from the top edge: with a height of 30, item 2 sits at -60.
        r->SetAnchoredPosition({0, -itemHeight * static_cast<float>(i)});
        item->AddComponent<Image>();
        auto label = SceneObject::Create("Item Label");
        auto lr = label->AddComponent<RectTransform>();
        lr->SetParent(r.Get(), false);
        lr->SetAnchorMin({0, 0});
        lr->SetAnchorMax({1, 1});
        lr->SetSizeDelta({0, 0});
        auto text = label->AddComponent<engine::ui::Text>();
        text->SetText(m_Options[i].m_Text);
        // Leaves the item's own image as the graphic that a tap hits.
        text->SetRaycastTarget(false);
        auto toggle = item->AddComponent<Toggle>();
        // Set before the listener is added and without notifying, so marking the current option
        // does not choose it and close the list.
        toggle->SetIsOnSilently(static_cast<int>(i) == m_Value);
        int index = static_cast<int>(i);
        // The toggle's new state is ignored, so tapping the option that is already on still closes
        // the list. The index is captured by value because the loop variable moves on.
        toggle->OnValueChanged().AddListener(
            Action<bool>(ActionKey{this, "item"}, [this, index](bool) { Choose(index); }));
        m_Items.push_back(toggle);
    }
}

void Dropdown::Choose(int index) {
    // Listeners of the value run while the list is still open.
    SetValue(index);
    Hide();
}

void Dropdown::Hide() {
    if (m_Blocker) Destroy(*m_Blocker);
    m_Blocker.Reset();
    m_Items.clear();
}

void Dropdown::OnPointerClick(PointerEvent& e) {
    if (e.Button() != 0 || !IsInteractable()) return;
    if (IsExpanded())
        Hide();
    else
        Show();
}

void Dropdown::OnSubmit(PointerEvent&) {
    // Only opens: with the list already showing, Show returns at once.
    if (IsInteractable()) Show();
}

void Dropdown::Fields(FieldVisitor& v) {
    Selectable::Fields(v);
    v("m_Options", m_Options);
    v("m_Value", m_Value);
    v("m_CaptionText", m_CaptionText);
    v("m_OnValueChanged", m_OnValueChanged);
}

void Dropdown::OnEnable() {
    Selectable::OnEnable();
    RefreshCaption();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    // The blocker hangs under the canvas and not under this object, so it would stay on screen if
    // it were not removed here.
    Hide();
}

ENGINE_COMPONENT(Dropdown, "engine::ui::Dropdown");

}  // namespace engine::ui
