/*
 * Runs the audio service: it builds the groups from the settings, turns names and clips into play
 * requests, and controls main volume, pause and group mutes. Public calls go through
 * EnsureInitialized, directly or by way of another call, so the first use sets everything up. Play
 * only prepares an AudioHandler; sound begins with its Start. The shared State also holds
 * `valid_play`, which scene transitions lower and raise again, and which requests read through the
 * installed link.
 */
#include "framework/audio/audio_controller_base.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>

#include "engine/audio/source.h"
#include "engine/base/exceptions.h"
#include "engine/base/static_reset.h"
#include "engine/math/random.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "framework/ads/ads_interop.h"
#include "framework/audio/audio_group.h"
#include "framework/audio/audio_stream.h"
#include "framework/core/canvas_constructor.h"
#include "framework/core/next_frame_call.h"
#include "framework/core/zell_debug.h"
#include "framework/core/zell_settings.h"
#include "framework/localization/localization_manager.h"
#include "framework/scenes/scene_loader_base.h"

namespace Zell::Audio {
namespace {

using engine::audio::Listener;
using SceneManagement::SceneLoaderBase;
using Utility::ZellDebug;
using Utility::ZellDebugExtensions;

// Containers are held by pointer so that the references and raw pointers handed out stay valid if
// the vector moves its elements. They end when the state is reset.
struct State {
    bool initialized = false;
    bool valid_play = true;
    std::vector<std::unique_ptr<AudioStreamContainer>> groups;
};

State& S() {
    // Built on the first call, so it can be used from static initialisers whatever order they run
    // in.
    static State s;
    return s;
}

// Goes through GetGroup, so a request that arrives through the link also triggers the
// initialisation.
AudioStreamContainer& LinkedGroup(int index) {
    return AudioControllerBase::GetGroup(index);
}

bool LinkedValidPlay() {
    return AudioControllerBase::IsValidPlay();
}

void InstallLink() {
    AudioServiceLink::Install(AudioServiceLink{&LinkedGroup, &LinkedValidPlay});
}

// Requests reach the groups through the link even before the service's first use.
ENGINE_STATIC_RESET([] {
    // Destroys all groups and clears `initialized`, so the next use reads settings and preferences
    // again. Group pointers kept from before are dangling after this.
    S() = State{};
    InstallLink();
});

// The rest of a "||<seconds>" entry; non-numbers (and non-finite values) give nothing.
bool ParsePause(const std::string& entry, float& seconds) {
    // Skips the two bars; the caller has already matched the prefix. For "|| +1.5 " the steps
    // below trim the spaces and the plus and read 1.5.
    const char* first = entry.data() + 2;
    const char* last = entry.data() + entry.size();
    while (first < last && std::isspace(static_cast<unsigned char>(*first))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(last[-1]))) --last;
    // std::from_chars does not accept a leading plus.
    if (first < last && *first == '+') ++first;
    float value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // The whole rest must be a number, so "1.5s" is refused. from_chars also reads "inf" and
    // "nan", hence the finite check. `seconds` is left untouched on failure.
    if (ec != std::errc() || ptr != last || !std::isfinite(value)) return false;
    seconds = value;
    return true;
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) text += ", ";
        text += names[i];
    }
    return text;
}

}  // namespace

// ---- life ----

void AudioControllerBase::EnsureInitialized() {
    if (!S().initialized) Initialize();
}

void AudioControllerBase::Initialize() {
    auto& s = S();
    // Set before the work starts: a call that comes back through EnsureInitialized meanwhile
    // returns at once instead of initialising again.
    s.initialized = true;
    s.valid_play = true;

    // Full volume when nothing has been saved yet.
    const float volume = engine::Store().GetFloat(main_volume_settings_pref, 1.0f);
    Listener::SetVolume(volume);
    Listener::SetPaused(false);
    // Ads know only muted or not, so a volume below 0.01 counts as muted for them.
    ADS::Core::AdsInterop::SetMuteSounds(volume < 0.01f);

    const auto& settings = ZellSettings::settings().audio_groups;
    // A group's position in the settings becomes its index for GetGroup, so reordering the
    // settings changes which group each index means.
    s.groups.reserve(settings.size());
    for (size_t i = 0; i < settings.size(); ++i)
        s.groups.push_back(
            std::make_unique<AudioStreamContainer>(settings[i], GetDefaultNameGroup(static_cast<int>(i))));

    InstallLink();
    SceneLoaderBase::AddOnScreenObscured(engine::Action<>(&AudioControllerBase::OnScreenObscured));
    SceneLoaderBase::AddOnLoadProgressChange(
        engine::Action<float>(&AudioControllerBase::OnLoadProgressChange));
    const engine::Action<engine::Scene, engine::LoadMode> loaded(&AudioControllerBase::OnSceneLoaded);
    // Removing first keeps a single subscription when the service is initialised again after a
    // reset.
    engine::SceneManager::SceneLoaded().Remove(loaded);
    engine::SceneManager::SceneLoaded().Add(loaded);
}

