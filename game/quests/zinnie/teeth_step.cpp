/*
 * Runs the washbasin step as a chain of events, tweens and animation callbacks, and drives the
 * mirror image from the same character state. Mission walks Zinnie to the washbasin and offers a
 * panel; TapGame then starts the cleaning directly or after the toilet game. Picked items pass
 * through PickInteractiveItem, which hands them over, plays the queued reactions and reopens
 * picking through m_CanUse. The ending comes from StateChanged, when brushing gives way to
 * standing with her back turned. The step and the mirror both listen to the same OnStateChanged.
 */
#include "game/quests/zinnie/teeth_step.h"

#include "engine/anim/animator.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "framework/ads/ads_manager.h"
#include "game/frame/animation_events.h"
#include "game/frame/camera_zoomer.h"
#include "game/frame/characters.h"
#include "game/frame/coroutine_extensions.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/fsm.h"
#include "game/frame/layer_controller.h"
#include "game/frame/transform_utils.h"
#include "game/quests/zinnie/bath_common.h"
#include "game/quests/zinnie/bath_items.h"
#include "game/widgets/wish_cloud.h"

ENGINE_COMPONENT(ZinnieMissionTeethCleaning, "ZinnieMissionTeethCleaning");
ENGINE_COMPONENT(ZinnieInMirror, "ZinnieInMirror");
ENGINE_METHOD(ZinnieMissionTeethCleaning, StartTeathCleaning);

namespace tw = engine::tween;
using Zinnie = Characters::Zinnie;

// ---- the step ----

void ZinnieMissionTeethCleaning::Fields(engine::FieldVisitor& v) {
    v("m_Washbasin", m_Washbasin);
    v("m_NearCurtain", m_NearCurtain);
    v("m_TimeDelayForHelp", m_TimeDelayForHelp);
    v("m_Background", m_Background);
    v("m_PanelPlayBathroom", m_PanelPlayBathroom);
}

void ZinnieMissionTeethCleaning::Awake() {
    // Positions are read once here, so moving the washbasin or the curtain later doesn't change
    // the walk targets. She stops 2 units below the washbasin: one at (1, 3) gives the target (1,
    // 1).
    if (m_Washbasin) m_WashbasinPosition = {m_Washbasin->Position().x, m_Washbasin->Position().y - 2};
    if (m_NearCurtain) m_CurtainPosition = {m_NearCurtain->Position().x, m_NearCurtain->Position().y};
    // Reactions wait in playing order and NextReaction takes them from the front. Over four picks
    // that leave 3, 2, 1 and 0 items, soap goes with the first, towel with the second, nothing
    // with the third, and toothpaste and cleaning both with the last. A change to the item list
    // needs a matching change here.
    m_ZinnieActions = {
        [] { if (auto z = Zinnie::instance) z->SetSoapBack(); },
        [] { if (auto z = Zinnie::instance) z->SetTowelBack(); },
        [] { if (auto z = Zinnie::instance) z->SetToothPasteBack(); },
        [] { if (auto z = Zinnie::instance) z->SetToothCleanBack(); },
    };
}

void ZinnieMissionTeethCleaning::OnEnable() {
    MissionBase::OnEnable();
    engine::Ref<ZinnieMissionTeethCleaning> self(this);
    // The callbacks capture a Ref rather than a bare pointer and test it when they run, so one
    // that outlives the component does nothing. The tween callbacks below follow the same rule.
    EventAggregator::AddListener<EventsContainer::OnPickInteractiveItem>(this, [self](const auto& e) {
        if (self) self->PickInteractiveItem(e);
    });
    EventAggregator::AddListener<EventsContainer::OnTapPlayButton>(this, [self](const auto& e) {
        if (self) self->TapGame(e);
    });
    auto zinnie = Zinnie::instance;
    // Zinnie must exist by the time the step is enabled: the walk to the curtain and End are
    // reached through this listener.
    if (zinnie && zinnie->StateViewer) {
        m_StateListener = engine::Action<>([self] {
            if (self) self->StateChanged();
        });
        zinnie->StateViewer->OnStateChanged.AddListener(m_StateListener);
    }
}

void ZinnieMissionTeethCleaning::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnPickInteractiveItem>(this);
    EventAggregator::RemoveListener<EventsContainer::OnTapPlayButton>(this);
    // Every listener goes, the mirror's too: after this step the mirror stays as it is.
    auto zinnie = Zinnie::instance;
    if (zinnie && zinnie->StateViewer) zinnie->StateViewer->OnStateChanged.RemoveAllListeners();
    m_StateListener = {};
}

