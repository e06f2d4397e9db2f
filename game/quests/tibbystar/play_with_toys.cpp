/*
 * Runs the play step as a chain of callbacks: a hint names a toy, a pick locks the step with
 * m_IsPlaying, the toy shrinks away, events in her animation put it in her hand and take it out
 * again, and the full bar ends the step. Her state decides whether she plays seated or standing,
 * and the chair moves her between WaitToyStay and WaitToySitting. Callbacks test the Refs they
 * captured, since the step, the toy or Tibby may be gone when they fire. The other props answer a
 * tap without the step.
 */
#include "game/quests/tibbystar/play_with_toys.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/physics2d/collider.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "game/frame/animation_events.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/layer_controller.h"
#include "game/frame/mathematics.h"
#include "game/frame/mission_controller.h"
#include "game/frame/tween_extensions.h"
#include "game/quests/tibbystar/pajamas.h"
#include "game/quests/tibbystar/room_voice.h"
#include "game/quests/tibbystar/toys.h"
#include "game/widgets/popup_particle.h"
#include "game/widgets/progress_bar.h"
#include "game/widgets/wish_cloud.h"

ENGINE_COMPONENT(TibbyStarMissionPlayWithToys, "TibbyStarMissionPlayWithToys");
ENGINE_COMPONENT(Chair, "Chair");
ENGINE_COMPONENT(TSFunAnimation, "TSFunAnimation");
ENGINE_COMPONENT(TSFish, "TSFish");
ENGINE_COMPONENT(Lamp, "Lamp");

using Characters::TibbyStar;
using Enums::TibbyState;
using ToyRef = engine::Ref<TibbyStarToys>;

// None covers two cases, her own None state and a missing character or viewer, so code that needs
// her still tests TibbyStar::instance.
Enums::TibbyState TibbyStateNow() {
    auto tibby = TibbyStar::instance;
    if (!tibby || !tibby->StateViewer) return TibbyState::None;
    return tibby->StateViewer->GetState<TibbyState>();
}

// Chair and TSFunAnimation read None as no change pending and drop a tap otherwise, so a
// transition is not interrupted.
Enums::TibbyState TibbyNextState() {
    auto tibby = TibbyStar::instance;
    if (!tibby || !tibby->StateViewer) return TibbyState::None;
    return tibby->StateViewer->GetNextState<TibbyState>();
}

// ---- the step ----

void TibbyStarMissionPlayWithToys::Fields(engine::FieldVisitor& v) {
    // m_Path, m_IsPlaying and the private members stay out, as they are worked out while the step
    // runs.
    v("m_StepProgressPlayingToys", m_StepProgressPlayingToys);
    v("m_TimeDelayForHelp", m_TimeDelayForHelp);
    v("m_Plane", m_Plane);
    v("m_Curves", m_Curves);
    v("m_ToyInCloud", m_ToyInCloud);
}

void TibbyStarMissionPlayWithToys::OnEnable() {
    MissionBase::OnEnable();
    EventAggregator::AddListener<EventsContainer::OnPickToys>(this, {this, &TibbyStarMissionPlayWithToys::PickToys});
    EventAggregator::AddListener<EventsContainer::OnProgressBarComplete>(
        this, {this, &TibbyStarMissionPlayWithToys::ProgressComplete});
}

void TibbyStarMissionPlayWithToys::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnPickToys>(this);
    EventAggregator::RemoveListener<EventsContainer::OnProgressBarComplete>(this);
}

// Her waiting starts before her wish; the voice, the bar and the first hint then run side by side.
void TibbyStarMissionPlayWithToys::Mission() {
    if (auto tibby = TibbyStar::instance) {
        tibby->FlipCharacter();
        tibby->WaitToyStart();
        tibby->WantToy();
    }
    engine::Ref<TibbyStarMissionPlayWithToys> self(this);
    // After 0.1 s the step may be gone or already ended, so both are tested before the line
    // starts.
    engine::tween::DelayedCall(0.1f, [self] {
        if (!self || self->IsEnd()) return;
        auto first = TibbyRoom::Voice(self->m_Voice, "ts_dz-22");
        if (!first) return;
        // Weak handles: the sound's own callback must keep neither the sound nor the step alive.
        std::weak_ptr<Zell::Audio::PlayingSound> weak = first;
        std::weak_ptr<TibbyStarMissionPlayWithToys> step = self.Shared();
        first->OnComplete([step, weak] {
            auto self = step.lock();
            // The second line follows only if the first is still the current one; a line started
            // in between has replaced m_Voice and must not be cut.
            if (self && !self->IsEnd() && self->m_Voice == weak.lock()) TibbyRoom::Voice(self->m_Voice, "ts_dz-23");
        });
    });
    if (ProgressBar::instance) ProgressBar::instance->Show(-40);
    // PickToys hands over a fresh Hint() too, so the wait begins anew with each accepted pick.
    ReloadCoroutine(Hint());
}

