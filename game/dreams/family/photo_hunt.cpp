/*
 * Runs a game of finding spots in a landscape from pictures shown in a cloud, along with the
 * drifting sky. InitLocation has to run before MotherMissionPhoto::Mission, which counts and
 * shuffles the list it was given. A tapped MotherPhoto only raises an event; the mission compares
 * it with m_CurrentPhoto, scores a match and calls NextPhoto, until the list is empty or the timer
 * runs out and EndGame closes the round. m_Ended keeps late taps and delayed calls from reopening
 * a finished round. CloudSpawner and MovableCloud work apart from this, sharing clouds through a
 * pool.
 */
#include "game/dreams/family/photo_hunt.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/math/random.h"
#include "engine/physics2d/collider.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "engine/tween/ease.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/image.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/next_frame_call.h"
#include "framework/core/utils.h"
#include "game/dreams/family/family_voices.h"
#include "game/dreams/runner/best_score.h"
#include "game/frame/camera_zoomer.h"
#include "game/frame/event_aggregator.h"
#include "game/progress/content_book.h"
#include "game/widgets/timer.h"
#include "game/widgets/wish_cloud.h"

ENGINE_COMPONENT(MotherPhoto, "MotherPhoto");
ENGINE_COMPONENT(Location, "Location");
ENGINE_COMPONENT(MotherMissionPhoto, "MotherMissionPhoto");
ENGINE_COMPONENT(InitLocation, "InitLocation");
ENGINE_COMPONENT(MovableCloud, "MovableCloud");
ENGINE_COMPONENT(CloudSpawner, "CloudSpawner");

namespace tw = engine::tween;

// ---- a photo spot ----

void MotherPhoto::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_SpriteRenderer", m_SpriteRenderer);
    v("m_Key", m_Key);
}

// Moves the sprite out of the renderer into m_Photo, which makes the spot invisible while Photo()
// can still supply the picture for the cloud. Without a renderer m_Photo stays empty.
void MotherPhoto::Awake() {
    if (!m_SpriteRenderer) return;
    m_Photo = m_SpriteRenderer->Sprite();
    m_SpriteRenderer->SetSprite({});
}

void MotherPhoto::OnDestroy() {
    m_PhotoSeq.Kill();
}

// The spot does not know whether it is the wanted one; it reports every tap and leaves the
// decision to TapPhoto.
void MotherPhoto::Action() {
    EventsContainer::OnTapMatherPhoto record;
    record.Value = engine::Ref<MotherPhoto>(this);
    EventAggregator::Invoke(record);
}

// Shows the hidden sprite as a polaroid: one second to grow and move into view, one second at
// rest, two seconds to leave, then the object is switched off. Clicks stay blocked until that last
// step.
void MotherPhoto::MakePhoto() {
    clickAllowed = false;
    Zell::AudioController::PlaySound("polaroid", Zell::StreamGroup::FX, 1, false);
    auto& t = GetTransform();
    t.SetLocalScale({0, 0, 0});
    if (m_SpriteRenderer) m_SpriteRenderer->SetSprite(m_Photo);
    auto camera = engine::Camera::Main();
    // Both targets are worked out while the sequence is being built, so they are fixed world
    // points and do not follow a camera that pans during the flight. Viewport coordinates run from
    // 0 to 1, which puts (1.3, -0.65) outside the view. Without a camera the photo stays where it
    // is.
    auto atViewport = [&camera, &t](float x, float y) {
        if (!camera) return t.Position();
        auto p = camera->ViewportToWorldPoint({x, y, 0});
        p.z = 0;
        return p;
    };
    m_PhotoSeq.Kill();
    engine::Ref<MotherPhoto> self(this);
    m_PhotoSeq = tw::NewSequence()
                     .Append(tw::Scale(t, 1, 1).SetEase(tw::Ease::OutBack))
                     .Join(tw::Move(t, atViewport(0.3f, 0.5f), 1))
                     .AppendInterval(1)
                     .Append(tw::Move(t, atViewport(1.3f, -0.65f), 2))
                     .Join(tw::Rotate(t, {0, 0, -15}, 2))
                     .AppendCallback([self] {
                         if (!self) return;
                         self->GetSceneObject().SetActive(false);
                         self->clickAllowed = true;
                     });
}

// ---- landscapes ----

