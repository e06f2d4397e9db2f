/*
 * Moves a train to and fro and lets taps speed it up. The controller passes one common speed to
 * its parts, and each part steps itself, turns at its end points and tilts to the rotation of the
 * track points it passes. A tapped part announces itself on the event bus; the controller answers
 * by tweening a speed bonus up, holding it and tweening it down. Parts save their starting pose on
 * waking and go back to it when the ride is reset.
 */
#include "game/dreams/attractions/train.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/math/random.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "game/frame/character.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/layer_controller.h"

ENGINE_COMPONENT(TrainInteractAction, "TrainInteractAction");
ENGINE_COMPONENT(TrainPart, "TrainPart");
ENGINE_COMPONENT(TrainController, "TrainController");
ENGINE_COMPONENT(PathCreater, "PathCreater");
ENGINE_METHOD(TrainPart, ActivateTrainPart);
ENGINE_METHOD(TrainController, FlipTibby);
ENGINE_METHOD(PathCreater, CreatePoint);

namespace tw = engine::tween;
using Direction = LayerController::LayerDirection;

void TrainInteractAction::Action() {
    EventAggregator::Invoke(EventsContainer::OnClickTrainPart{engine::Ref<TrainInteractAction>(this)});
}

// ---- one part ----

void TrainPart::Fields(engine::FieldVisitor& v) {
    v("m_trainPath", m_trainPath);
    v("m_direction", m_direction);
    v("m_leftEndPoint", m_leftEndPoint);
    v("m_rightEndPoint", m_rightEndPoint);
    v("m_mainBody", m_mainBody);
    v("m_trainController", m_trainController);
}

void TrainPart::Awake() {
    m_animator = GetSceneObject().GetComponent<engine::anim::Animator>();
    m_trainInteractAction = GetSceneObject().GetComponent<TrainInteractAction>();
    m_startPos = GetTransform().Position();
    m_startRot = GetTransform().Rotation();
    // Starts at the part's own rotation; with the identity default, Move would level a tilted part
    // before it passed its first track point.
    m_rotateTarget = m_startRot;
}

void TrainPart::ActivateTrainPart() {
    if (m_animator) m_animator->SetTrigger("Move");
    if (m_trainInteractAction) m_trainInteractAction->SetClick(true);
}

// Does one step in a fixed order: turn round at an end, pick the next track point, then rotate and
// move. The turn comes first because it changes the direction and scale factor that the move uses.
void TrainPart::Move(float speed) {
    engine::Transform& t = GetTransform();
    const float x = t.Position().x;
    if (m_leftEndPoint && x < m_leftEndPoint->Position().x) {
        m_direction = 1;
        FlipTrain();
    } else if (m_rightEndPoint && x > m_rightEndPoint->Position().x) {
        m_direction = -1;
        FlipTrain();
    }
    if (!m_trainPath.empty()) {
        // Keeps the index inside the list for this lookup and the one in ChangePathPoint. The
        // empty check above matters, since clamp needs an upper bound of at least 0.
        m_currentPathPoint = std::clamp(m_currentPathPoint, 0, static_cast<int>(m_trainPath.size()) - 1);
        if (auto& point = m_trainPath[m_currentPathPoint]) {
            const float px = point->Position().x;
            const float now = t.Position().x;
            if ((m_direction == 1 && now > px) || (m_direction == -1 && now < px)) ChangePathPoint();
        }
    }
    const float dt = engine::Time::Delta();
    // Closes part of the remaining angle each step: 0.05 s covers 0.2 of it, and the cap at 1
    // keeps a step longer than 0.25 s from overshooting. Blending quaternions can shorten them,
    // hence the normalizing.
    t.SetRotation(engine::Quat::Lerp(t.Rotation(), m_rotateTarget, std::min(1.0f, dt * 4)).Normalized());
    // On the way back at speed 1.5 this gives 0.75 * 1.5 * -1 = -1.125 units per second.
    t.Translate({m_scaleModifier * speed * dt * static_cast<float>(m_direction), 0, 0});
}

// Takes the tilt of the point just passed and moves on by one, wrapping at the end. The index runs
// forward in both directions of travel, so the list must hold the points in the order of a full
// round trip.
void TrainPart::ChangePathPoint() {
    if (m_trainPath.empty()) return;
    if (auto& point = m_trainPath[m_currentPathPoint]) m_rotateTarget = point->Rotation();
    m_currentPathPoint =
        m_currentPathPoint + 1 >= static_cast<int>(m_trainPath.size()) ? 0 : m_currentPathPoint + 1;
}

void TrainPart::FlipTrain() {
    const bool right = m_direction == 1;
    if (m_mainBody) m_mainBody->SetLocalEulerAngles({0, right ? 0.0f : 180.0f, 0});
    m_scaleModifier = right ? 1.0f : kFarScale;
    GetTransform().SetLocalScale({m_scaleModifier, m_scaleModifier, m_scaleModifier});
    if (right)
        LayerController::SetOrderInLayer(GetSceneObject(), 2, Direction::Min);
    else
        LayerController::SetOrderInLayer(GetSceneObject(), -32, Direction::Max);
    // The part turns where it arrived: heading right starts at the left end, heading left at the
    // right end. Placing it exactly on the end point keeps the strict comparison in Move from
    // turning it again at once.
    if (auto& end = right ? m_leftEndPoint : m_rightEndPoint) {
        GetTransform().SetPosition(end->Position());
        GetTransform().SetRotation(end->Rotation());
    }
    if (m_trainController && m_mainBody) m_trainController->FlipTibby(m_mainBody->LocalEulerAngles().y);
}

