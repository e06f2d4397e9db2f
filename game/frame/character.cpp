/*
 * Moves a character and drives its animator from a small set of flags. The setters store a goal
 * and switch the walk animation on, but nothing moves until Play lets Update run; Update then
 * follows a transform, or steps to a point or along a path. Reaching the end, or having no goal,
 * clears IsPlay and runs the OnComplete action. Turning, skins, sorting and the verbs work on
 * their own, through the same Animator reference, which may be empty.
 */
#include "game/frame/character.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/base/exceptions.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/render/sprite_renderer.h"
#include "framework/audio/audio_controller.h"
#include "game/frame/animation_events.h"
#include "game/frame/fsm.h"

// Registered names can be called from scene events, so a method renamed in the class must be
// renamed here and in the scenes.
ENGINE_COMPONENT(Character, "Character");
ENGINE_METHOD(Character, Play);
ENGINE_METHOD(Character, Stop);
ENGINE_METHOD(Character, FlipCharacter);
ENGINE_METHOD(Character, Run);
ENGINE_METHOD(Character, StopRun);
ENGINE_METHOD(Character, Jump);
ENGINE_METHOD(Character, Sleep);
ENGINE_METHOD(Character, WakeUp);
ENGINE_METHOD(Character, YesAnim);
ENGINE_METHOD(Character, NoAnim);
ENGINE_METHOD(Character, SetSkin);

namespace {
void PlayFx(const std::string& name) {
    Zell::AudioController::PlaySound(name, Zell::StreamGroup::FX, 1, false);
}
}  // namespace

void Character::Limb::Fields(engine::FieldVisitor& v) {
    v("Name", Name);
    v("LimbTransform", LimbTransform);
    v("Sprite", Sprite);
}

// The strings are the keys in scene data. The default controller is not listed, because Awake
// reads it from the Animator.
void Character::Fields(engine::FieldVisitor& v) {
    v("Skins", Skins);
    v("m_Limbs", m_Limbs);
    v("m_Direction", m_Direction);
    v("Animator", Animator);
    v("m_Root", m_Root);
    v("AnimationEventHandler", AnimationEventHandler);
    v("StateViewer", StateViewer);
    v("m_Accuracy", m_Accuracy);
    v("m_MoveType", m_MoveType);
}

// Overrides must call this first: it remembers the controller that SetSkin(-1) returns to. A
// footstep key the handler already has keeps its own event; a missing one gets a sound of the same
// name.
void Character::Awake() {
    if (Animator) m_DefaultController = Animator->Controller();
    if (AnimationEventHandler) {
        for (const char* name : {"footstep", "Footsteps_Right", "Footsteps_Left"}) {
            const std::string sound = name;
            if (!AnimationEventHandler->HasEventWithKey(sound))
                AnimationEventHandler->AddEvent(sound, engine::Action<>([sound] { PlayFx(sound); }));
        }
    }
}

// ---- movement ----

Character& Character::Play() {
    IsPlay = true;
    return *this;
}

// Ends the walk without running the OnComplete action. Clearing the path before letting go of it
// also empties the list for a caller who shares it.
Character& Character::Stop() {
    AfterMove();
    IsPlay = false;
    IsMove = false;
    IsFollow = false;
    if (m_Path) m_Path->clear();
    m_Path.reset();
    return *this;
}

void Character::OnComplete(engine::Action<> action) {
    m_OnAnimComplete = std::move(action);
    m_ClearAction = false;
}

// An AnimSpeed of 0 means "leave WalkSpeed as it is", not "freeze the animation".
Character& Character::SetMoveSpeed(float speed, float AnimSpeed) {
    if (AnimSpeed != 0 && Animator) Animator->SetFloat("WalkSpeed", AnimSpeed);
    MoveSpeed = speed;
    return *this;
}

