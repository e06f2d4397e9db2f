/*
 * Ties together the pieces of the hydrant game through one shared reference and a common
 * numbering. Hydrants set and clear the static current hydrant, and the wrench side reads it. A
 * button's index, a wrench's id and a hydrant's screw index must all use the same numbers, or no
 * wrench will fit. Wrenches and boomerangs are reused, each with a flag that tells whether it is
 * free.
 */
#pragma once
// The hydrant jumper: at a hydrant the player presses the wrench button that
// fits its screw; the wrench flies to the screw, turns it and opens the
// hydrant for a point. A tap elsewhere throws a boomerang along a fixed
// curve; passing a hydrant near the far end of its flight scores too.
#include <memory>
#include <vector>

#include "engine/events/scene_event.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "game/dreams/jumper/jumper.h"

namespace engine {
class LineRenderer;
class SpriteRenderer;
}  // namespace engine
namespace engine::anim {
class Animator;
}
namespace engine::ui {
class Button;
}
class AnimationEventHandler;
class Hydrant;

namespace Dreams::Jumper {
class WrenchController;
}

class HydrantJumper : public Jumper {
public:
    using Vector2Event = engine::SceneEvent<engine::Vector2>;

    void Mission() override;
    void EndGame() override;
    void CollisionJumperItem(const EventsContainer::OnCollisionJumperItem& e) override;
    void SetSkin();
    void OnWrenchPress(int id, engine::Ref<engine::Transform> spawnPosition);

    static void SetHydrant(engine::Ref<Hydrant> hydrant) { m_Hydrant = std::move(hydrant); }
    static void ClearHydrant(Hydrant* hydrant);

    void Fields(engine::FieldVisitor& v) override;

    Vector2Event m_OnSpawnParticle;
    engine::Ref<Dreams::Jumper::WrenchController> m_WrenchController;
    // Static, so a Hydrant can report itself without having a HydrantJumper at hand. Empty until a
    // Character enters a hydrant's trigger, and emptied again on leaving it or once a fitting
    // wrench is sent.
    static engine::Ref<Hydrant> m_Hydrant;
};

class Hydrant : public JumperItemBase {
public:
    void Activate() override;
    void Deactivate() override;
    void SetRandomScrew();
    void EnableOutLine();
    void DisableOutLine();
    int ID() const { return m_ID; }

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::physics2d::Collider& other) override;
    void OnTriggerExit(engine::physics2d::Collider& other) override;

    engine::Ref<engine::anim::Animator> m_Animator;
    std::vector<engine::Ref<engine::SpriteRenderer>> m_OutLineSprites;
    std::vector<engine::Ref<engine::SceneObject>> m_Screws;
    // The entry of m_Screws now showing, which the wrench flies to and turns.
    engine::Ref<engine::SceneObject> Screw;
    // Index of that screw in m_Screws; a wrench needs the same id to open this hydrant.
    int m_ID = 0;
    // Kept while the fire loop plays, so that StopFire can end it.
    std::shared_ptr<Zell::Audio::PlayingSound> m_FireSound;
    engine::tween::Sequence m_OutLineSequence;

private:
    void StopFire();
};

class Boomerang : public engine::Behaviour {
public:
    engine::tween::Sequence Throw(engine::Transform& StartPosition, engine::Transform& Target,
                                  engine::Transform& ToTarget, engine::Transform& ToStart, float Duration);
    // The quadratic Bezier point v of the way along p0 -> p1 -> p2.
    static engine::Vector3 Bezier(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, float v);

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::physics2d::Collider& other) override;

    // Throw clears this and the end of the flight sets it again.
    bool Ready = true;

private:
    engine::tween::Sequence m_Flight;
};

class BoomerangHandler : public engine::Behaviour {
public:
    struct TrajectoryVisualize {
        engine::Ref<engine::LineRenderer> LineRenderer;
        // Points for the whole loop, out and back. BuildTrajectory stores an odd number back here
        // raised by one.
        int PointNumber = 50;
        void BuildTrajectory(engine::Transform& StartPosition, engine::Transform& Target, engine::Transform& ToTarget,
                             engine::Transform& ToStart);
        void Fields(engine::FieldVisitor& v);
    };

    void ThrowBoomerang();
    int ReadyCount() const;
    int ThrowCounter() const { return m_BoomerangThrowCounter; }

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    std::vector<engine::Ref<Boomerang>> m_Boomerangs;
    engine::Ref<engine::Transform> m_SpawnPosition;
    engine::Ref<engine::Transform> m_Target;
    engine::Ref<engine::Transform> m_ToTarget;
    engine::Ref<engine::Transform> m_ToSpawn;
    // Seconds for one leg, so 2 means 4 s from throw to return.
    float m_FlyingDuration = 2;
    TrajectoryVisualize m_Line;
    engine::Ref<::AnimationEventHandler> m_AnimationEventHandler;
    engine::SceneEvent<> m_OnThrow;
    // Throws asked for by a tap but not yet released: Update adds one, ThrowBoomerang takes one
    // off.
    int m_BoomerangThrowCounter = 0;
};

namespace Dreams::Jumper {

class Wrench : public engine::Behaviour {
public:
    void ActivateHydrant(engine::Ref<Hydrant> hydrant, engine::Vector2 spawnPosition);
    int ID() const { return m_ID; }

    void Fields(engine::FieldVisitor& v) override;

    int m_ID = 0;
    // Marks the wrench as taken from the press until it has shrunk away, so the controller passes
    // it over.
    bool IsActive = false;
    engine::tween::Sequence m_ActionAnimation;
};

class WrenchController : public engine::Behaviour {
public:
    void CreatePool();
    void Activate(int id, engine::Ref<Hydrant> hydrant, engine::Vector2 spawnPosition);
    const std::vector<engine::Ref<Wrench>>& Pool() const { return m_WrenchesPool; }

    void Fields(engine::FieldVisitor& v) override;
    // Activate looks for wrenches in the pool alone, so the pool has to be filled before the first
    // press.
    void Awake() override { CreatePool(); }

    std::vector<engine::Ref<Wrench>> m_WrenchesPrefabs;
    int m_NumberOfPrefab = 3;
    std::vector<engine::Ref<Wrench>> m_WrenchesPool;
};

class WrenchUIButton : public engine::Behaviour {
public:
    using WrenchPressEvent = engine::SceneEvent<int, engine::Ref<engine::Transform>>;

    void OnButtonPress();

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    // Must equal the m_ID of the wrenches this button sends.
    int m_Index = 0;
    engine::Ref<engine::Transform> m_WrenchSpawnPosition;
    WrenchPressEvent m_OnWrenchPressEvent;
    engine::Ref<engine::ui::Button> m_Button;
};

}  // namespace Dreams::Jumper
