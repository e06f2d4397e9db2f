#pragma once
// A one-line message on the service canvas above everything (download
// progress, for one). A missing template leaves a silent placeholder.
#include <string>

#include "engine/routine/routine_handle.h"
#include "engine/ui/text_anchor.h"
#include "framework/core/agent_object.h"

namespace engine::ui {
class Text;
}

namespace Zell {

class ServiceMessage : public AgentObject<ServiceMessage> {
public:
    static constexpr const char* template_path = "ServiceMessage";

    // Shows the text; a positive duration hides it after that many seconds of game time.
    static ServiceMessage& Show(const std::string& message, float duration = 0);
    static void Hide(float delay = 0);

    void HideMessage();
    ServiceMessage& SetPosition(engine::ui::TextAnchor anchor);
    ServiceMessage& SetAlligment(engine::ui::TextAnchor anchor);
    ServiceMessage& SetMessage(const std::string& message);

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::ui::Text> message;
    bool is_empty_template = false;

private:
    void CancelHide();
    void ScheduleHide(float delay);
    engine::RoutineHandle m_Hide;
};

}  // namespace Zell