void Location::Fields(engine::FieldVisitor& v) {
    v("m_Location", m_Location);
    v("m_PhotosInLocation", m_PhotosInLocation);
    v("m_LocationKey", m_LocationKey);
}

void Location::ActivateLocation() {
    if (m_Location) m_Location->SetActive(true);
}

void InitLocation::Fields(engine::FieldVisitor& v) {
    v("m_Mission", m_Mission);
    v("m_Location", m_Location);
}

// The photos and the key must come from the same landscape, because the key becomes part of the
// content-book key of each photo found. End() is reached even after the error or an empty entry,
// so this step does not hold up the ones after it.
void InitLocation::Mission() {
    if (m_Location.empty() || !m_Mission) {
        engine::Log::Error("InitLocation '" + Name() + "': no landscapes or no game step");
    } else {
        auto& location = m_Location[engine::Random::Range(0, static_cast<int>(m_Location.size()))];
        if (location) {
            location->ActivateLocation();
            m_Mission->SetPhotos(location->PhotosInLocation());
            m_Mission->SetLocationKey(location->Key());
        }
    }
    End();
}

// ---- the game ----

int MotherMissionPhoto::GobletIndex(int found, int total, float silverShare, float goldenShare) {
    if (found >= total) return 3;
    if (static_cast<double>(goldenShare) * total <= found) return 2;
    if (static_cast<double>(silverShare) * total <= found) return 1;
    return 0;
}

// With 8 of 8 found and 12.9 seconds left the product is 103.2 and the score 103; with 5 of 8
// found it is 5, whatever time is left.
int MotherMissionPhoto::Score(int found, int total, float secondsLeft) {
    if (found >= total) return static_cast<int>(secondsLeft * found);
    return found;
}

void MotherMissionPhoto::Fields(engine::FieldVisitor& v) {
    v("m_TimeForGame", m_TimeForGame);
    v("m_PhotoInCloud", m_PhotoInCloud);
    v("m_SilverGobletPointsNeed", m_SilverGobletPointsNeed);
    v("m_GoldenGobletPointsNeed", m_GoldenGobletPointsNeed);
    v("m_GobletsSprite", m_GobletsSprite);
    v("m_Goblets", m_Goblets);
    v("m_OnPointUpdate", m_OnPointUpdate);
}

void MotherMissionPhoto::OnEnable() {
    MissionBase::OnEnable();
    engine::Ref<MotherMissionPhoto> self(this);
    // The listener is registered under this, the same key OnDisable uses to remove it, so a
    // disabled mission hears no taps.
    EventAggregator::AddListener<EventsContainer::OnTapMatherPhoto>(this, [self](const auto& e) {
        if (self) self->TapPhoto(e);
    });
}

void MotherMissionPhoto::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnTapMatherPhoto>(this);
}

void MotherMissionPhoto::OnDestroy() {
    m_CameraTween.Kill();
    m_NextTween.Kill();
    if (m_Voice) m_Voice->Stop();
    m_Voice.reset();
}

void MotherMissionPhoto::Mission() {
    m_CurrentSceneName = engine::SceneManager::ActiveScene().Name();
    if (m_Voice) m_Voice->Stop();
    engine::Ref<MotherMissionPhoto> self(this);
    m_Voice = Dreams::Family::PlayVoices({"ts_dz-166", "ts_dz-167"}, {0.5f, 0.5f});
    // The timer waits for the voice to finish, unless a correct tap starts it sooner through
    // TapPhoto.
    if (m_Voice)
        m_Voice->OnComplete([self] {
            if (self) self->StartTimer();
        });
    // Has to be counted before NextPhoto, which takes each photo out of the list as it is shown;
    // the goblet and the score need the full number.
    m_MaxCountPhoto = static_cast<int>(m_Photos.size());
    if (auto cloud = WishCloud::instance) {
        cloud->Show();
        cloud->ShowElement(0, 0);
    }
    if (Timer::instance) Timer::instance->Show();
    Zell::Utils::ShuffleThis(m_Photos);
    NextPhoto();
}

void MotherMissionPhoto::StartTimer() {
    // Both the end of the voice and each correct tap lead here, but only the first call may set
    // the round's length and its completion callback. Later pauses go through StopTimer and the
    // plain Timer::StartTimer(), which leave these alone.
    if (m_IsSkipVoice || m_Ended) return;
    m_IsSkipVoice = true;
    if (!Timer::instance) {
        engine::Log::Error("MotherMissionPhoto '" + Name() + "': the scene has no timer");
        return;
    }
    engine::Ref<MotherMissionPhoto> self(this);
    Timer::instance->StartTimer(m_TimeForGame, 0).OnComplete([self] {
        if (self) self->EndGame();
    });
}

