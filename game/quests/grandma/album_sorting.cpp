/*
 * Runs the photo-sorting game and the quest step wrapped around it. The step moves the small album
 * into place, starts the minigame through its static instance and hides the small album. Each
 * photo then judges for itself whether it met a page of its kind and reports by event, while the
 * minigame tracks the held photo, locks the others meanwhile and times the slot hint. Placed
 * photos leave the minigame's list. Once the list is empty the large album shrinks and a
 * completion event makes the step bring the small album back and end.
 */
#include "game/quests/grandma/album_sorting.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/particles.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_controller_base.h"
#include "game/frame/coroutine_extensions.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/layer_controller.h"
#include "game/frame/tween_extensions.h"
#include "game/quests/grandma/fireplace.h"
#include "game/quests/grandpa/voice_lines.h"
#include "game/widgets/popup_particle.h"

ENGINE_COMPONENT(GrandmotherPageAlbum, "GrandmotherPageAlbum");
ENGINE_COMPONENT(GrandmotherPositionInAlbum, "GrandmotherPositionInAlbum");
ENGINE_COMPONENT(GrandmotherPhotoMinigame, "GrandmotherPhotoMinigame");
ENGINE_COMPONENT(GrandmotherAlbumMinigame, "GrandmotherAlbumMinigame");
ENGINE_COMPONENT(GrandmotherMissionSorting, "GrandmotherMissionSorting");

engine::Ref<GrandmotherAlbumMinigame> GrandmotherAlbumMinigame::instance;
// The reference is filled in Awake and emptied by this reset hook, so lookups must cope with
// finding none, as Mission does.
ENGINE_STATIC_RESET([] { GrandmotherAlbumMinigame::instance.Reset(); });

namespace tw = engine::tween;
using engine::Ref;

void GrandmotherPageAlbum::Fields(engine::FieldVisitor& v) { v("m_Page", m_Page); }

// ---- slot ----

void GrandmotherPositionInAlbum::Awake() { m_StartScale = GetTransform().LocalScale(); }

void GrandmotherPositionInAlbum::OnEnable() {
    EventAggregator::AddListener<EventsContainer::OnHelperCall<GrandmotherPositionInAlbum>>(
        this, {this, &GrandmotherPositionInAlbum::HelperCall});
    EventAggregator::AddListener<EventsContainer::OnHelperOff<GrandmotherPositionInAlbum>>(
        this, {this, &GrandmotherPositionInAlbum::HelperOff});
}

void GrandmotherPositionInAlbum::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnHelperCall<GrandmotherPositionInAlbum>>(this);
    EventAggregator::RemoveListener<EventsContainer::OnHelperOff<GrandmotherPositionInAlbum>>(this);
}

// The tween is killed before the scale is restored, because a live pulse would write over the
// restored value.
void GrandmotherPositionInAlbum::StopNow() {
    m_HelperTween.Kill();
    GetTransform().SetLocalScale(m_StartScale);
}

// The event goes to every enabled slot, so each compares the record with itself and only the
// requested one pulses. Stopping first returns the slot to its start scale, so a repeated call
// doesn't stack a second pulse on a half-grown slot.
void GrandmotherPositionInAlbum::HelperCall(const EventsContainer::OnHelperCall<GrandmotherPositionInAlbum>& record) {
    if (record.Value.Get() != this) return;
    StopNow();
    m_HelperTween = TweenExtensions::Pulse(GetTransform(), 1.1f, 1);
}

// The slot named in the record snaps back to its start scale at once. The other slots hear the
// same event and hand their own tween to StopPulseAtRest instead.
void GrandmotherPositionInAlbum::HelperOff(const EventsContainer::OnHelperOff<GrandmotherPositionInAlbum>& record) {
    if (record.Value.Get() == this)
        StopNow();
    else
        TweenExtensions::StopPulseAtRest(m_HelperTween);
}

// ---- photo ----

void GrandmotherPhotoMinigame::Fields(engine::FieldVisitor& v) {
    DragItemBase::Fields(v);
    v("m_Page", m_Page);
    v("m_PositionInAlbum", m_PositionInAlbum);
    v("m_VoiceStory", m_VoiceStory);
}

void GrandmotherPhotoMinigame::Awake() {
    DragItemBase::Awake();
    m_StartPosition = GetTransform().LocalPosition();
}