// The toy is drawn after the delay, so a move to the chair in the meantime still counts. The draw
// is not a mere look: GetRandomToy also takes the toy off the play list.
engine::Routine TibbyStarMissionPlayWithToys::Hint() {
    co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
    auto controller = TibbyStarToysController::instance;
    if (!controller) co_return;
    ToyRef toy = controller->GetRandomToy();
    if (!toy) co_return;
    if (m_ToyInCloud) m_ToyInCloud->SetSprite(toy->Sprite());
    // The event goes to all listening toys; each compares the record with itself, and the named
    // one becomes clickable and pulses.
    EventAggregator::Invoke(EventsContainer::OnHelperCall<TibbyStarToys>{toy});
    if (auto cloud = WishCloud::instance) {
        cloud->ShowElement(0, 0);
        cloud->Show();
    }
}

// A missing bar counts as not full, so she goes on wishing in a scene without one.
bool TibbyStarMissionPlayWithToys::BarFull() {
    return ProgressBar::instance && ProgressBar::instance->Progress() >= 1;
}

void TibbyStarMissionPlayWithToys::PickToys(const EventsContainer::OnPickToys& record) {
    ToyRef toy = record.Value;
    if (!toy) return;
    // Stands before the tests, so it holds for a refused pick as well; HelperCall makes a toy
    // clickable again.
    toy->SetClick(false);
    const TibbyState state = TibbyStateNow();
    // One toy at a time, only one she wants, and only while she waits standing or seated.
    // m_IsPlaying also covers the time in which her state may not have changed yet.
    if (m_IsPlaying || !toy->TibbyWantToPlay || (state != TibbyState::WaitToyStay && state != TibbyState::WaitToySitting))
        return;
    m_IsPlaying = true;
    TibbyRoom::Report("PlayWith " + toy->GetSceneObject().Name());
    if (auto tibby = TibbyStar::instance; tibby && tibby->StateViewer) {
        try {
            // A failed change of state is logged and play goes on, so the pick is still carried
            // through to the end.
            tibby->StateViewer->SetNextState(typeid(TibbyState), TibbyState::Playing);
        } catch (const std::exception& e) {
            engine::Log::Exception(e);
        }
    }
    if (WishCloud::instance && WishCloud::instance->IsActive()) WishCloud::instance->Hide();
    EventAggregator::Invoke(EventsContainer::OnHelperOff<TibbyStarToys>{toy});
    ReloadCoroutine(Hint());
    // Percent becomes a fraction: 25 / 100.0f is 0.25, so four toys fill the bar. With an integer
    // 100 the division would give 0.
    if (ProgressBar::instance) ProgressBar::instance->AddProgress(m_StepProgressPlayingToys / 100.0f, 2);
    Play(toy);
}

void TibbyStarMissionPlayWithToys::Play(ToyRef toy) {
    // Saved now because the toy moves into her hand later, and SitPlayComplete pops its heart at
    // this same point.
    m_HeartPoint = toy->ToyForRotate ? toy->ToyForRotate->Position() : toy->GetTransform().Position();
    engine::Ref<TibbyStarMissionPlayWithToys> self(this);
    TibbyRoom::TakeAway(toy->GetTransform(), toy->StartScale, m_HeartPoint).OnComplete([self, toy] {
        if (!self || !toy) return;
        // Hidden until the SpawnToy event shows it again in her hand.
        toy->GetSceneObject().SetActive(false);
        auto tibby = TibbyStar::instance;
        if (!tibby) return;
        // Read after the 0.5 s shrink, so her state at this moment picks the animation; anything
        // but WaitToySitting counts as standing.
        const TibbyState state = TibbyStateNow();
        if (state == TibbyState::WaitToySitting)
            tibby->SitPlay(toy->AnimationID);
        else
            tibby->StandingPlay(toy->AnimationID);
        if (!tibby->AnimationEventHandler) return;
        // Registered anew for each play and run once, so the event works on the toy captured here.
        tibby->AnimationEventHandler->AddEventOnceExecution("SpawnToy", [self, toy] {
            if (self) self->SpawnToy(toy);
        });
        // The plane leaves her hand in flight, so it waits for PlaneStart; the other toys wait for
        // SitPlayComplete and shrink away.
        if (toy == self->m_Plane) {
            // Built at the first plane play and kept, so later flights use the same points even if
            // the curves have moved since.
            if (self->m_Path.empty()) self->BuildPath();
            tibby->AnimationEventHandler->AddEventOnceExecution("PlaneStart", [self, toy] {
                if (self) self->PlaneStart(toy);
            });
        } else {
            tibby->AnimationEventHandler->AddEventOnceExecution("SitPlayComplete", [self, toy] {
                if (self) self->SitPlayComplete(toy);
            });
        }
    });
}