void ZinnieMissionTeethCleaning::Mission() {
    ZinnieBath::SetOrder(20);
    ZinnieBath::SayLine(m_Voice, "ts_dz-33");
    // The flag starts out true, so it is cleared here; picks are ignored until StartTeathCleaning
    // sets it.
    m_CanUse = false;
    ZinnieBath::CameraToBorder(m_Background.Get(), m_WashbasinPosition, 2);
    auto zinnie = Zinnie::instance;
    if (!zinnie) return;
    zinnie->SetMoveSpeed(3, 2);
    engine::Ref<ZinnieMissionTeethCleaning> self(this);
    ZinnieBath::WalkTo(m_WashbasinPosition, [self] {
        if (!self) return;
        // The handle is kept so that TapGame can cancel the call. A choice made within 2.2 seconds
        // of her arrival would otherwise be followed by the panel coming up and the line being
        // spoken over the game.
        self->m_VoiceTween = tw::DelayedCall(2.2f, [self] {
            if (!self) return;
            if (self->m_PanelPlayBathroom) self->m_PanelPlayBathroom->Show();
            ZinnieBath::SayLine(self->m_Voice, "ts_dz-49");
        });
    });
}

// Handles two button types: None starts the cleaning at once, WC plays the toilet game first and
// starts the cleaning when that completes. Other types are dropped before anything changes.
void ZinnieMissionTeethCleaning::TapGame(const EventsContainer::OnTapPlayButton& e) {
    if (!e.Value) return;
    const auto type = e.Value->TypeGame();
    if (type != ButtonPlay::Game::None && type != ButtonPlay::Game::WC) return;
    m_VoiceTween.Kill();
    auto backAndTurn = [] {
        if (auto z = Zinnie::instance) {
            z->SetBack(true);
            z->FlipCharacter();
        }
    };
    if (type == ButtonPlay::Game::None) {
        if (m_PanelPlayBathroom) m_PanelPlayBathroom->Hide();
        StartTeathCleaning();
        backAndTurn();
        return;
    }
    // While this is WC, PickInteractiveItem refuses items; StartTeathCleaning puts it back to
    // None.
    m_TypeGame = ButtonPlay::Game::WC;
    if (m_PanelPlayBathroom) m_PanelPlayBathroom->Hide();
    auto wc = GameWC::instance;
    if (!wc) return;
    engine::Ref<ZinnieMissionTeethCleaning> self(this);
    wc->Play();
    wc->m_OnComplete = engine::Action<>([self, backAndTurn] {
        if (!self) return;
        self->StartTeathCleaning();
        backAndTurn();
    });
}

// Opens the picking phase for both branches of TapGame. It releases the two locks that
// PickInteractiveItem tests, m_TypeGame and m_CanUse, enables the current item and loads the hint
// for it.
void ZinnieMissionTeethCleaning::StartTeathCleaning() {
    m_TypeGame = ButtonPlay::Game::None;
    if (auto controller = InteractiveItemsController::instance)
        if (auto item = controller->CurrentInteractiveItem()) item->SetEnabled(true);
    if (auto cloud = WishCloud::instance) {
        cloud->ShowElement(0, 0);
        cloud->Show();
    }
    m_CanUse = true;
    ZinnieBath::SayLine(m_Voice, "ts_dz-34");
    ReloadCoroutine(ZinnieBath::HintWantedItem(m_TimeDelayForHelp));
}

void ZinnieMissionTeethCleaning::NextReaction() {
    if (m_ZinnieActions.empty()) return;
    // Copied out before the erase, which would destroy or overwrite the stored function while it
    // is still needed.
    auto reaction = m_ZinnieActions.front();
    m_ZinnieActions.erase(m_ZinnieActions.begin());
    reaction();
}

