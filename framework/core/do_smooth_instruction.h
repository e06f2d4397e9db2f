#pragma once
// A routine that moves a number or a 3-vector toward a target at constant speed.
#include "engine/events/action.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"

namespace Zell {

class DoSmoothInstruction : public engine::IEnumerator {
public:
    DoSmoothInstruction(float current, float target, float duration, engine::Action<float> onChange);
    DoSmoothInstruction(engine::Vector3 current, engine::Vector3 target, float duration,
                        engine::Action<engine::Vector3> onChange);

    // Completion actions accumulate and run in the order they were added.
    DoSmoothInstruction& OnComplete(engine::Action<> complete);
    DoSmoothInstruction& SetUnscaleTime(bool unscale);
    // n > 0 gives n passes in all, 0 one pass, a negative count endless passes.
    DoSmoothInstruction& SetLoop(int loopCount = -1, bool likeYoyo = false);
    // Runs from the former target to the former start.
    DoSmoothInstruction& From();

    bool MoveNext() override;
    engine::Yield Current() const override { return {}; }
    void Reset() override {}

    engine::Vector3 startValue;
    engine::Vector3 current;
    engine::Vector3 target;
    float multiplier = 0;
    bool likeVector = false;
    bool unscaledTime = false;
    int loopCount = 0;
    bool likeYoyo = false;
    std::vector<engine::Action<>> complete;
    engine::Action<float> changeFloat;
    engine::Action<engine::Vector3> changeVector;
};

}  // namespace Zell
