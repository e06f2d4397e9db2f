#pragma once
// A costume choice that stays locked until the daily rewards have won its
// skin. The unlock is read from the save data at every enabling and tap, so
// a skin won elsewhere shows at once. Placed on a world piece with a
// collider, a tap on the piece counts as well.
#include "engine/core/component.h"
#include "engine/events/scene_event.h"
#include "engine/ui/event_system.h"
#include "game/frame/skins.h"

class SkinItem : public engine::Behaviour, public engine::ui::IPointerClick {
public:
    // Raises OnClick only for a won skin.
    void CheckUnlocked();
    void OnPointerClick(engine::ui::PointerEvent& e) override;
    void OnColliderPointerUpAsButton() override;

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;

    DailyReward::Enums::Skins m_Skin = DailyReward::Enums::Skins::None;
    engine::Ref<engine::SceneObject> m_LockedImage;
    engine::SceneEvent<> OnClick;
};
