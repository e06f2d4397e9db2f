/*
 * Runs the developer scene, where buttons open scenes and a dropdown narrows them down by
 * character. Each SceneButton labels and colours itself from its ready ratio in Start and switches
 * scene on a click. SceneController gathers the buttons and fills the dropdown in Awake, then
 * listens to it only while enabled, and ApplyFilter turns the button objects on or off.
 */
#include "game/frame/debug_scene.h"

#include <sstream>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/scenes/scene_loader.h"
#include "game/frame/extensions.h"
#include "engine/formats/text.h"

ENGINE_COMPONENT(DebugScene::SceneButton, "DebugScene::SceneButton");
ENGINE_COMPONENT(DebugScene::SceneController, "DebugScene::SceneController");

namespace DebugScene {

void SceneButton::Fields(engine::FieldVisitor& v) {
    v("Character", Character);
    v("m_Scene", m_Scene);
    v("m_ReadyRatio", m_ReadyRatio);
    v("m_Gradient", m_Gradient);
}

void SceneButton::Start() {
    auto& o = GetSceneObject();
    m_Button = o.GetComponent<engine::ui::Button>();
    m_Image = o.GetComponent<engine::ui::Image>();
    m_Text = o.GetComponentInChildren<engine::ui::Text>();
    // The ratio goes on a new line below the label's existing text, so this must run once per
    // label.
    if (m_Text) {
        m_Text->SetText(m_Text->GetText() + "\n" + engine::text::ToString(m_ReadyRatio));
    }
    if (m_Image) m_Image->SetColor(m_Gradient.Evaluate(m_ReadyRatio));
    if (m_Button) m_Button->OnClick().AddListener(engine::Action<>(this, &SceneButton::Click));
}

void SceneButton::Click() { Zell::SceneLoader::SwitchToScene(m_Scene, -1); }

void SceneController::Fields(engine::FieldVisitor& v) {
    v("m_DropDown", m_DropDown);
    v("m_ButtonsParent", m_ButtonsParent);
}

void SceneController::Awake() {
    if (m_ButtonsParent) m_SceneButtons = m_ButtonsParent->GetComponentsInChildren<SceneButton>(true);
    if (m_DropDown) {
        m_DropDown->ClearOptions();
        // ApplyFilter works from positions in this list, so the name at position i has to belong
        // to the character with value i - 1.
        m_DropDown->AddOptions(engine::EnumInfo<Enums::Characters>::Names());
    }
}

void SceneController::OnEnable() {
    if (m_DropDown) m_DropDown->OnValueChanged().AddListener({this, &SceneController::ApplyFilter});
}

void SceneController::OnDisable() {
    // Removal builds an equal object-and-method pair instead of keeping a handle, so it must name
    // the same method as OnEnable.
    if (m_DropDown) m_DropDown->OnValueChanged().RemoveListener({this, &SceneController::ApplyFilter});
}

// Option 3, for example, leaves only the buttons whose Character has the value 2. Option 0 is
// tested separately and shows them all, whatever their character.
void SceneController::ApplyFilter(int option) {
    const int character = option - 1;
    Extensions::ForEach(m_SceneButtons, [option, character](const engine::Ref<SceneButton>& b) {
        if (b) b->GetSceneObject().SetActive(option == 0 || static_cast<int>(b->Character) == character);
    });
}

// Wipes progress, purchases and settings alike: a developer's tool only.
void SceneController::ClearAllSavedKeys() { engine::Store().DeleteAll(); }

}  // namespace DebugScene
