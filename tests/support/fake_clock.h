#pragma once
// The test clock: set local or UTC time and the zone, advance by hand, or
// let it follow the frames (the runtime steps it by each raw delta).
#include "engine/time/clock.h"

namespace test {
using FakeClock = engine::FakeClock;
}  // namespace test
