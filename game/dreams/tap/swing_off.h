#pragma once
// The small pieces that cover a tap item (leaves over a fruit, pins on a
// cloth): the item calls Click on one, and it pops, spins off to its side and
// fades out. Enabling a piece again finishes a flight still running and puts
// it back in place, opaque.
#include <optional>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "game/frame/transform_utils.h"

namespace engine {
class SpriteRenderer;
class Transform;
}  // namespace engine

namespace Dreams::Tap {

class SwingOffPiece : public engine::Behaviour {
public:
    bool Clicked() const { return m_Clicked; }
    void Click();
    // What showing the piece again does; its item calls it for a piece still
    // in flight, which is no child of the item then and so is not shown with it.
    void PutBack();

    void Fields(engine::FieldVisitor& v) override;

    // +1 flies right and turns clockwise, -1 left and the other way.
    int m_Direction = 1;
    engine::Ref<engine::SpriteRenderer> m_SpriteRenderer;
    engine::Vector2 m_ClickLocalPosition{1, 1};
    engine::tween::Sequence m_AnimSequence;

protected:
    void OnEnable() override;

private:
    engine::Ref<engine::Transform> m_Parent;
    std::optional<TransformContainer> m_StartTransform;
    bool m_Clicked = false;
};

class Leaf : public SwingOffPiece {};
class Clothespin : public SwingOffPiece {};

}  // namespace Dreams::Tap
