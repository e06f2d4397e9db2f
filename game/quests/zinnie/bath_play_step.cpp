/*
 * Runs the bathroom play step, where the player picks either the bubble game or bath toys from a
 * panel and both fill the same progress bar. Toys and step talk through events: the step announces
 * the wanted toy, that toy becomes draggable, and dropping it reports back to PickToys. m_TypeGame
 * decides whether a dropped toy counts, and m_CanUse blocks further drops while one is being
 * played with. A full bar leads to ProgressComplete, which clears the screen and ends the step.
 */
#include "game/quests/zinnie/bath_play_step.h"

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/random.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "game/frame/animation_events.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/layer_controller.h"
#include "game/frame/transform_utils.h"
#include "game/quests/zinnie/bath_common.h"
#include "game/quests/zinnie/bubble_game.h"
#include "game/widgets/progress_bar.h"
#include "game/widgets/timer.h"
#include "game/widgets/wish_cloud.h"

ENGINE_COMPONENT(ZiniToys, "ZiniToys");
ENGINE_COMPONENT(ZinnieMissionPlayBathroom, "ZinnieMissionPlayBathroom");
ENGINE_METHOD(ZiniToys, ShowSilhouette);

namespace tw = engine::tween;
using Activated = EventsContainer::OnZinnieMissionPlayBathroomActivated;
using Game = ButtonPlay::Game;

// ---- a bath toy ----

void ZiniToys::Fields(engine::FieldVisitor& v) {
    InteractiveItem::Fields(v);
    v("_silhouette", _silhouette);
    v("_drag", _drag);
    v("_sprite", _sprite);
}

// Not InteractiveItem's: a toy does not pulse.
void ZiniToys::OnEnable() {
    engine::Ref<ZiniToys> self(this);
    // Registered before the drag check, so a toy without a handle still hears that it is wanted.
    EventAggregator::AddListener<Activated>(this, [self](const Activated& e) {
        if (self) self->Activate(e);
    });
    if (!_drag) return;
    m_DragListeners.Add(
        *_drag,
        engine::Action<>([self] {
            if (self) self->ShowSilhouette();
        }),
        engine::Action<>([self] {
            if (self) self->Action();
        }));
}

void ZiniToys::OnDisable() {
    EventAggregator::RemoveListener<Activated>(this);
    m_DragListeners.Remove(_drag);
}

void ZiniToys::Activate(const Activated& e) {
    // Every enabled toy receives this record. The others return here with their flags untouched,
    // so activating one toy does not switch another off.
    if (e.Value.Get() != this) return;
    clickAllowed = true;
    if (_drag) _drag->m_CanDrag = true;
}

void ZiniToys::ShowSilhouette() {
    if (_silhouette) _silhouette->SetActive(true);
}

void ZiniToys::Action() {
    if (_silhouette) _silhouette->SetActive(false);
    // Readiness is dropped before the pick is reported and whether or not the step accepts it.
    // Only another Activated record for this toy makes it draggable again.
    clickAllowed = false;
    if (_drag) _drag->m_CanDrag = false;
    EventAggregator::Invoke(EventsContainer::OnPickZiniToys{engine::Ref<ZiniToys>(this)});
}

// ---- the step ----

void ZinnieMissionPlayBathroom::Fields(engine::FieldVisitor& v) {
    v("m_StepProgressPlayingToys", m_StepProgressPlayingToys);
    v("m_PanelPlayBathroom", m_PanelPlayBathroom);
    v("m_TimeDelayForHelp", m_TimeDelayForHelp);
    v("_toys", _toys);
}

void ZinnieMissionPlayBathroom::OnEnable() {
    MissionBase::OnEnable();
    engine::Ref<ZinnieMissionPlayBathroom> self(this);
    EventAggregator::AddListener<EventsContainer::OnTapPlayButton>(this, [self](const auto& e) {
        if (self) self->TapGame(e);
    });
    EventAggregator::AddListener<EventsContainer::OnPickZiniToys>(this, [self](const auto& e) {
        if (self) self->PickToys(e);
    });
    EventAggregator::AddListener<EventsContainer::OnProgressBarComplete>(this, [self](const auto& e) {
        if (self) self->ProgressComplete(e);
    });
}

void ZinnieMissionPlayBathroom::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnTapPlayButton>(this);
    EventAggregator::RemoveListener<EventsContainer::OnPickZiniToys>(this);
    EventAggregator::RemoveListener<EventsContainer::OnProgressBarComplete>(this);
}