// Takes one wanted item through a chain: taken, shown in a limb, then a branch on the count n of
// items left. Above 1, a reaction plays and the item goes back after 2 seconds. At 1, the item is
// kept and the next is awaited. At 0, two reactions play, the second being the brushing. m_CanUse
// is cleared first, so a second pick can't start while the chain is busy with this one.
void ZinnieMissionTeethCleaning::PickInteractiveItem(const EventsContainer::OnPickInteractiveItem& e) {
    if (!m_CanUse || m_TypeGame != ButtonPlay::Game::None || !e.Value) return;
    if (!Zinnie::instance || !ZinnieBath::IsWanted(e.Value)) return;
    engine::Ref<InteractiveItem> item = e.Value;
    if (auto cloud = WishCloud::instance) cloud->Hide();
    m_CanUse = false;
    ZinnieBath::HandOver(*this, item, m_TimeDelayForHelp);
    engine::Ref<ZinnieMissionTeethCleaning> self(this);
    ZinnieBath::Then(TransformUtils::TakeItem(*item, 0.5f, true, 0.3f, 2000), [self, item] {
        auto zinnie = Zinnie::instance;
        if (!self || !item || !zinnie) return;
        // The item is sorted one step below the right hand, so that the hand covers it: a hand at
        // order 12 puts the item at 11. Without a hand renderer the base is 0 and the item gets
        // -1.
        int handOrder = 0;
        if (auto hand = zinnie->GetSpriteRenderer(Character::Limbs::RightHand)) handOrder = hand->SortingOrder();
        LayerController::SetOrderInLayer(item->GetSceneObject(), handOrder - 1, LayerController::LayerDirection::Min);
        item->GetTransform().SetLocalEulerAngles({0, 0, item->Angle});
        auto limb = zinnie->GetLimb(item->Limb);
        if (!limb) return;
        ZinnieBath::Then(TransformUtils::ShowInLimb(*item, *limb, 0.25f, 1), [self, item] {
            if (!self || !item) return;
            auto controller = InteractiveItemsController::instance;
            auto zinnie = Zinnie::instance;
            if (!controller || !zinnie) return;
            const int n = controller->CountCurrentPhaseInteractiveItem();
            // The last two items are used together, so the next to last isn't returned yet. It is
            // remembered for ToothCleaned to put back, no reaction is taken from the queue, and
            // picking reopens right away.
            if (n == 1) {
                self->m_TMPInteractiveItem = item;
                if (auto cloud = WishCloud::instance) {
                    cloud->ShowNextElement(0);
                    cloud->Show();
                }
                self->m_CanUse = true;
                if (!item->PlayVoice().empty()) ZinnieBath::SayLine(self->m_Voice, item->PlayVoice());
                CoroutineExtensions::DelayedCall(*self, 1, [] {
                    if (auto c = InteractiveItemsController::instance)
                        if (auto next = c->CurrentInteractiveItem()) next->SetEnabled(true);
                });
                return;
            }
            // Registered before NextReaction starts the toothpaste reaction, so the animation
            // event can't come ahead of its listener. The name is a key and has to keep this
            // spelling.
            if (n == 0 && zinnie->AnimationEventHandler) {
                zinnie->AnimationEventHandler->AddEventOnceExecution("ApplyedPaste", engine::Action<>([self, item] {
                    if (self && item) self->ReturnToStartPosition(*item);
                }));
            }
            self->NextReaction();
            tw::DelayedCall(2, [self, item] {
                auto controller = InteractiveItemsController::instance;
                if (!self || !item || !controller) return;
                // The count is read afresh after the 2 seconds instead of reusing n. If items are
                // left, this one goes home and picking reopens at the end of
                // ReturnToStartPosition.
                if (controller->CountCurrentPhaseInteractiveItem() != 0) {
                    CoroutineExtensions::DelayedCall(*self, 1, [] {
                        if (auto c = InteractiveItemsController::instance)
                            if (auto next = c->CurrentInteractiveItem()) next->SetEnabled(true);
                    });
                    if (auto cloud = WishCloud::instance) {
                        cloud->ShowNextElement(0);
                        cloud->Show();
                    }
                    if (!item->PlayVoice().empty()) ZinnieBath::SayLine(self->m_Voice, item->PlayVoice());
                    self->ReturnToStartPosition(*item);
                    return;
                }
                // The last pick takes a second reaction from the queue, the cleaning itself. The
                // spoken line is stopped before m_Voice is overwritten with the brushing sound,
                // because afterwards it could no longer be reached through that handle.
                self->NextReaction();
                ZinnieBath::StopLine(self->m_Voice);
                self->m_Voice = ZinnieBath::Effect("brush");
                auto zinnie = Zinnie::instance;
                if (!zinnie || !zinnie->AnimationEventHandler) return;
                // The item kept since the next to last pick goes home here. The last one is sent
                // back by ApplyedPaste and just supplies its voice line.
                zinnie->AnimationEventHandler->AddEventOnceExecution("ToothCleaned", engine::Action<>([self, item] {
                    if (!self) return;
                    if (self->m_TMPInteractiveItem) self->ReturnToStartPosition(*self->m_TMPInteractiveItem);
                    if (item && !item->PlayVoice().empty()) ZinnieBath::SayLine(self->m_Voice, item->PlayVoice());
                }));
            });
        });
    });
}

// Sends an item home in two stages and unlocks picking after the second. The layer order given to
// it for her hand is reset in between, once it has arrived.
void ZinnieMissionTeethCleaning::ReturnToStartPosition(InteractiveItem& item) {
    engine::Ref<ZinnieMissionTeethCleaning> self(this);
    engine::Ref<InteractiveItem> ref(&item);
    ZinnieBath::Then(TransformUtils::PutItemToPos(item, item.DefaultPosition, item.StartRotation, 0.5f, true, 0.3f), [self, ref] {
            if (!ref) return;
            LayerController::SetInitialParams(ref->GetSceneObject());
            ZinnieBath::Then(TransformUtils::ShowInPos(*ref, 0.25f), [self] {
                if (self) self->m_CanUse = true;
            });
        });
}

