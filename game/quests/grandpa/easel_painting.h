#pragma once
// GrandPa paints: the easel that comes to the front, the paint jars whose
// brushes are thrown at a wandering target, and the step that captures the
// blotted easel as a picture.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"
#include "game/frame/mission_base.h"

namespace engine {
class ParticleSystem;
class SceneObject;
class Sprite;
class SpriteRenderer;
class Transform;
namespace physics2d {
class Body;
}
}  // namespace engine
class SVGColor;

class EaselMinigame : public engine::Behaviour {
public:
    engine::Vector3 StartPosition() const { return m_StartPosition; }
    engine::Ref<engine::Transform> Easel() const { return m_Easel; }
    // To the front, enlarged.
    EaselMinigame& StartMinigame();
    EaselMinigame& EndMinigame();
    // Kept for a caller that asks for it; the easel never calls it.
    EaselMinigame& OnComplete(engine::Action<> action);

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<engine::Transform> m_Easel;
    engine::Action<> m_OnComplete;
    int m_StartOrderInLayer = 0;

private:
    engine::Vector3 m_StartPosition{};
};

class GranddadBrush : public engine::Behaviour {
public:
    // No sprite keeps the blot's own picture.
    void Initialize(const engine::Color& color, engine::Ref<engine::Sprite> blot);
    // Leaves the blot on the target; returns the blot's object.
    engine::Ref<engine::SceneObject> Splash(engine::Transform& target);
    engine::Ref<engine::physics2d::Body> Rigidbody() const { return m_Rigidbody; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<SVGColor> m_Paint;
    engine::Ref<engine::SpriteRenderer> m_Blot;
    engine::Ref<engine::ParticleSystem> m_SplashEffect;
    engine::Ref<engine::physics2d::Body> m_Rigidbody;
};

class GranddadPaintJar : public ActionItemBase {
public:
    void Action() override;
    void SetColor(const engine::Color& color);
    // The first brush, out of the jar; none when it is empty.
    engine::Ref<GranddadBrush> GetBrush();
    int CountBrush() const { return static_cast<int>(m_Brush.size()); }

    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<SVGColor>> m_Paints;
    std::vector<engine::Ref<GranddadBrush>> m_Brush;
    std::vector<engine::Ref<engine::Sprite>> m_Blots;
};

class GranddadMissionEaselAndTube : public MissionBase {
public:
    void Mission() override;
    int CountFlyingBrush() const { return m_CountFlyingBrush; }
    int CurrentOrderInLayer() const { return m_CurrentOrderInLayer; }
    const engine::tween::Tween& PathTween() const { return m_PathTween; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<EaselMinigame> m_EaselMinigame;
    std::vector<engine::Ref<GranddadPaintJar>> m_PaintJar;
    std::vector<engine::Color> m_Colors;
    engine::Ref<engine::Transform> m_Target;
    engine::Ref<engine::Transform> m_LeftBrushPosition;
    engine::Ref<engine::Transform> m_RightBrushPosition;
    std::vector<engine::Ref<engine::Transform>> m_PathTransform;
    std::vector<engine::Vector3> m_Path;
    engine::Ref<engine::SpriteRenderer> m_PhotoImage;
    std::vector<engine::Ref<engine::SceneObject>> m_Blots;
    int m_CurrentOrderInLayer = 1200;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void TapJar(const EventsContainer::OnItemClick<GranddadPaintJar>& record);
    void Throw(engine::Ref<GranddadBrush> brush, bool left);
    void Landed(engine::Ref<GranddadBrush> brush, bool left, engine::Vector2 velocity);
    void EndGame();
    void OnPicture(const std::vector<std::uint8_t>& png);
    void Unsubscribe();

    engine::tween::Tween m_PathTween;
    int m_CountFlyingBrush = 0;
};
