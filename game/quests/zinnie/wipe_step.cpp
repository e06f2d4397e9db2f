/*
 * Runs the last bathroom step as a chain of tweens, walks and animation events. Each wanted item
 * picked by the player is taken, shown in her limb, used for wiping and put back; once the
 * controller has no current item left, GoToBed changes her behind the curtain and walks her to her
 * last spot. There the state becomes TurnOff and the light switch starts taking clicks. LightOff
 * dims the room, and the OnLightOff event ends the step. Every delayed callback tests its Ref
 * again, because the component may be gone by the time it runs.
 */
#include "game/quests/zinnie/wipe_step.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/particles.h"
#include "engine/store/key_value_store.h"
#include "engine/tween/shortcuts.h"
#include "framework/ads/ads_manager.h"
#include "game/frame/animation_events.h"
#include "game/frame/camera_zoomer.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/layer_controller.h"
#include "game/frame/light_switch.h"
#include "game/frame/transform_utils.h"
#include "game/quests/zinnie/bath_common.h"
#include "game/quests/zinnie/bath_items.h"
#include "game/quests/zinnie/curtain.h"
#include "game/tutorials/hints.h"
#include "game/widgets/small_widgets.h"
#include "game/widgets/wish_cloud.h"

ENGINE_COMPONENT(ZinnieMissionWipe, "ZinnieMissionWipe");
ENGINE_METHOD(ZinnieMissionWipe, LightOff);

namespace tw = engine::tween;
using Zinnie = Characters::Zinnie;

void ZinnieMissionWipe::Fields(engine::FieldVisitor& v) {
    v("m_TransformToGo", m_TransformToGo);
    v("m_TransformToWipe", m_TransformToWipe);
    v("m_BlobPatricle", m_BlobPatricle);
    v("m_BathCurtain", m_BathCurtain);
    v("m_TimeDelayForHelp", m_TimeDelayForHelp);
    v("m_Switch", m_Switch);
    v("m_SwitchOffHelper", m_SwitchOffHelper);
}

// The markers are read once, so moving them later does not change her route. A marker that is not
// set leaves its position at the default.
void ZinnieMissionWipe::Awake() {
    if (m_TransformToGo) m_PositionToGo = {m_TransformToGo->Position().x, m_TransformToGo->Position().y};
    if (m_TransformToWipe) m_PositionToWipe = {m_TransformToWipe->Position().x, m_TransformToWipe->Position().y};
}

void ZinnieMissionWipe::OnEnable() {
    MissionBase::OnEnable();
    // Listeners are registered under this component and removed the same way in OnDisable; the Ref
    // covers a call that comes after it is gone.
    engine::Ref<ZinnieMissionWipe> self(this);
    EventAggregator::AddListener<EventsContainer::OnPickInteractiveItem>(this, [self](const auto& e) {
        if (self) self->PickInteractiveItem(e);
    });
    EventAggregator::AddListener<EventsContainer::OnLightOff>(this, [self](const auto& e) {
        if (self) self->EndQuest(e);
    });
}

void ZinnieMissionWipe::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnPickInteractiveItem>(this);
    EventAggregator::RemoveListener<EventsContainer::OnLightOff>(this);
}

void ZinnieMissionWipe::Mission() {
    if (auto cloud = WishCloud::instance) {
        cloud->Show();
        cloud->ShowElement(3, 0);
    }
    if (auto controller = InteractiveItemsController::instance)
        if (auto item = controller->CurrentInteractiveItem()) item->SetEnabled(true);
    // Starts out false, so items picked before the step begins are ignored.
    m_CanUse = true;
    ZinnieBath::SayLine(m_Voice, "ts_dz-56");
    ReloadCoroutine(ZinnieBath::HintWantedItem(m_TimeDelayForHelp));
    if (m_BlobPatricle) m_BlobPatricle->Play();
}

// Loops until the coroutine is stopped or replaced. The wait comes first, so with the default of
// 10 the finger and the line come at 10, 20, 30 seconds and so on.
engine::Routine ZinnieMissionWipe::LampHelpTimer() {
    while (true) {
        co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
        if (m_Switch) FingerHelper::Show(0, m_Switch->GetTransform().Position(), 45, 1);
        ZinnieBath::SayLine(m_Voice, "ts_dz-21");
    }
}