// Picks the next photo after 2.5 seconds. If the cloud is still showing, as it is after Mission,
// the picture is simply put into it and the timer is left to the voice or the first tap. After a
// find the cloud is hidden, so a second delay of one second follows before cloud and timer come
// back, 3.5 seconds after the tap.
void MotherMissionPhoto::NextPhoto() {
    if (m_Photos.empty()) {
        EndGame();
        return;
    }
    engine::Ref<MotherMissionPhoto> self(this);
    m_NextTween.Kill();
    m_NextTween = tw::DelayedCall(2.5f, [self] {
        if (!self || self->m_Ended || self->m_Photos.empty()) return;
        self->m_CurrentPhoto = self->m_Photos.front();
        self->m_Photos.erase(self->m_Photos.begin());
        if (self->m_PhotoInCloud && self->m_CurrentPhoto)
            self->m_PhotoInCloud->SetSprite(self->m_CurrentPhoto->Photo());
        if (WishCloud::instance && WishCloud::instance->IsActive()) return;
        self->m_NextTween = tw::DelayedCall(1, [self] {
            if (!self || self->m_Ended) return;
            if (auto cloud = WishCloud::instance) {
                cloud->Show();
                cloud->ShowElement(0, 0);
            }
            if (Timer::instance) Timer::instance->StartTimer();
        });
    });
}

void MotherMissionPhoto::TapPhoto(const EventsContainer::OnTapMatherPhoto& e) {
    // Between a find and the next pick m_CurrentPhoto is empty, so no tap can match. Passing this
    // test also proves that m_CurrentPhoto is set, which the lines below rely on.
    if (m_Ended || !e.Value || e.Value.Get() != m_CurrentPhoto.Get()) return;
    // Comes before StopTimer: on a first tap during the voice it gives the timer its length and
    // callback, which the pause below then holds until the next photo.
    StartTimer();
    ContentBook::ContentBook::UnlockContent(m_CurrentSceneName + m_CurrentLocationKey + m_CurrentPhoto->Key());
    Zell::NextFrameCall::SavePrefs();
    if (WishCloud::instance) WishCloud::instance->Hide();
    if (Timer::instance) Timer::instance->StopTimer();
    auto photo = m_CurrentPhoto;
    // Found once: the spot can no longer count while its polaroid flies.
    m_CurrentPhoto.Reset();
    photo->MakePhoto();
    ++m_CountPoints;
    m_OnPointUpdate.Invoke(m_CountPoints);
    // After the last photo the list is empty, so this call ends the game at once, with the point
    // just counted included.
    NextPhoto();
}

void MotherMissionPhoto::EndGame() {
    // Reached from the timer and from NextPhoto; the flag lets only the first of them give a
    // result.
    if (m_Ended) return;
    m_Ended = true;
    m_NextTween.Kill();
    float seconds = 0;
    if (Timer::instance) {
        Timer::instance->StopTimer().Hide();
        seconds = Timer::instance->Seconds();
    }
    if (WishCloud::instance) WishCloud::instance->Hide();
    m_IndexOfGobles = GobletIndex(m_CountPoints, m_MaxCountPhoto, m_SilverGobletPointsNeed, m_GoldenGobletPointsNeed);
    // The index runs from 0 to 3, so four sprites are needed to cover every result. With a shorter
    // list, an index past its end leaves the goblet images as they are.
    if (m_IndexOfGobles < static_cast<int>(m_GobletsSprite.size()))
        for (auto& goblet : m_Goblets)
            if (goblet) goblet->SetSprite(m_GobletsSprite[m_IndexOfGobles]);
    const int found = m_CountPoints;
    // From here on m_CountPoints holds the score instead of the number found, so the goblet has to
    // be chosen first.
    m_CountPoints = Score(found, m_MaxCountPhoto, seconds);
    ShowScoreResult("MotherMissionPhoto '" + Name() + "'", m_CountPoints);
}

