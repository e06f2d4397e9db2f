#pragma once
// The developer scene: one button per scene, filtered by family member
// through a dropdown, and a way to wipe every saved key.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/gradient.h"
#include "framework/scenes/scenes.h"
#include "game/frame/family.h"

namespace engine {
class SceneObject;
namespace ui {
class Button;
class Dropdown;
class Image;
class Text;
}  // namespace ui
}  // namespace engine

namespace DebugScene {

class SceneButton : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    Enums::Characters Character = Enums::Characters::None;
    Zell::Scenes m_Scene = Zell::Scenes::None;
    float m_ReadyRatio = 0;
    engine::Gradient m_Gradient;

    engine::Ref<engine::ui::Button> m_Button;
    engine::Ref<engine::ui::Image> m_Image;
    engine::Ref<engine::ui::Text> m_Text;

private:
    void Click();
};

class SceneController : public engine::Behaviour {
public:
    void ClearAllSavedKeys();
    // Option 0 shows every button; option i those of character i - 1.
    void ApplyFilter(int option);

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    engine::Ref<engine::ui::Dropdown> m_DropDown;
    engine::Ref<engine::SceneObject> m_ButtonsParent;
    std::vector<engine::Ref<SceneButton>> m_SceneButtons;
};

}  // namespace DebugScene
