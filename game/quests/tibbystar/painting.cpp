/*
 * Runs the painting step, in which the album and a pencil may be picked in either order and
 * painting starts once both are taken and the album has been shown. Picks arrive as events, each
 * item is taken away by a tween, and the tween's completion dresses the hands and calls
 * TryStartPainting, the common gate. From there BeginPainting brings in the large album, StartMask
 * hands control to the erase mask, and the mask's completion event leads to CompletePainting,
 * which puts things back and ends the step. Delayed callbacks check their handles first, since the
 * objects may be gone by then.
 */
#include "game/quests/tibbystar/painting.h"

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "framework/ads/ads_manager.h"
#include "framework/audio/audio_controller.h"
#include "framework/core/utils.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/tween_extensions.h"
#include "game/quests/tibbystar/room_voice.h"
#include "game/quests/tibbystar/toys.h"
#include "game/widgets/draw_erase_mask.h"
#include "game/widgets/wish_cloud.h"

ENGINE_COMPONENT(Album, "Album");
ENGINE_COMPONENT(Pencil, "Pencil");
ENGINE_COMPONENT(TibbyStarMissionPainting, "TibbyStarMissionPainting");
ENGINE_COMPONENT(Dozeland::Tibby::CloudHider, "Dozeland::Tibby::CloudHider");
ENGINE_METHOD(TibbyStarMissionPainting, Painting);

engine::Ref<Album> Album::instance;
engine::Event<> Album::OnClick;
// The statics outlive any single album, so a reset must drop both the reference and the listeners.
ENGINE_STATIC_RESET([] {
    Album::instance.Reset();
    Album::OnClick.Clear();
});

using Characters::TibbyStar;

// ---- album ----

void Album::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_Picture", m_Picture);
    v("m_Sprites", m_Sprites);
    v("m_IndexImage", m_IndexImage);
}

// Records the rest placement before anything moves the album; CompletePainting later returns it
// there. With several albums, instance points to the one whose Awake ran last. An empty sprite
// list leaves m_IndexImage as loaded.
void Album::Awake() {
    engine::Transform& t = GetTransform();
    StartScale = t.LocalScale();
    StartRotation = t.EulerAngles();
    const engine::Vector3 p = t.Position();
    m_StartPosition = {p.x, p.y};
    instance = engine::Ref<Album>(this);
    if (!m_Sprites.empty()) SetActivePicture(engine::Random::Range(0, static_cast<int>(m_Sprites.size())));
}

// The placement of creation stays the rest placement.
void Album::Start() {}

void Album::OnEnable() {
    EventAggregator::AddListener<EventsContainer::OnHelperCall<Album>>(this, {this, &Album::HelperCall});
    EventAggregator::AddListener<EventsContainer::OnHelperOff<Album>>(this, {this, &Album::HelperDisable});
}

void Album::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnHelperCall<Album>>(this);
    EventAggregator::RemoveListener<EventsContainer::OnHelperOff<Album>>(this);
}

// OnClick goes out before the pick event, so its listeners, such as CloudHider, have run by the
// time the step handles the pick.
void Album::Action() {
    OnClick.Invoke();
    EventAggregator::Invoke(EventsContainer::OnPickPaintingInstruments{engine::Ref<ActionItemBase>(this)});
}

void Album::ShowPicture(bool state) {
    if (m_Picture) m_Picture->GetSceneObject().SetActive(state);
}

// A bad index is logged and changes nothing: with three sprites, 0 to 2 are accepted, and 3 or -1
// leaves both the index and the shown picture as they were.
void Album::SetActivePicture(int index) {
    if (index < 0 || index >= static_cast<int>(m_Sprites.size())) {
        engine::Log::Error("Album '" + Name() + "' has no picture " + std::to_string(index));
        return;
    }
    m_IndexImage = index;
    if (m_Picture) m_Picture->SetSprite(m_Sprites[static_cast<size_t>(index)]);
}

// A repeated call during a running pulse is dropped, so two scale tweens never work on the album
// through this handler.
void Album::HelperCall(const EventsContainer::OnHelperCall<Album>&) {
    if (m_HelperTween.IsActive()) return;
    m_HelperTween = TweenExtensions::Pulse(GetTransform(), 1.2f, 0.5f).SetEase(engine::tween::Ease::OutBack);
}

// StopPulse gets the scale recorded in Awake, because the current scale may be caught in
// mid-pulse. The last argument is true only if the event names this very album, as PickTheAlbum
// does for the one it takes.
void Album::HelperDisable(const EventsContainer::OnHelperOff<Album>& record) {
    TweenExtensions::StopPulse(m_HelperTween, GetTransform(), StartScale, record.Value.Get() == this);
}

