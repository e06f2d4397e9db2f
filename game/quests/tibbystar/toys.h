#pragma once
// Tibby Star's toys: the toy itself with its drag handle, the room's toy
// list, the shelves that hold one toy each, and the step that lays them out.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "game/frame/character.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"
#include "game/frame/mission_base.h"

namespace engine {
class SceneObject;
class Sprite;
class SpriteRenderer;
class Transform;
}  // namespace engine

class TSDragToys;

class TibbyStarToys : public ActionItemBase {
public:
    bool TibbyWantToPlay = false;
    engine::Vector3 ScaleInHand{1, 1, 1};
    int AnimationID = 0;
    int OrderStep = -1;
    Character::Limbs Limb = Character::Limbs::LeftHand;
    bool NeedCollect = false;
    engine::Ref<engine::Transform> ToyForRotate;
    engine::Ref<engine::Transform> m_Target;
    engine::Ref<engine::Transform> m_CurrentControl;
    engine::Ref<engine::Transform> m_TargetControl;
    bool m_RotateObject = false;
    float m_ZAxisRotationToVertical = 0;
    engine::Ref<engine::Transform> TargetFromShelves;
    float m_AngleZCleaning = 0;
    engine::Ref<engine::SpriteRenderer> m_SpriteRenderer;

    // Tap or end of a drag: the listening step decides what it means.
    void Action() override;
    void HelperCall(const EventsContainer::OnHelperCall<TibbyStarToys>& record);
    void HelperDisable(const EventsContainer::OnHelperOff<TibbyStarToys>& record);
    // Only a toy with a home can be tidied.
    void SetCollect();
    engine::tween::Tween CleaningMovement(float duration, int numberOfRotations);
    engine::tween::Tween MoveToPosition(float x, float y, float duration);
    engine::tween::Tween RotateToStartRotation(float duration);
    void SetStartPosition(engine::Vector2 position) { m_StartPosition = position; }
    engine::Ref<engine::Transform> GetTarget() const { return m_Target; }

    engine::Vector2 StartPosition() const { return m_StartPosition; }
    engine::Vector2 ToysDefaultPosition() const { return m_ToysDeffaultPosition; }
    engine::Ref<TSDragToys> Drag() const { return _drag; }
    float ZAxisRotationToVertical() const { return m_ZAxisRotationToVertical; }
    engine::Ref<engine::Sprite> Sprite() const;
    bool IsPulsing() const { return m_HelperTween.IsActive(); }

    void Fields(engine::FieldVisitor& v) override;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void RecordStart();

    engine::Vector2 m_StartPosition{};
    engine::Vector3 m_StartRotation{};
    engine::tween::Tween m_HelperTween;
    engine::Vector2 m_ToysDeffaultPosition{};
    engine::Ref<TSDragToys> _drag;
    bool m_Recorded = false;
};

class TSDragToys : public DragItemBase {
public:
    engine::Ref<engine::SceneObject> _silhouetteCharacterPlay;
    engine::Ref<engine::SceneObject> _silhouetteCleaning;

    // No more dragging; the outline goes.
    void Action();
    void SetSilhouetteToClean();
    engine::Ref<engine::SceneObject> CurrentSilhouette() const { return _currentSilhouette; }

    void Fields(engine::FieldVisitor& v) override;

protected:
    void Start() override;
    void OnStartDrag(engine::SceneObject* obj) override;
    void OnEndDrag(engine::SceneObject* obj) override;

private:
    void ShowSilhouette(bool show);

    engine::Ref<engine::SceneObject> _currentSilhouette;
};

class TibbyStarToysController : public engine::Behaviour {
public:
    static engine::Ref<TibbyStarToysController> instance;

    std::vector<engine::Ref<TibbyStarToys>> m_Toys;
    std::vector<engine::Ref<TibbyStarToys>> m_AdditionalToys;
    std::vector<engine::Ref<TibbyStarToys>> m_NotAvailabeOnChair;
    int m_CountPlayableToys = 4;

    void RandomizeToys();
    // A wished toy not yet offered by a hint, or none.
    engine::Ref<TibbyStarToys> GetRandomToy();
    // A toy that needs tidying, or none; it leaves m_Toys.
    engine::Ref<TibbyStarToys> GetRandomCollectToys();
    bool ToysCollected() const;
    void AddToy(engine::Ref<TibbyStarToys> toy);
    bool IsAdditional(const TibbyStarToys& toy) const;
    void SetChair(bool state);
    engine::Ref<engine::Sprite> GetRandomToySprite() const;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

private:
    std::vector<engine::Ref<TibbyStarToys>> _playToys;
};

class TSShelf : public ActionItemBase {
public:
    engine::Ref<engine::SceneObject> m_Shelf;
    int m_Index = 0;
    engine::Ref<TibbyStarToys> Toy;
    bool IsOpen = false;

    void Action() override;
    void SetChild(engine::Transform& child);

    void Fields(engine::FieldVisitor& v) override;

private:
    void ReleaseToy();
};

class TSSceneInitialize : public MissionBase {
public:
    struct ShelvesToys {
        std::vector<engine::Ref<TSShelf>> ShelvesList;
        std::vector<engine::Ref<TibbyStarToys>> ToysList;
        void Fields(engine::FieldVisitor& v);
    };

    std::vector<ShelvesToys> m_ShelvesToys;
    engine::Ref<engine::Transform> m_TakeOffPoint;

    void Mission() override;
    void Fields(engine::FieldVisitor& v) override;
};

// Small helpers the room's steps share.
namespace TibbyRoom {
// Half the rest size in 0.5 s (in-circ), the heart burst 0.3 s in at the point.
engine::tween::Tween TakeAway(engine::Transform& item, engine::Vector3 restScale, engine::Vector3 heartAt);
// Unparented, upright, at the point, and grown back from 0.8 to the rest size.
engine::tween::Tween PutBack(engine::Transform& item, engine::Vector3 restScale, engine::Vector2 at);
}  // namespace TibbyRoom
