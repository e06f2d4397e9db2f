/*
 * Builds the scale tweens that move an item between the scene and a hand, with an optional
 * particle burst. Taking or putting down shrinks the item and does the final change in the
 * completion callback, while the two showing recipes place or resize it at once and then grow it.
 * The burst goes through one shared player, which has to be installed beforehand for anything to
 * appear.
 */
#include "game/frame/transform_utils.h"

#include <cmath>
#include <utility>

#include "engine/base/static_reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/tween/shortcuts.h"
#include "game/frame/items.h"

namespace tw = engine::tween;
using engine::Vector3;

namespace {

TransformUtils::ParticlePlayer* s_Particles = nullptr;

ENGINE_STATIC_RESET([] {
    delete s_Particles;
    s_Particles = nullptr;
});

// Does nothing while no player is installed, so the recipes can ask for a burst without checking.
void PlayBurst(Vector3 at, float delay, std::optional<int> order) {
    if (s_Particles && *s_Particles) (*s_Particles)(at, delay, order);
}

Vector3 Uniform(float v) {
    return {v, v, v};
}

}  // namespace

void TransformUtils::SetParticlePlayer(ParticlePlayer player) {
    // The player is owned through a raw pointer, so the old one is freed before it is replaced.
    // Passing an empty function leaves null, which turns bursts off.
    delete s_Particles;
    s_Particles = player ? new ParticlePlayer(std::move(player)) : nullptr;
}

tw::Tween TransformUtils::TakeItem(ActionItemBase& item, float _ScaleDelay, bool _ParticleShow, float _ParticleDelay,
                                   int _ParticleOrder) {
    auto& t = item.GetTransform();
    if (_ParticleShow) PlayBurst(t.Position(), _ParticleDelay, _ParticleOrder);
    // The callback holds a reference it can test, because the object may be gone by the time the
    // tween completes.
    engine::Ref<engine::SceneObject> object(&item.GetSceneObject());
    return tw::Scale(t, Uniform(item.StartScale.x * 0.5f), _ScaleDelay)
        .SetEase(tw::Ease::InCirc)
        .OnComplete([object] {
            if (object) object->SetActive(false);
        });
}

tw::Tween TransformUtils::ShowInLimb(ActionItemBase& item, engine::Transform& _Parent, float _ScaleDuration,
                                     float _ScaleInLimb) {
    item.GetSceneObject().SetActive(true);
    auto& t = item.GetTransform();
    t.SetParent(&_Parent, true);
    t.SetLocalPosition({0, 0, 0});
    // A zero world scale would make the target infinite.
    const float worldX = t.LossyScale().x;
    const float divisor = std::fabs(worldX) > 1e-6f ? worldX : 1.0f;
    // Dividing local by world scale cancels the parents' scale. With local 0.25 under a limb of
    // scale 2 the world scale is 0.5; for a wanted 0.8 the target is 0.25 / 0.5 * 0.8 = 0.4, which
    // is 0.8 in the world.
    return tw::Scale(t, t.LocalScale() / divisor * _ScaleInLimb, _ScaleDuration).SetEase(tw::Ease::OutCirc);
}

tw::Tween TransformUtils::PutItemToPos(ActionItemBase& item, Vector3 _PutPosition, Vector3 _RotationEuler,
                                       float _ScaleDelay, bool _ParticleShow, float _ParticleDelay) {
    if (_ParticleShow) PlayBurst(_PutPosition, _ParticleDelay, std::nullopt);
    auto& t = item.GetTransform();
    engine::Ref<engine::Transform> ref(&t);
    return tw::Scale(t, Uniform(t.LossyScale().x * 0.5f), _ScaleDelay)
        .SetEase(tw::Ease::InCirc)
        .OnComplete([ref, _PutPosition, _RotationEuler] {
            if (!ref) return;
            ref->SetParent(nullptr, true);
            ref->SetEulerAngles(_RotationEuler);
            ref->SetPosition(_PutPosition);
        });
}

tw::Tween TransformUtils::ShowInPos(ActionItemBase& item, float _ScaleDuration) {
    auto& t = item.GetTransform();
    // Growth starts from 80% of the rest size whatever scale the item was left with.
    t.SetLocalScale(item.StartScale * 0.8f);
    return tw::Scale(t, Uniform(item.StartScale.x), _ScaleDuration).SetEase(tw::Ease::OutCirc);
}

tw::Tween TransformUtils::PunchScale(ActionItemBase& m_Handler, float multiplier) {
    auto& t = m_Handler.GetTransform();
    const float x = t.LocalScale().x;
    // Both amounts follow the current x scale: with x = 2 and a multiplier of 0.2 the punch is 0.4
    // on x and -0.6 on y, so the item widens as it flattens.
    return tw::PunchScale(t, {x * multiplier, x * -0.3f, 0}, 0.3f, 1, 1);
}

engine::Quat TransformContainer::EulerAngles() const {
    return engine::Quat::Euler(Rotation);
}
