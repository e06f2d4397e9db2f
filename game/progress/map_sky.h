#pragma once
// The map's night sky: a shooting star every 15 s along one of its paths,
// and twinkling stars of random speed, colour and size, each copied onto its
// twin in the repeating second sky.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"

class CameraRepeatBackground;
class TrajectoryMovement;

namespace engine {
class SpriteRenderer;
namespace anim {
class Animator;
}
}  // namespace engine

class RandomStarsInMap : public engine::Behaviour {
public:
    // Starts the stars when none run; stops them when off.
    void EmmisionStars(bool on);
    void EmmisionRandomStars();

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    std::vector<engine::Ref<TrajectoryMovement>> m_Star;

private:
    engine::Routine Stars();
    engine::RoutineHandle m_Routine;
};

class SkyStar : public engine::Behaviour {
public:
    float AnimationSpeed() const;
    engine::Color Color() const;
    engine::Vector3 Scale() const;
    void SetDublicateParametr(const SkyStar& star);

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    std::vector<engine::Color> m_Colors;
    engine::Ref<engine::SpriteRenderer> m_SpriteRenderer;
    engine::Ref<engine::anim::Animator> m_Amimator;
    engine::Ref<SkyStar> m_DublicateInSecondBackground;
    bool m_IsDublicate = false;
    float m_MaxScale = 0.5f;
    float m_MinScale = 0.3f;
};

// Starts the map's scrolling second sky as soon as the map is made.
class SkyInMap : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<CameraRepeatBackground> m_Sky;
};
