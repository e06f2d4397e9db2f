#pragma once
// The surprise jumper: landing on a closed box opens it with confetti for a
// point, and an opened box may drop a sticker. After the round the stickers
// go into the book (unlocking content-book items), then the score shows.
#include "game/dreams/jumper/jumper.h"

namespace engine {
class ParticleSystem;
}
namespace engine::anim {
class Animator;
}
class CameraRepeatBackground;
class FairyBook;
class FairySticker;
class FlexibleImageContainer;

class SurpriseJumper : public Jumper {
public:
    static constexpr float kResultDelay = 2.5f;

    void Mission() override;
    void EndGame() override;
    void CollisionJumperItem(const EventsContainer::OnCollisionJumperItem& e) override;
    void StickerDropped(const EventsContainer::OnStickerDropped& e);
    void Result();
    void CalculateResultScore();

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<FairyBook> m_ContentBook;
    engine::Ref<FlexibleImageContainer> m_StickersContainer;
    engine::Ref<CameraRepeatBackground> m_AdditionalCameraRepeatEnvironment;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class JumperSurpriseBox : public JumperItemBase {
public:
    void Activate() override;
    void Deactivate() override;

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::anim::Animator> m_Animator;
    engine::Ref<engine::ParticleSystem> m_ConfettiPatricle;
    engine::Ref<FairySticker> m_Sticker;
    float m_ChanseDropSticker = 0.1f;
};
