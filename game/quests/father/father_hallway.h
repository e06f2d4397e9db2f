/*
 * Declares the hallway's tappable items and the step that leads through them. The items know
 * nothing of the step: they publish clicks, and the step calls back into them to move, hide or
 * toggle them. Public members filled through Fields describe the scene, while the state, the
 * tweens and the sound handle change as the step runs.
 */
#pragma once
// Dad comes home: the bell rings, the player opens the door, takes off his
// hat, the things in his hands and his boots (they fly into the wardrobe),
// gives him his slippers, and he leaves the hallway.
#include <string>
#include <vector>

#include "engine/reflect/enum_info.h"
#include "engine/tween/tween.h"
#include "framework/audio/playing_sound.h"
#include "game/frame/items.h"
#include "game/quests/father/father_step.h"

namespace engine {
class Sprite;
class SpriteRenderer;
namespace anim {
class Animator;
}
}  // namespace engine
class TrajectoryMovement;

class FatherClothes : public ActionItemBase {
public:
    // Decides how a piece is handed over: the first three each have a give animation, while Leg
    // pieces fly straight away.
    ENGINE_NESTED_ENUM(PositionsOnFather, (Head, 0), (LeftHand, 1), (RightHand, 2), (Leg, 3))

    void Action() override;
    engine::tween::Tween MoveOnPosition();
    void HideSpriteInCloud();
    PositionsOnFather PositionOnFather() const { return m_PositionOnFather; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<engine::SpriteRenderer> m_SpriteRenderer;
    // The icons that show this piece in the wish cloud. Null entries are skipped.
    std::vector<engine::Ref<engine::SpriteRenderer>> m_SpriteRendererInCloud;
    std::vector<engine::Ref<engine::Sprite>> m_Sprites;
    engine::Ref<TrajectoryMovement> m_Movement;
    PositionsOnFather m_PositionOnFather = PositionsOnFather::Head;

protected:
    // The picked look, for the parts a subclass also dresses.
    virtual void ApplyVariant(const engine::Ref<engine::Sprite>& sprite);
};

// A pair of boots taken off as one piece. The step recognises the type by dynamic_cast and changes
// Dad's costume when it is taken.
class FatherBoots : public FatherClothes {
public:
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SpriteRenderer> m_SecondBoots;

protected:
    void ApplyVariant(const engine::Ref<engine::Sprite>& sprite) override;
};

class Slippers : public ActionItemBase {
public:
    void Action() override;
    engine::tween::Tween MoveOnPosition();
    int IndexFatherSkin() const { return m_IndexFatherSkin; }

    void Fields(engine::FieldVisitor& v) override;

    // Index into Dad's skins, applied when the slippers land and stored for the next room.
    int m_IndexFatherSkin = 0;
    engine::Ref<TrajectoryMovement> m_Movement;
};

class Door : public ActionItemBase {
public:
    void ChangeState();
    void Action() override;
    bool IsOpen() const { return m_DoorIsOpen; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::anim::Animator> m_Animator;
    // The starting value comes from the scene and ChangeState only flips it, so it has to match
    // how the door is first shown.
    bool m_DoorIsOpen = false;
};

class Cupboard : public ActionItemBase {
public:
    void Action() override;
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SceneObject> m_OpenCupboard;
    bool m_IsOpen = false;
};

class FatherTap : public ActionItemBase {
public:
    void Action() override;
};

class FatherMissionStart : public FatherStep {
public:
    // Names what the player is expected to do next. The states follow one another in this order,
    // with None before the first, while Dad walks in, and after the slippers are tapped.
    ENGINE_NESTED_ENUM(State, (None, 0), (OpenDoor, 1), (Undress, 2), (SubmitSlippers, 3))

    void Mission() override;
    // Starts taking a piece off: removes it from the list and lets Dad hand it over. The almost
    // identically named MoveClotherInPosition follows once he has done so.
    void MoveClothesInPosition(FatherClothes& piece);
    void MoveClotherInPosition(FatherClothes& piece);
    State CurrentState() const { return m_CurrentState; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_StartPosition;
    engine::Ref<engine::Transform> m_EndPosition;
    // Pieces still worn. The order matters, since a tap on Dad takes the front one, and an empty
    // list ends the undressing.
    std::vector<engine::Ref<FatherClothes>> m_FatherClothes;
    engine::Ref<engine::anim::Animator> m_Bell;
    engine::Ref<Door> m_RightDoor;
    engine::Ref<Door> m_LeftDoor;
    engine::Ref<engine::Transform> m_LeftDoorCompartmentWardrobe;
    engine::Ref<engine::Transform> m_RightDoorCompartmentWardrobe;
    engine::Ref<engine::Transform> m_RightBackrountTransform;
    engine::Ref<engine::Transform> m_LeftBackrountTransform;
    // Has to be a valid index into Dad's skins; the default 3 needs at least four of them, or
    // SetCostume logs an error and changes nothing.
    int m_IndexFatherSkinWithoutBoots = 3;
    State m_CurrentState = State::None;
    int m_IndexOrderInLayerClothes = -89;
    engine::tween::Tween m_BellTween;
    bool m_CanUse = true;
    Zell::Audio::PlayingSoundPtr m_DoorBell;
    // The reminder for the door comes first, then the one for undressing. The size also decides
    // whether the finger is shown.
    std::vector<std::string> m_VoiceHelp;
    float m_TimeDelayForHelp = 5;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void DoorOpened();
    void TapFather();
    void TapClothes(FatherClothes& piece);
    void TapSlippers(Slippers& slippers);
    void Undress(FatherClothes& piece);
    engine::Routine HelpRoutine();
    void RestartHelp();
    engine::tween::Tween Slide(float x, float duration);

    // The latest delayed call that must not outlive the enabled step.
    engine::tween::Tween m_Pending;
};
