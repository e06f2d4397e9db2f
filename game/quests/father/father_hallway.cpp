/*
 * Runs the hallway scene as a chain of states. Tapped items flip their own look, publish an event,
 * or both; the step listens while it is enabled and acts on an event only when m_CurrentState
 * matches, so a tap at the wrong moment changes nothing. Mission leads to OpenDoor, DoorOpened to
 * Undress once Dad has walked in, the last piece of clothing to SubmitSlippers, and TapSlippers to
 * End. While Dad walks or the slippers fly, the state is None. Timers, tweens and animation events
 * fire after the call that set them up has returned, so their callbacks hold a Ref and test it
 * first.
 */
#include "game/quests/father/father_hallway.h"

#include <algorithm>
#include <memory>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/random.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/core/buffer_manager.h"
#include "game/frame/animation_events.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/frame/layer_controller.h"
#include "game/frame/mathematics.h"
#include "game/tutorials/hints.h"
#include "game/widgets/wish_cloud.h"

namespace tw = engine::tween;
using engine::Ref;

ENGINE_COMPONENT(FatherClothes, "FatherClothes");
ENGINE_COMPONENT(FatherBoots, "FatherBoots");
ENGINE_COMPONENT(Slippers, "Slippers");
ENGINE_COMPONENT(Door, "Door");
ENGINE_COMPONENT(Cupboard, "Cupboard");
ENGINE_COMPONENT(FatherTap, "FatherTap");
ENGINE_COMPONENT(FatherMissionStart, "FatherMissionStart");
ENGINE_METHOD(Door, ChangeState);

// ---- the pieces Dad wears ----

void FatherClothes::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_SpriteRenderer", m_SpriteRenderer);
    v("m_SpriteRendererInCloud", m_SpriteRendererInCloud);
    v("m_Sprites", m_Sprites);
    v("m_Movement", m_Movement);
    v("m_PositionOnFather", m_PositionOnFather);
}

// Picks one look at random. With three sprites the valid indices are 0 to 2, so the size can only
// be passed as an exclusive upper bound. Without sprites the renderers keep what they have.
void FatherClothes::Awake() {
    if (m_Sprites.empty()) return;
    ApplyVariant(
        m_Sprites[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(m_Sprites.size())))]);
}

// Gives the piece and its icons in the wish cloud the same sprite, so the wish shows the very look
// that was picked. Awake reaches this through the virtual call, which lets boots dress their
// second boot too.
void FatherClothes::ApplyVariant(const Ref<engine::Sprite>& sprite) {
    if (m_SpriteRenderer) m_SpriteRenderer->SetSprite(sprite);
    for (auto& icon : m_SpriteRendererInCloud)
        if (icon) icon->SetSprite(sprite);
}

void FatherClothes::Action() {
    EventAggregator::Invoke(EventsContainer::OnItemClick<FatherClothes>{Ref<FatherClothes>(this)});
}

// Without a trajectory the caller gets an empty tween. The step tests IsActive() before it
// attaches callbacks, so a missing path costs the flight but does not stop the quest.
tw::Tween FatherClothes::MoveOnPosition() {
    if (!m_Movement) {
        engine::Log::Error("FatherClothes on '" + Name() + "' has no trajectory.");
        return {};
    }
    return m_Movement->Move(2);
}

// InBack swells each icon a little before it shrinks to nothing. Only the icons are scaled; the
// piece itself still has to fly.
void FatherClothes::HideSpriteInCloud() {
    for (auto& icon : m_SpriteRendererInCloud)
        if (icon) tw::Scale(icon->GetTransform(), engine::Vector3{0, 0, 0}, 1).SetEase(tw::Ease::InBack);
}

void FatherBoots::Fields(engine::FieldVisitor& v) {
    FatherClothes::Fields(v);
    v("m_SecondBoots", m_SecondBoots);
}

void FatherBoots::ApplyVariant(const Ref<engine::Sprite>& sprite) {
    FatherClothes::ApplyVariant(sprite);
    if (m_SecondBoots) m_SecondBoots->SetSprite(sprite);
}

// ---- slippers, doors, wardrobe, Dad himself ----

void Slippers::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_IndexFatherSkin", m_IndexFatherSkin);
    v("m_Movement", m_Movement);
}

