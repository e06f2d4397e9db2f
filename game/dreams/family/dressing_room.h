#pragma once
// Mom's dressing dream: a bar of category toggles slides in; a clothes
// category slides in the list of its buttons, a button sparkles and swaps
// the outfit's sprites a quarter second later (with Mom's gesture while she
// stands idle); the room category swaps the list for two arrows that cycle
// the rooms. The first choice arms the complete button, which pulses 15 s
// later and slides everything away to end the step. Nothing is stored.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/reflect/enum_info.h"
#include "engine/tween/tween.h"
#include "game/frame/mission_base.h"

namespace engine {
class RectTransform;
class SceneObject;
class Sprite;
class SpriteRenderer;
class ParticleSystem;
namespace ui {
class Button;
class ScrollView;
class Toggle;
}  // namespace ui
}  // namespace engine

namespace Dreams::Mother {

class ClothesButton;

class Dressing : public MissionBase {
public:
    ENGINE_NESTED_ENUM(Cloth, (Hat, 0), (Dress, 1), (Boots, 2), (Room, 3))

    struct SpriteClothes {
        struct SpriteReplacement {
            engine::Ref<engine::SpriteRenderer> SpriteRenderer;
            engine::Ref<engine::Sprite> Sprite;
            int OrderInLayer = -1;
            void Fields(engine::FieldVisitor& v);
        };
        Dressing::Cloth Cloth = Dressing::Cloth::Hat;
        std::vector<SpriteReplacement> SpriteReplacementsList;
        void Fields(engine::FieldVisitor& v);
    };

    struct Particles {
        std::vector<engine::Ref<engine::ParticleSystem>> ParticleList;
        void Fields(engine::FieldVisitor& v);
    };

    struct RoomSettings {
        engine::Ref<engine::RectTransform> ButtonLeft;
        engine::Ref<engine::RectTransform> ButtonRight;
        std::vector<engine::Ref<engine::SceneObject>> Rooms;
        bool Hidden = true;
        int m_RoomIndex = 0;

        void SelectRandomRoom();
        // Wraps past either end.
        void NextRoom(int dir);
        engine::tween::Sequence Show(float duration);
        engine::tween::Sequence Hide(float duration);
        void Fields(engine::FieldVisitor& v);

    private:
        void ShowOnly(int index);
    };

    void Mission() override;
    void OnClothesButtonPress(const SpriteClothes& clothes);
    void ToggleOnValueChanged(Cloth cloth);
    void ChangeRoom(bool Previous);
    void CompleteMission();

    bool Complete() const { return m_Complete; }
    bool PanelsMoving() const { return m_Container.IsActive(); }
    const std::vector<engine::Ref<ClothesButton>>& ClothesButtons() const { return m_ClothesButtons; }

    void Fields(engine::FieldVisitor& v) override;

    float m_AnimDuration = 0.5f;
    engine::Ref<engine::RectTransform> m_ClothesContainer;
    engine::Ref<engine::RectTransform> m_ButtonsCategory;
    engine::Ref<engine::ui::Button> m_CompleteButton;
    std::vector<Particles> m_Particles;
    RoomSettings m_RoomSettings;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void SelectCategory(Cloth cloth);
    void ArmCompleteButton();
    engine::tween::Tween ListTo(float x);
    engine::tween::Tween BarTo(float y, float duration);

    std::vector<engine::Ref<ClothesButton>> m_ClothesButtons;
    engine::tween::Sequence m_Container;
    engine::tween::Tween m_Pulse;
    bool m_InitContainer = true;
    bool m_Complete = false;
    bool m_InitHelper = true;
};

class ClothesButton : public engine::Behaviour {
public:
    void ButtonClick();
    void Fields(engine::FieldVisitor& v) override;

    Dressing::SpriteClothes Clothes;
};

class ToggleClothes : public engine::Behaviour {
public:
    void Start() override;
    void Fields(engine::FieldVisitor& v) override;

    Dressing::Cloth Clothes = Dressing::Cloth::Hat;

protected:
    void OnDisable() override;

private:
    void Changed(bool on);

    engine::Ref<engine::ui::Toggle> m_Toggle;
    engine::Ref<Dressing> m_Dressing;
};

}  // namespace Dreams::Mother
