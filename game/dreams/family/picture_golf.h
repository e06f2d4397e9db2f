#pragma once
// GrandPa's picture-golf dream: empty frames jump across the screen in
// spinning arcs; a tap makes GrandPa strike and the painted picture shows in
// the frame. The combo rules are the golf dream's, without the "+1" pop-up
// and the level-up voices. 30 s of play end in the result panel.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "game/dreams/family/golf_combo.h"
#include "game/frame/items.h"

namespace engine {
class ParticleSystem;
class SceneObject;
class Transform;
}  // namespace engine

namespace Dreams::GrandPa {

class PictureGolf : public ActionItemBase {
public:
    static constexpr float kJumpHeight = 5;
    static constexpr int kSpins = 3;

    // One arc to `end` with three whole turns; the frame is shown empty and
    // may be tapped again; hidden and free once the arc ends.
    void Fly(engine::Vector3 end, float duration);
    void EnablePicture();
    void Update() override;

    bool IsMove() const { return m_IsMove; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SceneObject> m_Picture;
    engine::Vector3 m_Target{};
    float m_Speed = 1;
    float m_RotateSpeed = 60;
    int m_RotateDir = 1;
    float m_Accuracy = 0.1f;

private:
    bool m_IsMove = false;
    engine::tween::Tween m_Spin;
    engine::tween::Sequence m_Jump;
};

class DrawPicturesGolf : public Dreams::Dad::ComboGame {
public:
    static constexpr float kRoundSeconds = 30;
    static constexpr int kPoolSize = 10;
    static constexpr float kFlightSeconds = 3;
    static constexpr float kJumpEndY = 3;
    static constexpr int kOrderBand = 200;

    struct VisualEffects {
        std::vector<engine::Ref<engine::ParticleSystem>> m_PictureHitParticles;
        engine::Ref<engine::ParticleSystem> BrushTrail;
        void Fields(engine::FieldVisitor& v);
    };

    void Mission() override;
    // One launch: the first frame not flying, from a shuffled spawn point
    // toward (the last spawn point's x, 3); none when all ten fly.
    void SpawnPicture();
    const std::vector<engine::Ref<PictureGolf>>& Pool() const { return m_PicturesPool; }

    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<PictureGolf>> m_PicturesTemplates;
    std::vector<engine::Ref<engine::Transform>> m_SpawnPositions;
    float m_Rate = 1;
    VisualEffects m_VisualEffects;
    engine::Ref<engine::SceneObject> m_Brush;

protected:
    void OnItemClick(const engine::Ref<ActionItemBase>& item) override;
    void Launch() override { SpawnPicture(); }

private:
    void BuildPool();
    void BrushOrder(int order);

    std::vector<engine::Ref<PictureGolf>> m_PicturesPool;
};

}  // namespace Dreams::GrandPa