void AudioControllerBase::OnScreenObscured() {
    // Stops everything outside the music-like groups, then refuses new sounds until the transition
    // is far enough along.
    ReleaseLeaveMusic();
    S().valid_play = false;
}

void AudioControllerBase::OnLoadProgressChange(float progress) {
    // Strictly above half: 0.5 is still refused, 0.6 is allowed. Each report overwrites the flag,
    // in both directions.
    S().valid_play = progress > 0.5f;
}

// The engine reads and activates a scene at one frame boundary, and a transition
// reports that progress only a step after the new scene's first Start: without
// this, the sounds a scene begins with would be refused.
void AudioControllerBase::OnSceneLoaded(engine::Scene, engine::LoadMode mode) {
    // An additive load leaves the flag as it is.
    if (mode == engine::LoadMode::Single) S().valid_play = true;
}

bool AudioControllerBase::IsValidPlay() {
    EnsureInitialized();
    // Reopens the gate when no level is loading. Without this, a screen obscured with no load
    // behind it would leave the sounds blocked.
    if (!S().valid_play && !SceneLoaderBase::IsLoadingLevel()) S().valid_play = true;
    return S().valid_play;
}

void AudioControllerBase::ReleaseOnChangeScene(bool enabled) {
    // Has to come first: Initialize subscribes the same handler, so a later first use would undo a
    // call with false.
    EnsureInitialized();
    const engine::Action<> handler(&AudioControllerBase::OnScreenObscured);
    // Removed in both cases, so repeated calls with true do not stack subscriptions. The handler
    // for load progress is not affected by this switch.
    SceneLoaderBase::RemoveOnScreenObscured(handler);
    if (enabled) SceneLoaderBase::AddOnScreenObscured(handler);
}

// ---- requests ----

AudioControllerBase::ClipRef AudioControllerBase::Resolve(const std::string& name) {
    // Does not initialise; callers do that first. They test the result, since a name may give no
    // clip.
    return LocalizationManager::GetSound(name);
}

AudioControllerBase::ClipRef AudioControllerBase::GetSound(const std::string& name) {
    EnsureInitialized();
    return Resolve(name);
}

AudioHandler AudioControllerBase::Play(const std::string& name) {
    EnsureInitialized();
    ClipRef clip = Resolve(name);
    // An empty request rather than an error, so the caller can still chain settings on it.
    if (!clip) return AudioHandler();
    return AudioHandler(std::vector<ClipRef>{clip});
}

AudioHandler AudioControllerBase::Play(std::initializer_list<std::string> names) {
    return Play(std::vector<std::string>(names));
}

// Builds a queue from names and pause entries. `pending` sums the pauses since the last clip found
// and becomes the interval before the next one. {"a", "||0.5", "||1", "b", "||2"} gives the clips
// a, b and the intervals 0, 1.5, 2.
AudioHandler AudioControllerBase::Play(const std::vector<std::string>& names) {
    EnsureInitialized();
    if (names.empty()) {
        ZellDebugExtensions::Error(ZellDebug::Audio, "ArgumentNull - Audio clip names can not be empty!");
        return AudioHandler();
    }
    // A lone entry is looked up as a name, without intervals and without the queue error below.
    if (names.size() == 1) return Play(names.front());

    std::vector<ClipRef> clips;
    std::vector<float> intervals;
    float pending = 0;
    for (const auto& entry : names) {
        if (entry.rfind(PAUSE, 0) == 0) {
            float seconds = 0;
            // A pause that cannot be read adds nothing, but the entry is still skipped and not
            // looked up as a sound.
            if (ParsePause(entry, seconds)) pending += seconds;
            continue;
        }
        ClipRef clip = Resolve(entry);
        if (!clip) continue;  // its pause carries over to the next clip found
        intervals.push_back(pending);
        clips.push_back(std::move(clip));
        pending = 0;
    }
    if (clips.empty()) {
        ZellDebugExtensions::Error(ZellDebug::Audio,
                                   "No sound was found for a queue! Sound Names: " + JoinNames(names));
        return AudioHandler();
    }
    // A pause after the last clip makes the intervals one longer than the clips.
    if (pending > 0) intervals.push_back(pending);
    AudioHandler request(std::move(clips));
    request.Intervals(std::move(intervals));
    return request;
}

AudioHandler AudioControllerBase::Play(const ClipRef& clip) {
    // A null clip becomes a list of one and is caught by the check on the front clip.
    return Play(std::vector<ClipRef>{clip});
}

