#pragma once
// The last kitchen step: the dough is poured onto the tray, baked, the goods
// laid on the panel's saucer, and the light switched off. The oven's
// OnStoveOpen carries the step: BakingHelper after the opening pan,
// StartBaking once the dough is on the tray, nothing once baking has begun.
// "MomSleep" is stored (and saved) when the light has gone out.
#include "game/quests/kitchen/kitchen_step.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine
class ActionItemBase;
class Bowl;
class CompleteBaking;
class Proton;
class RecipesManager;
class Stove;
class SwitchOffHelper;

class MotherMissionBaking : public KitchenStep {
public:
    static engine::Ref<MotherMissionBaking> instance;

    void Mission() override;
    bool ProtonIsSelected() const;
    void SetNewTargetBowlPosition();
    void DoughAction();
    void BakingComplete();
    // Wired to the light switch.
    void LightOff();

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_border;
    engine::Ref<engine::Transform> m_motherFinishPosition;
    engine::Ref<engine::Transform> m_bowlPosition;
    engine::Ref<Proton> m_proton;
    engine::Ref<Stove> m_stove;
    engine::Ref<Bowl> m_bowl;
    engine::Ref<engine::SceneObject> m_blenderObject;
    engine::Ref<CompleteBaking> m_completeBaking;
    engine::Ref<RecipesManager> m_recipesManager;
    engine::Ref<SwitchOffHelper> m_switchOffHelper;
    engine::Ref<ActionItemBase> m_switch;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void BakingHelper();
    void StartBaking();
    void OpenPanel();
    void MotherAtTheEnd();
    void EndQuest();

    engine::Ref<engine::Camera> m_camera;
    bool m_LightOff = false;
};
