#pragma once
// Sound output of the window program: an SDL audio device fed from the
// engine's mixer after every frame.
#include <memory>

class SoundOutput {
public:
    // None when no audio device can be opened (logged; the game runs silent).
    static std::unique_ptr<SoundOutput> Open();
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Mixes and queues the output of `seconds` of play (the frame just stepped).
    void Feed(float seconds);

private:
    SoundOutput() = default;
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};
