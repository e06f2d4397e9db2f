#pragma once
// A bathroom curtain: opens and closes with its sound; a tap reports it.
#include <string>

#include "engine/core/component.h"
#include "game/frame/items.h"

namespace engine::anim {
class Animator;
}

class Curtain : public ActionItemBase {
public:
    void Action() override;
    void Open();
    void Close();
    bool IsOpen() const { return m_IsOpen; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::anim::Animator> m_CurtainsAnimator;
    std::string m_SoundOpen = "curtain open";
    std::string m_SoundClose = "curtain close";

private:
    bool m_IsOpen = false;
};
