#pragma once
// Small components scenes place and steps call: the points label, a
// leave-through-a-border detector, the sprite-to-interface scale, the sleep
// frame starter, the room light, the per-language font and the interactive
// room props.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/scene_event.h"
#include "engine/math/vector.h"
#include "engine/reflect/enum_info.h"
#include "engine/resources/assets.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/localization/languages.h"
#include "game/frame/items.h"

namespace engine {
class SpriteRenderer;
class Transform;
namespace anim {
class Animator;
}
}  // namespace engine
class CustomParticleSystem;

class InGameIndication : public engine::Behaviour {
public:
    void Indication(int points);
    void Indication();
    void SetImage(engine::Transform& Image);

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_Image;
    engine::Ref<engine::ui::Text> m_PointsText;
    float m_ScaleMultiplier = 1.05f;
    float m_ScaleDuration = 0.5f;
    engine::Vector3 m_StartScale{1, 1, 1};
    int m_Points = 0;
    engine::tween::Sequence m_IndicationSequence;

protected:
    void Awake() override;
};

class PointerEvents : public engine::Behaviour, public engine::ui::IPointerExit {
public:
    ENGINE_NESTED_ENUM(Border, (Left, 0), (Right, 1), (Top, 2), (Bot, 3))
    struct OnPointerExitContainer {
        bool OnBorderExitTracking = false;
        PointerEvents::Border Border = PointerEvents::Border::Left;
        engine::SceneEvent<> OnBorderExit;
        void Fields(engine::FieldVisitor& v);
    };

    void OnPointerExit(engine::ui::PointerEvent& e) override;
    // The test behind OnPointerExit, for a pointer at a world point.
    void PointerLeftAt(engine::Vector3 world);

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::ui::Image> m_Image;
    OnPointerExitContainer m_OnPointerExitContainer;
};

class SpriteTransformation {
public:
    // The world scale at which the image's own sprite (100 pixels a unit) covers its rectangle.
    static engine::Vector3 GetVectorScaleOfRect(engine::ui::Image& image);
    static engine::Vector3 GetVectorScaleOfRect(engine::ui::VectorImage& image);
};

class SleepFrameCanvas : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    engine::Ref<engine::anim::Animator> m_Animator;

protected:
    void Awake() override;
};

class LampLightControl : public engine::Behaviour {
public:
    static engine::Ref<LampLightControl> instance;

    // The room darkens to 0.6 in 1 s, then OnLightOff goes out on the bus.
    void DisableLight();
    void EnableLight();

    void Fields(engine::FieldVisitor& v) override;
    engine::Ref<engine::ui::Image> m_Light;

protected:
    void Awake() override;
};

class LocalizationFontsAsset : public engine::DataAsset {
public:
    engine::Ref<engine::ui::Font> EnglishFont() const { return m_EnglishFont; }
    engine::Ref<engine::ui::Font> RussianFont() const { return m_RussianFont; }
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::ui::Font> m_EnglishFont;
    engine::Ref<engine::ui::Font> m_RussianFont;
};

// Russian takes the Russian font, every other language the English one; an
// unset font in the asset means the built-in one. Without an asset it loads
// "LanguageFonts".
class LangugeFont : public engine::Behaviour {
public:
    static constexpr const char* FONTS_RESOURCE = "LanguageFonts";

    void SetFont(Languages::Language language);
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<LocalizationFontsAsset> m_LocalizationFonts;
    engine::Ref<engine::ui::Text> m_Text;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
};

ENGINE_ENUM(InteractableType, (QuestObject, 0), (Flower, 1), (WaterTap, 2), (Box, 3))

class InteractableObject;

// The bus record of a tapped prop (EventsContainer holds no such record yet).
struct InteractableRecord {
    engine::Ref<InteractableObject> Value;
};

class InteractableObject : public ActionItemBase {
public:
    void Action() override;
    void InteractableAction();
    void PlayPlarticles();
    void SetClickalable(bool clickalable) { clickAllowed = clickalable; }
    void SetOrderLayout(int index);

    void Fields(engine::FieldVisitor& v) override;

    InteractableType interactableType = InteractableType::QuestObject;
    engine::SceneEvent<> action;
    std::vector<engine::Ref<engine::SceneObject>> flowers;
    float flowerSize = 0.25f;
    engine::Ref<engine::SceneObject> waterTap;
    engine::Ref<CustomParticleSystem> particles;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    std::vector<engine::Ref<engine::Transform>> flowerPosition;
    engine::Ref<engine::Template> flowerPrefab;
    bool IsPlaying = false;

protected:
    void Start() override;
};

class InteractableObjectsController : public engine::Behaviour {
protected:
    void OnEnable() override;
    void OnDisable() override;
};
