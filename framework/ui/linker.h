#pragma once
// Other names under which scene data may use framework components; each
// behaves exactly as its base.
#include "framework/scenes/service_fade.h"
#include "framework/ui/click_handlers.h"
#include "framework/ui/dialogue_panel.h"
#include "framework/ui/quit_menu.h"
#include "framework/ui/service_message.h"
#include "framework/ui/warning_panel.h"

namespace Zell::Linker {

// Nothing reads it.
struct LinkerWarning {
    void Fields(engine::FieldVisitor&) {}
};

class ServiceMessage : public Zell::ServiceMessage {};
class WarningPanel : public Zell::WarningPanel {};
class CanvasBlocker : public Zell::CanvasBlocker {};
class DialoguePanel : public Zell::DialoguePanel {};
class PausePanel : public Zell::PausePanel {};
class PointerClickHandler : public Zell::PointerClickHandler {};
class QuitMenu : public Zell::QuitMenu {};
class ServiceFade : public Zell::ServiceFade {};

class SettingsPanel : public Zell::DialoguePanel {
public:
    void Fields(engine::FieldVisitor& v) override {
        Zell::DialoguePanel::Fields(v);
        v("lw", lw);
    }
    LinkerWarning lw;
};

}  // namespace Zell::Linker
