#pragma once
// The skeletal-animation stand-in: skeleton data with named clips and
// durations (optional whole-skeleton pose keys and sprite frames), a player
// component and its per-track queue.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector.h"

namespace engine {
class Sprite;
}

namespace engine::skeletal {

struct PoseKey {
    float time = 0;
    Vector3 translation;
    float rotation = 0;  // degrees about z
    Vector3 scale{1, 1, 1};
};

struct AnimationInfo {
    std::string name;
    float duration = 0;
    std::vector<PoseKey> pose;  // linear between keys
    std::vector<std::pair<float, Ref<Sprite>>> frames;
};

// Asset "*.skeleton.json": {"animations": [{"name", "duration", "pose": [...], "frames": [...]}],
// "attachment"}.
class SkeletonData : public Object {
public:
    const AnimationInfo* FindAnimation(const std::string& name) const;
    std::vector<std::string> AnimationNames() const;
    void AddAnimation(AnimationInfo info) { m_Animations.push_back(std::move(info)); }
    Ref<Sprite> Attachment() const { return m_Attachment; }
    void SetAttachment(Ref<Sprite> sprite) { m_Attachment = std::move(sprite); }

    // Throws ArgumentException on malformed text.
    static std::shared_ptr<SkeletonData> FromJson(const std::string& text, const std::string& name);

private:
    std::vector<AnimationInfo> m_Animations;
    Ref<Sprite> m_Attachment;
};

// A handle to one played or queued clip; unset when none.
class TrackEntry {
public:
    struct Data {
        const AnimationInfo* animation = nullptr;
        std::shared_ptr<SkeletonData> owner;  // keeps `animation` alive
        bool loop = false;
        float delay = 0;
        float trackTime = 0;
    };
    TrackEntry() = default;
    explicit TrackEntry(std::shared_ptr<Data> d) : m_Data(std::move(d)) {}

    bool IsSet() const { return m_Data != nullptr; }
    const std::string& AnimationName() const;
    bool Loop() const { return m_Data && m_Data->loop; }
    void SetLoop(bool loop) {
        if (m_Data) m_Data->loop = loop;
    }
    float TrackTime() const { return m_Data ? m_Data->trackTime : 0; }
    void SetTrackTime(float time) {
        if (m_Data) m_Data->trackTime = time;
    }
    float AnimationEnd() const { return m_Data && m_Data->animation ? m_Data->animation->duration : 0; }
    float Delay() const { return m_Data ? m_Data->delay : 0; }
    // At least one full cycle played.
    bool IsComplete() const { return m_Data && m_Data->trackTime >= AnimationEnd(); }
    bool operator==(const TrackEntry& o) const { return m_Data == o.m_Data; }
    const std::shared_ptr<Data>& Raw() const { return m_Data; }

private:
    std::shared_ptr<Data> m_Data;
};

class AnimationState {
public:
    explicit AnimationState(std::function<std::shared_ptr<SkeletonData>()> data) : m_Data(std::move(data)) {}

    // Replaces what plays on the track and drops its queue.
    // Throws ArgumentException("Animation not found: <name>").
    TrackEntry SetAnimation(int track, const std::string& name, bool loop);
    // delay <= 0: starts when the entry before it completes its current cycle;
    // delay > 0: that many seconds after that end. On an empty track it plays now.
    TrackEntry AddAnimation(int track, const std::string& name, bool loop, float delay);
    TrackEntry GetCurrent(int track) const;
    void ClearTrack(int track);
    void ClearTracks();
    int TrackCount() const { return static_cast<int>(m_Tracks.size()); }

    void Update(float delta);

private:
    struct Track {
        std::shared_ptr<TrackEntry::Data> current;
        std::vector<std::shared_ptr<TrackEntry::Data>> queue;
        float switchAt = -1;  // track time of `current` at which queue.front() starts
    };
    std::shared_ptr<TrackEntry::Data> Make(const std::string& name, bool loop, float delay);
    Track& TrackAt(int track);
    static float SwitchTime(const TrackEntry::Data& current, float delay);

    std::function<std::shared_ptr<SkeletonData>()> m_Data;
    std::vector<Track> m_Tracks;
};

class SkeletonPlayer : public Behaviour {
public:
    SkeletonPlayer();
    Ref<SkeletonData> Data() const { return m_SkeletonData; }
    void SetData(Ref<SkeletonData> data) { m_SkeletonData = std::move(data); }
    float TimeScale() const { return m_TimeScale; }
    void SetTimeScale(float scale) { m_TimeScale = scale; }
    AnimationState& State() { return m_State; }

    // The pose of track 0 at its current time (identity without keys).
    PoseKey Pose() const;
    // Track 0's sprite frame now; the attachment when the clip has none.
    Ref<Sprite> CurrentSprite() const;

    void Advance(float delta);
    static const std::vector<SkeletonPlayer*>& AllEnabled();

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    Ref<SkeletonData> m_SkeletonData;
    float m_TimeScale = 1;
    // Started on first enable when set.
    std::string m_StartingAnimation;
    bool m_StartingLoop = true;

private:
    AnimationState m_State;
    bool m_Started = false;
};

}  // namespace engine::skeletal
