#pragma once
// What every bathroom step does the same way: a voice line that cuts the
// step's previous one, Zinnie's walks, and the camera pan kept inside the room.
#include <functional>
#include <memory>
#include <string>

#include "engine/math/vector.h"
#include "engine/tween/tween.h"

namespace engine {
class SpriteRenderer;
}
namespace Zell::Audio {
class PlayingSound;
}

namespace ZinnieBath {

// Stops the line held in `voice` and plays `clip` as the new one; an empty clip only stops.
void SayLine(std::shared_ptr<Zell::Audio::PlayingSound>& voice, const std::string& clip);
void StopLine(std::shared_ptr<Zell::Audio::PlayingSound>& voice);
// A one-shot effect in the FX group.
std::shared_ptr<Zell::Audio::PlayingSound> Effect(const std::string& clip);

// Runs `then` once the recipe's tween has finished, keeping the recipe's own
// completion (a tween has one completion slot, and the recipes use it).
engine::tween::Tween Then(const engine::tween::Tween& recipe, std::function<void()> then);

// Zinnie walks to the point; `arrived` runs once she is there. Nothing without her.
void WalkTo(engine::Vector2 point, std::function<void()> arrived);
// Her lowest sorting order.
void SetOrder(int order);

// Moves the main camera along x to the point, clamped to the background
// sprite's own bounds (not offset by its position).
engine::tween::Tween CameraToBorder(const engine::SpriteRenderer* background, engine::Vector2 point, float duration);

}  // namespace ZinnieBath
