/*
 * Sends a pointer click and a collider tap through one check, which asks the save data each time
 * before raising the scene event.
 */
#include "game/progress/skin_item.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "game/frame/data_manager.h"

ENGINE_COMPONENT(SkinItem, "SkinItem");
ENGINE_METHOD(SkinItem, CheckUnlocked);

using Game::Scripts::DataManager::DataManager;

void SkinItem::Fields(engine::FieldVisitor& v) {
    v("m_Skin", m_Skin);
    v("m_LockedImage", m_LockedImage);
    v("OnClick", OnClick);
}

void SkinItem::OnEnable() {
    // Only hides the lock; for a skin still locked the image stays as it was.
    if (DataManager::IsUnlocked(m_Skin) && m_LockedImage) m_LockedImage->SetActive(false);
}

void SkinItem::OnPointerClick(engine::ui::PointerEvent&) {
    CheckUnlocked();
}

void SkinItem::OnColliderPointerUpAsButton() {
    CheckUnlocked();
}

void SkinItem::CheckUnlocked() {
    if (DataManager::IsUnlocked(m_Skin)) OnClick.Invoke();
}
