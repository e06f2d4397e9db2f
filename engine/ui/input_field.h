#pragma once
// A single-line text entry: takes typed characters while selected.
#include <string>

#include "engine/events/scene_event.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

class Text;

enum class ContentType { Standard = 0, IntegerNumber = 2, Pin = 5 };

class InputField : public Selectable, public ISubmit {
public:
    const std::string& GetText() const { return m_Text; }
    // Filtered by the content type and cut at the limit; raises OnValueChanged on a change.
    void SetText(const std::string& text);
    engine::ui::ContentType ContentType() const { return m_ContentType; }
    void SetContentType(engine::ui::ContentType t) { m_ContentType = t; }
    // 0: no limit.
    int CharacterLimit() const { return m_CharacterLimit; }
    void SetCharacterLimit(int limit);
    Ref<engine::ui::Text> TextComponent() const { return m_TextComponent; }
    void SetTextComponent(Ref<engine::ui::Text> t);
    Ref<Graphic> Placeholder() const { return m_Placeholder; }
    void SetPlaceholder(Ref<Graphic> g);
    SceneEvent<std::string>& OnValueChanged() { return m_OnValueChanged; }
    SceneEvent<std::string>& OnEndEdit() { return m_OnEndEdit; }
    bool IsFocused() const { return m_Focused; }

    // Types as the keyboard would: '\b' deletes, '\n' or '\r' ends the edit.
    void SimulateTyping(const std::string& utf8);
    // What the text component shows ('*' per character for Pin).
    std::string DisplayText() const;

    void OnSelect(PointerEvent& e) override;
    void OnDeselect(PointerEvent& e) override;
    void OnSubmit(PointerEvent& e) override;
    void Update() override;
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;

    std::string m_Text;
    engine::ui::ContentType m_ContentType = engine::ui::ContentType::Standard;
    int m_CharacterLimit = 0;
    Ref<engine::ui::Text> m_TextComponent;
    Ref<Graphic> m_Placeholder;
    SceneEvent<std::string> m_OnValueChanged;
    SceneEvent<std::string> m_OnEndEdit;

private:
    bool Accepts(char32_t c, size_t position, const std::u32string& current) const;
    std::string Filter(const std::string& text) const;
    void Change(std::string text);
    void EndEdit();
    void Refresh();
    bool m_Focused = false;
};

}  // namespace engine::ui
