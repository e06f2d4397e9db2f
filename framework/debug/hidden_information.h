#pragma once
// The hidden spot that opens the debug menu: six taps within 8 s (four in
// the editor) replace the scene by an empty one and ask for the access code
// of the settings record.
#include <string>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/events/action.h"
#include "engine/routine/routine.h"
#include "engine/ui/event_system.h"

namespace Zell {

class HiddenInformation : public engine::Behaviour, public engine::ui::IPointerClick {
public:
    class HiddenWindow;
    class AccessWindow;
    class TestHelper;

    using GuiHandler = engine::Action<const engine::Ref<engine::RectTransform>&>;

    void Fields(engine::FieldVisitor& v) override;
    void OnPointerClick(engine::ui::PointerEvent& e) override;
    void OnColliderPointerDown() override;

    void OnTap();
    void ClearCountClicks();

    static void ShowAccessWindow();
    static void ShowWindow(const std::string& backToSceneName);
    // The code from the settings record.
    static std::string passValue();

    static bool isOpened();
    static void AddOnCreateGUI(const GuiHandler& handler);
    static void RemoveOnCreateGUI(const GuiHandler& handler);
    static engine::Event<const engine::Ref<engine::RectTransform>&>& onCreateGUI();

    // Taps count only while set.
    bool active = true;
    int clicksInRow = 0;

private:
    engine::RoutineHandle m_Clear;
};

}  // namespace Zell
