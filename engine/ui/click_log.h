#pragma once
// A log line for every press and click with its screen point and the object it
// reached (UI and world colliders), for checks of the running program.
namespace engine::ui {

void SetLogClicks(bool enabled);
bool LogClicks();

}  // namespace engine::ui
