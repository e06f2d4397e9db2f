#pragma once
// How the frame loop drives tweens. Each pass reads engine::Time itself.
namespace engine::tween::loop {

enum class Pass { Normal, Late, Fixed };

// Frame step 5 (Normal), step 8 (Late), and after FixedUpdate in every fixed step (Fixed).
void Advance(Pass pass);
// Kills every tween without callbacks and restores the default settings (new Runtime, teardown).
void Reset();

}  // namespace engine::tween::loop
