#pragma once
// The ball pool, where a tap on the pool makes the visitor jump toward the
// tap's side once she has landed, and the slide, which walks her up, slides
// her down and ends the ride scene by itself.
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"
#include "engine/tween/tween.h"
#include "game/dreams/attractions/attraction_base.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"

namespace engine::physics2d {
class Body;
}
class SVGColor;

class PoolAttractionController : public AttractionBase {
public:
    void Init() override;
    void Activate() override;
    void SetCharacterLayer(Character& character) override;
    void ProcessAttraction() override;
    void ResetAttraction() override;

    bool IsGrounded() const;
    void JumpCharacter(const EventsContainer::OnClickBallsPoolArea& e);

    void Fields(engine::FieldVisitor& v) override;
    // Leaves the bus too: a handler left behind would outlive the scene.
    void OnDisable() override;

    engine::Ref<engine::physics2d::Body> m_rigidbody2D;
    float m_horizontalForce = 4;
    float m_verticalForce = 4;
    bool m_TouchTheGround = true;

private:
    engine::Ref<engine::physics2d::Body> Body();
};

class PoolAreaButton : public ActionItemBase {
public:
    void Action() override;
};

class BallPool : public engine::Behaviour {
public:
    static constexpr const char* m_hexSymbol = "#";
    static const std::vector<std::string> kDefaultColors;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    std::vector<std::string> m_hexColors = kDefaultColors;
    engine::Ref<SVGColor> m_SvgColor;
    engine::Color color = engine::Color::White();
};

class SlideController : public AttractionBase {
public:
    void Init() override;
    void Activate() override;
    void SetCharacterLayer(Character& character) override;

    void StartSlide();
    void SitForSlide();
    void CharacterJoyAnimation();

    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;

    engine::Ref<engine::Transform> m_stairsPoint;
    engine::Ref<engine::Transform> m_startPoint;
    engine::Ref<engine::Transform> m_sitPoint;
    engine::Ref<engine::Transform> m_middlePoint;
    engine::Ref<engine::Transform> m_endPoint;

private:
    engine::Routine SlideRun();

    engine::RoutineHandle m_run;
    engine::tween::Tween m_move;
};
