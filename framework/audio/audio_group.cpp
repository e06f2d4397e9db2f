/*
 * Keeps one pool of streams per sound group and applies the group's volume, mute, pitch and solo
 * rule to them. A container reads its stored settings when it is built, then passes each change on
 * to its streams and raises an event for listeners. Searches and stops go over the stream list
 * first and then through counter hooks, where outside players add their own numbers. Timed volume
 * changes run as a coroutine that writes straight into the container, so the container cuts that
 * link before it replaces the fade or dies. Play requests reach the groups through an installable
 * link of two functions.
 */
#include "framework/audio/audio_group.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/source.h"
#include "engine/base/exceptions.h"
#include "engine/core/scene_object.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "framework/audio/audio_stream.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/catched_exception.h"
#include "framework/core/coroutine_handler.h"
#include "framework/core/development_build.h"
#include "framework/core/next_frame_call.h"
#include "framework/core/utils.h"
#include "framework/core/zell_debug.h"

namespace Zell::Audio {
namespace {

using Utility::ZellDebug;
using Utility::ZellDebugExtensions;

// Seconds of real time between two fade steps, and also the part of the duration that each step
// covers.
constexpr float kGroupFadeStep = 0.2f;
// Float sums of the step drift; without it a 1 -> 0 fade in 0.2 steps would need a sixth step.
constexpr float kFadeTolerance = 1e-5f;
constexpr size_t kManyStreams = 15;

// A function-local static is built on first use, so a link can be installed even while other
// static objects are still being set up.
AudioServiceLink& Link() {
    static AudioServiceLink link;
    return link;
}

}  // namespace

std::string GetDefaultNameGroup(int index) {
    switch (index) {
        case AudioGroupSettings::FX:
            return "FX";
        case AudioGroupSettings::VOICE:
            return "VOICE";
        case AudioGroupSettings::MUSIC:
            return "MUSIC";
        default:
            return "Id " + std::to_string(index);
    }
}

// ---- the service link ----

AudioServiceLink AudioServiceLink::Install(AudioServiceLink link) {
    // The old link is handed back so that a caller can put it in place again later.
    AudioServiceLink previous = std::move(Link());
    Link() = std::move(link);
    return previous;
}

AudioStreamContainer& AudioServiceLink::GetGroup(int index) {
    if (!Link().getGroup)
        throw engine::InvalidOperationException(
            "No audio groups: the audio service is not part of the build");
    return Link().getGroup(index);
}

bool AudioServiceLink::IsValidPlay() {
    return Link().isValidPlay ? Link().isValidPlay() : true;
}

// ---- group volume fade ----

class GroupVolumeFade : public engine::IEnumerator {
public:
    GroupVolumeFade(AudioStreamContainer& group, float target, float duration)
        : group(&group), target(target), duration(duration) {}

    // One fade step per call: the volume moves first, then the coroutine waits. The end is noticed
    // one call after the target was reached, so a 1 to 0 fade over one second makes five moves and
    // a sixth call that finishes.
    bool MoveNext() override {
        if (!group) return false;
        // Start volume and step size are taken on the first call rather than in the constructor,
        // so the fade begins from the volume the group has when it really starts.
        if (first) {
            first = false;
            target = std::clamp(target, 0.0f, 1.0f);
            // From 1 to 0.5 over 1 second gives 0.5 / 1 * 0.2 = 0.1 per step. A duration below 0.2
            // makes the step larger than the distance, so the first step lands on the target.
            step = std::fabs(group->volume - target) / duration * kGroupFadeStep;
        }
        float volume = group->volume;
        if (volume == target) {
            // This drops the group's reference to this very object, so no member is used
            // afterwards.
            group->fadeVolumeAction.reset();
            return false;
        }
        float distance = std::fabs(target - volume);
        // The last step assigns the target itself; the exact comparison above relies on that to
        // end the fade.
        if (step + kFadeTolerance >= distance)
            volume = target;
        else
            volume += target > volume ? step : -step;
        group->volume = volume;
        group->ApplyVolumeToStreams();
        group->RaiseVolumeChanged(volume * group->group_settings.volume_multiplier);
        return true;
    }
    engine::Yield Current() const override { return engine::WaitForSecondsRealtime{kGroupFadeStep}; }
    void Reset() override {}