void Slippers::Action() {
    EventAggregator::Invoke(EventsContainer::OnItemClick<Slippers>{Ref<Slippers>(this)});
}

tw::Tween Slippers::MoveOnPosition() {
    if (!m_Movement) {
        engine::Log::Error("Slippers on '" + Name() + "' have no trajectory.");
        return {};
    }
    return m_Movement->Move(2);
}

void Door::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_Animator", m_Animator);
    v("m_DoorIsOpen", m_DoorIsOpen);
}

// Flips the flag first and then copies it to the animator, so the two agree after each call. It
// publishes nothing, which lets the step move doors itself without triggering DoorOpened.
void Door::ChangeState() {
    m_DoorIsOpen = !m_DoorIsOpen;
    if (m_Animator) m_Animator->SetBool("Open", m_DoorIsOpen);
}

void Door::Action() {
    ChangeState();
    // Only the change to open is announced; a tap that closes the door stays silent.
    if (m_DoorIsOpen) EventAggregator::Invoke(EventsContainer::OnDoorOpened{});
}

void Cupboard::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_OpenCupboard", m_OpenCupboard);
    v("m_IsOpen", m_IsOpen);
}

void Cupboard::Action() {
    m_IsOpen = !m_IsOpen;
    if (m_OpenCupboard) m_OpenCupboard->SetActive(m_IsOpen);
}

// Carries no item: a tap on Dad does not say which piece is meant, so the step takes the next one
// in its list.
void FatherTap::Action() {
    EventAggregator::Invoke(EventsContainer::OnTapCharacter{});
}

// ---- the step ----

void FatherMissionStart::Fields(engine::FieldVisitor& v) {
    // Only the scene's setup is visited. The current state, m_CanUse, the bell tween and the
    // doorbell sound belong to a running step and are left out.
    v("m_StartPosition", m_StartPosition);
    v("m_EndPosition", m_EndPosition);
    v("m_FatherClothes", m_FatherClothes);
    v("m_Bell", m_Bell);
    v("m_RightDoor", m_RightDoor);
    v("m_LeftDoor", m_LeftDoor);
    v("m_LeftDoorCompartmentWardrobe", m_LeftDoorCompartmentWardrobe);
    v("m_RightDoorCompartmentWardrobe", m_RightDoorCompartmentWardrobe);
    // The key repeats the member's spelling, "Backrount" included; anything that looks the field
    // up by name depends on it.
    v("m_RightBackrountTransform", m_RightBackrountTransform);
    v("m_LeftBackrountTransform", m_LeftBackrountTransform);
    v("m_IndexFatherSkinWithoutBoots", m_IndexFatherSkinWithoutBoots);
    v("m_IndexOrderInLayerClothes", m_IndexOrderInLayerClothes);
    v("m_VoiceHelp", m_VoiceHelp);
    v("m_TimeDelayForHelp", m_TimeDelayForHelp);
}

// Each listener is registered under this, the same key OnDisable uses to remove it. A new
// AddListener here needs its RemoveListener there, or the lambda would be called with a step that
// is disabled.
void FatherMissionStart::OnEnable() {
    FatherStep::OnEnable();
    EventAggregator::AddListener<EventsContainer::OnDoorOpened>(
        this, [this](const EventsContainer::OnDoorOpened&) { DoorOpened(); });
    EventAggregator::AddListener<EventsContainer::OnTapCharacter>(
        this, [this](const EventsContainer::OnTapCharacter&) { TapFather(); });
    EventAggregator::AddListener<EventsContainer::OnItemClick<FatherClothes>>(
        this, [this](const EventsContainer::OnItemClick<FatherClothes>& e) {
            if (e.Value) TapClothes(*e.Value);
        });
    EventAggregator::AddListener<EventsContainer::OnItemClick<Slippers>>(
        this, [this](const EventsContainer::OnItemClick<Slippers>& e) {
            if (e.Value) TapSlippers(*e.Value);
        });
}