// Joins the curves in list order into one line of points; a gap between two curves is flown
// straight across.
void TibbyStarMissionPlayWithToys::BuildPath() {
    for (const auto& curve : m_Curves) {
        if (!curve) continue;
        const auto points = curve->GetPoints();
        // A curve with too few points or an empty one is logged and left out, and the others still
        // form the path.
        if (points.size() < 4 || !points[0] || !points[1] || !points[2] || !points[3]) {
            engine::Log::Error("TibbyStarMissionPlayWithToys: a plane curve needs four points");
            continue;
        }
        // The call takes both ends first and then the two controls, hence the order 0, 3, 1, 2.
        const auto part = Mathematics::BezierCurve(100, points[0]->Position(), points[3]->Position(),
                                                   points[1]->Position(), points[2]->Position());
        m_Path.insert(m_Path.end(), part.begin(), part.end());
    }
}

void TibbyStarMissionPlayWithToys::SpawnToy(ToyRef toy) {
    auto tibby = TibbyStar::instance;
    if (!toy || !tibby) return;
    Zell::AudioController::PlaySound("scores", Zell::StreamGroup::FX, 1, false);
    engine::Transform& t = toy->GetTransform();
    auto limb = tibby->GetLimb(toy->Limb);
    // Both scales are read before SetParent, after which the world scale would include the limb's.
    const engine::Vector3 earlierLocal = t.LocalScale();
    const float earlierWorldX = t.LossyScale().x;
    toy->GetSceneObject().SetActive(true);
    if (limb) t.SetParent(limb.Get(), false);
    t.SetLocalPosition({0, 0, 0});
    t.SetLocalScale(toy->ScaleInHand * 0.8f);
    // Turns the hand scale into a local one. A free toy at 0.5 with ScaleInHand.x 0.6 gets 0.6 /
    // 0.5 = 1.2, so it grows from 0.6 * 0.8 = 0.48 to 0.5 * 1.2 = 0.6. A world scale of zero skips
    // the division.
    const float factor = earlierWorldX != 0 ? toy->ScaleInHand.x / earlierWorldX : toy->ScaleInHand.x;
    m_InHandTween = engine::tween::Scale(t, earlierLocal * factor, 0.25f).SetEase(engine::tween::Ease::OutCirc);
    engine::Vector3 euler = limb ? limb->LocalEulerAngles() : engine::Vector3{};
    // Lifts negative angles by a full turn, so -30 becomes 330 before the offset is added.
    for (float* a : {&euler.x, &euler.y, &euler.z})
        if (*a < 0) *a += 360;
    euler.z += toy->ZAxisRotationToVertical() + 180;
    t.SetLocalEulerAngles(euler);
    // The order follows the limb's sprite, so the toy keeps its distance from it: limb 30 and
    // OrderStep -1 give 29.
    if (auto sprite = tibby->GetSpriteRenderer(toy->Limb))
        LayerController::SetOrderInLayer(toy->GetSceneObject(), sprite->SortingOrder() + toy->OrderStep);
}

void TibbyStarMissionPlayWithToys::SitPlayComplete(ToyRef toy) {
    auto tibby = TibbyStar::instance;
    if (!toy) return;
    if (tibby) {
        // With the bar full no further toy is needed, so she makes no new wish.
        if (!BarFull()) tibby->WantToy();
        tibby->ClearPlayID();
    }
    PopUpParticle::Play(m_HeartPoint, 0.3f, false);
    engine::Ref<TibbyStarMissionPlayWithToys> self(this);
    const float half = toy->StartScale.x * 0.5f;
    engine::tween::Scale(toy->GetTransform(), engine::Vector3{half, half, half}, 0.5f)
        .SetEase(engine::tween::Ease::InCirc)
        .OnComplete([self, toy] {
            if (!toy) return;
            // The toy goes back even if the step is gone; only the lock needs the step. It opens
            // after the shrink, so no second toy can start while this one is leaving her hand.
            TibbyRoom::PutBack(toy->GetTransform(), toy->StartScale, toy->StartPosition());
            LayerController::SetInitialParams(toy->GetSceneObject());
            if (self) self->m_IsPlaying = false;
        });
}

