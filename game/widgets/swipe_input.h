#pragma once
// Reads the primary pointer every frame: its movement as one of four swipe
// directions (at most one per press), short presses as clicks and double
// clicks. Everything goes out through static events.
#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/math/vector.h"

namespace Varnel {

class Swipe : public engine::Behaviour {
public:
    using DoSwipe = engine::Action<>;
    using DoSwipePos = engine::Action<engine::Vector3>;

    static engine::Event<> OnSwipeUp;
    static engine::Event<> OnSwipeDown;
    static engine::Event<> OnSwipeLeft;
    static engine::Event<> OnSwipeRight;
    static engine::Event<engine::Vector3> OnSwipeMouseDown;
    static engine::Event<engine::Vector3> OnSwipeMouseUP;
    static engine::Event<engine::Vector3> OnMouseClickUp;
    static engine::Event<engine::Vector3> OnMouseDoubleClick;

    // Degrees, -90..90.
    static float GetAngle(engine::Vector3 from, engine::Vector3 to);
    static float RadToDegree(float radius);

    void Right();
    void Up();
    void Down();
    void Left();

    void Update() override;

    engine::Vector2 currentPos{};
    bool activeInput = false;
    float clickTimer = 0;

private:
    void ReadHold(engine::Vector2 pointer);
    void ReadRelease(engine::Vector2 pointer);
};

}  // namespace Varnel
