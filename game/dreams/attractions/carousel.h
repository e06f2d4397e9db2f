#pragma once
// The carousel, the Ferris wheel and the swing. The carousel seats its rider
// itself and re-layers four horses at each "SetNewLayerHorses" event of its
// turning clip so they pass in front of and behind each other; the ridden
// carousel mutes the music while it exists and gives back the music state it
// found. The Ferris wheel turns in unscaled time and is never ridden. The
// swing pumps itself in its direction of motion and tilts its rider.
#include <vector>

#include "engine/math/quat.h"
#include "engine/tween/tween.h"
#include "framework/audio/playing_sound.h"
#include "game/dreams/attractions/attraction_base.h"

namespace engine::physics2d {
class Body;
}

class CarouselController : public AttractionBase {
public:
    static constexpr int kHorseStep = 5;

    void Init() override;
    void SeatToAttractionPlace() override;
    void Activate() override;
    void SeatCharacter() override;
    void SetCharacterLayer(Character& character) override;
    void ProcessAttraction() override;
    void ResetAttraction() override;
    void SetNewLayerHorses();

    int CurrentHorseIndex() const { return m_currentHorseIndex; }
    // The horse count wraps to 0.
    void SetCurrentHorseIndex(int value);

    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;

    float speed = 0;
    engine::Ref<AnimationEventHandler> m_animationEventHandler;
    engine::Ref<engine::anim::Animator> m_carouselAnimator;
    std::vector<engine::Ref<engine::SceneObject>> m_horses;

private:
    int m_currentHorseIndex = 0;
    engine::tween::Sequence m_seat;
    Zell::Audio::PlayingSoundPtr m_loop;
    bool m_mutedMusic = false;
    bool m_musicWasMuted = false;
};

class FerrisWheelController : public AttractionBase {
public:
    void Activate() override { m_speed = 6; }
    void SetCharacterLayer(Character& character) override;
    void ProcessAttraction() override;
    void ResetAttraction() override;

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_wheel;
    std::vector<engine::Ref<engine::Transform>> m_cabins;
    float m_speed = 0;
    float m_angle = 0;

protected:
    // Always running: no visitor, no clip events.
    void Start() override { Activate(); }
    void Update() override { ProcessAttraction(); }
};

class SwingController : public AttractionBase {
public:
    void Init() override;
    void Activate() override;
    void SetCharacterLayer(Character& character) override;
    void ResetAttraction() override;
    // The seat's z angle in (-180, 180] scaled so that 26 degrees tilts the rider by -15.
    static float RiderTilt(float seatAngle);

    void Fields(engine::FieldVisitor& v) override;

    bool isActive = false;
    engine::Ref<engine::physics2d::Body> m_rigidbody2D;
    float m_force = 0.2f;
    engine::Vector3 m_startPos{};
    engine::Quat m_startRot = engine::Quat::Identity();

protected:
    void FixedUpdate() override;
    void Update() override;
};
