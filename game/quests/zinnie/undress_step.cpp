/*
 * Plays the undressing scene as a curtain phase followed by a clothes phase. TapCurtains runs a
 * chain of delays and walks that closes the curtain, scatters the clothes and finally makes them
 * interactive. A piece then moves to its silhouette by itself and reports OnTapClothes, on which
 * TapClothes flies it to the basket and ClothesController takes it off the count. The step ends
 * when that count reaches zero. Pieces reach the mission through EventAggregator, and the mission
 * reaches the controller through its static instance, set in Awake.
 */
#include "game/quests/zinnie/undress_step.h"

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "game/frame/camera_zoomer.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/layer_controller.h"
#include "game/quests/zinnie/bath_common.h"
#include "game/quests/zinnie/curtain.h"
#include "game/tutorials/hints.h"
#include "game/widgets/wish_cloud.h"

ENGINE_COMPONENT(ZinnieClothes, "ZinnieClothes");
ENGINE_COMPONENT(ClothesController, "ClothesController");
ENGINE_COMPONENT(ZinnieMissionUndress, "ZinnieMissionUndress");
ENGINE_METHOD(ZinnieClothes, ActivateSilhouette);

engine::Ref<ClothesController> ClothesController::instance;
ENGINE_STATIC_RESET([] { ClothesController::instance.Reset(); });

namespace tw = engine::tween;
using Order = LayerController::LayerDirection;

// ---- a piece of clothing ----

void ZinnieClothes::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("_drag", _drag);
    v("_targetSilhouette", _targetSilhouette);
}

void ZinnieClothes::OnEnable() {
    if (!_drag) return;
    engine::Ref<ZinnieClothes> self(this);
    // The first callback shows the silhouette, the second runs Action just as a tap does. Since
    // Action disables the piece, the Enabled test keeps a late drag callback from running it a
    // second time.
    m_DragListeners.Add(
        *_drag,
        engine::Action<>([self] {
            if (self) self->ActivateSilhouette();
        }),
        engine::Action<>([self] {
            if (self && self->Enabled()) self->Action();
        }));
}

void ZinnieClothes::OnDisable() {
    m_DragListeners.Remove(_drag);
}

void ZinnieClothes::ActivateSilhouette() {
    if (_targetSilhouette) _targetSilhouette->SetActive(true);
}

void ZinnieClothes::SetInteract() {
    clickAllowed = true;
    if (_drag) _drag->m_CanDrag = true;
}

void ZinnieClothes::Action() {
    if (_targetSilhouette) _targetSilhouette->SetActive(false);
    if (_drag) _drag->m_CanDrag = false;
    // Without a silhouette the target is the piece's own position: it stays put for half a second
    // and is still reported.
    engine::Vector3 to = GetTransform().Position();
    if (_targetSilhouette) to = _targetSilhouette->GetTransform().Position();
    engine::Ref<ZinnieClothes> self(this);
    tw::Move(GetTransform(), to, 0.5f).OnComplete([self] {
        if (self) EventAggregator::Invoke(EventsContainer::OnTapClothes{self});
    });
    SetEnabled(false);
}

// ---- the pieces together ----

void ClothesController::Fields(engine::FieldVisitor& v) {
    v("m_Clothes", m_Clothes);
    v("m_Basket", m_Basket);
    v("m_NearBasket", m_NearBasket);
}

void ClothesController::Awake() {
    instance = engine::Ref<ClothesController>(this);
    if (m_Basket) m_BasketPosition = {m_Basket->Position().x, m_Basket->Position().y};
    m_NearBasketPosition.clear();
    // A null spot still gets an entry, the zero vector, so that index i keeps pairing piece i with
    // spot i in Fly.
    for (auto& t : m_NearBasket) m_NearBasketPosition.push_back(t ? t->Position() : engine::Vector3{});
    m_ClothesTapLeft = static_cast<int>(m_Clothes.size());
    for (auto& piece : m_Clothes)
        if (piece) piece->GetSceneObject().SetActive(false);
}

void ClothesController::ScatterClothes() {
    for (auto& piece : m_Clothes) {
        if (!piece) continue;
        piece->GetSceneObject().SetActive(true);
        piece->GetTransform().SetParent(nullptr, true);
        LayerController::SetOrderInLayer(piece->GetSceneObject(), 0, Order::Min);
    }
    StartCoroutine(Fly());
}

