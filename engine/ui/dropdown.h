#pragma once
// A caption showing the chosen option; a tap opens the options as a list of
// toggles over a blocker that closes it.
#include <string>
#include <vector>

#include "engine/events/scene_event.h"
#include "engine/ui/selectable.h"

namespace engine {
class Sprite;
}

namespace engine::ui {

class Text;

struct OptionData {
    std::string m_Text;
    Ref<engine::Sprite> m_Image;

    const std::string& Text() const { return m_Text; }
    void Fields(FieldVisitor& v);
};

class Dropdown : public Selectable, public IPointerClick, public ISubmit {
public:
    const std::vector<OptionData>& Options() const { return m_Options; }
    void SetOptions(std::vector<OptionData> options);
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();
    int Value() const { return m_Value; }
    // Clamped to the options; raises OnValueChanged on a real change.
    void SetValue(int value);
    void SetValueSilently(int value);
    Ref<engine::ui::Text> CaptionText() const { return m_CaptionText; }
    void SetCaptionText(Ref<engine::ui::Text> t);
    // The caption shows the option at Value.
    void RefreshCaption();
    SceneEvent<int>& OnValueChanged() { return m_OnValueChanged; }

    void Show();
    void Hide();
    bool IsExpanded() const;
    // The open list's toggles, one per option (empty when closed).
    std::vector<Ref<Toggle>> ListItems() const;

    void OnPointerClick(PointerEvent& e) override;
    void OnSubmit(PointerEvent& e) override;
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    std::vector<OptionData> m_Options;
    int m_Value = 0;
    Ref<engine::ui::Text> m_CaptionText;
    SceneEvent<int> m_OnValueChanged;

private:
    void Set(int value, bool notify);
    void Choose(int index);
    Ref<SceneObject> m_Blocker;
    std::vector<Ref<Toggle>> m_Items;
};

}  // namespace engine::ui
