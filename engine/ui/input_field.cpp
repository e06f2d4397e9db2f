/*
 * Holds the text of an input field, filters what enters it and tells listeners about changes and
 * the end of editing. Update passes typed characters to SimulateTyping, while SetText goes through
 * Filter; both test characters with Accepts and store the result through Change. Selecting an
 * interactable field starts editing, and deselecting, submitting or a typed line break ends it
 * through EndEdit.
 */
#include "engine/ui/input_field.h"

#include "engine/core/component_registry.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/input/input.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace engine::ui {

bool InputField::Accepts(char32_t c, size_t position, const std::u32string& current) const {
    if (c < 32 || c == 127) return false;
    switch (m_ContentType) {
        case engine::ui::ContentType::IntegerNumber:
            // A minus is taken only as the first character, so "5-3" filters to "53".
            if (c == U'-') return position == 0 && current.find(U'-') == std::u32string::npos;
            return c >= U'0' && c <= U'9';
        case engine::ui::ContentType::Pin:
            return c >= U'0' && c <= U'9';
        case engine::ui::ContentType::Standard:
        default:
            return true;
    }
}

std::string InputField::Filter(const std::string& text) const {
    std::u32string out;
    for (char32_t c : DecodeUtf8(text)) {
        // The limit counts code points rather than bytes, and 0 means no limit.
        if (m_CharacterLimit > 0 && out.size() >= static_cast<size_t>(m_CharacterLimit)) break;
        if (Accepts(c, out.size(), out)) out.push_back(c);
    }
    return EncodeUtf8(out);
}

void InputField::Change(std::string text) {
    // Equal text stops here, so listeners hear real changes only and one that sets the same text
    // again does not recurse.
    if (text == m_Text) return;
    m_Text = std::move(text);
    // Runs before the listeners so that they find the label and placeholder already up to date.
    Refresh();
    Guarded([this] { m_OnValueChanged.Invoke(m_Text); });
}

void InputField::SetText(const std::string& text) {
    Change(Filter(text));
}

void InputField::SetCharacterLimit(int limit) {
    m_CharacterLimit = limit < 0 ? 0 : limit;
    // Existing text is cut to the new limit: 3 turns a standard "hello" into "hel" and notifies
    // listeners.
    Change(Filter(m_Text));
}

void InputField::SetTextComponent(Ref<engine::ui::Text> t) {
    m_TextComponent = std::move(t);
    Refresh();
}

void InputField::SetPlaceholder(Ref<Graphic> g) {
    m_Placeholder = std::move(g);
    Refresh();
}

void InputField::SimulateTyping(const std::string& utf8) {
    for (char32_t c : DecodeUtf8(utf8)) {
        // Decoded anew for each character, because Change runs listeners that may have replaced
        // the text.
        std::u32string current = DecodeUtf8(m_Text);
        if (c == U'\b') {
            if (!current.empty()) {
                current.pop_back();
                Change(EncodeUtf8(current));
            }
        } else if (c == U'\n' || c == U'\r') {
            EndEdit();
        } else if ((m_CharacterLimit == 0 || current.size() < static_cast<size_t>(m_CharacterLimit)) &&
                   Accepts(c, current.size(), current)) {
            current.push_back(c);
            Change(EncodeUtf8(current));
        }
    }
}

std::string InputField::DisplayText() const {
    // One star per code point; m_Text keeps the real digits.
    if (m_ContentType == engine::ui::ContentType::Pin) return std::string(DecodeUtf8(m_Text).size(), '*');
    return m_Text;
}

void InputField::Refresh() {
    if (m_TextComponent) m_TextComponent->SetText(DisplayText());
    if (m_Placeholder) m_Placeholder->SetEnabled(m_Text.empty());
}

void InputField::EndEdit() {
    if (!m_Focused) return;
    // Cleared before the listeners run, so a submit followed by a deselect, or a listener leading
    // back here, reports the end once.
    m_Focused = false;
    Guarded([this] { m_OnEndEdit.Invoke(m_Text); });
}

void InputField::OnSelect(PointerEvent& e) {
    Selectable::OnSelect(e);
    // Without focus Update ignores typing, so a field that is not interactable can be selected but
    // not edited.
    if (IsInteractable()) m_Focused = true;
}

void InputField::OnDeselect(PointerEvent& e) {
    Selectable::OnDeselect(e);
    EndEdit();
}

void InputField::OnSubmit(PointerEvent&) {
    EndEdit();
}

void InputField::Update() {
    if (m_Focused && !Input::InputString().empty()) SimulateTyping(Input::InputString());
}

void InputField::Fields(FieldVisitor& v) {
    Selectable::Fields(v);
    v("m_Text", m_Text);
    v("m_ContentType", m_ContentType);
    v("m_CharacterLimit", m_CharacterLimit);
    v("m_TextComponent", m_TextComponent);
    v("m_Placeholder", m_Placeholder);
    v("m_OnValueChanged", m_OnValueChanged);
    v("m_OnEndEdit", m_OnEndEdit);
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    // Fields hands out m_Text without passing through Change, so the label and placeholder are
    // brought in line here.
    Refresh();
}

ENGINE_COMPONENT(InputField, "engine::ui::InputField");

}  // namespace engine::ui