void TibbyStarMissionPlayWithToys::PlaneStart(ToyRef plane) {
    auto tibby = TibbyStar::instance;
    if (!plane) return;
    Zell::AudioController::PlaySound("plane", Zell::StreamGroup::FX, 1, false);
    if (tibby && !BarFull()) tibby->WantToy();
    // Finished before the plane is detached: its target is a local scale meant for the hand, and
    // it would otherwise go on writing that to the free plane.
    m_InHandTween.Complete();
    engine::Transform& t = plane->GetTransform();
    // Keeps the world pose, so the flight starts from where her hand was.
    t.SetParent(nullptr, true);
    plane->SetClick(false);
    // Opens at take-off and not at landing, so she can play with another toy during the flight;
    // the plane itself stays unclickable until it lands.
    m_IsPlaying = false;
    if (tibby) tibby->ClearPlayID();
    if (m_Path.empty()) return;
    const auto path = m_Path;
    const float count = static_cast<float>(path.size());
    // Shared because the callback captures by value and cannot change a plain bool; it lets the
    // turn back start only once.
    auto turnedBack = std::make_shared<bool>(false);
    auto flight = engine::tween::Path(t, path, 8, engine::tween::PathType::Linear, engine::tween::PathMode::Full3D, 10)
                      .SetEase(engine::tween::Ease::Linear);
    flight.OnWaypointChange([plane, path, count, turnedBack](int i) {
        if (!plane || i < 0 || i >= static_cast<int>(path.size())) return;
        engine::Transform& pt = plane->GetTransform();
        // With 200 points, waypoints 0 to 179 turn the plane towards the path; from 180, nine
        // tenths of the way, it turns back to its start rotation over 3 s.
        if (static_cast<float>(i) / count < 0.9f) {
            pt.SetEulerAngles({0, 0, Mathematics::LookAt2D(pt.Position(), path[static_cast<size_t>(i)]) + 190});
        } else if (!*turnedBack) {
            *turnedBack = true;
            plane->RotateToStartRotation(3);
        }
    });
    flight.OnComplete([plane] {
        if (!plane) return;
        plane->SetClick(true);
        LayerController::SetInitialParams(plane->GetSceneObject());
    });
    engine::tween::Tween handle = flight;
    // Tweens the flight's time scale and not the plane, so the speed drifts to 0.85 over 6 s while
    // the path stays the same.
    engine::tween::To<float>([handle] { return handle.TimeScale(); },
                             [handle](float s) mutable { handle.SetTimeScale(s); }, 0.85f, 6);
}

void TibbyStarMissionPlayWithToys::ProgressComplete(const EventsContainer::OnProgressBarComplete&) {
    if (auto tibby = TibbyStar::instance) tibby->WaitToyStop();
    if (ProgressBar::instance) ProgressBar::instance->Hide();
    End();
}

// ---- chair ----

void Chair::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_Target", m_Target);
    v("m_SitTarget", m_SitTarget);
    v("m_ChairCollider", m_ChairCollider);
    v("m_StartTibbyPositionCollider", m_StartTibbyPositionCollider);
    v("m_TibbyStartPosition", m_TibbyStartPosition);
}

// She never starts on the chair: only the chair itself answers at first.
void Chair::Awake() {
    if (m_StartTibbyPositionCollider) m_StartTibbyPositionCollider->SetEnabled(false);
}

// Her state gives the direction: WaitToyStay sends her to the chair, WaitToySitting sends her
// back, and other states ignore the tap. One collider goes off as the other goes on, so the next
// tap lands on the place she is not in.
void Chair::Action() {
    if (TibbyNextState() != TibbyState::None) return;
    const TibbyState state = TibbyStateNow();
    if (state == TibbyState::WaitToyStay) {
        MoveCharacterToChair();
        if (m_ChairCollider) m_ChairCollider->SetEnabled(false);
        if (m_StartTibbyPositionCollider) m_StartTibbyPositionCollider->SetEnabled(true);
    } else if (state == TibbyState::WaitToySitting) {
        MoveCharacterToStart();
        if (m_ChairCollider) m_ChairCollider->SetEnabled(true);
        if (m_StartTibbyPositionCollider) m_StartTibbyPositionCollider->SetEnabled(false);
    }
}