AudioHandler AudioControllerBase::Play(const std::vector<ClipRef>& clips) {
    EnsureInitialized();
    if (clips.empty()) {
        ZellDebugExtensions::Error(ZellDebug::Audio, "ArgumentNull - AudioClips can not be empty!");
        return AudioHandler();
    }
    if (!clips.front()) {
        ZellDebugExtensions::Error(ZellDebug::Audio, "You're trying to play a NULL AudioClip! Check it.");
        return AudioHandler();
    }
    return AudioHandler(clips);
}

AudioHandler AudioControllerBase::PlayRandom(std::initializer_list<std::string> names) {
    return PlayRandom(std::vector<std::string>(names));
}

AudioHandler AudioControllerBase::PlayRandom(const std::vector<std::string>& names) {
    // Handing the empty list to Play gets its error message and avoids drawing an index from an
    // empty range.
    if (names.empty()) return Play(names);
    // Range excludes its upper bound, so the size itself is never drawn as an index.
    return Play(names[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(names.size())))]);
}

AudioHandler AudioControllerBase::PlayRandom(const std::vector<ClipRef>& clips) {
    // Same as for names: Play reports the empty list.
    if (clips.empty()) return Play(clips);
    return Play(clips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))]);
}

// ---- started at once ----

PlayingSoundPtr AudioControllerBase::PlayVoice(const std::string& snd_name, float volume_override,
                                               bool loop) {
    // Voice and music are requested with duplicates refused, unlike the facade's PlaySound, which
    // leaves that setting alone. An unknown name still runs through the chain as an empty request.
    return Play(snd_name)
        .Group(AudioGroupSettings::VOICE)
        .Volume(volume_override)
        .AllowDuplicate(false)
        .Loop(loop)
        .Start();
}

PlayingSoundPtr AudioControllerBase::PlayMusic(const std::string& name, float volume, bool loop) {
    return Play(name)
        .Group(AudioGroupSettings::MUSIC)
        .Volume(volume)
        .AllowDuplicate(false)
        .Loop(loop)
        .Start();
}

PlayingSoundPtr AudioControllerBase::PlayMusic(const ClipRef& clip, float volume, bool loop) {
    return Play(clip)
        .Group(AudioGroupSettings::MUSIC)
        .Volume(volume)
        .AllowDuplicate(false)
        .Loop(loop)
        .Start();
}

// ---- main volume and pause ----

void AudioControllerBase::SetVolume(float volume, bool save_prefs) {
    // Initialising afterwards would overwrite this volume with the stored one.
    EnsureInitialized();
    Listener::SetVolume(volume);
    // A change that is not saved reaches the listener alone; the preference and the ads' mute stay
    // as they were.
    if (!save_prefs) return;
    engine::Store().SetFloat(main_volume_settings_pref, volume);
    // Saved like every other setting, so a sound-off choice survives a killed app.
    NextFrameCall::SavePrefs();
    ADS::Core::AdsInterop::SetMuteSounds(volume < 0.01f);
}

float AudioControllerBase::GetVolume() {
    EnsureInitialized();
    return Listener::Volume();
}

void AudioControllerBase::Mute(bool main_mute, bool save_prefs) {
    // Unmuting goes to full volume, not to the level before the mute.
    SetVolume(main_mute ? 0.0f : 1.0f, save_prefs);
}

bool AudioControllerBase::IsMuted() {
    // Exact zero only: 0.005 is not muted here, although it mutes the ads.
    return GetVolume() == 0.0f;
}

void AudioControllerBase::Pause(bool pause) {
    EnsureInitialized();
    Listener::SetPaused(pause);
}

bool AudioControllerBase::IsPaused() {
    EnsureInitialized();
    return Listener::Paused();
}

// ---- groups ----

AudioStreamContainer& AudioControllerBase::GetGroup(int index) {
    EnsureInitialized();
    auto& groups = S().groups;
    // Checked as a signed value before the cast, so a negative index throws instead of wrapping to
    // a huge one.
    if (index < 0 || index >= static_cast<int>(groups.size()))
        throw engine::ArgumentOutOfRangeException("index");
    return *groups[static_cast<size_t>(index)];
}

// The pointers are borrowed from the service; callers must not delete them or keep them across a
// reset.
std::vector<AudioStreamContainer*> AudioControllerBase::GetGroups() {
    EnsureInitialized();
    std::vector<AudioStreamContainer*> out;
    out.reserve(S().groups.size());
    for (auto& g : S().groups) out.push_back(g.get());
    return out;
}

