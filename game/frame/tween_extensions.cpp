/*
 * Builds the shared movement and hint tweens from smaller ones. A jump runs one tween per axis
 * side by side, with the y tween mixing an arc and a drift through a small shared state. The
 * scroll peek slides out from a callback and back from an inserted tween. A pulse loops without
 * end until one of the stop functions ends it, either at once or at its next moment of rest.
 */
#include "game/frame/tween_extensions.h"

#include <cmath>
#include <memory>

#include "engine/core/transform.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/scroll_view.h"

namespace tw = engine::tween;

namespace {
// One axis of the position, linear to the end.
tw::Tweener<float> StraightAxis(const engine::Ref<engine::Transform>& ref, int axis, float end, float duration,
                                bool snapping) {
    // The setter rereads the position and replaces a single component, so the x, z and y tweens
    // can drive the same transform at once without undoing one another.
    return tw::To<float>([ref, axis] { return ref->Position()[axis]; },
                         [ref, axis](float v) {
                             auto p = ref->Position();
                             p[axis] = v;
                             ref->SetPosition(p);
                         },
                         end, duration)
        .SetEase(tw::Ease::Linear)
        .SetSnapping(snapping);
}
}  // namespace

tw::Sequence TweenExtensions::DOJump(engine::Transform& target, engine::Vector3 endValue, float jumpPower,
                                     int numJumps, float duration, bool snapping) {
    // Zero or negative counts become one jump, which also keeps the division by 2 * n valid. Each
    // jump is two yoyo loops, up and down: 2 jumps in 2 seconds are 4 loops of 0.5 seconds.
    const int n = numJumps < 1 ? 1 : numJumps;
    engine::Ref<engine::Transform> ref(&target);

    // Shared by the y tween's callbacks, which run after this function has returned.
    struct Arc {
        float height = 0;
        float startY = 0;
        float offset = 0;
        bool started = false;
        tw::Tween tween;
    };
    auto arc = std::make_shared<Arc>();

    auto x = StraightAxis(ref, 0, endValue.x, duration, snapping);
    auto z = StraightAxis(ref, 2, endValue.z, duration, snapping);
    // The arc height is tweened on its own; each update writes start height +
    // arc + the eased share of the drift to the end height.
    auto y = tw::To<float>([arc] { return arc->height; }, [arc](float v) { arc->height = v; }, jumpPower,
                           duration / static_cast<float>(2 * n))
                 .SetEase(tw::Ease::OutQuad)
                 .SetLoops(2 * n, tw::LoopType::Yoyo)
                 .SetSnapping(snapping)
                 .OnStart([arc, ref, endValue] {
                     // The start height is taken when the tween starts, not when it is built, so
                     // the drift begins from where the target is by then.
                     arc->startY = ref->Position().y;
                     arc->offset = endValue.y - arc->startY;
                     arc->started = true;
                 })
                 .OnUpdate([arc, ref, snapping] {
                     if (!arc->started || !ref) return;
                     const float total = arc->tween.Duration(true);
                     // Both times include the loops, so the share runs once over the whole jump.
                     // With 4 loops of 0.5 seconds, start 0, end 4 and power 3, at 0.5 seconds the
                     // share is 0.25, its OutQuad value 0.4375, and the height 0 + 3 + 1.75 =
                     // 4.75.
                     const float share = total > 0 ? arc->tween.Elapsed(true) / total : 1.0f;
                     float value = arc->startY + arc->height + tw::Evaluate(tw::Ease::OutQuad, share) * arc->offset;
                     if (snapping) value = std::round(value);
                     auto p = ref->Position();
                     p.y = value;
                     ref->SetPosition(p);
                 });
    // The update callback asks this handle for its progress, so it must be stored before the tween
    // runs.
    arc->tween = y;

    auto seq = tw::NewSequence();
    // The jump as a whole takes the default ease (sequences are linear unless told).
    seq.Append(x).Join(z).Join(y).SetTarget(target).SetEase(tw::Settings::defaultEase);
    return seq;
}

tw::Sequence TweenExtensions::DoShowContent(engine::ui::ScrollView& view,
                                            std::optional<engine::Vector2> anchoredContentTarget, float duration) {
    engine::Ref<engine::ui::ScrollView> ref(&view);
    const engine::Vector2 wanted = anchoredContentTarget.value_or(engine::Vector2{0, 0});
    auto seq = tw::NewSequence();
    seq.AppendCallback([ref, wanted, duration] {
        if (!ref || !ref->Content()) return;
        engine::Vector2 target = wanted;
        // A target of practically zero counts as none given. The height is read when the callback
        // runs: content 800 high slides to y = 200.
        if (target.SqrMagnitude() < 1e-10f) target = {0, ref->Content()->GetRect().height / 4.0f};
        tw::AnchorPos(*ref->Content(), target, duration * 0.5f);
    });
    // The way back fills the second half: with a duration of 1 it runs from 0.5 to 1. Without
    // content at this point the sequence holds just the callback.
    if (auto content = view.Content())
        seq.Insert(duration * 0.5f, tw::AnchorPos(*content, {0, 0}, duration * 0.5f));
    return seq;
}

tw::Tween TweenExtensions::Pulse(engine::Transform& target, float multiplier, float duration) {
    // The size is fixed at the call and comes from x alone, so y and z pulse towards that same
    // value.
    const float size = target.LocalScale().x * multiplier;
    return tw::Scale(target, engine::Vector3{size, size, size}, duration).SetLoops(-1, tw::LoopType::Yoyo);
}

void TweenExtensions::StopPulseAtRest(tw::Tween pulse) {
    if (!pulse.IsActive()) return;
    pulse.OnStepComplete([pulse] {
        // In a yoyo, odd loop ends are at the pulsed size and even ones at the starting size, so
        // killing after loop 2 or 4 leaves no visible jump.
        if (pulse.CompletedLoops() % 2 == 0) pulse.Kill();
    });
}

void TweenExtensions::StopPulse(tw::Tween pulse, engine::Transform& target, engine::Vector3 restScale, bool now) {
    if (!now) {
        StopPulseAtRest(pulse);
        return;
    }
    // A kill leaves the scale wherever the pulse had brought it, so the rest scale is put back by
    // hand.
    pulse.Kill();
    target.SetLocalScale(restScale);
}
