#pragma once
// The end of GrandMa's quest: she walks to bed (her sleep flag is stored on
// arrival) and the player switches the light off.
#include "engine/core/component.h"
#include "game/quests/grandpa/light_step.h"

namespace engine {
class Transform;
}

class GrandmotherMissionEnd : public GrandLightStep {
public:
    void Mission() override;
    // Wired to the switch's tap; nothing until she has arrived.
    void TapSwitch();
    bool NeedTapLamp() const { return m_NeedTapLamp; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_EndPosition;
    bool m_NeedTapLamp = false;

private:
    void Arrived();
};
