/*
 * Plays a list of gestures one after another with a single finger and repeats the list. The
 * constructor links them: each completion hides the finger and plays the next gesture, and the
 * last one goes to AddLoop, which starts over or completes the chain. Hide replaces the gesture
 * with an endless filler tween, which the other controls end before they act. Callbacks hold a
 * weak copy of _alive, so they go quiet once the chain is destroyed.
 */
#include "game/tutorials/finger_tutorial.h"

#include "engine/base/exceptions.h"

namespace Zell_Tutorials {

FingerTutorial::FingerTutorial() = default;

FingerTutorial::FingerTutorial(std::shared_ptr<ITutorialPrimitive> primitive)
    : FingerTutorial(std::vector<std::shared_ptr<ITutorialPrimitive>>{std::move(primitive)}) {}

FingerTutorial::FingerTutorial(std::vector<std::shared_ptr<ITutorialPrimitive>> primitives) {
    // Checked before a finger is taken, so a rejected list occupies none. Later entries must be
    // non-null too, as SetFinger is called on each.
    if (primitives.empty() || !primitives.front())
        throw engine::ArgumentException("FingerTutorial needs at least one gesture");
    _primitiveList = FingerUtils::Copy(primitives);
    _firstPrimitive = _primitiveList.front();
    _finger = FingerManager::GetAvaliableFinger();
    _fingerGeneration = _finger->Generation();
    for (auto& p : primitives) p->SetFinger(_finger);
    std::weak_ptr<bool> alive = _alive;
    for (size_t i = 0; i + 1 < primitives.size(); ++i) {
        // Weak, so a gesture's callback does not keep the next gesture alive.
        std::weak_ptr<ITutorialPrimitive> next = primitives[i + 1];
        primitives[i]->_OnComplete([this, alive, next] {
            if (alive.expired()) return;
            Hide();
            if (auto n = next.lock()) PlayPrimitive(n);
        });
    }
    primitives.back()->_OnComplete([this, alive] {
        if (!alive.expired()) AddLoop();
    });
}

FingerTutorial::~FingerTutorial() {
    // Reset first, so callbacks set off by the kills below see the chain as gone and return.
    _alive.reset();
    _hideFingerTween.Kill();
    for (auto& p : _primitiveList) p->Kill();
}

bool FingerTutorial::OwnsFinger() const {
    // If the chain took its finger at generation 7 and another owner has since occupied it at 8,
    // the numbers differ and this chain must leave it alone.
    return _finger && !_finger->isAvaliable() && _finger->Generation() == _fingerGeneration;
}

void FingerTutorial::PlayPrimitive(const std::shared_ptr<ITutorialPrimitive>& primitive) {
    _activePrimitive = primitive;
    primitive->Play();
}

void FingerTutorial::EndKeepAlive() {
    FingerUtils::KillAndClear(_hideFingerTween);
}

void FingerTutorial::ReleaseFinger() {
    if (OwnsFinger()) _finger->Release();
}

void FingerTutorial::Play() {
    EndKeepAlive();
    // Without this, the old gesture and the first one could drive the same finger together.
    if (_activePrimitive) _activePrimitive->Kill();
    PlayPrimitive(_firstPrimitive);
    // A finger paused earlier still has a time scale of zero.
    _finger->Resume();
    _isPlaying = true;
}

void FingerTutorial::Stop() {
    EndKeepAlive();
    for (auto& p : _primitiveList) p->Kill();
    ReleaseFinger();
    _isPlaying = false;
}

void FingerTutorial::Pause() {
    EndKeepAlive();
    if (_activePrimitive) _activePrimitive->Pause();
    if (_finger) _finger->Pause();
    _isPlaying = false;
}

void FingerTutorial::Show() {
    EndKeepAlive();
    if (!_activePrimitive) return;
    _finger->Show();
    _activePrimitive->Play();
    _isPlaying = true;
}

// The killed gesture stays in _activePrimitive so that Show can play it again. Ending the old
// filler first keeps repeated calls from stacking tweens.
void FingerTutorial::Hide() {
    if (_finger) _finger->Hide();
    if (_activePrimitive) _activePrimitive->Kill();
    EndKeepAlive();
    // Keeps the chain's update callback running while no gesture plays.
    std::weak_ptr<bool> alive = _alive;
    _hideFingerTween =
        engine::tween::To<float>([this] { return _hideDummy; }, [this](float v) { _hideDummy = v; }, 1.0f,
                                 FingerUtils::INFINITY_LENGTH)
            .SetEase(engine::tween::Ease::Linear)
            .SetLoops(-1, engine::tween::LoopType::Restart)
            .OnUpdate([this, alive] {
                if (!alive.expired() && _onUpdateCallback) _onUpdateCallback();
            });
    _isPlaying = false;
}

void FingerTutorial::NextStep() {
    EndKeepAlive();
    if (_activePrimitive) _activePrimitive->Complete();
}

void FingerTutorial::AddLoop() {
    // From 2 the count drops to 1 and the chain restarts, then to 0 and it completes: two passes.
    // Zero or a negative count gives a single pass, so -1 is not endless here.
    --_loops;
    if (_loops > 0) {
        PlayPrimitive(_firstPrimitive);
        return;
    }
    if (_activePrimitive) _activePrimitive->Kill();
    CompleteChain();
}

void FingerTutorial::CompleteChain() {
    EndKeepAlive();
    // Released before the callbacks run, so one that builds another chain can reuse this finger.
    ReleaseFinger();
    std::weak_ptr<bool> alive = _alive;
    // Walks a copy because a callback may register another or destroy the chain; the latter is
    // tested after each call.
    auto callbacks = _OnCompleteCallbacks;
    for (auto& cb : callbacks) {
        if (cb) cb();
        if (alive.expired()) return;
    }
    _isPlaying = false;
}

FingerTutorial& FingerTutorial::SetLoops(int loops) {
    _loops = loops;
    return *this;
}

FingerTutorial& FingerTutorial::OnComplete(TutorialCallback callback) {
    _OnCompleteCallbacks.push_back(std::move(callback));
    return *this;
}

FingerTutorial& FingerTutorial::OnUpdate(TutorialCallback callback) {
    std::weak_ptr<bool> alive = _alive;
    auto shared = std::make_shared<TutorialCallback>(callback);
    for (auto& p : _primitiveList)
        p->_OnUpdate([alive, shared] {
            if (!alive.expired() && *shared) (*shared)();
        });
    _onUpdateCallback = std::move(callback);
    return *this;
}

FingerTutorial& FingerTutorial::OnStepComplete(TutorialCallback) {
    return *this;
}

}  // namespace Zell_Tutorials
