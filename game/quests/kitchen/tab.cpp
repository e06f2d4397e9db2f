/*
 * Toggles a door between two pictures: OpenTab flips the state, shows the matching picture, hides
 * the other, then runs OnTabOpen, which therefore sees the new state.
 */
#include "game/quests/kitchen/tab.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "game/widgets/small_widgets.h"

ENGINE_COMPONENT(Tab, "Tab");
ENGINE_METHOD(Tab, OpenTab);
ENGINE_METHOD(Tab, EnableTab);
ENGINE_METHOD(Tab, DisableTab);

void Tab::Fields(engine::FieldVisitor& v) {
    v("m_closeDoor", m_closeDoor);
    v("m_openDoor", m_openDoor);
    v("m_tabIsOpen", m_tabIsOpen);
    v("ClickAllow", ClickAllow);
}

void Tab::OpenTab() {
    if (!ClickAllow) return;
    m_tabIsOpen = !m_tabIsOpen;
    if (m_closeDoor) m_closeDoor->SetActive(!m_tabIsOpen);
    if (m_openDoor) m_openDoor->SetActive(m_tabIsOpen);
    // A copy: the action may replace itself.
    if (auto action = OnTabOpen) action();
}

// Switches the doors' own tap flags and leaves ClickAllow alone, which blocks OpenTab itself; a
// door without an InteractableObject is passed over.
void Tab::SetDoorsClick(bool allowed) {
    for (const auto& door : {m_closeDoor, m_openDoor}) {
        if (!door) continue;
        if (auto item = door->GetComponent<InteractableObject>()) item->clickAllowed = allowed;
    }
}