// Lets one frame pass after ScatterClothes has activated and detached the pieces, then starts
// their moves together. InExpo begins slowly and rushes at the end of the 1 second flight.
engine::Routine ClothesController::Fly() {
    co_yield engine::NextFrame;
    for (std::size_t i = 0; i < m_Clothes.size(); ++i) {
        if (!m_Clothes[i]) continue;
        // Fewer spots than pieces would be a scene fault: the extra pieces stay where they are.
        if (i >= m_NearBasketPosition.size()) continue;
        tw::Move(m_Clothes[i]->GetTransform(), m_NearBasketPosition[i], 1).SetEase(tw::Ease::InExpo);
    }
}

void ClothesController::SetInteractClothes() {
    for (auto& piece : m_Clothes)
        if (piece) piece->SetInteract();
}

// Hides the piece and takes it off both the list and the count. A piece that isn't listed changes
// nothing, so reporting one twice can't lower the count twice. The return right after the erase
// matters, because the iterator is invalid from then on.
void ClothesController::DisableClothes(ZinnieClothes& piece) {
    for (auto it = m_Clothes.begin(); it != m_Clothes.end(); ++it) {
        if (it->Get() != &piece) continue;
        piece.GetSceneObject().SetActive(false);
        --m_ClothesTapLeft;
        m_Clothes.erase(it);
        return;
    }
}

// ---- the step ----

void ZinnieMissionUndress::Fields(engine::FieldVisitor& v) {
    v("m_Bath", m_Bath);
    v("m_NearBath", m_NearBath);
    v("m_VoiceHelp", m_VoiceHelp);
    v("m_TimeDelayForHelp", m_TimeDelayForHelp);
}

void ZinnieMissionUndress::Awake() {
    if (m_Bath) m_BathPosition = {m_Bath->Position().x, m_Bath->Position().y};
    if (m_NearBath) m_NearBathPosition = {m_NearBath->Position().x, m_NearBath->Position().y};
}

void ZinnieMissionUndress::OnEnable() {
    MissionBase::OnEnable();
    engine::Ref<ZinnieMissionUndress> self(this);
    EventAggregator::AddListener<EventsContainer::OnTapCurtains>(this, [self](const auto& e) {
        if (self) self->TapCurtains(e);
    });
    EventAggregator::AddListener<EventsContainer::OnTapClothes>(this, [self](const auto& e) {
        if (self) self->TapClothes(e);
    });
}

void ZinnieMissionUndress::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnTapCurtains>(this);
    EventAggregator::RemoveListener<EventsContainer::OnTapClothes>(this);
}

void ZinnieMissionUndress::Mission() {
    if (auto cloud = WishCloud::instance) {
        cloud->ShowElement(1, 0);
        cloud->Show();
    }
    ReloadCoroutine(HelpTimer());
}

// Helps once per load, after the delay. The size of m_VoiceHelp tells the phases apart, since
// TapCurtains removes the front line. With two lines, the wait before the curtain is tapped shows
// the finger and plays the first; in the clothes phase one line is left, so it plays without the
// finger.
engine::Routine ZinnieMissionUndress::HelpTimer() {
    co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
    if (m_VoiceHelp.size() > 1 && m_Bath) {
        const auto p = m_Bath->Position();
        FingerHelper::Show(0, {p.x, p.y + 3, p.z}, 45, 1);
    }
    // With the list used up there is nothing left to say.
    if (!m_VoiceHelp.empty()) Zell::AudioController::PlayVoice(m_VoiceHelp.front(), 1, false);
}

