#pragma once
// What every step of Tibby Star's room shares: its voice lines cut the line
// before, and its progress goes out as "TibbyQuest" messages.
#include <string>

#include "framework/audio/playing_sound.h"

namespace TibbyRoom {

// Stops the step's current line, starts the new one and keeps it as current.
Zell::Audio::PlayingSoundPtr Voice(Zell::Audio::PlayingSoundPtr& current, const std::string& clip);
void Report(const std::string& message);

}  // namespace TibbyRoom
