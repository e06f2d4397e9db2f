/*
 * Shared set-up for the audio tests: it starts the run, builds one stream container per configured
 * group and installs a link that sends the framework's group lookup and play check back to the
 * fixture. Requests started by a test therefore play in the containers held here. TearDown puts
 * the earlier link back before the containers go.
 */
#pragma once
// A run with the default three audio groups made directly (no audio service),
// clips without sample data, and a switchable play gate.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/audio/source.h"
#include "framework/audio/audio_group.h"
#include "framework/audio/audio_handler.h"
#include "framework/audio/audio_stream.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/zell_settings.h"
#include "tests/framework/core/runtime_fixture.h"

namespace audiotest {

using Zell::Audio::AudioHandler;
using Zell::Audio::AudioStreamContainer;
using Zell::Audio::PlayingSoundPtr;
using ClipRef = engine::Ref<engine::audio::Clip>;

inline ClipRef MakeClip(const std::string& name, float seconds) {
    return ClipRef(engine::audio::Clip::Silent(name, seconds));
}

class AudioTest : public zelltest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Start();
        MakeGroups();
        // Both lambdas read the fixture when called, so a test may rebuild the groups or flip
        // gateOpen without installing the link again.
        previous = Zell::Audio::AudioServiceLink::Install(
            {[this](int i) -> AudioStreamContainer& { return *groups.at(static_cast<size_t>(i)); },
             [this] { return gateOpen; }});
    }

    void TearDown() override {
        // The installed lambdas capture this and index groups, so they must be out of use before
        // the vector is emptied.
        Zell::Audio::AudioServiceLink::Install(previous);
        groups.clear();
        RuntimeTest::TearDown();
    }

    void MakeGroups() {
        // References taken earlier from Fx(), Voice() or Music() dangle after this call.
        groups.clear();
        const auto& list = Zell::ZellSettings::settings().audio_groups;
        for (size_t i = 0; i < list.size(); ++i)
            groups.push_back(std::make_unique<AudioStreamContainer>(
                list[i], Zell::Audio::GetDefaultNameGroup(static_cast<int>(i))));
    }

    AudioStreamContainer& Fx() { return *groups[0]; }
    AudioStreamContainer& Voice() { return *groups[1]; }
    AudioStreamContainer& Music() { return *groups[2]; }

    static AudioHandler Request(std::vector<ClipRef> clips) { return AudioHandler(std::move(clips)); }

    // Records callbacks in order as text.
    engine::Action<> Note(const std::string& what) {
        // Captures this, so the action must not outlive the fixture.
        return engine::Action<>([this, what] { calls.push_back(what); });
    }

    std::vector<std::unique_ptr<AudioStreamContainer>> groups;
    std::vector<std::string> calls;
    bool gateOpen = true;

private:
    Zell::Audio::AudioServiceLink previous;
};

}  // namespace audiotest