// Sends the start event only if the object passed in carries this very photo and it isn't placed
// yet. The minigame relies on that event to learn which photo is held.
void GrandmotherPhotoMinigame::OnStartDrag(engine::SceneObject* obj) {
    if (m_isCollected || !obj || obj->GetComponent<GrandmotherPhotoMinigame>().Get() != this) return;
    EventAggregator::Invoke(
        EventsContainer::OnStartDragGrandmatherPhotoMinigame{Ref<GrandmotherPhotoMinigame>(this)});
}

// Placement is tried during the drag too, so a photo is taken as soon as it meets a matching page,
// without waiting for the release.
void GrandmotherPhotoMinigame::OnDrag(engine::SceneObject* obj) {
    if (!m_isCollected) TryPlace(obj);
}

void GrandmotherPhotoMinigame::OnEndDrag(engine::SceneObject* obj) {
    // The release gets one last try. A photo already placed during the drag returns here, so a hit
    // is never followed by a miss event.
    if (m_isCollected || TryPlace(obj)) return;
    EventAggregator::Invoke(
        EventsContainer::OnNotCompleteDragGrandmatherPhotoMinigame{Ref<GrandmotherPhotoMinigame>(this)});
}

// Succeeds only on an object that has a page component of the photo's own kind. For example, a
// Father photo (1) over the Mother page (0) returns false and changes nothing, so the drag can go
// on to the other page.
bool GrandmotherPhotoMinigame::TryPlace(engine::SceneObject* obj) {
    if (!obj) return false;
    auto page = obj->GetComponent<GrandmotherPageAlbum>();
    if (!page || page->Page() != m_Page) return false;
    // The flag is set before the event goes out, so SetDragPhotos passes over this photo when the
    // minigame unlocks the rest, and later drag calls for it do nothing.
    m_isCollected = true;
    m_CanDrag = false;
    DisableDrag();
    EventAggregator::Invoke(
        EventsContainer::OnCompleteDragGrandmatherPhotoMinigame{Ref<GrandmotherPhotoMinigame>(this)});
    return true;
}

void GrandmotherPhotoMinigame::Activate() {
    LayerController::SetOrderInLayer(GetSceneObject(), 1500, LayerController::LayerDirection::Min);
    // A photo grabbed again while still gliding home from a miss must lose that tween, or it would
    // pull against the drag.
    if (m_MoveTween.IsActive()) m_MoveTween.Kill();
}

// Ends the held state and restores the layer settings. With needMove the photo also takes one
// second to return to the local position it had in Awake; a placed photo passes false and stays
// where it is.
void GrandmotherPhotoMinigame::UnActivate(bool needMove) {
    if (needMove) m_MoveTween = tw::LocalMove(GetTransform(), m_StartPosition, 1);
    LayerController::SetInitialParams(GetSceneObject());
}

void GrandmotherPhotoMinigame::MoveToAlbumPosition() {
    // With no slot to glide to, the photo stays where it was dropped, but its layer settings are
    // still restored.
    if (!m_PositionInAlbum) {
        engine::Log::Error("GrandmotherPhotoMinigame '" + Name() + "' has no slot in the album.");
        UnActivate(false);
        return;
    }
    Ref<GrandmotherPhotoMinigame> self(this);
    // The raised layer order is kept during the half-second glide and dropped only on landing. The
    // callback tests self because the photo may be gone by then.
    tw::Move(GetTransform(), m_PositionInAlbum->GetTransform().Position(), 0.5f).OnComplete([self] {
        Zell::AudioController::PlaySound("Button - Click", Zell::StreamGroup::FX, 1, false);
        if (self) self->UnActivate(false);
    });
}

// ---- album minigame ----

void GrandmotherAlbumMinigame::Fields(engine::FieldVisitor& v) {
    v("m_Photos", m_Photos);
    v("m_Album", m_Album);
    v("m_HelpDelay", m_HelpDelay);
}

void GrandmotherAlbumMinigame::Awake() {
    instance = Ref<GrandmotherAlbumMinigame>(this);
    // Photos stay locked until the opening animation in StartMinigame has finished.
    SetDragPhotos(false);
}

