/*
 * Keeps a pool of finger objects that gestures move and animate, and caches the lengths of the
 * finger's clips. FingerManager::Init loads the template and reads those lengths; after that
 * GetAvaliableFinger hands out a free finger or instantiates a new one. Occupy and Release mark
 * the two ends of an ownership, and a counter shared by the pool stamps each new one. The pool and
 * the lengths are static state that a reset clears together, so Init must run again afterwards.
 */
#include "game/tutorials/finger.h"

#include <algorithm>

#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/math/quat.h"
#include "engine/render/renderer.h"
#include "engine/resources/assets.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "engine/tween/shortcuts.h"
#include "game/tutorials/finger_tutorial.h"

namespace Zell_Tutorials {

ENGINE_COMPONENT(Finger, "Zell_Tutorials::Finger");

// The lengths stay zero until FingerUtils::Init fills them. Gestures use them as durations, so
// Init has to come before any gesture builds its tweens.
float FingerUtils::SWIPE_ANIM_LEENGTH = 0;
float FingerUtils::TAP_ANIM_LENGTH = 0;
float FingerUtils::TAP_DOWN_ANIM_LENGTH = 0;
float FingerUtils::TAP_UP_ANIM_LENGTH = 0;
float FingerUtils::SHAKE_ANIM_LENGTH = 0;
float FingerUtils::ZOOM_ANIM_LENGTH = 0;
float FingerUtils::DOUBLE_TAP_ANIM_LENGTH = 0;
float FingerUtils::TWIST_ANIM_LENGTH = 0;
float FingerUtils::POINT_ANIM_LENGTH = 0;
float FingerUtils::WIPE_ANIM_LENGTH = 0;
float FingerUtils::CIRCLE_ANIM_LENGTH = 0;

namespace {

struct Pool {
    engine::Ref<engine::Template> fingerPrefab;
    bool isInited = false;
    // Entries may go dead along with their scene, so test each one before use.
    std::vector<engine::Ref<Finger>> fingerList;
    // Strong pointers: an added tutorial lives at least until KillAll, a first Init or a reset
    // lets go of it.
    std::vector<std::shared_ptr<FingerTutorial>> allTutorials;
    // Counted across all fingers, so a stamp is not repeated between resets. The first stamp is 1,
    // which leaves 0 for a finger that was never occupied.
    uint64_t generations = 0;
};

// Built on first use, so static registrations can reach the pool whatever order the source files
// initialise in.
Pool& P() {
    static Pool p;
    return p;
}

ENGINE_STATIC_RESET([] {
    P() = Pool{};
    for (float* f :
         {&FingerUtils::SWIPE_ANIM_LEENGTH, &FingerUtils::TAP_ANIM_LENGTH, &FingerUtils::TAP_DOWN_ANIM_LENGTH,
          &FingerUtils::TAP_UP_ANIM_LENGTH, &FingerUtils::SHAKE_ANIM_LENGTH, &FingerUtils::ZOOM_ANIM_LENGTH,
          &FingerUtils::DOUBLE_TAP_ANIM_LENGTH, &FingerUtils::TWIST_ANIM_LENGTH,
          &FingerUtils::POINT_ANIM_LENGTH, &FingerUtils::WIPE_ANIM_LENGTH, &FingerUtils::CIRCLE_ANIM_LENGTH})
        *f = 0;
});

ENGINE_STARTUP(BeforeFirstScene, "FingerManager", &FingerManager::Init);

}  // namespace

// ---- finger ----

void Finger::Fields(engine::FieldVisitor& v) {
    v("skeleton", skeleton);
}

// Only marks the finger as taken. A finger that Release made inactive stays unseen until something
// activates it, for example Show.
void Finger::Occupy() {
    _avaliable = false;
    m_Generation = ++P().generations;
}

// The generation stays as it is: the old owner loses the finger through the flag now, and through
// a new stamp once someone else occupies it.
void Finger::Release() {
    _avaliable = true;
    GetSceneObject().SetActive(false);
}

void Finger::Show() {
    GetSceneObject().SetActive(true);
}

void Finger::Hide() {
    GetSceneObject().SetActive(false);
}

// Freezes the clip only; tweens that move the finger have to be paused by the gesture that owns
// them.
void Finger::Pause() {
    if (skeleton) skeleton->SetTimeScale(0);
}

void Finger::Resume() {
    if (skeleton) skeleton->SetTimeScale(1);
}

void Finger::SetAnimation(FingerAnimations anim, FingerAnimations anim2, bool loop) {
    // None becomes an empty string, which means no follow-up clip further down.
    SetAnimation(engine::ToString(anim),
                 anim2 == FingerAnimations::None ? std::string() : engine::ToString(anim2), loop);
}

void Finger::SetAnimation(const std::string& anim, const std::string& anim2, bool loop) {
    FingerUtils::SetSkeletonAnimation(skeleton ? skeleton.Get() : nullptr, anim, anim2, false, 0, 0, loop);
}

void Finger::SetScale(float scale) {
    SelfTransform().SetLocalScale({scale, scale, scale});
}

void Finger::SetScale(engine::Vector3 scale) {
    SelfTransform().SetLocalScale(scale);
}

void Finger::SetEulerAngle(engine::Vector3 euler) {
    SelfTransform().SetEulerAngles(euler);
}

void Finger::SetParent(engine::Transform* parent) {
    SelfTransform().SetParent(parent);
}

// The tween is not kept here, so a caller that may need to stop the move must hold on to the
// result. An empty callback is accepted.
engine::tween::Tween Finger::MoveTo(engine::Vector3 target, float moveTime, engine::tween::Ease ease,
                                    std::function<void()> callback) {
    return engine::tween::Move(SelfTransform(), target, moveTime).SetEase(ease).OnComplete([callback] {
        if (callback) callback();
    });
}

void Finger::SetSortingOrder(int order) {
    if (auto r = GetSelfMeshRenderer()) r->SetSortingOrder(order);
}

void Finger::SetSortingLayer(int layerId) {
    if (auto r = GetSelfMeshRenderer()) r->SetSortingLayerId(layerId);
}

// Looked up again if the cached reference goes dead. After SetSelfTransform, the moves, turns,
// scales and parenting done here act on the replacement.
engine::Transform& Finger::SelfTransform() {
    if (!_selfTransform) _selfTransform = engine::Ref<engine::Transform>(&GetTransform());
    return *_selfTransform;
}

engine::Ref<engine::Renderer> Finger::GetSelfMeshRenderer() {
    if (!_selfMeshRenderer) _selfMeshRenderer = GetSceneObject().GetComponent<engine::Renderer>();
    return _selfMeshRenderer;
}

// ---- utils ----

void FingerUtils::Init(const engine::skeletal::SkeletonData* data) {
    // One clip stands for its whole family: Swipe_Up times swipes in every direction, Zoom_In both
    // zooms and Twist_ClockWise both twists.
    SWIPE_ANIM_LEENGTH = GetAnimLength(data, "Swipe_Up");
    TAP_ANIM_LENGTH = GetAnimLength(data, "Tap");
    TAP_DOWN_ANIM_LENGTH = GetAnimLength(data, "Tap_Down");
    TAP_UP_ANIM_LENGTH = GetAnimLength(data, "Tap_Up");
    SHAKE_ANIM_LENGTH = GetAnimLength(data, "Shake");
    ZOOM_ANIM_LENGTH = GetAnimLength(data, "Zoom_In");
    DOUBLE_TAP_ANIM_LENGTH = GetAnimLength(data, "Double_Tap");
    TWIST_ANIM_LENGTH = GetAnimLength(data, "Twist_ClockWise");
    POINT_ANIM_LENGTH = GetAnimLength(data, "Point_Up");
    WIPE_ANIM_LENGTH = GetAnimLength(data, "Wipe");
    CIRCLE_ANIM_LENGTH = GetAnimLength(data, "Circle_ClockWise");
}

float FingerUtils::GetAnimLength(const engine::skeletal::SkeletonData* data, const std::string& name) {
    if (!data) {
        engine::Log::Error(
            "Finger Manager Is Not Initialised. Call  \"FingerManager.Init()\" in the main thread once");
        throw engine::NullReferenceException("skeleton data");
    }
    const engine::skeletal::AnimationInfo* info = data->FindAnimation(name);
    // Throwing here keeps Init from marking the pool ready, so a missing clip shows up at
    // initialisation and not as a gesture of zero length.
    if (!info) throw engine::ArgumentException("Animation not found: " + name);
    return info->duration;
}

void FingerUtils::SetSkeletonAnimation(engine::skeletal::SkeletonPlayer* anim, const std::string& clip1,
                                       const std::string& clip2, bool delay, float delayFrom, float delayTo,
                                       bool loop) {
    if (!anim) {
        engine::Log::Info("SetAnimation: Anim is null");
        return;
    }
    if (delay) {
        // The player may be destroyed during the wait, so the callback holds a reference it can
        // test, and copies of the names.
        engine::Ref<engine::skeletal::SkeletonPlayer> ref(anim);
        engine::tween::DelayedCall(engine::Random::Range(delayFrom, delayTo), [ref, clip1, clip2] {
            if (ref) SetSkeletonAnimation(ref.Get(), clip1, clip2, false, 0, 0, false);
        });
        return;
    }
    if (clip1.empty()) return;
    // With a second clip the first plays once and only the second may loop: Tap_Down followed by
    // Tap_Down_Idle presses once, then holds. Without one, the first clip takes the loop flag
    // itself.
    anim->State().SetAnimation(0, clip1, loop && clip2.empty());
    if (!clip2.empty()) anim->State().AddAnimation(0, clip2, loop, 0);
}

void FingerUtils::KillAndClear(engine::tween::Tween& tween) {
    if (tween.IsActive()) tween.Kill(false);
}

void FingerUtils::KillAndClear(engine::tween::Sequence& sequence) {
    if (!sequence.IsActive()) return;
    // The argument asks for completion: 5 loops give true, while -1 gives false because an endless
    // sequence has no end to jump to.
    sequence.Kill(sequence.Loops() >= 0);
}

engine::skeletal::TrackEntry FingerUtils::SetAnimationAtRandomFrame(engine::skeletal::AnimationState& state,
                                                                    int track, const std::string& name,
                                                                    bool loop) {
    engine::skeletal::TrackEntry entry = state.SetAnimation(track, name, loop);
    // The clip must be set first, since its entry supplies the upper bound of the random start
    // time.
    entry.SetTrackTime(engine::Random::Range(0.0f, entry.AnimationEnd()));
    return entry;
}

// ---- pool ----

void FingerManager::Init() {
    Pool& p = P();
    if (p.isInited) return;
    p.fingerPrefab = engine::Resources::Load<engine::Template>(PREFAB_PATH);
    p.allTutorials.clear();
    if (!p.fingerPrefab) throw engine::NullReferenceException(std::string("finger template ") + PREFAB_PATH);
    // Read from the template itself, so the lengths are known before any finger has been
    // instantiated.
    auto finger = p.fingerPrefab->Root().GetComponent<Finger>();
    if (!finger || !finger->skeleton)
        throw engine::NullReferenceException("finger template without its skeleton");
    FingerUtils::Init(finger->skeleton->Data().Get());
    // Set last, so an Init that threw can be tried again.
    p.isInited = true;
}

bool FingerManager::IsInited() {
    return P().isInited;
}

const std::vector<engine::Ref<Finger>>& FingerManager::Fingers() {
    return P().fingerList;
}

// Takes the first free finger and prunes dead entries met on the way. A list of dead, busy, free
// loses its first entry, steps over the busy one and returns the third, already occupied so that
// the next call cannot hand it out too.
engine::Ref<Finger> FingerManager::GetAvaliableFinger() {
    auto& list = P().fingerList;
    for (size_t i = 0; i < list.size();) {
        if (!list[i]) {
            // The index stays put because the next entry has just moved into this slot.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (list[i]->isAvaliable()) {
            list[i]->Occupy();
            return list[i];
        }
        ++i;
    }
    return CreateNewFinger();
}

engine::Ref<Finger> FingerManager::CreateNewFinger() {
    Pool& p = P();
    if (!p.fingerPrefab) throw engine::NullReferenceException("FingerManager.fingerPrefab");
    engine::Ref<engine::SceneObject> copy = engine::Instantiate(*p.fingerPrefab);
    engine::Ref<Finger> finger = copy->GetComponent<Finger>();
    if (!finger) throw engine::NullReferenceException("finger template without Zell_Tutorials::Finger");
    p.fingerList.push_back(finger);
    // Release deactivates the new object and Occupy then takes it, so it reaches its owner in the
    // same state as a reused finger.
    finger->Release();
    finger->Occupy();
    return finger;
}

void FingerManager::Add(std::shared_ptr<FingerTutorial> tutorial) {
    P().allTutorials.push_back(std::move(tutorial));
}

void FingerManager::KillAll() {
    // Moved out first, so a Stop that leads back to Add or KillAll does not change the list being
    // walked.
    auto list = std::move(P().allTutorials);
    P().allTutorials.clear();
    for (auto& t : list)
        if (t) t->Stop();
}

}  // namespace Zell_Tutorials