// Takes the position once, so later moves of the target are not tracked; SetFollow does that.
// Dropping the path here leaves the caller's list untouched, unlike Stop.
Character& Character::SetTarget(engine::Transform& target) {
    BeforeMove();
    m_TargetVectorPosition = target.Position();
    m_Path.reset();
    IsMove = true;
    FaceTarget();
    return *this;
}

Character& Character::SetTarget(engine::Vector2 target) {
    BeforeMove();
    m_TargetVectorPosition = {target.x, target.y, 0};
    m_Path.reset();
    IsMove = true;
    FaceTarget();
    return *this;
}

// Set this before a target, path or follow. BeforeMove and AfterMove both name their animator bool
// from the current type, so a change in mid-walk would switch off a different bool than the one
// switched on.
Character& Character::SetMoveType(MoveType moveType) {
    m_MoveType = moveType;
    return *this;
}

Character& Character::SetPath(std::shared_ptr<std::vector<engine::Vector3>> path) {
    BeforeMove();
    if (!path || path->empty()) throw engine::ArgumentOutOfRangeException("Character.SetPath: the path is empty");
    // The first point is the goal but stays in the list until it is reached; Update erases it
    // then.
    m_TargetVectorPosition = path->front();
    m_Path = std::move(path);
    IsMove = true;
    return *this;
}

Character& Character::SetPath(std::vector<engine::Vector3> path) {
    // Wraps the points in a list of its own, so the caller's vector is not consumed.
    return SetPath(std::make_shared<std::vector<engine::Vector3>>(std::move(path)));
}

Character& Character::SetFollow(engine::Transform& target) {
    BeforeMove();
    m_TargetTransformPosition = engine::Ref<engine::Transform>(&target);
    // Forgets the x of an earlier target, so that FaceFollowed does not take the change of target
    // for a movement.
    m_HasPrevFollowX = false;
    IsFollow = true;
    return *this;
}

bool Character::StepToward(engine::Vector3 point) {
    engine::Transform& t = GetTransform();
    const engine::Vector3 here = t.Position();
    // Keeping its own z leaves the drawing depth alone and makes arrival a matter of x and y.
    const engine::Vector3 goal{point.x, point.y, here.z};
    // MoveTowards stops at the goal instead of overshooting. With MoveSpeed 2 and a 0.5 s frame
    // the step is 1, so a point 3 away takes three frames. At the initial speed of 0 the character
    // stays where it is.
    t.SetPosition(engine::Vector3::MoveTowards(here, goal, MoveSpeed * engine::Time::Delta()));
    const engine::Vector3 now = t.Position();
    return engine::Vector2::Distance({now.x, now.y}, {point.x, point.y}) < m_Accuracy;
}

void Character::Update() {
    if (!IsPlay) return;
    // Following is tested before IsMove and wins while both are set.
    if (IsFollow) {
        if (!m_TargetTransformPosition) return;
        FaceFollowed();
        const engine::Vector3 followed = m_TargetTransformPosition->Position();
        StepToward(followed);
        const engine::Vector3 now = GetTransform().Position();
        const float d = engine::Vector2::Distance({now.x, now.y}, {followed.x, followed.y});
        // The flag makes each animation switch happen once per change instead of every frame. With
        // an accuracy of 0.01, a distance of 0.004 stops the walk, and it starts again when the
        // target is more than 0.01 away.
        if (d < m_Accuracy && !m_StopFollowAnimation) {
            AfterMove();
            m_StopFollowAnimation = true;
        } else if (d > m_Accuracy && m_StopFollowAnimation) {
            BeforeMove();
            m_StopFollowAnimation = false;
        }
        // Following has no end of its own, so the completion below is not reached until IsFollow
        // is cleared.
        return;
    }
    if (IsMove) {
        // Read before the step, because the erase below can empty the list. Points (1,0), (4,0):
        // reaching the first leaves one and retargets to it; reaching the second empties the list
        // and ends the move.
        const bool withPath = m_Path && !m_Path->empty();
        if (StepToward(m_TargetVectorPosition)) {
            if (withPath) {
                m_Path->erase(m_Path->begin());
                if (!m_Path->empty()) {
                    m_TargetVectorPosition = m_Path->front();
                    FaceTarget();
                } else {
                    IsMove = false;
                    AfterMove();
                }
            } else {
                IsMove = false;
                AfterMove();
            }
        }
        if (IsMove) return;
    }
    // Cleared before the action runs, so that an action which sets a new target and calls Play is
    // not undone afterwards.
    IsPlay = false;
    m_ClearAction = true;
    // Runs a copy, because the action may call OnComplete and replace the stored one while it is
    // still executing. OnComplete then sets m_ClearAction to false, which keeps the new action
    // from being wiped below.
    engine::Action<> action = m_OnAnimComplete;
    if (action) action();
    if (m_ClearAction) m_OnAnimComplete = {};
}

