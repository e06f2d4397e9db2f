#pragma once
// The mixing bowl and the blender. The blender carries the bowl through four
// mixing cycles; the bowl then goes into the fridge and out again through the
// fridge step, and pours its dough onto the oven tray for the baking step.
// Both ask those steps through their instances; without them a tap does nothing.
#include "engine/events/action.h"
#include "game/quests/kitchen/products.h"

namespace Zell::Audio {
class PlayingSound;
}
class MotherMissionCompleteCooking;

class Bowl : public Product {
public:
    void Init() override;
    void Action() override;
    void ClickAction(bool moveBack, float scaleMultiplier) override;
    void AfterEndAnimation() override;

    void ProtonAction();
    void EnableDoughInBowl();
    void SetStartPosition(bool local);
    void BlenderAction(engine::Vector2 bowlPosition, engine::Action<> blenderAnimation);
    void ShowTimer();

    bool FirstStageComplete() const { return m_firstStageComplete; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SceneObject> m_doughObject;
    engine::Event<> DoughAction;
    engine::Event<> OnPlacedInFridge;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void EndBlenderAction();
    void RegisterDough();
    engine::Action<> ShowTimerAction();

    bool m_firstStageComplete = false;
    engine::Ref<MotherMissionCompleteCooking> m_motherMissionCompleteCooking;
};

class Blender : public Product {
public:
    static engine::Event<> OnEndAnimation;

    void Action() override;
    void AfterEndAnimation() override;
    void MixedBowl();
    void OnCompleteMixed();

    int AnimationCycles() const { return m_animationCycles; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<Bowl> bowl;
    engine::Ref<engine::Transform> m_bowlHandler;
    engine::Ref<engine::Transform> m_mixerBone;

protected:
    void OnDestroy() override;

private:
    engine::Action<> CompleteAction();

    int m_animationCycles = 0;
    std::shared_ptr<Zell::Audio::PlayingSound> m_mixerSound;
};
