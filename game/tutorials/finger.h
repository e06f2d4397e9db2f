#pragma once
// The tutorial finger, its pool and the kit's static helpers.
//
// The pool fills lazily: a finger is made in the scene active when one is
// asked for and none is free, and it dies with that scene; a later scan drops
// the dead entries. A finger handed out again keeps whatever scale, turn and
// sorting its previous owner left. Every Occupy starts a new ownership
// generation, so an old owner can tell that the finger went to someone else.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/random.h"
#include "engine/math/vector.h"
#include "engine/reflect/enum_info.h"
#include "engine/render/renderer.h"
#include "engine/skeletal/skeleton.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace engine {

class Template;
class Transform;
}  // namespace engine

namespace Zell_Tutorials {

ENGINE_ENUM(FingerAnimations, (Tap_Down, 0), (Tap, 1), (Tap_Up, 2), (Tap_Down_Idle, 3), (Idle, 4),
            (Zoom_In, 5), (Zoom_Out, 6), (Double_Tap, 7), (Tap_Scaling, 8), (Point_Up, 9), (Point_Down, 10),
            (Point_Left, 11), (Point_Right, 12), (Swipe_Up, 13), (Swipe_Down, 14), (Swipe_Left, 15),
            (Swipe_Right, 16), (Swipe_Up_Stationary, 17), (Swipe_Down_Stationary, 18),
            (Swipe_Left_Stationary, 19), (Swipe_Right_Stationary, 20), (Twist_ClockWise, 21),
            (Twist_AntiClockWise, 22), (Shake, 23), (Clean, 24), (Wipe, 25), (Circle_ClockWise, 26),
            (Circle_CounterClockWise, 27), (None, 28))

class FingerTutorial;

class Finger : public engine::Behaviour {
public:
    bool isAvaliable() const { return _avaliable; }
    // Starts a new ownership generation.
    void Occupy();
    void Release();
    // Changes with every Occupy.
    uint64_t Generation() const { return m_Generation; }

    void Show();
    void Hide();
    void Pause();
    void Resume();

    void SetAnimation(FingerAnimations anim, FingerAnimations anim2, bool loop);
    void SetAnimation(const std::string& anim, const std::string& anim2, bool loop);

    void SetScale(float scale);
    void SetScale(engine::Vector3 scale);
    void SetEulerAngle(engine::Vector3 euler);
    void SetParent(engine::Transform* parent);
    engine::tween::Tween MoveTo(engine::Vector3 target, float moveTime, engine::tween::Ease ease,
                                std::function<void()> callback);
    void SetSortingOrder(int order);
    void SetSortingLayer(int layerId);

    engine::Transform& SelfTransform();
    void SetSelfTransform(engine::Transform* t) { _selfTransform = t; }
    engine::Ref<engine::Renderer> GetSelfMeshRenderer();
    void SetSelfMeshRenderer(engine::Ref<engine::Renderer> r) { _selfMeshRenderer = std::move(r); }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::skeletal::SkeletonPlayer> skeleton;

private:
    bool _avaliable = true;
    uint64_t m_Generation = 0;
    engine::Ref<engine::Transform> _selfTransform;
    engine::Ref<engine::Renderer> _selfMeshRenderer;
};

class FingerUtils {
public:
    static float SWIPE_ANIM_LEENGTH;
    static float TAP_ANIM_LENGTH;
    static float TAP_DOWN_ANIM_LENGTH;
    static float TAP_UP_ANIM_LENGTH;
    static float SHAKE_ANIM_LENGTH;
    static float ZOOM_ANIM_LENGTH;
    static float DOUBLE_TAP_ANIM_LENGTH;
    static float TWIST_ANIM_LENGTH;
    static float POINT_ANIM_LENGTH;
    static float WIPE_ANIM_LENGTH;
    static float CIRCLE_ANIM_LENGTH;
    // The "endless" length (INFINITY itself is a C macro).
    static constexpr float INFINITY_LENGTH = 1000;

    static void Init(const engine::skeletal::SkeletonData* data);
    // Throws for a clip the data does not hold.
    static float GetAnimLength(const engine::skeletal::SkeletonData* data, const std::string& name);

    static void SetSkeletonAnimation(engine::skeletal::SkeletonPlayer* anim, const std::string& clip1,
                                     const std::string& clip2, bool delay = false, float delayFrom = 0,
                                     float delayTo = 0, bool loop = false);
    // Ends a live tween without completing it.
    static void KillAndClear(engine::tween::Tween& tween);
    // Ends a live sequence completing it; an endless one just ends.
    static void KillAndClear(engine::tween::Sequence& sequence);
    static engine::skeletal::TrackEntry SetAnimationAtRandomFrame(engine::skeletal::AnimationState& state,
                                                                  int track, const std::string& name,
                                                                  bool loop);

    template <class T>
    static std::vector<T> Copy(const std::vector<T>& items) {
        return std::vector<T>(items.begin(), items.end());
    }
    template <class T>
    static std::vector<T> CopyArray(const std::vector<T>& items) {
        return Copy(items);
    }
    template <class T>
    static std::vector<T> CopyList(const std::vector<T>& items) {
        return Copy(items);
    }
    template <class T>
    static std::vector<T> Shuffle(const std::vector<T>& items) {
        std::vector<T> out = Copy(items);
        for (int n = static_cast<int>(out.size()); n > 0;) {
            int k = engine::Random::Range(0, n);
            --n;
            std::swap(out[static_cast<size_t>(n)], out[static_cast<size_t>(k)]);
        }
        return out;
    }
};

class FingerManager {
public:
    static constexpr const char* PREFAB_PATH = "FingerTutorial/Prefabs/FingerPrefab";

    // Start-up before the first scene; a second call does nothing.
    static void Init();
    static engine::Ref<Finger> GetAvaliableFinger();
    static engine::Ref<Finger> CreateNewFinger();
    static void Add(std::shared_ptr<FingerTutorial> tutorial);
    static void KillAll();

    static bool IsInited();
    // Every entry, dead ones included until the next scan.
    static const std::vector<engine::Ref<Finger>>& Fingers();
};

}  // namespace Zell_Tutorials