// Reacts to one transition, ToothClean to IdleBack. IdleBack reached from another state, for
// example from SoapBack, is ignored. m_Ending keeps a repeat from scheduling the walk and End
// twice.
void ZinnieMissionTeethCleaning::StateChanged() {
    auto zinnie = Zinnie::instance;
    if (m_Ending || !zinnie || !zinnie->StateViewer) return;
    const auto prev = zinnie->StateViewer->GetPrevState<Enums::ZinnieState>();
    const auto now = zinnie->StateViewer->GetState<Enums::ZinnieState>();
    if (prev != Enums::ZinnieState::ToothClean || now != Enums::ZinnieState::IdleBack) return;
    m_Ending = true;
    engine::Ref<ZinnieMissionTeethCleaning> self(this);
    tw::DelayedCall(2, [self] {
        if (!self) return;
        // The hint is stopped before she leaves, so it can't come up during the walk.
        self->DisableHelperCoroutine();
        if (auto z = Zinnie::instance) z->SetBack(false);
        Zell::AdsManager::HideSmallBanner();
        if (auto zoomer = CameraZoomer::instance) zoomer->ZoomCameraToPosition(4.7f, {-4.5f, 0.6f}, 2, true, true);
        ZinnieBath::WalkTo(self->m_CurtainPosition, [self] {
            if (self) self->End();
        });
    });
}

// ---- the mirror ----

void ZinnieInMirror::Fields(engine::FieldVisitor& v) {
    v("m_Zinnie", m_Zinnie);
    v("m_ZinnieRoot", m_ZinnieRoot);
    v("m_Root", m_Root);
    v("m_Animator", m_Animator);
    v("m_Offset", m_Offset);
}

void ZinnieInMirror::Start() {
    // m_Zinnie has to be linked with its StateViewer by now; otherwise the image follows her
    // position but not her states.
    if (!m_Zinnie || !m_Zinnie->StateViewer) return;
    engine::Ref<ZinnieInMirror> self(this);
    m_Zinnie->StateViewer->OnStateChanged.AddListener(engine::Action<>([self] {
        if (self) self->StateChanged();
    }));
}

void ZinnieInMirror::OnDisable() {
    if (m_Zinnie && m_Zinnie->StateViewer) m_Zinnie->StateViewer->OnStateChanged.RemoveAllListeners();
}

void ZinnieInMirror::Update() {
    if (!m_Zinnie) return;
    auto p = m_Zinnie->GetTransform().Position();
    // With an offset of 0.37, Zinnie at y 1 puts the image at y 1.37. The scale copied below
    // carries over a change on her root, such as a flipped sign.
    p.y += m_Offset;
    GetTransform().SetPosition(p);
    if (m_Root && m_ZinnieRoot) m_Root->SetLocalScale(m_ZinnieRoot->LocalScale());
}

void ZinnieInMirror::SetIdle(int value) {
    if (m_Animator) m_Animator->SetInteger("IdleValue", value);
}

// Starting to walk clears the idle pose; stopping leaves it alone, so the caller sets one next, as
// StateChanged does.
void ZinnieInMirror::Walk(bool value) {
    if (value) SetIdle(-1);
    if (m_Animator) m_Animator->SetBool("Walk", value);
}

void ZinnieInMirror::Fire(const char* trigger) {
    // -1 lies outside the 0 to 2 that StateChanged uses for idle poses, so none of them is
    // selected when the trigger is set.
    SetIdle(-1);
    if (m_Animator) m_Animator->SetTrigger(trigger);
}

void ZinnieInMirror::ApplyToothPaste() { Fire("ApplyToothPaste"); }
void ZinnieInMirror::ToothClean() { Fire("ToothClean"); }
void ZinnieInMirror::SoapBack() { Fire("SoapBack"); }
void ZinnieInMirror::TowelBack() { Fire("TowelBack"); }

// Translates her state into animator parameters: IdleBack, for example, gives Walk false and then
// IdleValue 2. States without a case leave the animator as it was.
void ZinnieInMirror::StateChanged() {
    if (!m_Zinnie || !m_Zinnie->StateViewer) return;
    using S = Enums::ZinnieState;
    switch (m_Zinnie->StateViewer->GetState<S>()) {
        case S::Idle: Walk(false), SetIdle(0); break;
        case S::IdleBack: Walk(false), SetIdle(2); break;
        case S::IdleBath: Walk(false), SetIdle(1); break;
        case S::Walk: Walk(true); break;
        case S::ToothClean: ToothClean(); break;
        case S::ApplyToothPaste: ApplyToothPaste(); break;
        case S::TowelBack: TowelBack(); break;
        case S::SoapBack: SoapBack(); break;
        default: break;
    }
}
