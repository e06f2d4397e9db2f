/*
 * Runs the ironing from the shirt's pop to the board up to the room light going off. Mission picks
 * the cloth by the shirt's active index and hands its sprites to the shared erase mask; the room
 * iron's tap then opens the panel and enables that mask. The mask's completion event leads to
 * Ironed, which closes the panel and chains Mom's walk, the shirt's move to the hanger and the
 * walk to the switch. The light-off event, not the switch's tap handler, ends the step. Delayed
 * callbacks check that their object still exists before they use it.
 */
#include "game/quests/laundry/ironing.h"

#include <string>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_controller_base.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/layer_controller.h"
#include "game/frame/light_switch.h"
#include "game/quests/kitchen/kitchen_common.h"
#include "game/quests/laundry/shirts.h"
#include "game/tutorials/hints.h"
#include "game/widgets/draw_erase_mask.h"
#include "game/widgets/small_widgets.h"

namespace tw = engine::tween;
using engine::Ref;

ENGINE_COMPONENT(IronScript, "IronScript");
ENGINE_COMPONENT(IroningClothesMinigame, "IroningClothesMinigame");
ENGINE_COMPONENT(MotherMissionIronClothes, "MotherMissionIronClothes");
ENGINE_METHOD(IronScript, StopSound);
ENGINE_METHOD(IroningClothesMinigame, IroningParticles);
ENGINE_METHOD(IroningClothesMinigame, DisableHelper);
ENGINE_METHOD(MotherMissionIronClothes, StartMinigame);
ENGINE_METHOD(MotherMissionIronClothes, SwitchOff);

namespace {
// The finger's world point under the main camera, z 0.
bool FingerWorld(engine::Vector3& out) {
    auto camera = engine::Camera::Main();
    // With no main camera the output stays unwritten, so callers must test the result before they
    // use the point.
    if (!camera) return false;
    const engine::Vector2 p = engine::Input::PrimaryPointer().position;
    out = camera->ScreenToWorldPoint({p.x, p.y, 0});
    // Drops whatever depth the projection gave, so the iron and the particles land in the plane z
    // 0.
    out.z = 0;
    return true;
}
}  // namespace

// ---- the iron ----

void IronScript::Fields(engine::FieldVisitor& v) {
    v("isActive", isActive);
}

// Remembers the rest place once; each lift of the finger in Update puts the iron back there.
void IronScript::Start() {
    m_startPosition = GetTransform().Position();
}

// Handles one pointer phase a frame: a press only starts the sound, a lift sends the iron home,
// and following begins on a later frame while the finger is held.
void IronScript::Update() {
    const auto& pointer = engine::Input::PrimaryPointer();
    if (pointer.down) {
        // The old sound must stop before its handle is overwritten, or nothing here could stop it
        // afterwards.
        StopSound();
        m_ironSound = Zell::AudioController::PlaySound("iron_1", Zell::StreamGroup::FX, 1, true);
        return;
    }
    if (pointer.up) {
        GetTransform().SetPosition(m_startPosition);
        StopSound();
        return;
    }
    engine::Vector3 at;
    // FingerWorld stands last in the test, so the point is computed only when the iron may move
    // and used only when it was filled in.
    if (pointer.held && isActive && FingerWorld(at)) GetTransform().SetPosition(at);
}

// A disabled iron gets no lift in Update, so the sound has to be stopped here.
void IronScript::OnDisable() {
    StopSound();
}

// The handle is empty before the first press and may outlast its sound, hence the null test first
// and the live test before the playing test.
bool IronScript::SoundPlaying() const {
    return m_ironSound && m_ironSound->IsLive() && m_ironSound->IsPlaying();
}

void IronScript::StopSound() {
    if (SoundPlaying()) m_ironSound->Stop();
}

// ---- the close-up ----

void IroningClothesMinigame::Fields(engine::FieldVisitor& v) {
    v("m_clothes", m_clothes);
    v("m_panel", m_panel);
    v("m_iron", m_iron);
    v("m_eraseParticles", m_eraseParticles);
    v("m_particlesDelay", m_particlesDelay);
    // False by default, and within this class only an earlier burst sets it again, so the first
    // burst depends on this value.
    v("m_eraseParticleReady", m_eraseParticleReady);
    v("showDuration", showDuration);
}

