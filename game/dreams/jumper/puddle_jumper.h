#pragma once
// The puddle jumper: landing on a puddle splashes it for a point; objects
// walking toward the runner knock her back. Kiosks along the way show one
// random figure each time they come into play.
#include <vector>

#include "game/dreams/jumper/jumper.h"

namespace engine::anim {
class Animator;
}

class PuddleJumper : public Jumper {
public:
    void CollisionJumperItem(const EventsContainer::OnCollisionJumperItem& e) override;
};

class Puddle : public JumperItemBase {
public:
    void Activate() override;
    void Deactivate() override;

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::anim::Animator> m_Animator;
};

class FlowerKiosk : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    std::vector<engine::Ref<engine::SceneObject>> m_Characters;
};
