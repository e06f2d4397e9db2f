/*
 * Defines the frame loop's tween entry points with empty bodies.
 */
#include "engine/tween/tween_loop.h"

namespace engine::tween::loop {

void Advance(Pass) {}
void Reset() {}

}  // namespace engine::tween::loop
