#pragma once
// Base of everything a canvas draws, and canvas groups.
#include <cstdint>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace engine {
class Material;
class RectTransform;
class SceneObject;
}  // namespace engine

namespace engine::ui {

class Graphic : public Behaviour {
public:
    ~Graphic() override;
    engine::Color Color() const { return m_Color; }
    virtual void SetColor(const engine::Color& color) { m_Color = color; }
    bool RaycastTarget() const { return m_RaycastTarget; }
    void SetRaycastTarget(bool value) { m_RaycastTarget = value; }
    Ref<engine::Material> Material() const { return m_Material; }
    void SetMaterial(Ref<engine::Material> material);
    // The object's rect transform; a graphic turns a plain transform into one.
    RectTransform& GetRectTransform() const;
    // The nearest canvas at or above the object; unset when none.
    Ref<Canvas> GetCanvas() const;

    // Colour of a selectable's transition, multiplied into the drawn colour.
    engine::Color TintColor() const { return m_Tint; }
    void SetTintColor(const engine::Color& tint) { m_Tint = tint; }
    // Alpha faded by toggles (1 on, 0 off), multiplied into the drawn colour.
    float FadeAlpha() const { return m_FadeAlpha; }
    void SetFadeAlpha(float alpha) { m_FadeAlpha = alpha; }
    // What the renderer draws: colour x tint x fade alpha x the enclosing canvas groups' alpha.
    engine::Color DrawColor() const;

    // Enabled graphics on active objects, in the order they were enabled.
    static const std::vector<Graphic*>& AllEnabled();
    // Changes whenever that list changes or Invalidate() is called (hit-test caches).
    static uint64_t Version();
    static void Invalidate();

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    engine::Color m_Color = engine::Color::White();
    bool m_RaycastTarget = true;
    Ref<engine::Material> m_Material;

private:
    engine::Color m_Tint = engine::Color::White();
    float m_FadeAlpha = 1;
};

class CanvasGroup : public Behaviour {
public:
    float Alpha() const { return m_Alpha; }
    void SetAlpha(float alpha) { m_Alpha = alpha; }
    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool value) { m_Interactable = value; }
    bool BlocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool value) { m_BlocksRaycasts = value; }
    bool IgnoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroups(bool value) { m_IgnoreParentGroups = value; }

    // Over the enabled groups at and above the object, up to one that ignores its parents.
    static float AlphaOf(const SceneObject& object);
    static bool InteractableOf(const SceneObject& object);
    static bool BlocksRaycastsOf(const SceneObject& object);

    void Fields(FieldVisitor& v) override;

    float m_Alpha = 1;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

}  // namespace engine::ui
