/*
 * Implements three rides that share the AttractionBase life cycle but move in different ways: the
 * carousel feeds a speed to an animator, the Ferris wheel turns its transform by hand, and the
 * swing pushes a physics body. Init has to run before the others, since it finds the carousel's
 * animator and records the swing's rest pose. Activate starts the carousel and the swing, and
 * ResetAttraction brings each ride back to its starting state. The carousel also replaces the
 * clip-driven seating with its own tween sequence, which calls Activate at its end.
 */
#include "game/dreams/attractions/carousel.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/physics2d/body.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_group.h"
#include "game/frame/animation_events.h"
#include "game/frame/character.h"
#include "game/frame/layer_controller.h"

ENGINE_COMPONENT(CarouselController, "CarouselController");
ENGINE_COMPONENT(FerrisWheelController, "FerrisWheelController");
ENGINE_COMPONENT(SwingController, "SwingController");
ENGINE_METHOD(CarouselController, SetNewLayerHorses);

namespace tw = engine::tween;

// ---- carousel ----

void CarouselController::Fields(engine::FieldVisitor& v) {
    AttractionBase::Fields(v);
    v("speed", speed);
    v("m_animationEventHandler", m_animationEventHandler);
    v("m_horses", m_horses);
    v("m_currentHorseIndex", m_currentHorseIndex);
}

// Only a value equal to the horse count wraps to 0; anything else is stored as given, so callers
// reduce larger values first.
void CarouselController::SetCurrentHorseIndex(int value) {
    m_currentHorseIndex = value == static_cast<int>(m_horses.size()) ? 0 : value;
}

void CarouselController::Init() {
    if (!m_animationEventHandler) return;
    m_carouselAnimator = m_animationEventHandler->GetSceneObject().GetComponent<engine::anim::Animator>();
    // The key check keeps a repeated Init from registering the handler twice, which would advance
    // the horse index two steps per clip event.
    if (!m_animationEventHandler->HasEventWithKey("SetNewLayerHorses"))
        m_animationEventHandler->AddEvent("SetNewLayerHorses",
                                          engine::Action<>(this, &CarouselController::SetNewLayerHorses));
}

// The visitor shrinks to 0.4 in 0.3 s, is moved to the horse while small, grows back in 0.25 s,
// and the ride starts after about 0.55 s. The hearts burst before the move, so they appear where
// she stood. A second call kills the running sequence and begins again.
void CarouselController::SeatCharacter() {
    if (!m_character) return;
    engine::Transform& visitor = m_character->GetTransform();
    engine::Ref<CarouselController> self(this);
    m_seat.Kill();
    m_seat = tw::NewSequence();
    m_seat.Append(tw::Scale(visitor, 0.4f, 0.3f))
        .AppendCallback([self] {
            if (!self || !self->m_character) return;
            HeartBurst(self->m_character->GetTransform().Position());
            self->SeatToAttractionPlace();
        })
        .Append(tw::Scale(visitor, 1.0f, 0.25f))
        .AppendCallback([self] {
            if (self) self->Activate();
        });
}

void CarouselController::SeatToAttractionPlace() {
    if (!m_character) return;
    engine::Transform& visitor = m_character->GetTransform();
    if (SitCharacterPosition) {
        visitor.SetParent(SitCharacterPosition.Get());
        // Set after parenting, so she lands exactly on the seat whatever offset she had before,
        // and then travels with it.
        visitor.SetPosition(SitCharacterPosition->Position());
    }
    SetCharacterLayer(*m_character);
    if (m_characterAnimator) m_characterAnimator->SetTrigger("A_SitOnHorse");
    m_character->Rotate();
}

void CarouselController::Activate() {
    if (!m_fakeProccess) {
        m_loop = Zell::AudioController::PlaySound("Hors_circle", Zell::StreamGroup::FX, 1, true);
        // Muted once, by the ridden carousel, so the state found can be given back.
        if (!m_mutedMusic) {
            m_musicWasMuted = Zell::AudioController::GetGroup(Zell::StreamGroup::MUSIC).IsMuted();
            m_mutedMusic = true;
        }
        Zell::AudioController::MuteStreams(Zell::StreamGroup::MUSIC, true, false);
        ForceBanner();
    }
    // Overwrites the field's scene value, for decoration and ridden carousels alike; only the
    // sound, the music and the banner depend on the rider.
    speed = 0.3f;
}

void CarouselController::SetCharacterLayer(Character& character) {
    LayerVisitor(character, 6);
}

void CarouselController::ProcessAttraction() {
    // A speed of 0 is not passed on here, so stopping the animator needs the explicit 0 that
    // ResetAttraction writes.
    if (speed != 0 && m_carouselAnimator) m_carouselAnimator->SetFloat("Speed", speed);
}

void CarouselController::SetNewLayerHorses() {
    const int count = static_cast<int>(m_horses.size());
    if (count == 0) return;
    struct Layer {
        int order;
        LayerController::LayerDirection direction;
    };
    static constexpr Layer kLayers[] = {{0, LayerController::LayerDirection::Max},
                                        {3, LayerController::LayerDirection::Min},
                                        {20, LayerController::LayerDirection::Min},
                                        {3, LayerController::LayerDirection::Min}};
    // The remainder of a negative number is negative in C++, hence the second step: with 8 horses,
    // index -1 gives -1, then 7. From start 6 the loop visits horses 6, 7, 0 and 1. With fewer
    // than four horses it comes round again, and the later order wins.
    const int start = ((m_currentHorseIndex % count) + count) % count;
    for (int i = 0; i < 4; ++i) {
        auto& horse = m_horses[(start + i) % count];
        if (horse) LayerController::SetOrderInLayer(*horse, kLayers[i].order, kLayers[i].direction);
    }
    SetCurrentHorseIndex((start + kHorseStep) % count);
}

