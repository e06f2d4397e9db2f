/*
 * Holds a friction and a bounciness value; Fields exposes both under the key names used in
 * material files, and the setters only store the number without notifying the colliders that share
 * it.
 */
#pragma once
// Surface properties shared by colliders and bodies.
#include "engine/core/object.h"
#include "engine/data/field_visitor.h"

namespace engine::physics2d {

class Material : public Object {
public:
    float Friction() const { return m_Friction; }
    void SetFriction(float friction) { m_Friction = friction; }
    float Bounciness() const { return m_Bounciness; }
    void SetBounciness(float bounciness) { m_Bounciness = bounciness; }

    void Fields(FieldVisitor& v) {
        v("friction", m_Friction);
        v("bounciness", m_Bounciness);
    }

private:
    float m_Friction = 0.4f;
    float m_Bounciness = 0.0f;
};

}  // namespace engine::physics2d
