#pragma once
// The end of GrandPa's quest: the painted canvas gets a frame and goes into
// his hand, he walks to bed (his sleep flag is stored on arrival), and the
// player switches the light off.
#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "game/frame/events_container.h"
#include "game/frame/mission_base.h"
#include "game/quests/grandpa/light_step.h"

namespace engine {
class RectTransform;
class Sprite;
class SpriteRenderer;
class Transform;
}  // namespace engine

class GranddadMissionFrame : public MissionBase {
public:
    void Mission() override;
    // Wired to the frame buttons, each with its frame picture.
    void SelectFrame(engine::Ref<engine::Sprite> frame);
    // Wired to the confirm button.
    void Confirm();
    bool IsSelectedFrame() const { return m_IsSelectedFrame; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<engine::SpriteRenderer> m_Frame;
    engine::Ref<engine::Transform> m_Canvas;
    engine::Ref<engine::Transform> m_EndPosition;
    engine::Ref<engine::RectTransform> m_UI;
    engine::Ref<engine::RectTransform> m_ConfirmButton;
    engine::Vector2 m_ShowPositionUI{};
    engine::Vector2 m_ShowPositionConfirmButton{};
    engine::Vector2 m_StartPositionPanel{};
    engine::Vector2 m_StartPositionConfirmButton{};
    float m_TimeDelayForHelp = 4;
    bool m_IsSelectedFrame = false;

private:
    engine::Routine Helper();
    void GoToBed();

    bool m_Confirmed = false;
};

class GranddadMissionTurnOff : public GrandLightStep {
public:
    void Mission() override;
    // Wired to the switch's tap.
    void LightOff();
};