// ---- pencil ----

void Pencil::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_PenInHandsSprite", m_PenInHandsSprite);
}

// The sprite is remembered here because StartMask later compares it with the pointer sprites to
// find the one that matches this pencil.
void Pencil::Awake() {
    engine::Transform& t = GetTransform();
    StartScale = t.LocalScale();
    const engine::Vector3 p = t.Position();
    m_StartPosition = {p.x, p.y};
    if (auto r = GetSceneObject().GetComponent<engine::SpriteRenderer>()) m_Sprite = r->Sprite();
}

// Empty for the same reason as the album's: the placement recorded in Awake stays the rest
// placement.
void Pencil::Start() {}

void Pencil::Action() {
    EventAggregator::Invoke(EventsContainer::OnPickPaintingInstruments{engine::Ref<ActionItemBase>(this)});
}

// ---- the step ----

void TibbyStarMissionPainting::Pointer::Fields(engine::FieldVisitor& v) {
    v("PointerGO", PointerGO);
    v("PointerSprites", PointerSprites);
}

void TibbyStarMissionPainting::Fields(engine::FieldVisitor& v) {
    v("m_AlbumInHand", m_AlbumInHand);
    v("m_PencilInHand", m_PencilInHand);
    v("m_Palette", m_Palette);
    v("m_Pointer", m_Pointer);
    v("_backFade", _backFade);
    v("m_CloseAlbumParticle", m_CloseAlbumParticle);
    v("m_AlbumMiniGame", m_AlbumMiniGame);
    v("m_TimeDelayForHelp", m_TimeDelayForHelp);
    v("m_MarkerSounds", m_MarkerSounds);
}

// The palette later moves to the centre and back, so its home has to be noted before the first
// move.
void TibbyStarMissionPainting::Awake() {
    if (m_Palette) m_PaletteStartPosition = m_Palette->GetTransform().Position();
}

// The mask must already have set its instance when the step is enabled, since this is where
// CompletePainting is hooked to it.
void TibbyStarMissionPainting::OnEnable() {
    MissionBase::OnEnable();
    EventAggregator::AddListener<EventsContainer::OnPickPaintingInstruments>(
        this, {this, &TibbyStarMissionPainting::PickAlbum});
    if (auto mask = DrawAndErase::ControllerMask::instance)
        mask->OnComplete.Add(engine::Action<>(this, &TibbyStarMissionPainting::CompletePainting));
}

// The action is built again from the same object and method, which is how the mask's event finds
// the entry to remove.
void TibbyStarMissionPainting::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnPickPaintingInstruments>(this);
    if (auto mask = DrawAndErase::ControllerMask::instance)
        mask->OnComplete.Remove(engine::Action<>(this, &TibbyStarMissionPainting::CompletePainting));
}

// Follows the finger between StartMask and CompletePainting. The world point's depth is replaced
// by 0, so the pointer lies in the plane of the scene and not at the camera.
void TibbyStarMissionPainting::Update() {
    if (!m_PointerFollow || !m_Pointer.PointerGO) return;
    auto camera = engine::Camera::Main();
    if (!camera) return;
    const engine::Vector2 p = engine::Input::PrimaryPointer().position;
    const engine::Vector3 world = camera->ScreenToWorldPoint({p.x, p.y, 0});
    m_Pointer.PointerGO->GetTransform().SetPosition({world.x, world.y, 0});
}

// Plays two voice lines in a row. The second follows only if m_Voice still holds the first sound
// when it finishes: if a hint has put another sound there meanwhile, the follow-up is skipped and
// the newer line is not cut off.
void TibbyStarMissionPainting::Mission() {
    engine::Ref<TibbyStarMissionPainting> self(this);
    auto first = TibbyRoom::Voice(m_Voice, "ts_dz-24");
    if (first) {
        // Weak handles: the sound's own callback must keep neither the sound nor the step alive.
        std::weak_ptr<Zell::Audio::PlayingSound> weak = first;
        std::weak_ptr<TibbyStarMissionPainting> step = self.Shared();
        first->OnComplete([step, weak] {
            auto self = step.lock();
            if (self && !self->IsEnd() && self->m_Voice == weak.lock()) TibbyRoom::Voice(self->m_Voice, "ts_dz-25");
        });
    }
    ReloadCoroutine(AlbumHint());
    if (auto cloud = WishCloud::instance) {
        cloud->ShowElement(1, 0);
        cloud->Show();
    }
}