    AudioStreamContainer* group;  // cleared by the group when it stops the fade

private:
    float target;
    float duration;
    float step = 0;
    bool first = true;
};

// ---- group ----

AudioStreamContainer::AudioStreamContainer(const AudioGroupSettings& settings, std::string name)
    : stream_type_name(std::move(name)), group_settings(settings) {
    // The group name is part of both keys, for example "zellgroupvolumeFX", so a renamed group
    // starts again from the defaults: volume 1 and not muted.
    auto& store = engine::Store();
    volume = store.GetFloat(settings_volume_pref + stream_type_name, 1.0f);
    mute = store.GetInt(settings_muted_pref + stream_type_name, 0) == 1;
    solo_playing = group_settings.isSoloGroup;
    src_parent = engine::SceneObject::Create("[" + stream_type_name + "] AudioSources");
    // The pooled sources sit on this object, so it has to outlive scene changes or the pool would
    // go with the scene.
    engine::SceneManager::KeepAcrossLoads(*src_parent);
}

// Streams are shared and may outlive the group. Their raw back pointer is cleared here so that it
// does not dangle, and the fade is stopped for the same reason.
AudioStreamContainer::~AudioStreamContainer() {
    StopGroupFade();
    for (auto& s : elements) s->container = nullptr;
}

void AudioStreamContainer::StopGroupFade() {
    if (!fadeVolumeAction) return;
    // The member is emptied before the stop, and the fade's group pointer is cleared, so even a
    // further step of the old fade ends at once without touching this container.
    auto fade = std::move(fadeVolumeAction);
    static_cast<GroupVolumeFade&>(*fade).group = nullptr;
    CoroutineHandler::Stop(fade);
}

void AudioStreamContainer::ApplyVolumeToStreams() {
    for (auto& s : elements) s->ApplyVolume();
}

// A throwing listener is logged and goes no further, so the volume change or fade step that raised
// the event still completes.
void AudioStreamContainer::RaiseVolumeChanged(float factor) {
    try {
        OnGroupVolumeChanged.Invoke(factor);
    } catch (const std::exception& e) {
        Utils::LogException(e, "Audio group " + stream_type_name);
    }
}

// The count is passed by reference: hooks add to the caller's number, and what was added before an
// exception is kept.
void AudioStreamContainer::RaiseCounter(engine::Event<const std::string&, int&>& hook,
                                        const std::string& name, int& count) {
    try {
        hook.Invoke(name, count);
    } catch (const std::exception& e) {
        Utils::LogException(e, "Audio group " + stream_type_name);
    }
}

void AudioStreamContainer::SetVolume(float value, bool save_prefs) {
    if (save_prefs) {
        engine::Store().SetFloat(settings_volume_pref + stream_type_name, value);
        NextFrameCall::SavePrefs();
    }
    // The streams get the factor as an argument because the volume field changes only on the last
    // line. With multiplier 0.5 and value 0.8 they receive 0.4.
    const float factor = group_settings.volume_multiplier * value;
    for (auto& s : elements) s->ApplyVolume(factor);
    RaiseVolumeChanged(factor);
    volume = value;
}

void AudioStreamContainer::SetVolume(float value, float duration, bool save_prefs) {
    if (duration <= 0) {
        SetVolume(value, save_prefs);
        return;
    }
    // The final value is stored before the fade begins, so leaving the game halfway through does
    // not save an intermediate volume.
    if (save_prefs) {
        engine::Store().SetFloat(settings_volume_pref + stream_type_name, value);
        NextFrameCall::SavePrefs();
    }
    StopGroupFade();
    auto fade = std::make_shared<GroupVolumeFade>(*this, value, duration);
    // The member is set before the start: if the first step runs at once and finds nothing to do,
    // it can still clear it.
    fadeVolumeAction = fade;
    CoroutineHandler::Start(fade, false);
}

void AudioStreamContainer::Mute(bool value, bool save_prefs) {
    mute = value;
    if (save_prefs) {
        engine::Store().SetInt(settings_muted_pref + stream_type_name, value ? 1 : 0);
        NextFrameCall::SavePrefs();
    }
    // A stream muted on its own keeps its mute; otherwise unmuting the group would make it
    // audible.
    for (auto& s : elements)
        if (!s->MuteSelf() && s->Source()) s->Source()->SetMute(value);
    OnGroupMuted.Invoke(value);
}

// Both directions set the source to the stream's own pitch; no time scale is multiplied in here.
void AudioStreamContainer::SetHandleTimeScale(bool handle) {
    handle_time_scale = handle;
    for (auto& s : elements)
        if (s->Source()) s->Source()->SetPitch(s->PitchSelf());
}

int AudioStreamContainer::StopSound(const std::string& name, float fade_duration) {
    // To the hooks an empty name means all sounds, so it must not get through from a request for
    // one sound.
    if (name.empty()) return 0;
    ZellDebugExtensions::Log(ZellDebug::Audio,
                             "StopSound " + name + " with fade " + Utils::ToText(fade_duration));
    int count = 0;
    const auto snapshot = elements;  // custom-source streams leave the list when they stop
    for (auto& s : snapshot) {
        if (s->IsPlayingClip(name, true)) {
            s->Stop(fade_duration);
            ++count;
        }
    }
    // Two matching streams and a hook that adds 1 give a result of 3.
    RaiseCounter(OnStopSound, name, count);
    return count;
}

void AudioStreamContainer::StopSounds(float fade_duration) {
    const auto snapshot = elements;
    for (auto& s : snapshot) s->Stop(fade_duration);
    int count = static_cast<int>(snapshot.size());
    RaiseCounter(OnStopSound, std::string(), count);
}

bool AudioStreamContainer::IsSoundPlaying(const std::string& name, bool searchInWholeSequence) {
    if (name.empty()) return false;
    for (auto& s : elements)
        if (s->IsPlayingClip(name, searchInWholeSequence)) return true;
    // Outside players are asked only when no stream of the group matches.
    int count = 0;
    RaiseCounter(OnSoundPlayingRequest, name, count);
    return count > 0;
}

bool AudioStreamContainer::IsSoundPlayingAny() {
    for (auto& s : elements)
        if (s->IsPlaying()) return true;
    int count = 0;
    RaiseCounter(OnSoundPlayingRequest, std::string(), count);
    return count > 0;
}

std::shared_ptr<PlayingSound> AudioStreamContainer::GetPlaying(const std::string& name) {
    if (name.empty()) return nullptr;
    for (auto& s : elements)
        if (s->IsPlayingClip(name, true)) return PlayingSound::Create(s);
    return nullptr;
}

std::vector<std::shared_ptr<PlayingSound>> AudioStreamContainer::GetAllPlaying() {
    std::vector<std::shared_ptr<PlayingSound>> out;
    for (auto& s : elements)
        if (s->IsPlaying()) out.push_back(PlayingSound::Create(s));
    return out;
}

// Streams on a caller's own source are not pooled and are skipped, since that source is not the
// group's to reuse. Nothing is reserved: until the returned stream plays, another call can return
// the same one.
std::shared_ptr<AudioStream> AudioStreamContainer::GetEmpty() {
    for (auto& s : elements)
        if (!s->IsPlaying() && s->IsPooled()) return s;
    ZellDebugExtensions::Log(ZellDebug::Audio, "Creating new stream on group " + stream_type_name);
    // The report starts when the group already holds 16 streams and needs one more. The number
    // counts all of them, while the list names just the pooled ones that play.
    if (IsDevelopmentBuild() && elements.size() > kManyStreams) {
        std::string text = "Too many [" + std::to_string(elements.size()) +
                           "] sound streams are created for " + stream_type_name +
                           " group.\nIt is recommended to take measures to reduce their number.\n"
                           "List active streams now:\n";
        for (size_t i = 0; i < elements.size(); ++i)
            if (elements[i]->IsPlaying() && elements[i]->IsPooled())
                text += std::to_string(i) + ". " + elements[i]->GetClipName() + "\n";
        ZellDebugExtensions::Error(ZellDebug::Audio, text);
    }
    if (!src_parent) {
        // Somebody destroyed the pool object; a new one keeps the group usable.
        src_parent = engine::SceneObject::Create("[" + stream_type_name + "] AudioSources");
        engine::SceneManager::KeepAcrossLoads(*src_parent);
    }
    return AudioStream::Create(src_parent->AddComponent<engine::audio::Source>(), *this);
}

// In a solo group the other streams are stopped, except those with completion listeners: they play
// on beside the new sound and an error is logged. With three streams, one of them listened to, the
// hooks start from 2.
void AudioStreamContainer::OnPrepareNewSound() {
    if (!solo_playing) return;
    int count = static_cast<int>(elements.size());
    const auto snapshot = elements;
    for (auto& s : snapshot) {
        if (s->OnComplete.Count() > 0) {
            --count;
            ZellDebugExtensions::Error(ZellDebug::Audio, "[" + stream_type_name + "] Sound " +
                                                             s->GetClipName() +
                                                             " cannot be stopped due to SOLO playback, as it "
                                                             "has listeners for OnComplete.");
        } else {
            s->Stop();
        }
    }
    RaiseCounter(OnStopSound, std::string(), count);
}

// The list shares ownership of the stream, while the stream holds only a raw pointer back.
void AudioStreamContainer::BindStream(std::shared_ptr<AudioStream> stream) {
    if (!stream) return;
    stream->container = this;
    elements.push_back(std::move(stream));
}

void AudioStreamContainer::UnbindStream(const AudioStream& stream) {
    auto it = std::find_if(elements.begin(), elements.end(), [&](auto& s) { return s.get() == &stream; });
    // Erasing may release the last reference to the stream, so it is not used after this.
    if (it != elements.end()) elements.erase(it);
}

}  // namespace Zell::Audio