void GrandmotherAlbumMinigame::OnEnable() {
    EventAggregator::AddListener<EventsContainer::OnStartDragGrandmatherPhotoMinigame>(
        this, {this, &GrandmotherAlbumMinigame::StartDrag});
    EventAggregator::AddListener<EventsContainer::OnCompleteDragGrandmatherPhotoMinigame>(
        this, {this, &GrandmotherAlbumMinigame::Placed});
    EventAggregator::AddListener<EventsContainer::OnNotCompleteDragGrandmatherPhotoMinigame>(
        this, {this, &GrandmotherAlbumMinigame::Missed});
}

void GrandmotherAlbumMinigame::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnStartDragGrandmatherPhotoMinigame>(this);
    EventAggregator::RemoveListener<EventsContainer::OnCompleteDragGrandmatherPhotoMinigame>(this);
    EventAggregator::RemoveListener<EventsContainer::OnNotCompleteDragGrandmatherPhotoMinigame>(this);
}

// Passes over placed photos and the held one, so its effect depends on m_CurrentPhoto being up to
// date when it is called.
void GrandmotherAlbumMinigame::SetDragPhotos(bool value) {
    for (auto& photo : m_Photos)
        if (photo && !photo->IsCollected() && photo != m_CurrentPhoto) photo->m_CanDrag = value;
}

void GrandmotherAlbumMinigame::StartMinigame() {
    if (m_Album) m_Album->SetActive(true);
    Ref<GrandmotherAlbumMinigame> self(this);
    // Dragging is unlocked only after the two-second scale-up. Clearing m_CurrentPhoto first makes
    // sure no photo is skipped as held.
    tw::Scale(GetTransform(), 1.0f, 2).OnComplete([self] {
        if (!self) return;
        self->m_CurrentPhoto.Reset();
        self->SetDragPhotos(true);
    });
    GrandVoice::SayLines(m_Voice, {"ts_dz-84", "ts_dz-85"}, {0.5f});
}

void GrandmotherAlbumMinigame::StopHelper() {
    if (!m_Helper.IsNone()) StopCoroutine(m_Helper);
}

// The slot is taken by value, so the hint keeps its target through the wait. StopHelper cancels it
// if the photo is placed or missed earlier.
engine::Routine GrandmotherAlbumMinigame::Helper(Ref<GrandmotherPositionInAlbum> slot) {
    co_yield engine::WaitForSeconds{m_HelpDelay};
    EventAggregator::Invoke(EventsContainer::OnHelperCall<GrandmotherPositionInAlbum>{slot});
}

void GrandmotherAlbumMinigame::StartDrag(const EventsContainer::OnStartDragGrandmatherPhotoMinigame& record) {
    Ref<GrandmotherPhotoMinigame> photo = record.Value;
    if (!photo || std::find(m_Photos.begin(), m_Photos.end(), photo) == m_Photos.end()) return;
    // This must be set before SetDragPhotos(false), which would otherwise lock the very photo
    // being dragged.
    m_CurrentPhoto = photo;
    photo->Activate();
    SetDragPhotos(false);
    StopHelper();
    m_Helper = StartCoroutine(Helper(photo->PositionInAlbum()));
}

// Handles a hit: unlocks the other photos, tells the story, removes the photo from the list and
// sends it to its slot. With three photos, the first two hits stop at the empty-list check and the
// third starts the closing sequence.
void GrandmotherAlbumMinigame::Placed(const EventsContainer::OnCompleteDragGrandmatherPhotoMinigame& record) {
    SetDragPhotos(true);
    Ref<GrandmotherPhotoMinigame> photo = record.Value;
    if (!photo || photo != m_CurrentPhoto) return;
    // A line still playing (an intro or the last story) skips this story.
    if (!GrandVoice::Playing(m_Voice) && !photo->VoiceStory().empty())
        m_Voice = Zell::Audio::AudioControllerBase::PlayVoice(photo->VoiceStory(), 1, false);
    if (auto it = std::find(m_Photos.begin(), m_Photos.end(), photo); it != m_Photos.end()) m_Photos.erase(it);
    photo->MoveToAlbumPosition();
    m_CurrentPhoto.Reset();
    // Covers a hint already showing, while StopHelper below covers one still waiting; both are
    // needed because the hit can come before or after the delay.
    EventAggregator::Invoke(EventsContainer::OnHelperOff<GrandmotherPositionInAlbum>{photo->PositionInAlbum()});
    StopHelper();
    if (!m_Photos.empty()) return;
    Ref<GrandmotherAlbumMinigame> self(this);
    // Two seconds leave room for the last photo's half-second glide. With the one-second shrink,
    // completion comes about three seconds after the last hit, or after two if there is no album.
    tw::DelayedCall(2, [self] {
        if (!self) return;
        auto done = [self] {
            if (!self) return;
            EventAggregator::Invoke<EventsContainer::OnGrandmatherPhotoMinigameComplete>();
            self->GetSceneObject().SetActive(false);
        };
        if (!self->m_Album) {
            done();
            return;
        }
        tw::Scale(self->m_Album->GetTransform(), 0.3f, 1).OnComplete(done);
    });
}