// The album is checked after the wait, so one picked during those seconds is not pointed out any
// more.
engine::Routine TibbyStarMissionPainting::AlbumHint() {
    co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
    if (!m_Album) EventAggregator::Invoke<EventsContainer::OnHelperCall<Album>>();
}

// Has no check of its own; PickThePencil stops it by disabling the helper routine as soon as a
// pencil is picked.
engine::Routine TibbyStarMissionPainting::PencilHint() {
    co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
    TibbyRoom::Voice(m_Voice, "ts_dz-26");
}

// Painting restarts this wait on each call, so the line is heard only after a pause of
// m_TimeDelayForHelp seconds, 10 by default.
engine::Routine TibbyStarMissionPainting::PaintingHint() {
    co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
    TibbyRoom::Voice(m_Voice, "ts_dz-27");
}

// The pick sound plays for every event, even for one that is then ignored. Only the first album
// and the first pencil are accepted; after that the stored reference turns away others of the same
// kind.
void TibbyStarMissionPainting::PickAlbum(const EventsContainer::OnPickPaintingInstruments& record) {
    Zell::AudioController::PlaySound("scores", Zell::StreamGroup::FX, 1, false);
    if (!record.Value) return;
    if (auto album = record.Value.As<Album>(); album && !m_Album) {
        PickTheAlbum(album);
    } else if (auto pencil = record.Value.As<Pencil>(); pencil && !m_Pencil) {
        PickThePencil(pencil);
    }
}

// m_Album is set before the flight, so a second click is refused and AlbumHint stays silent while
// the album is still moving. m_AlbumInHands blocks the chair from now until the finished painting
// has been put away.
void TibbyStarMissionPainting::PickTheAlbum(engine::Ref<Album> album) {
    if (auto cloud = WishCloud::instance) cloud->Hide();
    m_Album = album;
    m_AlbumInHands = true;
    EventAggregator::Invoke(EventsContainer::OnHelperOff<Album>{album});
    engine::Ref<TibbyStarMissionPainting> self(this);
    TibbyRoom::TakeAway(album->GetTransform(), album->StartScale, album->GetTransform().Position())
        .OnComplete([self, album] {
            if (!self || !album) return;
            // Scale zero hides the album but keeps it active, so it can ride on her hand and give
            // BeginPainting a position and angle.
            album->GetTransform().SetLocalScale({0, 0, 0});
            album->ShowPicture(true);
            // The large album has drawn its own random picture; copying its index makes the room
            // album show the same one.
            if (self->m_AlbumMiniGame) album->SetActivePicture(self->m_AlbumMiniGame->IndexImage());
            if (self->_backFade) self->_backFade->SetActive(true);
            self->AlbumInstance();
            self->DisableHelperCoroutine();
            // If the pencil was taken first there is nothing left to hint at.
            if (!self->m_Pencil) self->ReloadCoroutine(self->PencilHint());
        });
}

// m_Pencil is set at once, which also tells AlbumInstance, should it finish later, to leave the
// palette at home.
void TibbyStarMissionPainting::PickThePencil(engine::Ref<Pencil> pencil) {
    m_Pencil = pencil;
    DisableHelperCoroutine();
    engine::Ref<TibbyStarMissionPainting> self(this);
    TibbyRoom::TakeAway(pencil->GetTransform(), pencil->StartScale, pencil->GetTransform().Position())
        .OnComplete([self, pencil] {
            if (!self || !pencil) return;
            if (auto tibby = TibbyStar::instance) tibby->SetAlbum(true);
            pencil->GetTransform().SetLocalScale({0, 0, 0});
            if (auto hand = self->m_PencilInHand) {
                hand->SetSprite(pencil->PenInHandsSprite());
                hand->GetSceneObject().SetActive(true);
                hand->GetTransform().SetLocalScale({1, 1, 1});
                engine::tween::Scale(hand->GetTransform(), 1.0f, 0.25f).SetEase(engine::tween::Ease::OutCirc);
            }
            // Either item may arrive last, so this call and the one in AlbumInstance both try; the
            // gate lets only the later one through.
            self->TryStartPainting();
            if (auto palette = self->m_Palette) {
                engine::tween::Scale(palette->GetTransform(), 0.0f, 1);
                engine::tween::Move(palette->GetTransform(), self->m_PaletteStartPosition, 1);
            }
        });
}