void ZinnieMissionPlayBathroom::WantCurrentToy() {
    // The negative test has to come first, because the index is cast to an unsigned type below.
    if (_indexCurrentToy < 0 || _indexCurrentToy >= static_cast<int>(_toys.size())) return;
    auto toy = _toys[static_cast<std::size_t>(_indexCurrentToy)];
    if (!toy) return;
    if (auto cloud = WishCloud::instance)
        if (toy->Sprite()) cloud->SetNewImageForElement(toy->Sprite()->Sprite(), 2, 4);
    // Sent even when there is no cloud or no sprite: the picture is optional, but without this
    // record the toy stays locked.
    EventAggregator::Invoke(Activated{toy});
}

void ZinnieMissionPlayBathroom::Mission() {
    WantCurrentToy();
    engine::Log::Info("Invoke OnZinnieMissionPlayBathroomActivated ");
    ZinnieBath::SayLine(m_Voice, "ts_dz-49");
    if (m_PanelPlayBathroom) m_PanelPlayBathroom->Show();
}

// Speaks once per start and does not repeat. TapGame and the end of each toy's play start it
// afresh, and PickToys cancels it.
engine::Routine ZinnieMissionPlayBathroom::HelpTimer() {
    co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
    ZinnieBath::SayLine(m_Voice, "ts_dz-51");
}

void ZinnieMissionPlayBathroom::TapGame(const EventsContainer::OnTapPlayButton& e) {
    if (!e.Value) return;
    const auto type = e.Value->TypeGame();
    if (type == Game::Bubble) {
        // With this value PickToys ignores any toy dropped while the bubbles are running.
        m_TypeGame = Game::Bubble;
        if (m_PanelPlayBathroom) m_PanelPlayBathroom->Hide();
        if (auto bar = ProgressBar::instance) bar->Show(-40);
        auto game = GamePlayBubble::instance;
        if (!game) return;
        engine::Ref<ZinnieMissionPlayBathroom> self(this);
        game->Play();
        game->m_OnComplete = [self](bool won) {
            if (!self) return;
            if (won) {
                // Toy play adds its percentage divided by 100, so on that scale 1 is the whole bar
                // and a single won game fills it. Ending the step is left to ProgressComplete.
                if (auto bar = ProgressBar::instance) bar->AddProgress(1, 2);
                return;
            }
            // A lost game returns to the choice: the panel comes back, the bar goes, and None
            // makes PickToys refuse toys until a game is tapped again.
            if (self->m_PanelPlayBathroom) self->m_PanelPlayBathroom->Show();
            if (auto bar = ProgressBar::instance) bar->Hide();
            self->m_TypeGame = Game::None;
        };
        return;
    }
    // Any other type leaves the panel and the current game as they are.
    if (type != Game::Toy) return;
    m_TypeGame = Game::Toy;
    if (m_PanelPlayBathroom) m_PanelPlayBathroom->Hide();
    if (auto bar = ProgressBar::instance) bar->Show(-40);
    ZinnieBath::SayLine(m_Voice, "ts_dz-50");
    ReloadCoroutine(HelpTimer());
    if (auto cloud = WishCloud::instance) {
        cloud->Show();
        cloud->ShowNextElement(2);
    }
    // A toy dropped while the panel showed or the bubble game ran lost its
    // readiness; asking for it again keeps the play finishable.
    WantCurrentToy();
}

