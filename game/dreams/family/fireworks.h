#pragma once
// GrandPa's fireworks game: each round the child picks a rocket body, then a
// burst pattern, then launches; the player's rocket and the scene's other
// rockets burst in the sky and the bar grows by a round's share. After the
// last round the congratulations panel leads back.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "framework/audio/playing_sound.h"
#include "game/frame/mission_base.h"

namespace engine {
class RectTransform;
class Sprite;
class Transform;
}  // namespace engine
class RocketFirework;

class GrandDadFireworks : public MissionBase {
public:
    static constexpr float kSlide = 1.5f;
    static constexpr float kSkyY = 25;

    void Mission() override;
    // Wired to the rocket buttons.
    void SelectRocket(const engine::Ref<engine::Sprite>& body);
    // Wired to the burst-pattern buttons.
    void SelectFirework(const engine::Ref<engine::Sprite>& burst);
    // Wired to the launch button.
    void Lauch();

    bool SelectedRocket() const { return m_SelectedRocket; }
    bool SelectedFirework() const { return m_SelectedFirework; }
    bool Launched() const { return m_Launched; }
    const Zell::Audio::PlayingSoundPtr& BackgroundSound() const { return m_BackgroundSound; }

    void Fields(engine::FieldVisitor& v) override;

    int m_CountPlaingMission = 3;
    int m_CurrentNumberPlaingMission = 1;
    engine::Ref<engine::Transform> m_Camera;
    engine::Ref<RocketFirework> m_Rocket;
    std::vector<engine::Ref<engine::Sprite>> m_RocketSprites;
    std::vector<engine::Ref<engine::Sprite>> m_StickSprites;
    std::vector<engine::Ref<RocketFirework>> m_OtherRockets;
    engine::Ref<engine::RectTransform> m_FireworkPanel;
    engine::Ref<engine::RectTransform> m_SplashFireworkPanel;
    engine::Ref<engine::RectTransform> m_ContentRocket;
    engine::Ref<engine::RectTransform> m_ContentFirework;
    engine::Ref<engine::RectTransform> m_ConfirmButton;
    engine::Vector2 m_ShowPositionPanel;
    engine::Vector2 m_ShowPositionPanelFull;
    engine::Vector2 m_ShowPositionSplashPanel;
    engine::Vector2 m_ShowPositionConfirmButton;
    engine::Vector2 m_ShowPositionProgressBar;
    float m_TimeForHelp = 5;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    engine::Routine Help();
    void EndRound();
    void SetLaunchAllowed(bool allowed);

    engine::Vector3 m_RocketStartPosition;
    std::vector<engine::Vector3> m_OtherRocketsStartPosition;
    engine::Vector2 m_StartPositionFireworkPanel;
    engine::Vector2 m_StartPositionSplashFireworkPanel;
    engine::Vector2 m_StartPositionConfirmButton;
    bool m_SelectedRocket = false;
    bool m_SelectedFirework = false;
    bool m_Launched = false;
    Zell::Audio::PlayingSoundPtr m_BackgroundSound;
};
