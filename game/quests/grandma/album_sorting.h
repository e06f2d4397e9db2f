/*
 * Declares the pieces of the album game, which are joined mostly by events rather than direct
 * calls. A photo sends its start, hit or miss to the minigame, and the minigame sends hint events
 * that each slot filters for itself. The sorting step calls StartMinigame directly and hears back
 * through the completion event. Listeners are added in OnEnable and removed in OnDisable, so a
 * disabled object takes no part.
 */
#pragma once
// GrandMa's album: the small album opens into a large one, and the player
// drags each photo onto a page of its kind, where it glides into its slot
// and tells its story; a photo held too long makes its slot pulse.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/reflect/enum_info.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"
#include "engine/tween/tween.h"
#include "framework/audio/playing_sound.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"
#include "game/frame/mission_base.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine
class GrandmotherAlbum;

class GrandmotherPageAlbum : public engine::Behaviour {
public:
    ENGINE_NESTED_ENUM(PageAlbum, (Mother, 0), (Father, 1))

    PageAlbum Page() const { return m_Page; }
    void Fields(engine::FieldVisitor& v) override;

    // Compared with the photo's own m_Page to decide a hit.
    PageAlbum m_Page = PageAlbum::Mother;
};

class GrandmotherPositionInAlbum : public engine::Behaviour {
public:
    bool IsPulsing() const { return m_HelperTween.IsActive(); }

    void Awake() override;

    // Rest scale, read in Awake and restored whenever the pulse is stopped outright.
    engine::Vector3 m_StartScale{1, 1, 1};
    engine::tween::Tween m_HelperTween;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void HelperCall(const EventsContainer::OnHelperCall<GrandmotherPositionInAlbum>& record);
    void HelperOff(const EventsContainer::OnHelperOff<GrandmotherPositionInAlbum>& record);
    void StopNow();
};

class GrandmotherPhotoMinigame : public DragItemBase {
public:
    engine::Ref<GrandmotherPositionInAlbum> PositionInAlbum() const { return m_PositionInAlbum; }
    const std::string& VoiceStory() const { return m_VoiceStory; }
    bool IsCollected() const { return m_isCollected; }
    // Held: drawn above the album.
    void Activate();
    // Pass true to send the photo back to its start position, false to leave it where it is.
    void UnActivate(bool needMove);
    void MoveToAlbumPosition();

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    GrandmotherPageAlbum::PageAlbum m_Page = GrandmotherPageAlbum::PageAlbum::Mother;
    // May be null; the photo then stays where it was dropped and an error is logged.
    engine::Ref<GrandmotherPositionInAlbum> m_PositionInAlbum;
    // An empty name means the photo is placed without a story.
    std::string m_VoiceStory;
    // In local space, so the photo returns to the right place even if its parent has moved.
    engine::Vector3 m_StartPosition{};
    // Set on a hit and not cleared again, which keeps a placed photo out of further drags.
    bool m_isCollected = false;
    engine::tween::Tween m_MoveTween;

protected:
    void OnStartDrag(engine::SceneObject* obj) override;
    void OnDrag(engine::SceneObject* obj) override;
    void OnEndDrag(engine::SceneObject* obj) override;

private:
    bool TryPlace(engine::SceneObject* obj);
};

class GrandmotherAlbumMinigame : public engine::Behaviour {
public:
    static engine::Ref<GrandmotherAlbumMinigame> instance;

    void StartMinigame();
    engine::Ref<GrandmotherPhotoMinigame> CurrentPhoto() const { return m_CurrentPhoto; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    // Holds only photos still to be placed. Each hit removes one, and reaching empty finishes the
    // game.
    std::vector<engine::Ref<GrandmotherPhotoMinigame>> m_Photos;
    engine::Ref<engine::SceneObject> m_Album;
    // Seconds a photo is held before its slot starts to pulse.
    float m_HelpDelay = 2;
    // The held photo, empty between drags; hits and misses from another photo are not acted on
    // beyond unlocking.
    engine::Ref<GrandmotherPhotoMinigame> m_CurrentPhoto;
    Zell::Audio::PlayingSoundPtr m_Voice;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void SetDragPhotos(bool value);
    void StartDrag(const EventsContainer::OnStartDragGrandmatherPhotoMinigame& record);
    void Placed(const EventsContainer::OnCompleteDragGrandmatherPhotoMinigame& record);
    void Missed(const EventsContainer::OnNotCompleteDragGrandmatherPhotoMinigame& record);
    void StopHelper();
    engine::Routine Helper(engine::Ref<GrandmotherPositionInAlbum> slot);

    // The pending hint; there is at most one, since StartDrag stops the old one first.
    engine::RoutineHandle m_Helper;
};

class GrandmotherMissionSorting : public MissionBase {
public:
    void Mission() override;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<GrandmotherAlbum> m_Album;
    engine::Ref<engine::Transform> m_AlbumTransform;
    engine::Vector2 m_AlbumPosition{};

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Complete(const EventsContainer::OnGrandmatherPhotoMinigameComplete&);
};
