/*
 * Gives the laundry steps a walk for Mom and a shrinking and growing jump for a thing, each
 * handing control on through a callback.
 */
#include "game/quests/laundry/laundry_step.h"

#include "engine/core/transform.h"
#include "engine/tween/shortcuts.h"
#include "game/frame/characters.h"
#include "game/quests/kitchen/kitchen_common.h"
#include "game/widgets/popup_particle.h"

namespace tw = engine::tween;

void LaundryStep::WalkMom(engine::Transform* place, std::function<void()> arrived) {
    auto mom = Characters::Mother::instance;
    if (!mom || !place) {
        if (arrived) arrived();
        return;
    }
    mom->SetTarget(*place).SetMoveSpeed(3, 0).Play();
    mom->OnComplete([weak = Kitchen::Weak(*this), arrived = std::move(arrived)] {
        auto self = Kitchen::Lock(weak);
        if (self && !self->IsEnd() && arrived) arrived();
    });
}

namespace Laundry {

void PopTo(engine::Transform& thing, engine::Vector3 target, Pop how, std::function<void()> done) {
    PopUpParticle::Play(thing.Position(), how.particleDelay, false);
    // Read before the shrink because the grow returns to it: scale 2 with shrink 0.5 goes 2, 1, 2.
    // A pop started during another would take a half-shrunk size as the full one.
    const engine::Vector3 scale = thing.LocalScale();
    engine::Ref<engine::Transform> ref(&thing);
    tw::Scale(thing, scale * how.shrink, 0.35f).OnComplete([ref, target, scale, how, done = std::move(done)] {
        // Runs even if the thing is gone by now; the action after the grow needs it alive.
        if (how.actionFirst && done) done();
        if (!ref) return;
        ref->SetPosition(target);
        auto grow = tw::Scale(*ref, scale, 0.35f);
        if (!how.actionFirst && done) grow.OnComplete([done] { done(); });
    });
}

}  // namespace Laundry
