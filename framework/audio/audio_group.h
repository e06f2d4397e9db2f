#pragma once
// One audio group: a pool of sources on a persistent object, a saved volume
// and mute, and the music-like and solo rules of its settings entry.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/events/action.h"
#include "engine/routine/routine_handle.h"
#include "framework/core/safe_event.h"
#include "framework/core/settings_types.h"

namespace engine {
class SceneObject;
class IEnumerator;
}  // namespace engine

namespace Zell::Audio {

class AudioStream;
class AudioStreamContainer;
class PlayingSound;

// "FX", "VOICE", "MUSIC" for 0, 1, 2; "Id <index>" otherwise.
std::string GetDefaultNameGroup(int index);

// How requests reach the audio service's groups and its play gate. The service
// installs it; without it there are no groups and the gate stays open.
struct AudioServiceLink {
    // The group of that index; a bad index throws (a caller error).
    std::function<AudioStreamContainer&(int index)> getGroup;
    std::function<bool()> isValidPlay;

    // Returns the link that was installed before.
    static AudioServiceLink Install(AudioServiceLink link);
    static AudioStreamContainer& GetGroup(int index);
    static bool IsValidPlay();
};

class AudioStreamContainer {
public:
    static constexpr const char* settings_volume_pref = "zellgroupvolume";
    static constexpr const char* settings_muted_pref = "zellgroupmuted";

    // (sound name, counter): the name is empty when all sounds are meant.
    using CounterCallback = engine::Action<const std::string&, int&>;

    // Reads the stored volume and mute and creates the pool object.
    AudioStreamContainer(const AudioGroupSettings& settings, std::string name);
    ~AudioStreamContainer();
    AudioStreamContainer(const AudioStreamContainer&) = delete;
    AudioStreamContainer& operator=(const AudioStreamContainer&) = delete;

    const std::string& Name() const { return stream_type_name; }
    const AudioGroupSettings& GroupSettings() const { return group_settings; }
    engine::Ref<engine::SceneObject> SourceParent() const { return src_parent; }
    const std::vector<std::shared_ptr<AudioStream>>& Elements() const { return elements; }

    // Not clamped; with `save_prefs` stored and saved next frame.
    void SetVolume(float volume, bool save_prefs = false);
    // Fades to the target (clamped to 0..1) in 0.2 s real-time steps.
    void SetVolume(float volume, float duration, bool save_prefs = false);
    float Volume() const { return volume; }
    float VolumeMultiplierForStreams() const { return volume * group_settings.volume_multiplier; }

    void Mute(bool mute, bool save_prefs = false);
    bool IsMuted() const { return mute; }
    bool IsMusicLike() const { return group_settings.isMusicLike; }

    bool Solo() const { return solo_playing; }
    void SetSolo(bool solo) { solo_playing = solo; }
    bool HandleTimeScale() const { return handle_time_scale; }
    void SetHandleTimeScale(bool handle);

    // The number of streams stopped plus what the OnStopSound hooks add.
    int StopSound(const std::string& name, float fade_duration = 0);
    void StopSounds(float fade_duration = 0);
    [[deprecated("use StopSounds")]] void Release() { StopSounds(0); }

    bool IsSoundPlaying(const std::string& name, bool searchInWholeSequence = false);
    bool IsSoundPlayingAny();
    // A handle on the first stream playing that clip anywhere in its sequence, or null.
    std::shared_ptr<PlayingSound> GetPlaying(const std::string& name);
    std::vector<std::shared_ptr<PlayingSound>> GetAllPlaying();

    // A free pooled stream; the pool grows only when every pooled stream plays.
    std::shared_ptr<AudioStream> GetEmpty();
    // The solo rule, run before a new sound takes a stream.
    void OnPrepareNewSound();
    void BindStream(std::shared_ptr<AudioStream> stream);
    void UnbindStream(const AudioStream& stream);

    // Hooks of outside players that add their own counts.
    engine::Event<const std::string&, int&> OnSoundPlayingRequest;
    engine::Event<const std::string&, int&> OnStopSound;
    // The effective factor (volume x multiplier).
    engine::Event<float> OnGroupVolumeChanged;
    SafeEvent<engine::Action<bool>> OnGroupMuted;

private:
    void ApplyVolumeToStreams();
    void RaiseVolumeChanged(float factor);
    void RaiseCounter(engine::Event<const std::string&, int&>& hook, const std::string& name, int& count);
    void StopGroupFade();

    std::string stream_type_name;
    AudioGroupSettings group_settings;
    engine::Ref<engine::SceneObject> src_parent;
    std::vector<std::shared_ptr<AudioStream>> elements;
    float volume = 1;
    bool handle_time_scale = false;
    bool mute = false;
    bool solo_playing = false;
    std::shared_ptr<engine::IEnumerator> fadeVolumeAction;

    friend class GroupVolumeFade;
};

}  // namespace Zell::Audio