// Shows the cloth for the index and gives the mask its wipeable sprites. The panel stays as it is;
// ShowMinigame opens it later.
void IroningClothesMinigame::InitMinigame(int clothIndex) {
    if (clothIndex < 0 || clothIndex >= static_cast<int>(m_clothes.size()) || !m_clothes[clothIndex]) {
        engine::Log::Error("IroningClothesMinigame has no cloth for shirt " + std::to_string(clothIndex) + ".");
        return;
    }
    m_currentCloth = m_clothes[clothIndex];
    m_currentCloth->SetActive(true);
    // The cloth itself comes first, then its direct children. With children "Picture", "a" and "b"
    // the mask gets the cloth, "a" and "b"; grandchildren are not collected.
    std::vector<Ref<engine::SceneObject>> erase{m_currentCloth};
    auto& t = m_currentCloth->GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) {
        auto& child = t.GetChild(i).GetSceneObject();
        if (child.Name() != "Picture") erase.emplace_back(&child);
    }
    if (auto mask = DrawAndErase::ControllerMask::instance)
        mask->SetSprites(std::move(erase));
    else
        engine::Log::Error("IroningClothesMinigame: the scene has no erase mask.");
}

void IroningClothesMinigame::ShowMinigame() {
    if (m_panel) m_panel->GetSceneObject().SetActive(true);
    if (auto mask = DrawAndErase::ControllerMask::instance) mask->EnableAction();
    // The iron follows a held finger only while this flag is set.
    if (m_iron) m_iron->isActive = true;
    Zell::Audio::AudioControllerBase::PlayVoice("ts_dz-72", 1, false);
    // The hint points at the cloth; without one it falls back to the panel, and without a panel to
    // the origin.
    const engine::Vector3 at = m_currentCloth ? m_currentCloth->GetTransform().Position()
                                              : (m_panel ? m_panel->Position() : engine::Vector3{});
    HelperTutorial::Show(5, HelperType::Shake, std::string("ts_dz-72"), std::nullopt, std::string("Minigame"), {at});
}

// Returns at once while the panel stays up for another 1.4 s. With the default showDuration of
// 0.75 the result is 2.15, so a caller that waits it out resumes 0.75 s after the panel is gone.
float IroningClothesMinigame::HideMinigame() {
    if (m_iron) m_iron->StopSound();
    Ref<IroningClothesMinigame> self(this);
    Kitchen::AfterRealtime(*this, 1.4f, [self] {
        if (self && self->m_panel) self->m_panel->GetSceneObject().SetActive(false);
    });
    return showDuration + 1.4f;
}

// The ready flag is the throttle: it drops on entry and a delayed call raises it again, so calls
// in between return without effect.
void IroningClothesMinigame::IroningParticles() {
    if (!m_eraseParticleReady) return;
    m_eraseParticleReady = false;
    for (auto& particles : m_eraseParticles) {
        // Takes the first idle system and leaves running bursts alone. If all of them are playing,
        // nothing new starts, yet the delay still has to pass.
        if (!particles || particles->IsPlaying()) continue;
        engine::Vector3 at;
        // Without a camera the burst still plays, at the system's last place.
        if (FingerWorld(at)) particles->GetTransform().SetPosition(at);
        particles->Play();
        break;
    }
    Ref<IroningClothesMinigame> self(this);
    tw::DelayedCall(m_particlesDelay, [self] {
        if (self) self->m_eraseParticleReady = true;
    }).SetTarget(*this);
}

void IroningClothesMinigame::DisableHelper() {
    HelperTutorial::Stop();
}

// ---- the step ----

void MotherMissionIronClothes::Fields(engine::FieldVisitor& v) {
    v("m_ironingClothesMinigame", m_ironingClothesMinigame);
    v("m_iron", m_iron);
    v("m_tShirt", m_tShirt);
    v("m_tShirtIroningPosition", m_tShirtIroningPosition);
    v("m_tShirtPosition", m_tShirtPosition);
    v("m_motherPosition", m_motherPosition);
    v("m_motherLastPosition", m_motherLastPosition);
    v("m_endPosition", m_endPosition);
    v("m_leftBorder", m_leftBorder);
    v("m_rightBorder", m_rightBorder);
    v("m_shell", m_shell);
    v("m_switch", m_switch);
    v("m_switchOffHelper", m_switchOffHelper);
}

