#pragma once
// A chain of gestures acted out in order by one pooled finger, repeated a set
// number of times. The chain takes its finger at construction and hands it
// back when it stops or completes, but only while it still owns it: a finger
// another chain has taken since stays with that chain.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/tween/tween.h"
#include "game/tutorials/tutorial_primitive.h"

namespace Zell_Tutorials {

class FingerTutorial {
public:
    FingerTutorial();
    // Throws ArgumentException for an empty list.
    explicit FingerTutorial(std::vector<std::shared_ptr<ITutorialPrimitive>> primitives);
    explicit FingerTutorial(std::shared_ptr<ITutorialPrimitive> primitive);
    ~FingerTutorial();
    FingerTutorial(const FingerTutorial&) = delete;
    FingerTutorial& operator=(const FingerTutorial&) = delete;

    void Play();
    // Kills every gesture, even when the finger died with its scene.
    void Stop();
    void Pause();
    void Show();
    void Hide();
    void NextStep();

    FingerTutorial& SetLoops(int loops);
    FingerTutorial& OnComplete(TutorialCallback callback);
    FingerTutorial& OnUpdate(TutorialCallback callback);
    FingerTutorial& OnStepComplete(TutorialCallback callback);

    bool IsPlaying() const { return _isPlaying; }
    engine::Ref<Finger> GetFinger() const { return _finger; }
    // The finger is alive and still this chain's.
    bool OwnsFinger() const;

private:
    void PlayPrimitive(const std::shared_ptr<ITutorialPrimitive>& primitive);
    void AddLoop();
    void CompleteChain();
    void EndKeepAlive();
    void ReleaseFinger();

    std::vector<std::shared_ptr<ITutorialPrimitive>> _primitiveList;
    std::shared_ptr<ITutorialPrimitive> _firstPrimitive;
    std::shared_ptr<ITutorialPrimitive> _activePrimitive;
    engine::Ref<Finger> _finger;
    uint64_t _fingerGeneration = 0;
    int _loops = 1;
    bool _isPlaying = false;
    engine::tween::Tween _hideFingerTween;
    float _hideDummy = 0;
    TutorialCallback _onUpdateCallback;
    std::vector<TutorialCallback> _OnCompleteCallbacks;
    // Cleared by the destructor: gesture callbacks outlive no chain.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Zell_Tutorials