void FatherMissionStart::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnDoorOpened>(this);
    EventAggregator::RemoveListener<EventsContainer::OnTapCharacter>(this);
    EventAggregator::RemoveListener<EventsContainer::OnItemClick<FatherClothes>>(this);
    EventAggregator::RemoveListener<EventsContainer::OnItemClick<Slippers>>(this);
    // Stops the delayed call stored last, be it the opening line or the final wait before End.
    m_Pending.Kill();
}

tw::Tween FatherMissionStart::Slide(float x, float duration) {
    return SlideCamera(x, duration, m_LeftBackrountTransform, m_RightBackrountTransform);
}

void FatherMissionStart::Mission() {
    Ref<FatherMissionStart> self(this);
    m_Pending = tw::DelayedCall(0.1f, [self] {
        if (self) self->Say("ts_dz-6");
    });
    // This call is not kept in m_Pending, so OnDisable cannot kill it; it checks for itself that
    // the step is still active.
    tw::DelayedCall(3.5f, [self] {
        if (!self || !self->GetSceneObject().ActiveInHierarchy()) return;
        self->Slide(50, 1);
        if (self->m_Bell) self->m_Bell->SetBool("Ring", true);
        self->Say("ts_dz-7");
        // The sound is kept because DoorOpened has to stop it.
        self->m_DoorBell = Zell::AudioController::PlaySound("doorbell_6", Zell::StreamGroup::FX, 1, true);
        self->RestartHelp();
        if (self->m_Bell) {
            auto& bell = self->m_Bell->GetTransform();
            Ref<engine::Transform> bellRef(&bell);
            // The bell first turns from rest to -15 degrees, one end of its swing. Only then does
            // the endless tween start, going from -15 to 15 and back, half a second each way.
            // m_BellTween is replaced at that moment, so it refers to whichever turn is running.
            self->m_BellTween = tw::LocalRotate(bell, {0, 0, -15}, 0.5f)
                                    .SetEase(tw::Ease::InOutCubic)
                                    .OnComplete([self, bellRef] {
                                        if (!self || !bellRef) return;
                                        self->m_BellTween = tw::LocalRotate(*bellRef, {0, 0, 15}, 0.5f)
                                                                .SetEase(tw::Ease::InOutCubic)
                                                                .SetLoops(-1, tw::LoopType::Yoyo);
                                    });
        }
        // The state and the door's click are enabled together, after the bell has started: before
        // this the step would ignore an opened door.
        self->m_CurrentState = State::OpenDoor;
        if (self->m_RightDoor) self->m_RightDoor->SetClick(true);
    });
}

// Gives one reminder and ends; whoever wants another calls RestartHelp. With two lines, the first
// wait says line one and points the finger at the door. DoorOpened then removes line one, so later
// waits say line two, and with a size of 1 no finger appears.
engine::Routine FatherMissionStart::HelpRoutine() {
    co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
    // One entry or none: after the door there is nothing left to say.
    if (!m_VoiceHelp.empty()) Say(m_VoiceHelp.front());
    if (m_VoiceHelp.size() > 1 && m_RightDoor)
        FingerHelper::Show(0, m_RightDoor->GetTransform().Position() + engine::Vector3{2, 0, 0}, 45, 1);
}

void FatherMissionStart::RestartHelp() {
    if (!GetSceneObject().ActiveInHierarchy()) return;
    ReloadCoroutine(HelpRoutine());
}