void MotherMissionIronClothes::Awake() {
    m_mainCamera = engine::Camera::Main();
}

void MotherMissionIronClothes::OnEnable() {
    // This override replaces the base version, so the base's own enabling has to be called by
    // hand.
    LaundryStep::OnEnable();
    Ref<MotherMissionIronClothes> self(this);
    // The step ends 1.5 s after the light goes off. The listener is keyed by this object, the same
    // key OnDisable uses to remove it.
    EventAggregator::AddListener<EventsContainer::OnLightOff>(this, [self](const EventsContainer::OnLightOff&) {
        tw::DelayedCall(1.5f, [self] {
            if (self) self->EndOnce();
        }).SetTarget(*self);
    });
    // The mask is looked up at this moment only; one that appears later is not subscribed to until
    // the step is enabled again.
    if (auto mask = DrawAndErase::ControllerMask::instance) mask->OnComplete.Add({this, &MotherMissionIronClothes::Ironed});
}

// The pair of object and method must match the one added in OnEnable, or the mask would keep
// calling this step.
void MotherMissionIronClothes::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnLightOff>(this);
    if (auto mask = DrawAndErase::ControllerMask::instance)
        mask->OnComplete.Remove({this, &MotherMissionIronClothes::Ironed});
}

// Works on the iron standing in the room, not on the IronScript of the close-up. An iron without
// an InteractableObject is left alone.
void MotherMissionIronClothes::IronClick(bool allowed) {
    if (!m_iron) return;
    if (auto item = m_iron->GetComponent<InteractableObject>()) item->clickAllowed = allowed;
}

// Prepares the close-up, pops the shirt onto the board, brings Mom over and only then offers the
// iron. The cloth is chosen here, before any tap can ask for the panel to open.
void MotherMissionIronClothes::Mission() {
    if (!m_tShirt || !m_ironingClothesMinigame) {
        engine::Log::Error("MotherMissionIronClothes: the shirt or the ironing minigame is missing.");
        return;
    }
    auto& shirt = m_tShirt->GetTransform();
    shirt.SetParent(nullptr, true);
    m_ironingClothesMinigame->InitMinigame(m_tShirt->m_activeShirtIndex);
    Zell::Audio::AudioControllerBase::PlayVoice("ts_dz-70", 1, false);
    // Without a board position the shirt pops where it already is.
    const engine::Vector3 board = m_tShirtIroningPosition ? m_tShirtIroningPosition->Position() : shirt.Position();
    Ref<MotherMissionIronClothes> self(this);
    // The hearts come after 0.25 s and the shirt shrinks to 0.3 of its scale. The last value makes
    // the callback run before the jump, so rotation and draw order are already set when the shirt
    // appears on the board.
    Laundry::PopTo(shirt, board, {0.25f, 0.3f, true}, [self] {
        if (!self || self->IsEnd() || !self->m_tShirt) return;
        self->m_tShirt->GetTransform().SetLocalEulerAngles({0, 0, 0});
        LayerController::SetOrderInLayer(self->m_tShirt->GetSceneObject(), 57, LayerController::LayerDirection::Min);
        self->WalkMom(self->m_motherPosition.Get(), [weak = Kitchen::Weak(*self)] {
            auto self = Kitchen::Lock(weak);
            if (!self) return;
            Zell::Audio::AudioControllerBase::PlayVoice("ts_dz-71", 1, false);
            if (self->m_iron)
                HelperTutorial::Show(5, HelperType::Tap, std::string("ts_dz-71"), std::nullopt, std::nullopt,
                                     {self->m_iron->GetTransform().Position()});
            Kitchen::CloudShow(0, 1);
            // The tap is allowed last, once Mom has arrived and the hint is up; StartMinigame
            // withdraws it again.
            self->IronClick(true);
        });
    });
}

