#pragma once
// Rub-to-draw and rub-to-erase: every sprite of a set gets a mask texture of
// its own that a brush paints wherever the pointer is held; the sprite's
// masked material shows or hides it through the mask. A mask whose painted
// share reaches the threshold fades its sprite fully in or out; when every
// mask is done the controller announces it.
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/events/scene_event.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/reflect/enum_info.h"
#include "engine/tween/tween.h"

namespace engine {
class Camera;
class Material;
class RenderTexture;
class SceneObject;
class SpriteRenderer;
}  // namespace engine

namespace DrawAndErase {

ENGINE_ENUM(SpriteTarget, (Draw, 0), (Erase, 1))

class CameraMask : public engine::Behaviour {
public:
    using DOnComplete = engine::Action<engine::Ref<CameraMask>>;

    CameraMask& SetMainParameters(engine::Ref<engine::SceneObject> sprite, engine::Ref<engine::Material> eraseMaterial,
                                  engine::Ref<engine::RenderTexture> renderTexture, float scale);
    CameraMask& SetMainParameters(engine::Ref<engine::SceneObject> sprite, engine::Ref<engine::Material> eraseMaterial,
                                  engine::Ref<engine::RenderTexture> renderTexture);
    CameraMask& SetPercent(float target);
    CameraMask& SetSpriteTarget(SpriteTarget target);
    CameraMask& SetPointerOffset(engine::Vector2 offset);
    // Only while the mask has not completed.
    CameraMask& SetActive(bool value);
    // Back to an empty, inactive mask.
    CameraMask& Begin();
    void SetShowHideAnimation(float duration);

    SpriteTarget spriteTarget() const { return m_SpriteTarget; }
    const engine::Ref<engine::SceneObject>& sprite() const { return m_Sprite; }
    float percentToShow() const { return m_PercentToShow; }
    bool active() const { return m_Active; }
    bool onComplete() const { return m_OnComplete; }
    // Painted share measured at the last cut.
    float PaintedShare() const { return m_Share; }

    void Fields(engine::FieldVisitor& v) override;
    void Update() override;
    void OnPostRender() override;

    engine::Ref<engine::Camera> camera;
    engine::SceneEvent<> OnErase;
    std::vector<engine::Vector2> m_Holes;
    float m_OnEraseDist = 5;
    engine::Ref<engine::Material> eraseMaterial;
    engine::Ref<engine::RenderTexture> renderTexture;
    engine::Rect screenRect;
    bool clearGL = false;
    std::optional<engine::Vector2> newHolePosition;
    float scale = 1;
    engine::Event<engine::Ref<CameraMask>> OnComplete;
    engine::Vector2 m_PointerOffset{};

private:
    engine::Ref<engine::SpriteRenderer> Renderer() const;
    void CutHole(engine::Vector2 p);
    float MeasureShare() const;
    void FillMask(float alpha);

    SpriteTarget m_SpriteTarget = SpriteTarget::Draw;
    engine::Ref<engine::SceneObject> m_Sprite;
    float m_PercentToShow = 1;
    bool m_Active = false;
    bool m_OnComplete = false;
    float m_Share = 0;
    engine::tween::Tween m_Fade;
};

class ControllerMask : public engine::Behaviour {
public:
    using DOnComplete = engine::Action<>;
    static engine::Ref<ControllerMask> instance;

    void EnableAction();
    // The list is fixed once the masks exist.
    void SetSprites(std::vector<engine::Ref<engine::SceneObject>> list);
    // The set becomes exactly `list`, even once masks exist: masks past its
    // length leave the set, those left are made anew by the next EnableAction.
    void ReplaceSprites(std::vector<engine::Ref<engine::SceneObject>> list);
    void DisableCameras();

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDisable() override;

    engine::Event<> OnComplete;
    SpriteTarget spriteTarget = SpriteTarget::Draw;
    float percentToRdy = 0.9f;
    float m_BrushSize = 1;
    engine::Ref<engine::Material> spriteMaterial;
    engine::Ref<engine::Material> eraseMaterial;
    engine::Ref<engine::RenderTexture> renderTexture;
    engine::Ref<CameraMask> cameraMask;
    std::vector<engine::Ref<engine::SceneObject>> sprites;
    engine::Vector2 m_Offset{};
    std::vector<engine::Ref<CameraMask>> cameraMasks;

private:
    void FillDefaults();
    void CreateMasks();
    void SetUp(engine::SceneObject& sprite, CameraMask& mask);
    void OnMaskComplete(engine::Ref<CameraMask> mask);
    CameraMask::DOnComplete Handler();
};

}  // namespace DrawAndErase
