#pragma once
// The kitchen oven and its tray. A tap on the oven toggles its door and
// slides the tray; the tray slides out only while it carries no dough, and
// the oven does not answer while the empty tray is out. The tray's children
// from child 1 on are the baked goods it can show (content-book items).
#include <string>

#include "engine/events/action.h"
#include "engine/math/vector.h"
#include "game/frame/items.h"

namespace engine {
class SpriteRenderer;
}
class Proton;

class Stove : public ActionItemBase {
public:
    void Action() override;
    void CloseStoveWithOutProtonMove();
    void OpenProton();

    bool IsOpen() const { return m_IsOpen; }
    void SetIsOpen(bool open) { m_IsOpen = open; }
    engine::Ref<Proton> ProtonObject() const { return m_proton; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SceneObject> m_openStove;
    engine::Ref<Proton> m_proton;
    engine::Action<> OnStoveOpen;

private:
    void Toggle();
    bool m_IsOpen = false;
};

class Proton : public ActionItemBase {
public:
    void Action() override;
    void EnableDough();
    // Child `index` (from 1) shown on top and unlocked in the content book.
    void EnableBakingProduct(int index);
    void DisableProton();

    bool IsSelected() const { return m_isSelected; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_protonPosition;
    engine::Ref<engine::SceneObject> m_dough;
    engine::Action<> OnProtonSelected;

protected:
    void Awake() override;

private:
    void Slide(engine::Vector3 position, engine::Vector3 scale, bool out);

    engine::Ref<engine::SpriteRenderer> m_spriteRenderer;
    bool m_isSelected = false;
    engine::Vector3 m_startPosition{};
    engine::Vector3 m_startScale{1, 1, 1};
    std::string m_SceneName;
};