std::vector<AudioStreamContainer*> AudioControllerBase::GetGroups(bool music_like) {
    EnsureInitialized();
    std::vector<AudioStreamContainer*> out;
    for (auto& g : S().groups)
        if (g->IsMusicLike() == music_like) out.push_back(g.get());
    return out;
}

void AudioControllerBase::SetSoundsVolume(float volume, bool save_prefs) {
    // "Sounds" means every group that is not music-like, voice included if it is configured that
    // way.
    for (auto* g : GetGroups(false)) g->SetVolume(volume, save_prefs);
}

void AudioControllerBase::SetMusicVolume(float volume, bool save_prefs) {
    for (auto* g : GetGroups(true)) g->SetVolume(volume, save_prefs);
}

void AudioControllerBase::MuteAllStreams(bool mute, bool save_prefs) {
    for (auto* g : GetGroups()) g->Mute(mute, save_prefs);
}

void AudioControllerBase::EnableSounds(bool enable, bool save_prefs) {
    // The inverse of MuteAllStreams: it covers all groups, music too, and leaves the main volume
    // alone.
    for (auto* g : GetGroups()) g->Mute(!enable, save_prefs);
}

bool AudioControllerBase::IsEnabledSounds() {
    // Needs a main volume above zero and at least one unmuted group; with no groups the answer is
    // false.
    if (GetVolume() == 0.0f) return false;
    for (auto* g : GetGroups())
        if (!g->IsMuted()) return true;
    return false;
}

// ---- stopping and queries ----

int AudioControllerBase::StopSound(const std::string& snd_name) {
    return StopSound(snd_name, 0.0f);
}

int AudioControllerBase::StopSound(const std::string& snd_name, float fade_duration) {
    int count = 0;
    // The same name may be playing in several groups, so the counts are added up.
    for (auto* g : GetGroups()) count += g->StopSound(snd_name, fade_duration);
    return count;
}

void AudioControllerBase::Release(bool leave_music) {
    if (leave_music) {
        ReleaseLeaveMusic();
        return;
    }
    // Unlike the branch above, this includes the music-like groups.
    for (auto* g : GetGroups()) g->StopSounds(0);
}

void AudioControllerBase::ReleaseLeaveMusic() {
    for (auto* g : GetGroups(false)) {
        // A stop may unbind a caller's own stream: walk a copy.
        auto streams = g->Elements();
        for (auto& stream : streams)
            if (stream && stream->IsPlaying()) stream->Stop();
    }
}

bool AudioControllerBase::IsSoundPlaying(const std::string& snd_name, bool searchInWholeSequence) {
    for (auto* g : GetGroups())
        if (g->IsSoundPlaying(snd_name, searchInWholeSequence)) return true;
    return false;
}

// ---- hidden menu ----

void AudioControllerBase::AddMuteMusicToHiddenMenu(const engine::Ref<engine::RectTransform>& parent) {
    // The toggle shows "enabled" while the group stores "muted", so the value is negated here and
    // again in the handler.
    const bool on = !GetGroup(AudioGroupSettings::MUSIC).IsMuted();
    CanvasConstructor::AddToggle(
        parent, "Enable Music", on,
        CanvasConstructor::ChangeToggle::Handler(engine::ActionKey(nullptr, "Zell.Audio.EnableMusic"),
                                                 [](CanvasConstructor::ChangeToggle&, bool isOn) {
                                                     // Not saved, so the menu's choice does not change
                                                     // the stored setting.
                                                     GetGroup(AudioGroupSettings::MUSIC).Mute(!isOn, false);
                                                 }));
}

// ---- Common ----

bool Common::IsMusicLikeGroup(StreamGroup group) {
    return AudioControllerBase::GetGroup(static_cast<int>(group)).IsMusicLike();
}

bool Common::IsGroupSettingsMuted(StreamGroup group) {
    // Reads the mute of a representative group, not of the group asked about: a voice group that
    // is not music-like answers with the FX mute, even if voice itself is muted.
    const int source = IsMusicLikeGroup(group) ? AudioGroupSettings::MUSIC : AudioGroupSettings::FX;
    return AudioControllerBase::GetGroup(source).IsMuted();
}

float Common::GetGroupVolume(StreamGroup group) {
    return AudioControllerBase::GetGroup(static_cast<int>(group)).Volume();
}

bool Common::IsSoloGroup(StreamGroup group) {
    return AudioControllerBase::GetGroup(static_cast<int>(group)).Solo();
}

}  // namespace Zell::Audio

namespace Zell::Utility {

void AudioCoreBridge::ChangeHandleTimeScaleForAudio(bool handle) {
    // Every group exists once the service is initialised, which GetGroups ensures, so one pass
    // covers them all.
    for (auto* g : Audio::AudioControllerBase::GetGroups()) g->SetHandleTimeScale(handle);
}

}  // namespace Zell::Utility
