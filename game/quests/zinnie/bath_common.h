#pragma once
// What every bathroom step does the same way: a voice line that cuts the
// step's previous one, Zinnie's walks, and the camera pan kept inside the room.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"

namespace engine {
class SpriteRenderer;
}
class InteractiveItem;
class MissionBase;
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

// After `delay` seconds the item wanted now shows its hint.
engine::Routine HintWantedItem(float delay);
// True when the picked item is the one the items controller wants now.
bool IsWanted(const engine::Ref<InteractiveItem>& item);
// The wanted item is taken: its hint stops, the step's hint timer starts
// again and the controller moves on to the next item.
void HandOver(MissionBase& step, const engine::Ref<InteractiveItem>& item, float helpDelay);

}  // namespace ZinnieBath