void Chair::MoveCharacterToChair() {
    auto tibby = TibbyStar::instance;
    if (!tibby || !tibby->AnimationEventHandler) return;
    if (TibbyStarToysController::instance) TibbyStarToysController::instance->SetChair(true);
    // Read before WaitToyStop can change it; the last callback needs it to resume her waiting only
    // if she was waiting before.
    const TibbyState remembered = TibbyStateNow();
    if (remembered == TibbyState::WaitToyStay) tibby->WaitToyStop();
    engine::Ref<Chair> self(this);
    // The callbacks are nested because each stage starts when the one before has ended: idle,
    // walk, sit down, then the shift onto the seat.
    tibby->AnimationEventHandler->AddEventOnceExecution("IdleStart", [self, tibby, remembered] {
        if (!self || !tibby) return;
        const engine::Vector3 p = tibby->GetTransform().Position();
        // Saved before she walks off, because MoveCharacterToStart leads her back to this spot.
        self->m_TibbyStartPosition = {p.x, p.y};
        if (!self->m_Target) return;
        const engine::Vector3 target = self->m_Target->Position();
        tibby->SetTarget(engine::Vector2{target.x, target.y}).SetMoveSpeed(3, 2).Play();
        tibby->OnComplete([self, tibby, remembered] {
            if (!self || !tibby) return;
            tibby->SitInChair(true);
            tibby->AnimationEventHandler->AddEventOnceExecution("SitChair", [self, tibby, remembered] {
                if (!self || !tibby) return;
                if (self->m_SitTarget) tibby->GetTransform().SetPosition(self->m_SitTarget->Position());
                if (remembered == TibbyState::WaitToyStay) tibby->WaitToyStart();
            });
        });
    });
}

void Chair::MoveCharacterToStart() {
    auto tibby = TibbyStar::instance;
    if (!tibby || !tibby->AnimationEventHandler) return;
    if (TibbyStarToysController::instance) TibbyStarToysController::instance->SetChair(false);
    const TibbyState remembered = TibbyStateNow();
    if (remembered == TibbyState::WaitToySitting) {
        tibby->WaitToyStop();
        tibby->SitInChair(false);
    }
    engine::Ref<Chair> self(this);
    tibby->AnimationEventHandler->AddEventOnceExecution("IdleStart", [self, tibby, remembered] {
        if (!self || !tibby) return;
        // The seat shifted her to m_SitTarget, so she is first put back where her walk to the
        // chair ended.
        if (self->m_Target) tibby->GetTransform().SetPosition(self->m_Target->Position());
        tibby->SetTarget(self->m_TibbyStartPosition).Play();
        tibby->OnComplete([tibby, remembered] {
            if (!tibby) return;
            tibby->FlipCharacter();
            if (remembered == TibbyState::WaitToySitting) tibby->WaitToyStart();
        });
    });
}

// ---- props ----

void TSFunAnimation::Action() {
    auto tibby = TibbyStar::instance;
    auto controller = MissionController::Instance;
    if (!tibby || TibbyNextState() != TibbyState::None) return;
    // No reactions during the pyjama step, even though her state might allow one.
    if (controller && controller->GetCurrentMissionType() == typeid(TibbyStarMissionChoicePajamas)) return;
    const TibbyState state = TibbyStateNow();
    if (state == TibbyState::Idle || state == TibbyState::WaitToyStay) tibby->Reaction();
}

void TSFish::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_Animator", m_Animator);
}

void TSFish::Action() {
    if (m_Animator) m_Animator->SetTrigger("Click");
}

void Lamp::OnEnable() {
    EventAggregator::AddListener<EventsContainer::OnHelperCall<Lamp>>(this, {this, &Lamp::HelperCall});
    EventAggregator::AddListener<EventsContainer::OnHelperOff<Lamp>>(this, {this, &Lamp::HelperDisable});
}

void Lamp::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnHelperCall<Lamp>>(this);
    EventAggregator::RemoveListener<EventsContainer::OnHelperOff<Lamp>>(this);
}

// The lamp changes nothing itself; what a tap does is up to the listeners of OnTapLamp.
void Lamp::Action() {
    EventAggregator::Invoke<EventsContainer::OnTapLamp>();
}

void Lamp::HelperCall(const EventsContainer::OnHelperCall<Lamp>&) {}

void Lamp::HelperDisable(const EventsContainer::OnHelperOff<Lamp>&) {
    TweenExtensions::StopPulseAtRest(m_HelperTween);
}