void FatherMissionStart::DoorOpened() {
    // Any door's opening arrives here, and so does a repeated one; the state lets only the first
    // awaited opening through.
    if (m_CurrentState != State::OpenDoor) return;
    if (m_DoorBell) m_DoorBell->Stop();
    DisableHelperCoroutine();
    // Drops the door's reminder so that the next one in the list is said while undressing.
    if (!m_VoiceHelp.empty()) m_VoiceHelp.erase(m_VoiceHelp.begin());
    FingerHelper::Hide();
    if (m_RightDoor) m_RightDoor->SetClick(false);
    if (m_Bell) {
        Ref<engine::Transform> bell(&m_Bell->GetTransform());
        // A copy of the handle, so that settle kills the tween running now, whatever m_BellTween
        // refers to later.
        const tw::Tween swing = m_BellTween;
        auto settle = [bell, swing] {
            swing.Kill();
            if (bell) tw::LocalRotate(*bell, {0, 0, 0}, 0.5f);
        };
        // The first turn has no loops: it settles when it ends, before the swing would start.
        if (swing.Loops() == -1)
            m_BellTween.OnStepComplete(settle);
        else
            m_BellTween.OnComplete(settle);
        m_Bell->SetBool("Ring", false);
    }
    // Blocks taps on Dad and his clothes until he has reached his start position.
    m_CurrentState = State::None;

    auto dad = Characters::Dad::Instance;
    if (!dad || !m_StartPosition) {
        engine::Log::Error("FatherMissionStart: Dad or his start position is missing.");
        return;
    }
    Ref<FatherMissionStart> self(this);
    dad->SetMoveSpeed(2.5f, 1.5f).SetTarget(*m_StartPosition).Play();
    dad->OnComplete([self] {
        if (!self) return;
        self->Slide(0, 3);
        self->Say("ts_dz-9");
        // The step holds its voice: the voice holds the step only weakly.
        std::weak_ptr<FatherMissionStart> weak = self.Shared();
        if (self->m_Voice)
            self->m_Voice->OnComplete([weak] {
                Ref<FatherMissionStart> step(weak.lock());
                // The reminder is armed only after Dad has finished speaking, and only if the
                // player has not already taken everything off by then.
                if (step && step->m_CurrentState == State::Undress) step->RestartHelp();
            });
        // Toggles the door back behind Dad through ChangeState, so no second OnDoorOpened is sent.
        if (self->m_RightDoor) self->m_RightDoor->ChangeState();
        self->m_CurrentState = State::Undress;
        if (WishCloud::instance) {
            WishCloud::instance->Show();
            WishCloud::instance->ShowElement(0, 0);
        }
    });
}

void FatherMissionStart::TapFather() {
    if (m_CurrentState != State::Undress || m_FatherClothes.empty()) return;
    if (auto piece = m_FatherClothes.front()) Undress(*piece);
}

void FatherMissionStart::TapClothes(FatherClothes& piece) {
    if (m_CurrentState != State::Undress) return;
    // A clicked piece counts only while it is still listed: one that has already been taken off,
    // or that this step does not own, is ignored.
    if (std::find(m_FatherClothes.begin(), m_FatherClothes.end(), Ref<FatherClothes>(&piece)) ==
        m_FatherClothes.end())
        return;
    Undress(piece);
}

void FatherMissionStart::Undress(FatherClothes& piece) {
    RestartHelp();
    MoveClothesInPosition(piece);
}

void FatherMissionStart::MoveClothesInPosition(FatherClothes& piece) {
    // One piece at a time. The flag stays down until MoveClotherInPosition runs, so a second tap
    // during a give animation can neither start another animation nor remove another piece.
    if (!m_CanUse) return;
    m_CanUse = false;
    auto dad = Characters::Dad::Instance;
    LayerController::SetOrderInLayer(piece.GetSceneObject(), 100, LayerController::LayerDirection::Min);
    if (dynamic_cast<FatherBoots*>(&piece) && dad) SetCostume(*dad, m_IndexFatherSkinWithoutBoots);
    // Removed before the flight, so the emptiness test in MoveClotherInPosition counts this piece
    // as gone. With two pieces, the first leaves one and gets a random remark; the second leaves
    // none and moves on to the slippers.
    m_FatherClothes.erase(
        std::remove(m_FatherClothes.begin(), m_FatherClothes.end(), Ref<FatherClothes>(&piece)),
        m_FatherClothes.end());
    piece.HideSpriteInCloud();

    Ref<FatherMissionStart> self(this);
    Ref<FatherClothes> ref(&piece);
    auto fly = [self, ref] {
        if (self && ref) self->MoveClotherInPosition(*ref);
    };
    // The give animation's event of the same name hands the piece over.
    const char* give = nullptr;
    void (Characters::Dad::*verb)() = nullptr;
    switch (piece.PositionOnFather()) {
        case FatherClothes::PositionsOnFather::Head:
            give = "GiveHat", verb = &Characters::Dad::GiveHat;
            break;
        case FatherClothes::PositionsOnFather::LeftHand:
            give = "GiveLeftHand", verb = &Characters::Dad::GiveLeftHand;
            break;
        case FatherClothes::PositionsOnFather::RightHand:
            give = "GiveRightHand", verb = &Characters::Dad::GiveRightHand;
            break;
        // Boots are not handed over by an animation: give stays null and the piece flies at once.
        case FatherClothes::PositionsOnFather::Leg:
            break;
    }
    // The piece also flies directly when Dad or his event handler is missing; otherwise nothing
    // would ever raise m_CanUse again.
    if (!give || !dad || !dad->AnimationEventHandler) {
        fly();
        return;
    }
    // Registered before the animation starts, so its event cannot pass unheard.
    dad->AnimationEventHandler->AddEventOnceExecution(give, engine::Action<>(fly));
    ((*dad).*verb)();
}