// Sets the pose directly instead of calling FlipTrain, which would snap the part to the left end
// and turn the visitor round.
void TrainPart::ResetState() {
    LayerController::SetOrderInLayer(GetSceneObject(), 2, Direction::Min);
    m_scaleModifier = 1;
    GetTransform().SetPosition(m_startPos);
    GetTransform().SetRotation(m_startRot);
    m_direction = 1;
    if (m_mainBody) m_mainBody->SetLocalEulerAngles({0, 0, 0});
    GetTransform().SetLocalScale({1, 1, 1});
}

// ---- the train ----

void TrainController::Fields(engine::FieldVisitor& v) {
    AttractionBase::Fields(v);
    v("moveSpeed", moveSpeed);
    v("m_trainParts", m_trainParts);
}

void TrainController::OnEnable() {
    EventAggregator::AddListener<EventsContainer::OnClickTrainPart>(
        this, engine::Action<const EventsContainer::OnClickTrainPart&>(this, &TrainController::SpeedUpTrain));
}

void TrainController::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnClickTrainPart>(this);
}

void TrainController::OnDestroy() {
    m_characterFunTween.Kill();
    for (auto& t : m_speedUps) t.Kill();
    if (m_TrainSound) m_TrainSound->Stop();
}

void TrainController::Activate() {
    if (!m_fakeProccess) {
        m_TrainSound = Zell::AudioController::PlaySound("train_loop", Zell::StreamGroup::FX, 1, true);
        ForceBanner();
    }
    m_isActive = true;
    for (auto& part : m_trainParts) {
        if (!part) continue;
        part->ActivateTrainPart();
        LayerController::SetOrderInLayer(part->GetSceneObject(), 2, Direction::Min);
    }
}

void TrainController::SetCharacterLayer(Character& character) {
    LayerVisitor(character, 5, true);
}

void TrainController::ProcessAttraction() {
    if (!m_isActive) return;
    for (auto& part : m_trainParts)
        if (part) part->Move(moveSpeed + m_speedModifier);
    // The delayed call stays active until it fires, so one cheer is pending at a time and the next
    // gets a fresh random delay.
    if (m_fakeProccess || !m_character || m_characterFunTween.IsActive()) return;
    engine::Ref<TrainController> self(this);
    m_characterFunTween = tw::DelayedCall(
        engine::Random::Range(5.0f, 9.0f),
        [self] {
            if (self && self->m_character) self->m_character->YesAnim();
        },
        true);
}

void TrainController::FlipTibby(float angle) {
    if (m_fakeProccess || !m_character) return;
    m_character->GetTransform().SetLocalEulerAngles({0, angle == 0 ? 0.0f : 180.0f, 0});
    m_character->FlipCharacter();
}

void TrainController::SetPitch(float pitch) {
    if (m_TrainSound) m_TrainSound->Pitch(pitch);
}

tw::Tween TrainController::TweenModifier(float to) {
    engine::Ref<TrainController> self(this);
    return tw::To<float>([self] { return self ? self->m_speedModifier : 0.0f; },
                         [self](float value) {
                             if (self) self->m_speedModifier = value;
                         },
                         to, 3);
}

void TrainController::SpeedUpTrain(const EventsContainer::OnClickTrainPart& e) {
    engine::Ref<TrainInteractAction> part = e.Value;
    // A part is locked from its tap until its own slowdown ends, about 3 + 1 + 3 = 7 seconds
    // later.
    if (!part || part->IsActive) return;
    part->IsActive = true;
    auto animator = part->GetSceneObject().GetComponent<engine::anim::Animator>();
    if (animator) animator->SetBool("Steam", true);
    SetPitch(1.5f);
    std::erase_if(m_speedUps, [](const tw::Tween& t) { return !t.IsActive(); });
    engine::Ref<TrainController> self(this);
    // The bonus is shared and its target is fixed, so a second tapped part aims at 2 again instead
    // of adding to it. With moveSpeed 1.5 the train climbs to 3.5, holds for a second with steam
    // on, then slows to 1.5.
    m_speedUps.push_back(TweenModifier(2).OnComplete([self, part, animator] {
        if (!self) return;
        self->m_speedUps.push_back(tw::DelayedCall(
            1,
            [self, part, animator] {
                if (!self) return;
                if (animator) animator->SetBool("Steam", false);
                self->m_speedUps.push_back(self->TweenModifier(0).OnComplete([self, part] {
                    if (part) part->IsActive = false;
                    if (self) self->SetPitch(1);
                }));
            },
            true));
    }));
}

void TrainController::ResetAttraction() {
    m_isActive = false;
    for (auto& part : m_trainParts)
        if (part) part->ResetState();
}

// ---- authoring ----

void PathCreater::Fields(engine::FieldVisitor& v) {
    v("m_pathHolder", m_pathHolder);
}

void PathCreater::CreatePoint() {
    if (!m_pathHolder) return;
    auto point = engine::SceneObject::Create("Point");
    point->GetTransform().SetParent(m_pathHolder.Get());
    // The world pose is set after parenting, so the holder's own position and rotation do not
    // shift the new point.
    point->GetTransform().SetPosition(GetTransform().Position());
    point->GetTransform().SetRotation(GetTransform().Rotation());
}