// Has no state check of its own, so it turns the curtain's click off before opening it: a second
// event would drop another help line and start the whole chain again. Stages that use the
// mission's members test self first; those that work through statics go on without it.
void ZinnieMissionUndress::TapCurtains(const EventsContainer::OnTapCurtains& e) {
    if (!e.Value) return;
    FingerHelper::Hide();
    DisableHelperCoroutine();
    if (!m_VoiceHelp.empty()) m_VoiceHelp.erase(m_VoiceHelp.begin());
    engine::Ref<Curtain> curtain = e.Value;
    curtain->SetClick(false);
    curtain->Open();
    if (auto cloud = WishCloud::instance) cloud->Hide();
    engine::Ref<ZinnieMissionUndress> self(this);
    tw::DelayedCall(1, [self, curtain] {
        if (!self) return;
        if (auto zoomer = CameraZoomer::instance) zoomer->ZoomCameraToPosition(4.7f, {-0.5f, 0.6f}, 1, true, false);
        ZinnieBath::WalkTo(self->m_NearBathPosition, [self, curtain] {
            ZinnieBath::SetOrder(0);
            if (curtain) curtain->Close();
            tw::DelayedCall(2, [self, curtain] {
                ZinnieBath::SetOrder(-99);
                if (auto clothes = ClothesController::instance) clothes->ScatterClothes();
                // 2.5 seconds cover the flight of the clothes, which takes 1 second after a one
                // frame wait, so they have landed before she walks on.
                tw::DelayedCall(2.5f, [self, curtain] {
                    if (!self) return;
                    ZinnieBath::WalkTo({self->m_BathPosition.x, self->m_BathPosition.y - 0.3f}, [self, curtain] {
                        if (!self) return;
                        if (auto z = Characters::Zinnie::instance) z->SetSkin(1);
                        // Must be set before SetInteractClothes below. A tapped piece disables
                        // itself before it reports, and TapClothes drops reports in any other
                        // state, so a piece tapped too early would never reach the basket or leave
                        // the count.
                        self->m_CurrentState = State::Clothes;
                        if (curtain) curtain->Open();
                        tw::DelayedCall(1.5f, [self] {
                            if (!self) return;
                            if (auto cloud = WishCloud::instance) {
                                cloud->Show();
                                cloud->ShowNextElement(1);
                            }
                            ZinnieBath::SayLine(self->m_Voice, "ts_dz-40");
                            self->ReloadCoroutine(self->HelpTimer());
                            if (auto clothes = ClothesController::instance) clothes->SetInteractClothes();
                        });
                    });
                });
            });
        });
    });
}

void ZinnieMissionUndress::TapClothes(const EventsContainer::OnTapClothes& e) {
    if (!m_CanUse || m_CurrentState != State::Clothes || !e.Value) return;
    ReloadCoroutine(HelpTimer());
    engine::Ref<ZinnieClothes> piece = e.Value;
    LayerController::SetOrderInLayer(piece->GetSceneObject(), 16, Order::Min);
    piece->GetTransform().SetParent(nullptr, true);
    auto controller = ClothesController::instance;
    const engine::Vector2 basket = controller ? controller->BasketPosition() : engine::Vector2{};
    engine::Ref<ZinnieMissionUndress> self(this);
    // The path rises to a point left of and above the basket, then drops in: a basket at (3, -2)
    // gives (2, 0.5) and then (3, -2). Index 0 is skipped below, so shrinking to half size and the
    // change from order 16 to 14 wait for a later waypoint.
    tw::Path(piece->GetTransform(), {{basket.x - 1, basket.y + 2.5f, 0}, {basket.x, basket.y, 0}}, 2,
             tw::PathType::CatmullRom, tw::PathMode::Full3D, 10)
        .OnWaypointChange([piece](int index) {
            if (!piece || index < 1) return;
            tw::Scale(piece->GetTransform(), 0.5f, 0.5f);
            LayerController::SetOrderInLayer(piece->GetSceneObject(), 14, Order::Min);
        })
        .OnComplete([self, piece] {
            if (!self || !piece) return;
            auto controller = ClothesController::instance;
            if (!controller) return;
            // The count is lowered before it is read, so the last piece sees 1 become 0 and ends
            // the step. Until then m_CanUse stays true, which lets several pieces fly at the same
            // time; the one that lands last finishes.
            controller->DisableClothes(*piece);
            if (controller->ClothesTapLeft() != 0) return;
            self->m_CanUse = false;
            self->DisableHelperCoroutine();
            if (auto cloud = WishCloud::instance) cloud->ShowNextElement(1);
            tw::DelayedCall(2, [self] {
                if (self) self->End();
            });
        });
}