void MotherMissionIronClothes::StartMinigame() {
    // A second tap through the panel would restart every mask empty.
    IronClick(false);
    engine::Log::Info("MotherMissionIronClothes: the ironing minigame opens.");
    // Must come before ShowMinigame, which starts a hint of its own; in the other order this call
    // would stop the new hint.
    HelperTutorial::Stop();
    Kitchen::CloudHide();
    if (m_ironingClothesMinigame) m_ironingClothesMinigame->ShowMinigame();
}

// Called by the mask when the cloth is fully wiped. The room shirt loses its patch now, while the
// panel is still up, and Mom sets off only after the wait HideMinigame returns.
void MotherMissionIronClothes::Ironed() {
    if (auto shirt = m_tShirt ? m_tShirt->GetShirt() : Ref<Shirt>()) shirt->DisablePatch();
    // Without a close-up there is nothing to wait for, so the delay is 0.
    const float wait = m_ironingClothesMinigame ? m_ironingClothesMinigame->HideMinigame() : 0;
    Ref<MotherMissionIronClothes> self(this);
    Kitchen::AfterRealtime(*this, wait, [self] {
        if (self)
            self->WalkMom(self->m_motherLastPosition.Get(), [weak = Kitchen::Weak(*self)] {
                if (auto step = Kitchen::Lock(weak)) step->ToTheHanger();
            });
    });
}

void MotherMissionIronClothes::ToTheHanger() {
    if (m_shell) LayerController::SetOrderInLayer(*m_shell, 61, LayerController::LayerDirection::Min);
    Ref<MotherMissionIronClothes> self(this);
    // Shared by both ways out below, so a missing shirt or hanger place skips the flight but still
    // leads on to the switch.
    auto spoken = [self] {
        if (!self || self->IsEnd()) return;
        auto line = Zell::Audio::AudioControllerBase::PlayVoice("ts_dz-73", 1, false);
        // The wait comes from the played line itself, or is 0.1 s when no line came back.
        tw::DelayedCall(line ? static_cast<float>(*line) : 0.1f, [self] {
            if (self && !self->IsEnd()) self->ToTheSwitch();
        }).SetTarget(*self);
    };
    if (!m_tShirt || !m_tShirtPosition) {
        spoken();
        return;
    }
    auto& shirt = m_tShirt->GetTransform();
    shirt.SetParent(nullptr, true);
    LayerController::SetOrderInLayer(m_tShirt->GetSceneObject(), 2, LayerController::LayerDirection::Min);
    if (auto variant = m_tShirt->GetShirt()) variant->EnableHanger();
    // Move, scale and rotation are joined and all last 2 s, so they end together; the voice line
    // starts after that.
    tw::NewSequence()
        .Append(tw::Move(shirt, m_tShirtPosition->Position(), 2))
        .Join(tw::Scale(shirt, 1.15f, 2))
        .Join(tw::Rotate(shirt, {0, 0, 0}, 2))
        .OnComplete(spoken);
}

// The camera pan and Mom's walk start together. Missing borders skip the pan only, and the switch
// becomes clickable when she arrives.
void MotherMissionIronClothes::ToTheSwitch() {
    if (m_leftBorder && m_rightBorder) {
        const engine::Vector3 l = m_leftBorder->Position(), r = m_rightBorder->Position();
        PanCamera({-50, 0}, {l.x, l.y}, {r.x, r.y}, 2);
    }
    WalkMom(m_endPosition.Get(), [weak = Kitchen::Weak(*this)] {
        auto self = Kitchen::Lock(weak);
        if (!self) return;
        self->Say("ts_dz-20");
        if (self->m_switch) {
            HelperTutorial::Show(2.3f, HelperType::Tap, std::string("ts_dz-21"), std::nullopt, std::string(),
                                 {self->m_switch->GetTransform().Position()});
            self->m_switch->SetClick(true);
        }
        if (self->m_switchOffHelper) self->m_switchOffHelper->Helper();
    });
}

// Only asks for the dark; the step goes on until the light-off listener from OnEnable hears its
// event.
void MotherMissionIronClothes::SwitchOff() {
    HelperTutorial::Stop();
    if (LampLightControl::instance)
        LampLightControl::instance->DisableLight();
    else
        engine::Log::Error("MotherMissionIronClothes: the room has no light control.");
}