void ZinnieMissionWipe::PickInteractiveItem(const EventsContainer::OnPickInteractiveItem& e) {
    // One item at a time: m_CanUse is false from an accepted pick until that item is back in its
    // place.
    if (m_CurrentState != State::Wipe || !m_CanUse || !e.Value) return;
    // Comes before m_CanUse is cleared, so picking the wrong item does not block the next try.
    if (!ZinnieBath::IsWanted(e.Value)) return;
    engine::Ref<InteractiveItem> item = e.Value;
    m_CanUse = false;
    ZinnieBath::HandOver(*this, item, m_TimeDelayForHelp);
    engine::Ref<ZinnieMissionWipe> self(this);
    ZinnieBath::Then(TransformUtils::TakeItem(*item, 0.5f, true, 0.3f, 2000), [self, item] {
        auto controller = InteractiveItemsController::instance;
        auto zinnie = Zinnie::instance;
        if (!self || !item || !controller || !zinnie) return;
        // No current item after the hand-over means the list is used up. This pick then leads
        // straight to GoToBed without any wiping, and m_CanUse stays false, so no more picks are
        // taken.
        if (!controller->CurrentInteractiveItem()) {
            self->GoToBed();
            return;
        }
        LayerController::SetOrderInLayer(item->GetSceneObject(), -86, LayerController::LayerDirection::Min);
        item->GetTransform().SetLocalEulerAngles({0, 0, item->Angle});
        auto limb = zinnie->GetLimb(item->Limb);
        if (!limb) return;
        ZinnieBath::Then(TransformUtils::ShowInLimb(*item, *limb, 0.25f, item->ScaleInHand), [self, item] {
            auto zinnie = Zinnie::instance;
            if (!self || !item || !zinnie) return;
            if (self->m_BlobPatricle) self->m_BlobPatricle->Stop();
            zinnie->SetTowel();
            // Set a second time, now that the item has been shown in the limb, so it is held at
            // its own Angle there as well.
            item->GetTransform().SetLocalEulerAngles({0, 0, item->Angle});
            if (!zinnie->AnimationEventHandler) return;
            // The wiping lasts as long as its animation: the item goes back only when the
            // animation raises EndWiping. The handler is registered for a single run, so the next
            // item registers its own.
            zinnie->AnimationEventHandler->AddEventOnceExecution("EndWiping", engine::Action<>([self, item] {
                if (!self || !item) return;
                ZinnieBath::Then(TransformUtils::PutItemToPos(*item, item->DefaultPosition, item->StartRotation, 0.5f, true, 0.3f), [self, item] {
                        if (!self || !item) return;
                        // Undoes the order of -86 given when the item was taken, and only after it
                        // has travelled back, so its layer does not change on the way.
                        LayerController::SetInitialParams(item->GetSceneObject());
                        ZinnieBath::Then(TransformUtils::ShowInPos(*item, 0.25f), [self] {
                            if (!self) return;
                            if (auto cloud = WishCloud::instance) cloud->ShowNextElement(3);
                            // Picks open again only here, with the item visible in its place;
                            // opened earlier, a second pick could run into the first one's tweens.
                            self->m_CanUse = true;
                            ZinnieBath::SayLine(self->m_Voice, "ts_dz-57");
                        });
                    });
            }));
        });
    });
}

// Counted from the call, she is joyful at once, the curtain closes at 1.5 s, and at 3 s she
// changes skin and starts walking. From there the steps follow the end of each walk, with one more
// 1.5 s pause after the curtain opens.
void ZinnieMissionWipe::GoToBed() {
    if (auto cloud = WishCloud::instance) cloud->Hide();
    if (auto z = Zinnie::instance) z->SetJoy();
    engine::Ref<ZinnieMissionWipe> self(this);
    tw::DelayedCall(1.5f, [self] {
        if (!self) return;
        if (self->m_BathCurtain) self->m_BathCurtain->Close();
        tw::DelayedCall(1.5f, [self] {
            if (!self) return;
            // Order and skin change only 1.5 s after the curtain was told to close, so that the
            // swap happens behind it.
            ZinnieBath::SetOrder(0);
            if (auto z = Zinnie::instance) z->SetSkin(0);
            ZinnieBath::WalkTo(self->m_PositionToWipe, [self] {
                if (!self) return;
                if (auto z = Zinnie::instance) z->FlipCharacter();
                if (self->m_BathCurtain) self->m_BathCurtain->Open();
                tw::DelayedCall(1.5f, [self] {
                    if (!self) return;
                    ZinnieBath::SetOrder(20);
                    if (auto zoomer = CameraZoomer::instance) zoomer->ZoomCameraToPosition(6, {2, 0}, 2, true, false);
                    Zell::AdsManager::ShowSmallBanner();
                    // Drops the help coroutine left from the item stage; the lamp reminder takes
                    // its place when she arrives.
                    self->DisableHelperCoroutine();
                    // A point beside the wiping spot, passed on the way to the last one: from (4,
                    // -2) she goes to (7, -3).
                    const engine::Vector2 out{self->m_PositionToWipe.x + 3, self->m_PositionToWipe.y - 1};
                    ZinnieBath::WalkTo(out, [self] {
                        if (!self) return;
                        ZinnieBath::SayLine(self->m_Voice, "ts_dz-58");
                        ZinnieBath::WalkTo(self->m_PositionToGo, [self] {
                            if (!self) return;
                            // Written only when she has reached the last spot, so leaving during
                            // the walk does not set the flag.
                            engine::Store().SetInt("ZinnieSleep", 1);
                            ZinnieBath::SayLine(self->m_Voice, "ts_dz-32");
                            // Set before the switch takes clicks, because LightOff returns at once
                            // in any other state.
                            self->m_CurrentState = State::TurnOff;
                            self->ReloadCoroutine(self->LampHelpTimer());
                            if (self->m_Switch) self->m_Switch->SetClick(true);
                            if (self->m_SwitchOffHelper) self->m_SwitchOffHelper->Helper();
                        });
                    });
                });
            });
        });
    });
}

// Leaving TurnOff is what makes a second call do nothing. It does not end the step itself; that
// waits for the OnLightOff event.
void ZinnieMissionWipe::LightOff() {
    if (m_CurrentState != State::TurnOff) return;
    // Once: the room dims a single time and the switch takes no more taps.
    m_CurrentState = State::Wipe;
    // The state is Wipe again, so this flag is what keeps PickInteractiveItem from accepting items
    // now.
    m_CanUse = false;
    if (m_Switch) m_Switch->SetClick(false);
    FingerHelper::Hide();
    if (auto lamp = LampLightControl::instance) lamp->DisableLight();
}

// Checks no state: an OnLightOff event that arrives while the component is enabled ends the step.
void ZinnieMissionWipe::EndQuest(const EventsContainer::OnLightOff&) { End(); }
