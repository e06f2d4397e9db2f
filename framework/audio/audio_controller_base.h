#pragma once
// The framework's static audio service: the groups of the settings record, the
// main volume, clip names turned into play requests (voices in the player's
// language), and the play gate that keeps sounds quiet while a scene change
// has darkened the screen.
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/core/object.h"
#include "engine/scene/scene.h"
#include "framework/audio/audio_handler.h"
#include "framework/audio/playing_sound.h"
#include "framework/audio/stream_group.h"

namespace engine {
class RectTransform;
}

namespace Zell::Audio {

class AudioStreamContainer;

class AudioControllerBase {
public:
    using ClipRef = engine::Ref<engine::audio::Clip>;

    static constexpr const char* main_volume_settings_pref = "ZellMainVolume";
    // Marks a pause entry of a clip queue: "||0.5" waits half a second.
    static constexpr const char* PAUSE = "||";

    // ---- requests (not started) ----

    // One name is always a clip name; several form a queue with "||<seconds>" pauses.
    static AudioHandler Play(const std::string& name);
    static AudioHandler Play(const std::vector<std::string>& names);
    static AudioHandler Play(std::initializer_list<std::string> names);
    static AudioHandler Play(const ClipRef& clip);
    static AudioHandler Play(const std::vector<ClipRef>& clips);
    static AudioHandler PlayRandom(const std::vector<std::string>& names);
    static AudioHandler PlayRandom(std::initializer_list<std::string> names);
    static AudioHandler PlayRandom(const std::vector<ClipRef>& clips);
    // The clip of the player's language, else the shared one; null when neither exists.
    static ClipRef GetSound(const std::string& name);

    // ---- started at once ----

    // A line that already plays is joined, not started twice.
    static PlayingSoundPtr PlayVoice(const std::string& snd_name, float volume_override = 1,
                                     bool loop = false);
    static PlayingSoundPtr PlayMusic(const std::string& name, float volume = 1, bool loop = true);
    static PlayingSoundPtr PlayMusic(const ClipRef& clip, float volume = 1, bool loop = true);

    // ---- main volume and pause ----

    // With `save_prefs` the volume is stored and saved next frame, and the advert sound follows it.
    static void SetVolume(float volume, bool save_prefs = false);
    static float GetVolume();
    static void Mute(bool main_mute, bool save_prefs = false);
    static bool IsMuted();
    static void Pause(bool pause);
    static bool IsPaused();

    // ---- groups ----

    // A bad index throws (a caller error).
    static AudioStreamContainer& GetGroup(int index);
    static std::vector<AudioStreamContainer*> GetGroups();
    static std::vector<AudioStreamContainer*> GetGroups(bool music_like);
    static void SetSoundsVolume(float volume, bool save_prefs = false);
    static void SetMusicVolume(float volume, bool save_prefs = false);
    [[deprecated("mute groups one by one")]] static void MuteAllStreams(bool mute, bool save_prefs = false);
    [[deprecated("mute groups one by one")]] static void EnableSounds(bool enable, bool save_prefs = false);
    // Output volume above 0 and some group not muted.
    static bool IsEnabledSounds();

    // ---- stopping and queries ----

    static int StopSound(const std::string& snd_name);
    // The number of streams stopped over all groups.
    static int StopSound(const std::string& snd_name, float fade_duration);
    static void Release(bool leave_music = false);
    // Every sound of the non-music groups stops at once.
    static void ReleaseLeaveMusic();
    static bool IsSoundPlaying(const std::string& snd_name, bool searchInWholeSequence = false);
    // The play gate; reopens by itself once no transition runs.
    static bool IsValidPlay();
    // With false, scene changes no longer stop sounds at dark screen.
    static void ReleaseOnChangeScene(bool enabled);

    // The hidden menu's "Enable Music" row.
    static void AddMuteMusicToHiddenMenu(const engine::Ref<engine::RectTransform>& parent);

protected:
    static void EnsureInitialized();

private:
    static void Initialize();
    static void OnScreenObscured();
    static void OnLoadProgressChange(float progress);
    // A scene that replaced the others is loaded: past half, so its sounds may start.
    static void OnSceneLoaded(engine::Scene scene, engine::LoadMode mode);
    static ClipRef Resolve(const std::string& name);
};

// Group rules by the game's group value.
class Common {
public:
    static bool IsMusicLikeGroup(StreamGroup group);
    // Music-like groups answer with the MUSIC group's mute, others with the FX group's.
    static bool IsGroupSettingsMuted(StreamGroup group);
    static float GetGroupVolume(StreamGroup group);
    static bool IsSoloGroup(StreamGroup group);
};

}  // namespace Zell::Audio

namespace Zell::Utility {

class AudioCoreBridge {
public:
    // Sounds follow the game speed (every group's HandleTimeScale).
    static void ChangeHandleTimeScaleForAudio(bool handle);
};

}  // namespace Zell::Utility