void TibbyStarMissionPainting::AlbumInstance() {
    auto tibby = TibbyStar::instance;
    if (tibby) tibby->SetAlbum(true);
    engine::Ref<TibbyStarMissionPainting> self(this);
    // Shared by both ways out of this method: run at once if there is no album object for the
    // hand, otherwise after its 0.25 second growth.
    auto done = [self] {
        if (!self) return;
        self->m_AlbumShown = true;
        self->TryStartPainting();
        // Once a pencil is taken the palette has gone home; it must not come back over the painting.
        if (self->m_Palette && !self->m_Pencil) {
            engine::tween::Scale(self->m_Palette->GetTransform(), 1.0f, 1);
            engine::tween::Move(self->m_Palette->GetTransform(), {0, 0, 0}, 1);
        }
    };
    if (m_Album && tibby) {
        if (auto hand = tibby->GetLimb(Character::Limbs::RightHand)) {
            engine::Transform& t = m_Album->GetTransform();
            // The album takes the hand as its parent without keeping its world placement; the
            // local values that follow then put it exactly on the hand, turned by 90 degrees.
            t.SetParent(hand.Get(), false);
            t.SetLocalPosition({0, 0, 0});
            t.SetLocalEulerAngles({0, 0, 90});
        }
    }
    if (!m_AlbumInHand) {
        done();
        return;
    }
    m_AlbumInHand->SetActive(true);
    m_AlbumInHand->GetTransform().SetLocalScale({1, 1, 1});
    engine::tween::Scale(m_AlbumInHand->GetTransform(), 2.0f, 0.25f)
        .SetEase(engine::tween::Ease::OutCirc)
        .OnComplete(done);
}

// With the pencil picked first, the call from PickThePencil stops at the missing album, and the
// later call from AlbumInstance passes. m_IsPainting is set before the 1.5 second delay so that
// another call during it cannot queue a second start.
void TibbyStarMissionPainting::TryStartPainting() {
    if (m_IsPainting || !m_Album || !m_Pencil || !m_AlbumShown) return;
    m_IsPainting = true;
    engine::Ref<TibbyStarMissionPainting> self(this);
    engine::tween::DelayedCall(
        1.5f,
        [self] {
            if (self) self->BeginPainting();
        },
        true);
}

// Lays the large album over the one in her hand and then lets it grow out of there. It leaves its
// parent with its world placement kept, so the pose just set survives and the tweens end at scene
// coordinates.
void TibbyStarMissionPainting::BeginPainting() {
    if (!m_AlbumMiniGame || !m_Album) return;
    engine::Transform& t = m_AlbumMiniGame->GetTransform();
    t.SetPosition(m_Album->GetTransform().Position());
    t.SetEulerAngles(m_Album->GetTransform().EulerAngles());
    t.SetParent(nullptr, true);
    m_AlbumMiniGame->GetSceneObject().SetActive(true);
    engine::Ref<TibbyStarMissionPainting> self(this);
    engine::tween::Rotate(t, {0, 0, 0}, 0.5f);
    engine::tween::Scale(t, 0.8f, 0.5f);
    // The turn, scale and move run together for 0.5 seconds; only the move carries the completion,
    // so the next stage starts once.
    engine::tween::Move(t, {0, 1, 0}, 0.5f).OnComplete([self] {
        if (!self || !self->m_AlbumMiniGame) return;
        // The mask measures the picture where it will stay, so it starts at the final size.
        engine::tween::Scale(self->m_AlbumMiniGame->GetTransform(), 0.7f, 0.2f).OnComplete([self] {
            if (self) self->StartMask();
        });
    });
}

// m_AlbumMiniGame must be set on entry. The picture is shown before the mask is enabled, as the
// mask measures it.
void TibbyStarMissionPainting::StartMask() {
    m_AlbumMiniGame->ShowPicture(true);
    if (auto mask = DrawAndErase::ControllerMask::instance) mask->EnableAction();
    ReloadCoroutine(PaintingHint());
    m_PointerFollow = true;
    if (m_Pointer.PointerGO) m_Pointer.PointerGO->SetActive(true);
    if (m_Pencil) {
        // Turns on the one pointer image whose sprite equals the picked pencil's. Without a match
        // none is turned on here, and empty entries are skipped.
        for (auto& r : m_Pointer.PointerSprites) {
            if (!r || r->Sprite() != m_Pencil->Sprite()) continue;
            r->SetSprite(m_Pencil->Sprite());
            r->GetSceneObject().SetActive(true);
            break;
        }
    }
    Zell::AdsManager::HideSmallBanner();
}

