#pragma once
// The shirt Mom's laundry carries from step to step: its variants (hole,
// patch, hanger), and the first step, where the player picks one from the
// ring of shirts on the clothes pile.
#include <vector>

#include "engine/math/vector.h"
#include "game/quests/laundry/laundry_step.h"

namespace engine {
class Camera;
class SceneObject;
class Transform;
}  // namespace engine
namespace Characters {
class Mother;
}
class PopUpButtonsSelector;

class Shirt : public engine::Behaviour {
public:
    void EnablePatch();
    void DisablePatch();
    void EnableHanger();
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SceneObject> m_hanger;
    engine::Ref<engine::SceneObject> m_hole;
    engine::Ref<engine::SceneObject> m_patch;
};

class ShirtHandler : public engine::Behaviour {
public:
    int ShirtIndex() const { return m_activeShirtIndex; }
    // None before a choice.
    engine::Ref<Shirt> GetShirt() const;
    // Shows that variant; an index past the list is logged and changes nothing.
    void ApplyShirtSkin(int index);
    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<Shirt>> m_shirts;
    int m_activeShirtIndex = -1;
};

class MotherMissionTakeCloth : public LaundryStep {
public:
    void Mission() override;
    // Wired to the ring's buttons; only the first pick counts.
    void SelectClothes(int index);
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SceneObject> m_clothes;
    engine::Ref<ShirtHandler> m_shirtHandler;
    engine::Ref<engine::Transform> m_motherPosition;
    engine::Ref<engine::Transform> m_leftBorder;
    engine::Ref<engine::Transform> m_rightBorder;

protected:
    void Awake() override;
    void Start() override;

private:
    void Pan(float x, float duration);
    engine::Ref<PopUpButtonsSelector> Selector();

    engine::Ref<Characters::Mother> m_motherCharacter;
    engine::Ref<engine::Camera> m_mainCamera;
    engine::Vector3 m_cameraStartPosition{};
    engine::Ref<PopUpButtonsSelector> m_popUpButtonsSelector;
    bool _clothesSelected = false;
};
