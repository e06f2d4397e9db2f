#pragma once
// GrandMa's lantern dream: each round the child picks a lantern, then a
// candle that flies in and lights its glow, and confirms; the lantern rises
// into the night with a crowd of others while the camera follows, then all
// is set back for the next round. The bar grows a round's share per confirm;
// after the last round the congratulations panel leads back.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"
#include "game/frame/mission_base.h"

namespace engine {
class Camera;
class ParticleSystem;
class RectTransform;
class Sprite;
class SpriteRenderer;
class Transform;
namespace ui {
class Button;
class Image;
}  // namespace ui
}  // namespace engine
class SVGColor;

class GrandMotherLanternUI : public engine::Behaviour {
public:
    engine::Ref<engine::Sprite> SpriteLantern() const;
    engine::Ref<engine::Sprite> SpriteGlow() const;

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::ui::Image> m_Lantern;
    engine::Ref<engine::ui::Image> m_Glow;
};

class GrandMotherCandleUI : public engine::Behaviour {
public:
    engine::Color Color() const { return m_Color; }
    engine::Ref<engine::Sprite> SpriteCandle() const;
    engine::Ref<engine::Sprite> SpriteFire() const;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Color m_Color = engine::Color::White();
    engine::Ref<engine::ui::Image> m_Candle;
    engine::Ref<engine::ui::Image> m_Fire;
};

class GrandMotherLantern : public engine::Behaviour {
public:
    // Dresses a crowd lantern.
    void SetValue(const engine::Ref<engine::Sprite>& lantern, const engine::Ref<engine::Sprite>& glow,
                  const engine::Color& color);
    void InitializeLantern(const engine::Ref<GrandMotherLanternUI>& lantern);
    void InitializeCandle(const engine::Ref<GrandMotherCandleUI>& candle, engine::Vector3 position);
    void InitializeGlow();
    void StartHeat();
    void StopHeat();
    void ResetLantern();

    engine::Transform* Candle() const;
    // Of the body sprite's own bounds: centre x, full height.
    engine::Vector3 TopBoundsPosition() const;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<engine::SpriteRenderer> m_Lantern;
    engine::Ref<SVGColor> m_Candle;
    engine::Ref<SVGColor> m_Fire;
    engine::Ref<engine::SpriteRenderer> m_Glow;
    engine::Ref<engine::ParticleSystem> m_Heat;
    engine::Vector2 m_StartLanternPosition{};
    engine::Vector2 m_StartLanternScale{1, 1};
    engine::tween::Tween m_FadeGlow;

private:
    void PlaceHeat();
    void PulseGlow();
};

class GrandMatherMissionChineseLantern : public MissionBase {
public:
    void Mission() override;
    // Wired to the lantern buttons.
    void SelectLantern(const engine::Ref<GrandMotherLanternUI>& Lantern);
    // Wired to the candle buttons (registered under the name spelled with a Cyrillic Es).
    void SelectCandle(const engine::Ref<GrandMotherCandleUI>& Candle);
    // Wired to the confirm button.
    void TryConfirmAll();

    bool IsSelectedLantern() const { return m_IsSelectedLantern; }
    bool IsSelectedCandle() const { return m_IsSelectedCandle; }
    bool CandleFlying() const { return m_MoveCandle.IsActive(); }
    bool Flying() const { return m_Flying; }
    const std::vector<engine::Vector2>& StartOtherLanternsPosition() const { return m_StartOtherLanternsPosition; }

    void Fields(engine::FieldVisitor& v) override;

    int m_CountPlaingMission = 3;
    int m_CurrentNumberPlaingMission = 1;
    engine::Ref<engine::RectTransform> m_ChoiseLanternPanel;
    engine::Ref<engine::RectTransform> m_ChoiseCandlePanel;
    engine::Ref<engine::ui::Button> m_ConfirmLanternButton;
    engine::Ref<engine::RectTransform> m_ConfirmButton;
    engine::Ref<engine::RectTransform> m_ContentLantern;
    engine::Vector2 m_ShowPositionPanel{};
    engine::Vector2 m_ShowPositionPanelFull{};
    engine::Vector2 m_ShowPositionCandlePanel{};
    engine::Vector2 m_ShowPositionConfirmButton{};
    engine::Ref<GrandMotherLantern> m_Lantern;
    engine::Ref<engine::Transform> m_CameraInSkyTransform;
    std::vector<engine::Ref<GrandMotherLantern>> m_OtherLanterns;
    std::vector<engine::Ref<GrandMotherLantern>> m_OtherLanternsBehind;
    std::vector<engine::Ref<engine::Sprite>> m_SpritesLantern;
    std::vector<engine::Ref<engine::Sprite>> m_SpritesGlow;
    std::vector<engine::Color> m_Colors;
    engine::Vector2 m_ShowPositionProgressBar{};
    float m_DelayForHelp = 5;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine Help();
    void StopHelp();
    void RoundEnd();
    void ResetRound();
    void FlyCrowd(const std::vector<engine::Ref<GrandMotherLantern>>& crowd, float up, bool behind);

    engine::Vector2 m_StartPositionLanternPanel{};
    engine::Vector2 m_StartPositionCandlePanel{};
    engine::Vector2 m_StartPositionConfirmButton{};
    engine::Ref<engine::Camera> m_Camera;
    engine::Vector3 m_CameraInSkyPosition{};
    engine::Vector2 m_LanternInSkyPosition{};
    engine::tween::Tween m_MoveCandle;
    bool m_IsSelectedLantern = false;
    bool m_IsSelectedCandle = false;
    bool m_Flying = false;
    std::vector<engine::Vector2> m_StartOtherLanternsPosition;
    engine::tween::Tween m_HelperTween;
    std::vector<engine::tween::Tween> m_OtherLanternsTween;
    engine::tween::Tween m_StartVoiceTween;
};