void ZinnieMissionPlayBathroom::PickToys(const EventsContainer::OnPickZiniToys& e) {
    // A refused drop changes nothing in the step, but the toy has already locked itself in its own
    // Action.
    if (!m_CanUse || m_TypeGame != Game::Toy || !e.Value) return;
    DisableHelperCoroutine();
    m_CanUse = false;
    engine::Ref<ZiniToys> toy = e.Value;
    engine::Ref<ZinnieMissionPlayBathroom> self(this);
    // The play is a chain in which each link starts the next: the toy is taken, Zinnie's animation
    // starts, "PlayBath" puts the toy in her hand, "EndPlayBath" sends it back, and then progress
    // is added. Time passes between links, so each one tests its Refs again and looks Zinnie up
    // anew instead of keeping her from the link before.
    ZinnieBath::Then(TransformUtils::TakeItem(*toy, 0.5f, true, 0.3f, 2000), [self, toy] {
        auto zinnie = Characters::Zinnie::instance;
        if (!self || !toy || !zinnie) return;
        // The hand has to suit the animation: SetPlay and SetPlay3 go with the left hand, SetPlay2
        // with the right. Draws of 0.8 and then 0.3 give SetPlay3 and the left hand. SetPlay2
        // comes up about half the time, the other two about a quarter each.
        const bool left = engine::Random::Value() > 0.5f;
        const float speed = engine::Random::Range(0.7f, 1.3f);
        if (left) {
            if (engine::Random::Value() > 0.5f) zinnie->SetPlay(speed);
            else zinnie->SetPlay3(speed);
        } else {
            zinnie->SetPlay2(speed);
        }
        const auto limb = left ? Character::Limbs::LeftHand : Character::Limbs::RightHand;
        if (!zinnie->AnimationEventHandler) return;
        // The toy changes hands on the animation's own event and not after a fixed time, so it
        // stays in step at any speed between 0.7 and 1.3.
        zinnie->AnimationEventHandler->AddEventOnceExecution("PlayBath", engine::Action<>([self, toy, limb] {
            auto zinnie = Characters::Zinnie::instance;
            if (!self || !toy || !zinnie) return;
            auto hand = zinnie->GetLimb(limb);
            if (!hand) return;
            LayerController::SetOrderInLayer(toy->GetSceneObject(), -83, LayerController::LayerDirection::Min);
            toy->GetTransform().SetParent(hand.Get(), true);
            toy->GetTransform().SetLocalRotation(hand->LocalRotation());
            ZinnieBath::Then(TransformUtils::ShowInLimb(*toy, *hand, 0.25f, 1), [self, toy] {
                auto zinnie = Characters::Zinnie::instance;
                if (!self || !toy || !zinnie || !zinnie->AnimationEventHandler) return;
                // Added only once the toy has appeared in the hand, so the return cannot begin
                // while that tween is still running.
                zinnie->AnimationEventHandler->AddEventOnceExecution("EndPlayBath", engine::Action<>([self, toy] {
                    if (!self || !toy) return;
                    ZinnieBath::Then(TransformUtils::PutItemToPos(*toy, toy->DefaultPosition, toy->StartRotation, 0.5f, true, 0.3f), [self, toy] {
                            if (!self || !toy) return;
                            LayerController::SetInitialParams(toy->GetSceneObject());
                            TransformUtils::ShowInPos(*toy, 0.25f);
                            auto bar = ProgressBar::instance;
                            if (!bar) return;
                            // The field is a whole percentage, so the division must be done in
                            // float: 25 adds 0.25, while integer division would add 0.
                            bar->AddProgress(static_cast<float>(self->m_StepProgressPlayingToys) / 100.0f, 2);
                            // Sums of float fractions can land just below 1, hence the margin. On
                            // a full bar m_CanUse stays false and no hint is started, so no
                            // further toy is accepted while the step ends.
                            if (bar->Progress() > 0.99f) return;
                            self->m_CanUse = true;
                            self->ReloadCoroutine(self->HelpTimer());
                            // The index stops at the last toy, which is not asked for again. Each
                            // toy is therefore played with once, and the toy count times
                            // m_StepProgressPlayingToys must reach 100 to fill the bar: five toys
                            // need 20 each.
                            if (self->_indexCurrentToy + 1 < static_cast<int>(self->_toys.size())) {
                                engine::Log::Info("_indexCurrentToy PLAY  SET NEXT IMAGE");
                                ++self->_indexCurrentToy;
                                self->WantCurrentToy();
                            }
                        });
                }));
            });
        }));
    });
}

void ZinnieMissionPlayBathroom::ProgressComplete(const EventsContainer::OnProgressBarComplete&) {
    // Stops a pending hint, which would otherwise speak after the play is over.
    DisableHelperCoroutine();
    if (auto cloud = WishCloud::instance)
        if (cloud->IsActive()) cloud->Hide();
    if (auto bar = ProgressBar::instance) bar->Hide();
    if (auto timer = Timer::instance) timer->Hide();
    engine::Ref<ZinnieMissionPlayBathroom> self(this);
    // The step may be destroyed during the 1.5 seconds, so the Ref is tested before End is called.
    tw::DelayedCall(1.5f, [self] {
        if (self) self->End();
    });
}
