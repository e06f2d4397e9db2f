/*
 * Plays named clips on numbered tracks and derives a pose and a sprite from track 0. Clip data is
 * parsed from JSON and then shared: an entry points at its clip and holds a reference that keeps
 * the data alive. Enabled players sit in one static list, and a frame hook advances them by the
 * frame time. That moves the track clocks, promotes queued clips and hands the current sprite
 * frame to the renderer. The pose is not pushed anywhere; it is computed from the track clock when
 * asked for.
 */
#include "engine/skeletal/skeleton.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/data/field_visitor.h"
#include "engine/data/object_builder.h"
#include "engine/formats/json_record.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"

namespace engine::skeletal {

namespace {

// The raw pointers are entered by OnEnable and taken out by OnDisable. The snapshot has content
// only during a pass and stays here so that its storage is reused.
struct State {
    std::vector<SkeletonPlayer*> players;
    std::vector<Ref<SkeletonPlayer>> snapshot;
};

State& S() {
    static State s;
    return s;
}

// Walks a copy of the list, so a player enabled or disabled meanwhile cannot invalidate the loop.
// One that is gone or disabled by its turn is skipped; one added waits for the next frame.
void AdvanceAll() {
    State& s = S();
    s.snapshot.clear();
    for (SkeletonPlayer* p : s.players) s.snapshot.emplace_back(p);
    for (auto& p : s.snapshot)
        if (p && p->IsHookEnabled()) p->Advance(engine::Time::Delta());
    // Lets go of the references now rather than at the next frame.
    s.snapshot.clear();
}

}  // namespace

ENGINE_STATIC_RESET([] { S() = State{}; });
ENGINE_FRAME_HOOK(Animation, &AdvanceAll);
ENGINE_COMPONENT(SkeletonPlayer, "engine::skeletal::SkeletonPlayer");

// ---- data ----

const AnimationInfo* SkeletonData::FindAnimation(const std::string& name) const {
    // With duplicate names the first clip wins. The pointer goes into m_Animations, so it holds
    // only while that vector keeps its elements in place.
    for (const AnimationInfo& a : m_Animations)
        if (a.name == name) return &a;
    return nullptr;
}

std::vector<std::string> SkeletonData::AnimationNames() const {
    std::vector<std::string> out;
    for (const AnimationInfo& a : m_Animations) out.push_back(a.name);
    return out;
}

namespace {

Vector3 ReadVector(const json::Value& v, const char* key, Vector3 fallback) {
    if (!v.contains(key)) return fallback;
    const json::Value& a = v.at(key);
    // Two numbers are enough: a scale of [2, 2] with the fallback {1, 1, 1} becomes {2, 2, 1}. An
    // element that is not a number throws, and FromJson turns that into an ArgumentException.
    if (!a.is_array() || a.size() < 2) return fallback;
    return {a[0].get<float>(), a[1].get<float>(), a.size() > 2 ? a[2].get<float>() : fallback.z};
}

Ref<Sprite> ReadSprite(const std::string& text, const std::string& owner) {
    Ref<Sprite> sprite;
    // Empty text means no sprite and is no error; an unresolved name is logged and loading goes on
    // without that sprite.
    if (!text.empty() && !data::ResolveAssetReference(text, MakeFieldRef(sprite)))
        Log::Warning("Skeleton '" + owner + "': sprite '" + text + "' not found");
    return sprite;
}

}  // namespace

// Missing keys take defaults, but a key of the wrong type throws and rejects the whole document,
// not just its clip.
std::shared_ptr<SkeletonData> SkeletonData::FromJson(const std::string& text, const std::string& name) {
    json::Value v = json::Parse(text);
    if (!v.is_object()) throw ArgumentException("skeleton data is a JSON object");
    auto d = std::make_shared<SkeletonData>();
    d->SetName(name);
    try {
        if (v.contains("attachment") && v["attachment"].is_string())
            d->m_Attachment = ReadSprite(v["attachment"], name);
        if (v.contains("animations") && v["animations"].is_array())
            for (const auto& a : v["animations"]) {
                AnimationInfo info;
                info.name = a.value("name", "");
                info.duration = std::max(0.0f, a.value("duration", 0.0f));
                if (a.contains("pose") && a["pose"].is_array())
                    for (const auto& k : a["pose"]) {
                        PoseKey key;
                        key.time = k.value("time", 0.0f);
                        key.translation = ReadVector(k, "translation", {});
                        key.rotation = k.value("rotation", 0.0f);
                        key.scale = ReadVector(k, "scale", {1, 1, 1});
                        info.pose.push_back(key);
                    }
                if (a.contains("frames") && a["frames"].is_array())
                    for (const auto& f : a["frames"])
                        info.frames.emplace_back(f.value("time", 0.0f),
                                                 ReadSprite(f.value("sprite", ""), name));
                // Pose() relies on ascending times to find the pair of keys around the clock.
                std::sort(info.pose.begin(), info.pose.end(),
                          [](auto& x, auto& y) { return x.time < y.time; });
                // Stable, so of two frames with the same time the later one in the document stays
                // later, and CurrentSprite shows that one.
                std::stable_sort(info.frames.begin(), info.frames.end(),
                                 [](auto& x, auto& y) { return x.first < y.first; });
                // Clips are looked up by name only, so a nameless one is dropped while the rest
                // still load.
                if (info.name.empty()) {
                    Log::Warning("Skeleton '" + name + "': an animation without a name");
                    continue;
                }
                d->m_Animations.push_back(std::move(info));
            }
    } catch (const nlohmann::json::exception& e) {
        throw ArgumentException(std::string("skeleton data: ") + e.what());
    }
    return d;
}

namespace {

// Turns a failure into a logged error and a null result, so a bad document does not throw into the
// resource loader.
std::shared_ptr<Object> LoadSkeleton(const std::filesystem::path& file, const std::string& path) {
    std::ifstream in(file, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    try {
        return SkeletonData::FromJson(text, std::filesystem::path(path).filename().string());
    } catch (const std::exception& e) {
        Log::Error("Skeleton data '" + path + "': " + e.what());
        return nullptr;
    }
}

}  // namespace

ENGINE_RESOURCE_LOADER(".skeleton.json", &LoadSkeleton);

// ---- tracks ----

const std::string& TrackEntry::AnimationName() const {
    // The result is a reference, so the unset case needs a string that outlives the call.
    static const std::string empty;
    return m_Data && m_Data->animation ? m_Data->animation->name : empty;
}

// Looks the clip up in the data the player has now. The entry keeps that data as owner, so
// swapping the player's data later leaves a running clip intact.
std::shared_ptr<TrackEntry::Data> AnimationState::Make(const std::string& name, bool loop, float delay) {
    std::shared_ptr<SkeletonData> data = m_Data ? m_Data() : nullptr;
    const AnimationInfo* info = data ? data->FindAnimation(name) : nullptr;
    if (!info) throw ArgumentException("Animation not found: " + name);
    auto d = std::make_shared<TrackEntry::Data>();
    d->animation = info;
    d->owner = std::move(data);
    d->loop = loop;
    d->delay = delay;
    return d;
}

// Creates tracks up to the index asked for. Growth may move them, so a Track reference must not be
// kept across another call.
AnimationState::Track& AnimationState::TrackAt(int track) {
    if (track < 0) throw ArgumentOutOfRangeException("track must be >= 0");
    if (track >= static_cast<int>(m_Tracks.size())) m_Tracks.resize(static_cast<size_t>(track) + 1);
    return m_Tracks[static_cast<size_t>(track)];
}

float AnimationState::SwitchTime(const TrackEntry::Data& current, float delay) {
    float d = current.animation ? current.animation->duration : 0;
    float end;
    if (d <= 0)
        end = current.trackTime;
    else if (current.loop)
        end = (std::floor(current.trackTime / d) + 1) * d;
    else
        end = std::max(d, current.trackTime);
    return end + std::max(delay, 0.0f);
}

TrackEntry AnimationState::SetAnimation(int track, const std::string& name, bool loop) {
    // Made before the track is touched, so an unknown name throws and leaves what is playing
    // alone.
    auto entry = Make(name, loop, 0);
    Track& t = TrackAt(track);
    t.current = entry;
    t.queue.clear();
    t.switchAt = -1;
    return TrackEntry(entry);
}

TrackEntry AnimationState::AddAnimation(int track, const std::string& name, bool loop, float delay) {
    auto entry = Make(name, loop, delay);
    Track& t = TrackAt(track);
    if (!t.current) {
        t.current = entry;
        return TrackEntry(entry);
    }
    t.queue.push_back(entry);
    // Only the head of the queue has a switch time. For those behind it, Update works it out once
    // their predecessor is playing and its clock is known.
    if (t.queue.size() == 1) t.switchAt = SwitchTime(*t.current, delay);
    return TrackEntry(entry);
}

TrackEntry AnimationState::GetCurrent(int track) const {
    if (track < 0 || track >= static_cast<int>(m_Tracks.size())) return {};
    return TrackEntry(m_Tracks[static_cast<size_t>(track)].current);
}

void AnimationState::ClearTrack(int track) {
    if (track < 0 || track >= static_cast<int>(m_Tracks.size())) return;
    // The slot is emptied, not removed, so the other tracks keep their numbers.
    m_Tracks[static_cast<size_t>(track)] = Track{};
}

void AnimationState::ClearTracks() {
    m_Tracks.clear();
}

void AnimationState::Update(float delta) {
    for (Track& t : m_Tracks) {
        if (!t.current) continue;
        t.current->trackTime += delta;
        // Several short entries may pass in one long frame; each takes its share of the time.
        for (int guard = 0; !t.queue.empty() && t.current->trackTime >= t.switchAt && guard < 1000; ++guard) {
            // The time past the switch goes to the next clip: at 1.15 with a switch at 1, it
            // starts at 0.15. Without this, chained clips would drift by up to a frame each.
            float excess = t.current->trackTime - t.switchAt;
            t.current = t.queue.front();
            t.queue.erase(t.queue.begin());
            t.current->trackTime = excess;
            // Must follow the assignment of trackTime, because SwitchTime counts cycles from it.
            // With an empty queue the old value stays, but the loop tests the queue first.
            if (!t.queue.empty()) t.switchAt = SwitchTime(*t.current, t.queue.front()->delay);
        }
    }
}

// ---- player ----

SkeletonPlayer::SkeletonPlayer() : m_State([this] { return m_SkeletonData.Shared(); }) {}

// This is the live list, so enabling or disabling a player changes it under a caller who is
// iterating.
const std::vector<SkeletonPlayer*>& SkeletonPlayer::AllEnabled() {
    return S().players;
}

PoseKey SkeletonPlayer::Pose() const {
    TrackEntry e = const_cast<AnimationState&>(m_State).GetCurrent(0);
    if (!e.IsSet() || !e.Raw()->animation || e.Raw()->animation->pose.empty()) return {};
    const auto& keys = e.Raw()->animation->pose;
    float d = e.AnimationEnd();
    float t = e.TrackTime();
    // Wraps the clock into one cycle: 4.5 in a clip of 2 seconds reads the keys at 0.5. A clip
    // that does not loop runs on and holds its last key.
    if (e.Loop() && d > 0) t = std::fmod(t, d);
    if (t <= keys.front().time) return keys.front();
    for (size_t i = 1; i < keys.size(); ++i)
        if (t < keys[i].time) {
            const PoseKey& a = keys[i - 1];
            const PoseKey& b = keys[i];
            // The divisor is above zero even with duplicate key times, since here a.time <= t <
            // b.time. Keys at 0 and 2 with t = 0.5 give u = 0.25.
            float u = (t - a.time) / (b.time - a.time);
            PoseKey k;
            k.time = t;
            k.translation = a.translation + (b.translation - a.translation) * u;
            // Plain interpolation, not the shorter way round: halfway from 350 to 10 is 180.
            k.rotation = a.rotation + (b.rotation - a.rotation) * u;
            k.scale = a.scale + (b.scale - a.scale) * u;
            return k;
        }
    return keys.back();
}

Ref<Sprite> SkeletonPlayer::CurrentSprite() const {
    TrackEntry e = const_cast<AnimationState&>(m_State).GetCurrent(0);
    // The attachment is the answer until the first frame's time is reached, and for clips without
    // frames.
    Ref<Sprite> sprite = m_SkeletonData ? m_SkeletonData->Attachment() : Ref<Sprite>();
    if (!e.IsSet() || !e.Raw()->animation) return sprite;
    float d = e.AnimationEnd();
    float t = e.TrackTime();
    if (e.Loop() && d > 0) t = std::fmod(t, d);
    for (const auto& [time, s] : e.Raw()->animation->frames) {
        // Frames must be in time order; the last one at or before t wins.
        if (time > t) break;
        sprite = s;
    }
    return sprite;
}

void SkeletonPlayer::Advance(float delta) {
    m_State.Update(delta * m_TimeScale);
    TrackEntry e = m_State.GetCurrent(0);
    // A clip without frames leaves the renderer's sprite as it is.
    if (e.IsSet() && e.Raw()->animation && !e.Raw()->animation->frames.empty())
        if (auto r = GetSceneObject().GetComponent<SpriteRenderer>(); r.IsSet()) {
            Ref<Sprite> s = CurrentSprite();
            if (!(r->Sprite() == s)) r->SetSprite(s);
        }
}

void SkeletonPlayer::Fields(FieldVisitor& v) {
    v("m_SkeletonData", m_SkeletonData);
    v("m_TimeScale", m_TimeScale);
    v("m_StartingAnimation", m_StartingAnimation);
    v("m_StartingLoop", m_StartingLoop);
}

void SkeletonPlayer::OnEnable() {
    S().players.push_back(this);
    if (!m_Started && !m_StartingAnimation.empty() && m_SkeletonData) {
        // Set before the attempt, so a bad clip name is logged once and not retried at each
        // enable. Without skeleton data the flag stays false and a later enable can still start
        // the clip.
        m_Started = true;
        try {
            m_State.SetAnimation(0, m_StartingAnimation, m_StartingLoop);
        } catch (const std::exception& e) {
            Log::Exception(e);
        }
    }
}

void SkeletonPlayer::OnDisable() {
    auto& v = S().players;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

}  // namespace engine::skeletal
