#pragma once
// What every step of Mom's kitchen shares: her lines cut one another, and the
// main camera glides to a view kept between two borders.
#include <string>

#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "game/frame/mission_base.h"

class KitchenStep : public MissionBase {
protected:
    // Stops the step's current line; the new one becomes the step's voice.
    void Say(const std::string& clip);
    // The main camera to the view of `point` kept inside the borders, x only.
    engine::tween::Tween PanCamera(engine::Vector2 point, engine::Vector2 borderMin, engine::Vector2 borderMax,
                                   float duration);
    // Ends once: a late second call (a recipe handed out twice) is ignored.
    void EndOnce();
};