// Starts a new pan whenever none is active. The first one aims at x = 5; each completion flips
// m_Direction, so the next aims at -5, then 5 again. The camera's current size is passed along as
// the size to zoom to.
void MotherMissionPhoto::Update() {
    if (m_CameraTween.IsActive() || !CameraZoomer::instance) return;
    auto camera = engine::Camera::Main();
    if (!camera) return;
    engine::Ref<MotherMissionPhoto> self(this);
    auto pan = CameraZoomer::instance->ZoomCameraToPosition(camera->OrthographicSize(),
                                                           {static_cast<float>(m_Direction) * 5, 0}, 5, false, false);
    pan.SetEase(tw::Ease::InSine).OnComplete([self] {
        if (!self) return;
        self->m_CameraTween = {};
        self->m_Direction = -self->m_Direction;
    });
    m_CameraTween = pan;
}

// ---- the sky ----

void MovableCloud::Fields(engine::FieldVisitor& v) {
    v("m_Speed", m_Speed);
    v("m_RangeSpeed", m_RangeSpeed);
}

void MovableCloud::OnEnable() {
    // Drawn around the current speed, so a reused cloud's speed wanders.
    m_Speed = engine::Random::Range(m_Speed - m_RangeSpeed, m_Speed + m_RangeSpeed);
    m_IsMove = true;
}

void MovableCloud::OnDisable() {
    m_IsMove = false;
}

void MovableCloud::Update() {
    if (!m_IsMove) return;
    auto& t = GetTransform();
    auto p = t.LocalPosition();
    // A positive speed carries the cloud toward lower x. Setting z to 0 replaces the depth that
    // Spawn gave it.
    t.SetLocalPosition({p.x - m_Speed * engine::Time::FixedDelta(), p.y, 0});
}

void CloudSpawner::Fields(engine::FieldVisitor& v) {
    v("m_CloudTemplate", m_CloudTemplate);
    v("m_CountCloudInPool", m_CountCloudInPool);
    v("m_MaxSpawnPosotionY", m_MaxSpawnPosotionY);
    v("m_MinSpawnPosotionY", m_MinSpawnPosotionY);
}

// Fills the pool with inactive clouds parented to the spawner. Spawn takes from the front and
// OnTriggerEnter returns to the back, so the cloud that has rested longest goes out next.
void CloudSpawner::Awake() {
    if (!m_CloudTemplate) {
        engine::Log::Error("CloudSpawner '" + Name() + "': no cloud template");
        return;
    }
    for (int i = 0; i < m_CountCloudInPool; ++i) {
        engine::Ref<MovableCloud> cloud = engine::Instantiate(*m_CloudTemplate, &GetTransform());
        if (!cloud) continue;
        cloud->GetSceneObject().SetActive(false);
        m_CloudPool.push_back(cloud);
    }
}

void CloudSpawner::Start() {
    m_SpawnRoutine = StartCoroutine(Spawn());
}

void CloudSpawner::OnDisable() {
    StopCoroutine(m_SpawnRoutine);
    m_SpawnRoutine = {};
}

engine::Routine CloudSpawner::Spawn() {
    while (true) {
        // Every cloud still in the sky: this turn lets none out.
        if (!m_CloudPool.empty() && m_MaxSpawnPosotionY && m_MinSpawnPosotionY) {
            auto cloud = m_CloudPool.front();
            m_CloudPool.pop_front();
            if (cloud) {
                const auto top = m_MaxSpawnPosotionY->LocalPosition();
                const float y = engine::Random::Range(m_MinSpawnPosotionY->LocalPosition().y, top.y);
                // Placed before it is switched on, so that it does not appear for a moment at the
                // spot where it left the sky. Only the height is random; x and z come from the
                // upper marker.
                cloud->GetTransform().SetLocalPosition({top.x, y, top.z});
                cloud->GetSceneObject().SetActive(true);
            }
        }
        co_yield engine::WaitForSeconds{5};
    }
}

void CloudSpawner::OnTriggerEnter(engine::physics2d::Collider& other) {
    auto cloud = other.GetSceneObject().GetComponent<MovableCloud>();
    // An inactive cloud is already back in the pool. Without this test a second trigger event
    // could add it twice, and Spawn would later move it while it is still crossing the sky.
    if (!cloud || !cloud->GetSceneObject().ActiveSelf()) return;
    cloud->GetSceneObject().SetActive(false);
    m_CloudPool.push_back(cloud);
}
