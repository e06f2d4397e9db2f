/*
 * Keeps one shared message object and shows, changes or hides it through static calls. Show
 * creates the agent when needed, sets the text and replaces a pending hide with its own; the
 * setters return the agent so calls can be chained. An agent made without a template is marked
 * empty, and the setters and the hiding code then skip it.
 */
#include "framework/ui/service_message.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/ui/text.h"
#include "framework/core/delayed_call_handler.h"

namespace Zell {

void ServiceMessage::Fields(engine::FieldVisitor& v) {
    v("message", message);
}

ServiceMessage& ServiceMessage::Show(const std::string& text, float duration) {
    if (!CheckUIAgent(template_path, false) || !Instance()) {
        // The fallback agent has nothing to display, but it gives callers a real reference to
        // chain on.
        CheckAgent();
        Instance()->is_empty_template = true;
    }
    auto& agent = *Instance();
    if (agent.is_empty_template) return agent;
    agent.GetSceneObject().SetActive(true);
    agent.SetMessage(text);
    // Drops the timer of an earlier message. Otherwise a 5-second message replaced after 3 seconds
    // would take the new one down 2 seconds later.
    agent.CancelHide();
    if (duration > 0) agent.ScheduleHide(duration);
    return agent;
}

void ServiceMessage::Hide(float delay) {
    auto agent = Instance();
    if (!agent || agent->is_empty_template) return;
    agent->CancelHide();
    if (delay > 0)
        agent->ScheduleHide(delay);
    else
        agent->HideMessage();
}

void ServiceMessage::HideMessage() {
    if (!is_empty_template) GetSceneObject().SetActive(false);
}

void ServiceMessage::CancelHide() {
    if (!m_Hide.IsNone()) DelayedCallHandler::StopDelayedCall(m_Hide);
    m_Hide = {};
}

void ServiceMessage::ScheduleHide(float delay) {
    // A Ref rather than this, since the agent may be destroyed before the delay runs out.
    engine::Ref<ServiceMessage> self(this);
    m_Hide = DelayedCallHandler::Invoke(engine::Action<>([self] {
                                            if (self) self->HideMessage();
                                        }),
                                        delay, false, true);
}

ServiceMessage& ServiceMessage::SetPosition(engine::ui::TextAnchor anchor) {
    if (is_empty_template) return *this;
    auto* rect = GetSceneObject().GetRectTransform();
    if (!rect) return *this;
    const int a = static_cast<int>(anchor);
    // Splits the anchor number into a column and a row counted from the top: 5 gives x = 2 * 0.5 =
    // 1 and y = 1 - 1 * 0.5 = 0.5. The one point serves as pivot and as both anchors.
    engine::Vector2 p{static_cast<float>(a % 3) * 0.5f, 1.0f - static_cast<float>(a / 3) * 0.5f};
    rect->SetPivot(p);
    rect->SetAnchorMin(p);
    rect->SetAnchorMax(p);
    return *this;
}

ServiceMessage& ServiceMessage::SetAlligment(engine::ui::TextAnchor anchor) {
    if (!is_empty_template && message) message->SetAlignment(anchor);
    return *this;
}

ServiceMessage& ServiceMessage::SetMessage(const std::string& text) {
    if (!is_empty_template && message) message->SetText(text);
    return *this;
}

ENGINE_COMPONENT(ServiceMessage, "Zell::ServiceMessage");

}  // namespace Zell
