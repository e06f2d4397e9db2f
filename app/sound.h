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

    // Mixes and queues `seconds` of output: the real time the frame took.
    void Feed(double seconds);

private:
    SoundOutput() = default;
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};
