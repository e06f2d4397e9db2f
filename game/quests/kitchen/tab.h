#pragma once
// A cupboard or fridge: a closed and an open door picture, each carrying an
// InteractableObject whose wired event calls OpenTab. OnTabOpen runs after
// every toggle, closing included.
#include "engine/core/component.h"
#include "engine/events/action.h"

class Tab : public engine::Behaviour {
public:
    void OpenTab();
    void EnableTab() { SetDoorsClick(true); }
    void DisableTab() { SetDoorsClick(false); }
    bool TabIsOpen() const { return m_tabIsOpen; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SceneObject> m_closeDoor;
    engine::Ref<engine::SceneObject> m_openDoor;
    bool ClickAllow = true;
    engine::Action<> OnTabOpen;

private:
    void SetDoorsClick(bool allowed);
    bool m_tabIsOpen = false;
};