// Second half of taking a piece off, reached from the give event or directly. It frees the next
// tap, sends the piece off and decides whether the undressing is over.
void FatherMissionStart::MoveClotherInPosition(FatherClothes& piece) {
    m_CanUse = true;
    auto& t = piece.GetTransform();
    // Detached from its parent, so that the parent's movement cannot drag the piece along during
    // its flight.
    t.SetParent(nullptr, true);
    auto flight = piece.MoveOnPosition();
    t.SetEulerAngles({0, 0, 0});
    Ref<FatherMissionStart> self(this);
    Ref<FatherClothes> ref(&piece);
    if (flight.IsActive())
        flight.OnWaypointChange([self, ref](int waypoint) {
            if (waypoint != 2 || !self || !ref) return;
            // Each piece takes the next order when it reaches this waypoint: from the default -89,
            // the first gets -89, the second -88, the third -87, so no two share a value.
            LayerController::SetOrderInLayer(ref->GetSceneObject(), self->m_IndexOrderInLayerClothes++,
                                             LayerController::LayerDirection::Min);
        });

    if (!m_FatherClothes.empty()) {
        Say(engine::Random::Value() > 0.5f ? "ts_dz-10" : "ts_dz-11");
        return;
    }
    DisableHelperCoroutine();
    Say("ts_dz-12");
    m_CurrentState = State::SubmitSlippers;
    if (m_LeftDoorCompartmentWardrobe && m_RightDoorCompartmentWardrobe)
        tw::MoveX(*m_LeftDoorCompartmentWardrobe, m_RightDoorCompartmentWardrobe->Position().x, 1);
    if (WishCloud::instance) WishCloud::instance->ShowNextElement(0);
}

void FatherMissionStart::TapSlippers(Slippers& slippers) {
    if (m_CurrentState != State::SubmitSlippers) return;
    if (WishCloud::instance) WishCloud::instance->Hide();
    // Cleared before the flight, so a second tap on the slippers is ignored.
    m_CurrentState = State::None;
    LayerController::SetOrderInLayer(slippers.GetSceneObject(), 7, LayerController::LayerDirection::Min);
    Ref<FatherMissionStart> self(this);
    Ref<Slippers> ref(&slippers);
    auto landed = [self, ref] {
        if (!self || !ref) return;
        auto dad = Characters::Dad::Instance;
        const int skin = ref->IndexFatherSkin();
        if (dad) SetCostume(*dad, skin);
        // The living room reads this value to dress Dad in the same slippers.
        Zell::BufferManager::SetVar<int>("FatherSlippers", skin);
        ref->GetSceneObject().SetActive(false);
        // Toggled here and again when Dad arrives, so the door ends in the state it started in.
        if (self->m_LeftDoor) self->m_LeftDoor->ChangeState();
        self->Slide(-10, 5);
        if (!dad || !self->m_EndPosition) {
            engine::Log::Error("FatherMissionStart: Dad or his end position is missing.");
            return;
        }
        dad->SetTarget(*self->m_EndPosition).Play();
        dad->OnComplete([self] {
            if (!self) return;
            if (self->m_LeftDoor) self->m_LeftDoor->ChangeState();
            self->m_Pending = tw::DelayedCall(1.5f, [self] {
                if (self && self->GetSceneObject().ActiveInHierarchy()) self->End();
            });
        });
    };
    auto flight = slippers.MoveOnPosition();
    // Without a trajectory the landing runs at once, so Dad still gets his slippers and leaves.
    if (flight.IsActive())
        flight.OnComplete(landed);
    else
        landed();
}