// A new marker sound starts only when the last has stopped, so a long stroke does not stack
// sounds. The hint wait is restarted only on an active step.
void TibbyStarMissionPainting::Painting() {
    if (!m_MarkerSound || !m_MarkerSound->IsPlaying()) {
        if (!m_MarkerSounds.empty())
            m_MarkerSound = Zell::AudioController::PlaySound(Zell::Utils::GetRandomElement(m_MarkerSounds),
                                                             Zell::StreamGroup::FX, 1, false);
    }
    if (IsActiveAndEnabled()) ReloadCoroutine(PaintingHint());
}

void TibbyStarMissionPainting::CompletePainting() {
    TibbyRoom::Report("PaintingComplete");
    m_PointerFollow = false;
    if (m_Pointer.PointerGO) m_Pointer.PointerGO->SetActive(false);
    if (_backFade) _backFade->SetActive(false);
    if (!m_AlbumMiniGame || !m_Album) return;
    engine::Transform& t = m_AlbumMiniGame->GetTransform();
    // The large album shrinks towards the spot where the room album lay at load, so both seem to
    // be one object.
    const engine::Vector2 home = m_Album->StartPosition();
    engine::Ref<TibbyStarMissionPainting> self(this);
    // Swaps the props back while the large album is still in view: the held items vanish, and the
    // room album leaves the hand and gets its recorded placement before the large one arrives
    // there.
    auto putBack = [self, home] {
        if (!self) return;
        if (self->m_PencilInHand) self->m_PencilInHand->GetSceneObject().SetActive(false);
        if (self->m_AlbumInHand) self->m_AlbumInHand->SetActive(false);
        if (auto album = self->m_Album) {
            engine::Transform& a = album->GetTransform();
            a.SetParent(nullptr, true);
            a.SetPosition({home.x, home.y, 0});
            a.SetEulerAngles(album->StartRotation);
            a.SetLocalScale(album->StartScale);
        }
        if (self->m_Pencil) self->m_Pencil->GetTransform().SetLocalScale({1, 1, 1});
        if (auto particle = self->m_CloseAlbumParticle) {
            particle->GetTransform().SetPosition({home.x, home.y, 0});
            engine::tween::DelayedCall(0.7f, [particle] {
                if (particle) particle->Play();
            });
        }
    };
    // The large album swells to 0.8, settles to 0.7, then shrinks away while moving and spinning.
    // Six relative half-turns of 0.35 seconds make 1080 degrees in 2.1 seconds, which is longer
    // than the 1.3 second shrink.
    auto sequence = engine::tween::NewSequence();
    sequence.Append(engine::tween::Scale(t, 0.8f, 0.2f));
    sequence.AppendCallback(putBack);
    sequence.Append(engine::tween::Scale(t, 0.7f, 0.2f));
    sequence.Append(engine::tween::Scale(t, 0.0f, 1.3f));
    sequence.Join(engine::tween::Move(t, {home.x, home.y, 0}, 1.3f));
    sequence.Join(engine::tween::Rotate(t, {0, 0, 180}, 0.35f, engine::tween::RotateMode::Exact)
                      .SetRelative(true)
                      .SetEase(engine::tween::Ease::Linear)
                      .SetLoops(6, engine::tween::LoopType::Incremental));
    sequence.OnComplete([self] {
        if (!self) return;
        // The flags are released only after the closing animation, so the chair stays blocked
        // until the album is away.
        self->m_IsPainting = false;
        self->m_AlbumInHands = false;
        if (auto tibby = TibbyStar::instance) tibby->SetAlbum(false);
        Zell::AdsManager::ShowSmallBanner();
        engine::tween::DelayedCall(1.5f, [self] {
            if (self && !self->IsEnd()) self->End();
        });
    });
}

// ---- cloud hider ----

namespace Dozeland::Tibby {

void CloudHider::Fields(engine::FieldVisitor& v) {
    v("_tiibyCloud", _tiibyCloud);
}

// OnClick is static and can outlive this object, so each subscription needs its matching removal
// in OnDisable.
void CloudHider::OnEnable() {
    Album::OnClick.Add(engine::Action<>(this, &CloudHider::HideCloud));
}

void CloudHider::OnDisable() {
    Album::OnClick.Remove(engine::Action<>(this, &CloudHider::HideCloud));
}

void CloudHider::HideCloud() {
    if (_tiibyCloud) _tiibyCloud->Hide();
}

}  // namespace Dozeland::Tibby