// Handles a drop away from a matching page. The missed photo was never locked, so after gliding
// home it can be dragged again; it also stays in m_Photos and still has to be placed.
void GrandmotherAlbumMinigame::Missed(const EventsContainer::OnNotCompleteDragGrandmatherPhotoMinigame& record) {
    SetDragPhotos(true);
    Ref<GrandmotherPhotoMinigame> photo = record.Value;
    if (!photo || photo != m_CurrentPhoto) return;
    photo->UnActivate(true);
    m_CurrentPhoto.Reset();
    EventAggregator::Invoke(EventsContainer::OnHelperOff<GrandmotherPositionInAlbum>{photo->PositionInAlbum()});
    StopHelper();
}

// ---- the sorting step ----

void GrandmotherMissionSorting::Fields(engine::FieldVisitor& v) {
    v("m_Album", m_Album);
    v("m_AlbumTransform", m_AlbumTransform);
}

void GrandmotherMissionSorting::Awake() {
    // The return point is read once here, so moving the marker later has no effect. Without a
    // marker it stays at (0, 0).
    if (m_AlbumTransform) m_AlbumPosition = {m_AlbumTransform->Position().x, m_AlbumTransform->Position().y};
}

void GrandmotherMissionSorting::OnEnable() {
    MissionBase::OnEnable();
    EventAggregator::AddListener<EventsContainer::OnGrandmatherPhotoMinigameComplete>(
        this, {this, &GrandmotherMissionSorting::Complete});
}

void GrandmotherMissionSorting::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnGrandmatherPhotoMinigameComplete>(this);
}

// Without a small album the minigame starts at once; otherwise it waits for the one-second move. A
// scene with no minigame only logs an error, and the step then doesn't end from here.
void GrandmotherMissionSorting::Mission() {
    auto start = [] {
        if (auto minigame = GrandmotherAlbumMinigame::instance)
            minigame->StartMinigame();
        else
            engine::Log::Error("GrandmotherMissionSorting: the scene has no album minigame.");
    };
    if (!m_Album) {
        start();
        return;
    }
    Ref<GrandmotherMissionSorting> self(this);
    tw::Move(m_Album->GetTransform(), {0, -0.75f, 0}, 1).OnComplete([self, start] {
        // The step may have ended or been destroyed during the move, and the minigame must not
        // start then.
        if (!self || self->IsEnd()) return;
        start();
        if (self->m_Album) self->m_Album->GetSceneObject().SetActive(false);
    });
}

// Reverses the opening: the small album reappears, closes and travels back for two seconds, and
// the step ends one second later, about three seconds in all. Without an album only the one-second
// wait remains.
void GrandmotherMissionSorting::Complete(const EventsContainer::OnGrandmatherPhotoMinigameComplete&) {
    if (!m_Album) {
        CoroutineExtensions::DelayedCall(*this, 1, [this] { End(); });
        return;
    }
    if (auto hearts = PopUpParticle::Play(m_Album->GetTransform().Position(), 0, false)) hearts->SetStartSize(2);
    m_Album->GetSceneObject().SetActive(true);
    m_Album->CloseAlbum();
    Ref<GrandmotherMissionSorting> self(this);
    tw::Move(m_Album->GetTransform(), {m_AlbumPosition.x, m_AlbumPosition.y, 0}, 2).OnComplete([self] {
        if (!self || self->IsEnd()) return;
        CoroutineExtensions::DelayedCall(*self, 1, [self] {
            if (self) self->End();
        });
    });
}