// Direction 1 faces smaller x and -1 larger x. Standing at x 0 with direction 1, a target at x 3
// causes a flip, one at x -3 does not, and an equal x never turns the character.
void Character::FaceTarget() {
    const float x = GetTransform().Position().x;
    if ((m_TargetVectorPosition.x > x && m_Direction == 1) || (m_TargetVectorPosition.x < x && m_Direction == -1))
        FlipCharacter();
}

// Looked at only when the followed x moved since the previous frame.
void Character::FaceFollowed() {
    const float fx = m_TargetTransformPosition->Position().x;
    if (m_HasPrevFollowX && fx != m_xPosTargetPrevFrame) {
        const float x = GetTransform().Position().x;
        if ((fx > x && m_Direction == 1) || (fx < x && m_Direction == -1)) FlipCharacter();
    }
    // Stored even when no turn was needed. The first call after SetFollow does nothing but store,
    // so turning can begin on the second.
    m_xPosTargetPrevFrame = fx;
    m_HasPrevFollowX = true;
}

// ---- turning ----

// z is kept: a zero z-scale would flatten anything later parented to a limb.
Character& Character::FlipCharacter() {
    m_Direction = -m_Direction;
    if (m_Root) {
        const engine::Vector3 s = m_Root->LocalScale();
        // Negating keeps the size: an x scale of 0.8 becomes -0.8 and returns to 0.8 on the next
        // flip.
        m_Root->SetLocalScale({-s.x, s.y, s.z});
    }
    // Runs after the body is mirrored, letting subclasses correct parts that should not turn with
    // it.
    WhenFlipAction();
    return *this;
}

// ---- parts and drawing ----

engine::Ref<engine::Transform> Character::GetLimb(Limbs limb) const {
    for (const auto& l : m_Limbs)
        if (l.Name == limb) return l.LimbTransform;
    return {};
}

engine::Ref<engine::SpriteRenderer> Character::GetSpriteRenderer(Limbs limb) const {
    for (const auto& l : m_Limbs)
        if (l.Name == limb) return l.Sprite;
    return {};
}

// Shifts all renderers by one amount, so their order among themselves is kept. Min puts the lowest
// one on the layer, Max the highest: orders 3, 5, 8 with layer 10 become 10, 12, 15 under Min and
// 5, 7, 10 under Max.
void Character::SetOrderInLayer(int layer, LayerDirection layerDirection) {
    auto renderers = GetSceneObject().GetComponentsInChildren<engine::SpriteRenderer>(true);
    if (renderers.empty()) return;
    std::stable_sort(renderers.begin(), renderers.end(), [&](const auto& a, const auto& b) {
        return layerDirection == LayerDirection::Min ? a->SortingOrder() < b->SortingOrder()
                                                     : a->SortingOrder() > b->SortingOrder();
    });
    const int difference = renderers.front()->SortingOrder() - layer;
    for (auto& r : renderers) r->SetSortingOrder(r->SortingOrder() - difference);
}

