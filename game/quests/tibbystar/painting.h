/*
 * Links clickable items to the painting step: an album or a pencil announces its pick through the
 * same event, and the step keeps the chosen ones and moves on when both are there. The Album class
 * plays two parts, since m_Album is the one taken in the room and m_AlbumMiniGame the large one
 * under the mask. The flags of the step record how far it has come and guard against starting
 * twice.
 */
#pragma once
// Tibby Star paints her album: the album and pencils she takes, the large
// album the player paints through the draw-and-erase mask, and the cloud
// hider of the room.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"
#include "framework/audio/playing_sound.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"
#include "game/frame/mission_base.h"

namespace engine {
class ParticleSystem;
class SceneObject;
class Sprite;
class SpriteRenderer;
}  // namespace engine

class WishCloud;

class Album : public ActionItemBase {
public:
    static engine::Ref<Album> instance;
    // Raised on each click, whether or not the step accepts the album.
    static engine::Event<> OnClick;

    engine::Ref<engine::SpriteRenderer> m_Picture;
    std::vector<engine::Ref<engine::Sprite>> m_Sprites;
    // Index into m_Sprites; SetActivePicture changes it only to a valid value.
    int m_IndexImage = 0;

    void Action() override;
    void ShowPicture(bool state);
    void SetActivePicture(int index);
    void HelperCall(const EventsContainer::OnHelperCall<Album>& record);
    void HelperDisable(const EventsContainer::OnHelperOff<Album>& record);
    engine::Vector2 StartPosition() const { return m_StartPosition; }
    int IndexImage() const { return m_IndexImage; }
    bool IsPulsing() const { return m_HelperTween.IsActive(); }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // World position at Awake, without depth; the painting returns the album here.
    engine::Vector2 m_StartPosition{};
    engine::tween::Tween m_HelperTween;
};

// The pencil has two sprites: the one it wears in the room, read at Awake, identifies its pointer
// image, and m_PenInHandsSprite is shown in her hand.
class Pencil : public ActionItemBase {
public:
    engine::Ref<engine::Sprite> m_PenInHandsSprite;

    void Action() override;
    engine::Vector2 StartPosition() const { return m_StartPosition; }
    engine::Ref<engine::Sprite> Sprite() const { return m_Sprite; }
    engine::Ref<engine::Sprite> PenInHandsSprite() const { return m_PenInHandsSprite; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

protected:
    void Start() override;

private:
    engine::Vector2 m_StartPosition{};
    engine::Ref<engine::Sprite> m_Sprite;
};

class TibbyStarMissionPainting : public MissionBase {
public:
    // PointerGO follows the finger, and PointerSprites holds the images from which the one
    // matching the pencil is switched on.
    struct Pointer {
        engine::Ref<engine::SceneObject> PointerGO;
        std::vector<engine::Ref<engine::SpriteRenderer>> PointerSprites;
        void Fields(engine::FieldVisitor& v);
    };

    engine::Ref<engine::SceneObject> m_AlbumInHand;
    engine::Ref<engine::SpriteRenderer> m_PencilInHand;
    engine::Ref<engine::SceneObject> m_Palette;
    Pointer m_Pointer;
    engine::Ref<engine::SceneObject> _backFade;
    // True from StartMask to CompletePainting; Update does nothing without it.
    bool m_PointerFollow = false;
    engine::Vector3 m_PaletteStartPosition{};
    // Set on the first accepted pick and not cleared by the step, so later picks of the same kind
    // are refused.
    engine::Ref<Album> m_Album;
    engine::Ref<Pencil> m_Pencil;
    engine::Ref<engine::ParticleSystem> m_CloseAlbumParticle;
    engine::Ref<Album> m_AlbumMiniGame;
    float m_TimeDelayForHelp = 10;
    // Kept so that Painting can tell whether the last marker sound is still playing.
    Zell::Audio::PlayingSoundPtr m_MarkerSound;
    std::vector<std::string> m_MarkerSounds{"marker0", "marker1", "marker2"};
    // Set when the start is scheduled, 1.5 seconds before the large album appears, and cleared
    // after the closing animation.
    bool m_IsPainting = false;
    bool m_AlbumInHands = false;

    void Mission() override;
    void PickAlbum(const EventsContainer::OnPickPaintingInstruments& record);
    void AlbumInstance();
    // May be called at any time; it does nothing until the album, the pencil and m_AlbumShown are
    // all set.
    void TryStartPainting();
    // The mask's erase event calls it while the finger paints.
    void Painting();
    void CompletePainting();
    // False from the moment the album is picked until it is put away, even while it is still
    // flying.
    bool CanUseChair() const { return !m_AlbumInHands; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine AlbumHint();
    engine::Routine PencilHint();
    engine::Routine PaintingHint();
    void PickTheAlbum(engine::Ref<Album> album);
    void PickThePencil(engine::Ref<Pencil> pencil);
    void BeginPainting();
    void StartMask();

    // The album has reached her hand (the painting may start).
    bool m_AlbumShown = false;
};

namespace Dozeland::Tibby {

// Listens to the static click event, so it needs no reference to an album.
class CloudHider : public engine::Behaviour {
public:
    engine::Ref<WishCloud> _tiibyCloud;

    void Fields(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void HideCloud();
};

}  // namespace Dozeland::Tibby
