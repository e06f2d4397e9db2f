#pragma once
// GrandPa's drawing dream: the child rubs a sheet and the draw mask brings a
// picture out. Pictures come at random, none twice before all were shown;
// a finished sheet flies off and the next comes, and after the last one the
// congratulations panel shows. Now and then a ride ticket wobbles somewhere
// on the sheet; a tap takes it into the wallet.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "framework/audio/playing_sound.h"
#include "game/frame/items.h"
#include "game/frame/mission_base.h"

namespace engine {
class ParticleSystem;
class Sprite;
class SpriteRenderer;
}  // namespace engine

class TicketInDrawPictureDream : public ActionItemBase {
public:
    // Placed at a random spot of the area sprite, away from its centre, and wobbling.
    void Activate();
    void Action() override;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDisable() override;

    engine::Ref<engine::SpriteRenderer> m_SpriteRenderer;
    engine::Ref<engine::ParticleSystem> m_Particle;
    engine::Vector3 m_StartScale{1, 1, 1};
    engine::tween::Tween m_InteracriveTween;
};

class DrawPicture : public MissionBase {
public:
    static constexpr float kFlyHeight = 20;

    void Mission() override;
    // Wired to the mask's erase event.
    void Drawing();
    void CompletePainting();

    const engine::Ref<engine::Sprite>& CurrentPicture() const { return m_CurrentPicture; }

    void Fields(engine::FieldVisitor& v) override;

    int m_NumberOfGames = 3;
    engine::Ref<engine::SpriteRenderer> m_PictureSpriteRenderer;
    std::vector<engine::Ref<engine::Sprite>> m_PictureSprites;
    std::vector<engine::Ref<engine::Sprite>> m_DrawedPictures;
    engine::Ref<TicketInDrawPictureDream> m_Ticket;
    float m_ChanceDropTicket = 0.25f;
    engine::Vector2 m_PictureStartPosition{};
    Zell::Audio::PlayingSoundPtr m_FXSound;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void FlyOff();

    engine::Ref<engine::Sprite> m_CurrentPicture;
    engine::tween::Tween m_Wait;
};