void CarouselController::ResetAttraction() {
    // The max avoids a division by zero when there are no horses; with 2 horses the index becomes
    // 1. It is set before SetNewLayerHorses, which layers from it and then moves it on, ready for
    // the first event of the restarted clip.
    SetCurrentHorseIndex(3 % std::max<int>(1, static_cast<int>(m_horses.size())));
    speed = 0;
    if (m_carouselAnimator) m_carouselAnimator->SetFloat("Speed", 0);
    SetNewLayerHorses();
    if (m_carouselAnimator) m_carouselAnimator->Play("CarouselMoveAnimation", 0, 0);
}

void CarouselController::OnDestroy() {
    m_seat.Kill();
    if (m_loop) m_loop->Stop();
    // Gives back the state found at the start: music that was already muted stays muted. A
    // carousel that never muted it, such as a decoration, leaves the group alone.
    if (m_mutedMusic) Zell::AudioController::MuteStreams(Zell::StreamGroup::MUSIC, m_musicWasMuted, false);
    m_mutedMusic = false;
}

// ---- Ferris wheel ----

void FerrisWheelController::Fields(engine::FieldVisitor& v) {
    AttractionBase::Fields(v);
    v("m_wheel", m_wheel);
    v("m_cabins", m_cabins);
    v("m_speed", m_speed);
}

void FerrisWheelController::SetCharacterLayer(Character& character) {
    // Here 11 is the visitor's highest sorting order, while the carousel and the swing set her
    // lowest.
    LayerVisitor(character, 11, true);
}

void FerrisWheelController::ProcessAttraction() {
    // Unscaled time keeps the wheel turning when the game's time scale is 0. At a speed of 10, a
    // 0.02 s frame adds 0.2 degrees.
    m_angle += m_speed * engine::Time::UnscaledDelta();
    if (!m_wheel) return;
    m_wheel->SetEulerAngles({0, 0, m_angle});
    const engine::Vector3 wheel = m_wheel->EulerAngles();
    // The opposite local rotation keeps cabins parented to the wheel upright: at 30 degrees each
    // gets -30.
    for (auto& cabin : m_cabins)
        if (cabin) cabin->SetLocalEulerAngles({-wheel.x, -wheel.y, -wheel.z});
}

void FerrisWheelController::ResetAttraction() {
    // The speed is cleared along with the angle, so frames after a reset hold the wheel at 0
    // degrees.
    m_speed = 0;
    m_angle = 0;
    if (m_wheel) m_wheel->SetEulerAngles({0, 0, 0});
    for (auto& cabin : m_cabins)
        if (cabin) cabin->SetLocalEulerAngles({0, 0, 0});
}

// ---- swing ----

void SwingController::Fields(engine::FieldVisitor& v) {
    AttractionBase::Fields(v);
    v("m_rigidbody2D", m_rigidbody2D);
    v("m_force", m_force);
}

void SwingController::Init() {
    if (!m_rigidbody2D) return;
    m_startPos = m_rigidbody2D->GetTransform().Position();
    m_startRot = m_rigidbody2D->GetTransform().Rotation();
}

void SwingController::Activate() {
    isActive = true;
    if (!m_fakeProccess) ForceBanner();
}

void SwingController::SetCharacterLayer(Character& character) {
    LayerVisitor(character, 5);
}

void SwingController::FixedUpdate() {
    if (!isActive || !m_rigidbody2D) return;
    // Pushing the way the body already moves adds to the swing on both sides. A velocity of
    // exactly 0 counts as rightward, which gets a resting swing started.
    const float push = m_rigidbody2D->Velocity().x >= 0 ? m_force : -m_force;
    m_rigidbody2D->AddForce({push, 0}, engine::physics2d::ForceMode::Impulse);
}

// Folds the angle into -180 to 180 before scaling, since a small backward swing can read as nearly
// 360. A seat at 334 becomes -26 and tilts the rider 15; a seat at 26 tilts her -15.
float SwingController::RiderTilt(float seatAngle) {
    float angle = std::fmod(seatAngle, 360.0f);
    if (angle > 180)
        angle -= 360;
    else if (angle <= -180)
        angle += 360;
    return angle / 26 * -15;
}

void SwingController::Update() {
    // A decoration swing is still pushed in FixedUpdate; it just has no rider to tilt.
    if (!isActive || m_fakeProccess || !m_rigidbody2D || !m_character) return;
    const float tilt = RiderTilt(m_rigidbody2D->GetTransform().EulerAngles().z);
    m_character->GetTransform().SetLocalEulerAngles({0, 0, tilt});
}

void SwingController::ResetAttraction() {
    isActive = false;
    if (!m_rigidbody2D) return;
    m_rigidbody2D->GetTransform().SetPosition(m_startPos);
    m_rigidbody2D->GetTransform().SetRotation(m_startRot);
    // Restoring the pose is not enough: with its old velocities the body would swing straight out
    // of it again.
    m_rigidbody2D->SetVelocity({0, 0});
    m_rigidbody2D->SetAngularVelocity(0);
}