Character& Character::SetSkin(int id) {
    // The cast matters: compared with an unsigned size, -1 would turn into a huge number and be
    // refused.
    if (id < -1 || id >= static_cast<int>(Skins.size()))
        throw engine::IndexOutOfRangeException("Character.SetSkin: no skin " + std::to_string(id));
    if (!Animator) return *this;
    struct Kept {
        engine::anim::ParameterInfo info;
        bool value;
    };
    // Copied out before the swap, since afterwards the Animator lists the new controller's
    // parameters. Ints, floats and triggers are not carried over.
    std::vector<Kept> kept;
    for (const auto& p : Animator->Parameters())
        if (p.kind == engine::anim::ParameterKind::Bool) kept.push_back({p, Animator->GetBool(p.name)});
    Animator->SetController(id == -1 ? m_DefaultController : Skins[static_cast<size_t>(id)]);
    for (const auto& p : Animator->Parameters()) {
        if (p.kind != engine::anim::ParameterKind::Bool) continue;
        // A bool is restored only if both controllers have it with the same default; otherwise the
        // new controller's own value stands.
        for (const auto& k : kept)
            if (k.info.name == p.name && k.info.defaultBool == p.defaultBool) Animator->SetBool(p.name, k.value);
    }
    return *this;
}

// Puts bools, ints and floats back to their defaults; other kinds, such as triggers, are left
// alone.
Character& Character::ClearStateMachine() {
    if (!Animator) return *this;
    for (const auto& p : Animator->Parameters()) {
        switch (p.kind) {
            case engine::anim::ParameterKind::Bool: Animator->SetBool(p.name, p.defaultBool); break;
            case engine::anim::ParameterKind::Int: Animator->SetInteger(p.name, p.defaultInt); break;
            case engine::anim::ParameterKind::Float: Animator->SetFloat(p.name, p.defaultFloat); break;
            default: break;
        }
    }
    return *this;
}

engine::Ref<engine::anim::Clip> Character::GetCurrentAnimationClip() const {
    // A missing Animator ends in the same exception as an idle layer.
    auto clip = Animator ? Animator->CurrentClip(0) : engine::Ref<engine::anim::Clip>();
    if (!clip) throw engine::InvalidOperationException("Character.GetCurrentAnimationClip: no clip plays on layer 0");
    return clip;
}

// ---- animator verbs ----

#define CHARACTER_VERB(Verb, Body)            \
    Character& Character::Verb {              \
        if (Animator) Animator->Body;         \
        return *this;                         \
    }
// Without an Animator these do nothing but still return the character, so chains keep working. Run
// and StopRun share the "Run" bool with MoveType::Run, so a walk of that type switches it off on
// arrival.
CHARACTER_VERB(Run(), SetBool("Run", true))
CHARACTER_VERB(StopRun(), SetBool("Run", false))
CHARACTER_VERB(Jump(bool value), SetBool("Jump", value))
CHARACTER_VERB(JumpVelocityUpdate(int velocity), SetInteger("JumpVelocity", velocity))
CHARACTER_VERB(Sleep(bool state), SetBool("Sleep", state))
CHARACTER_VERB(WakeUp(), SetTrigger("WakeUp"))
CHARACTER_VERB(SetRunSpeed(float Multiplier), SetFloat("RunSpeed", Multiplier))
CHARACTER_VERB(YesAnim(), SetTrigger("Yes"))
CHARACTER_VERB(NoAnim(), SetTrigger("No"))
CHARACTER_VERB(SetTransitionToIdle(bool value), SetBool("TransitionToIdle", value))
#undef CHARACTER_VERB

void Character::BeforeMove() {
    if (Animator) Animator->SetBool(engine::EnumInfo<MoveType>::Name(m_MoveType), true);
}

void Character::AfterMove() {
    if (Animator) Animator->SetBool(engine::EnumInfo<MoveType>::Name(m_MoveType), false);
}
