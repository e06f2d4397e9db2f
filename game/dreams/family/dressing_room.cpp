/*
 * Moves a dress-up step between its panels and applies the player's choices. Toggles and clothes
 * buttons look the step up through MissionController and hand it a category or a list of sprite
 * replacements, which it carries out with tween sequences and short coroutines. m_Container holds
 * the current panel sequence: while it is active new categories are refused, and completing kills
 * it to build the closing one. Once m_Complete is set, every later choice is turned away. Mission
 * has to gather the buttons before a category can filter them.
 */
#include "game/dreams/family/dressing_room.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/routine/routine.h"
#include "engine/tween/ease.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "framework/audio/audio_controller.h"
#include "framework/core/next_frame_call.h"
#include "framework/core/utils.h"
#include "game/dreams/family/family_voices.h"
#include "game/frame/characters.h"
#include "game/frame/fsm.h"
#include "game/frame/layer_controller.h"
#include "game/frame/mission_controller.h"
#include "game/frame/tween_extensions.h"

ENGINE_COMPONENT(Dreams::Mother::Dressing, "Dreams::Mother::Dressing");
ENGINE_COMPONENT(Dreams::Mother::ClothesButton, "Dreams::Mother::ClothesButton");
ENGINE_COMPONENT(Dreams::Mother::ToggleClothes, "Dreams::Mother::ToggleClothes");
ENGINE_METHOD(Dreams::Mother::Dressing, ChangeRoom);
ENGINE_METHOD(Dreams::Mother::Dressing, CompleteMission);
ENGINE_METHOD(Dreams::Mother::ClothesButton, ButtonClick);

namespace Dreams::Mother {

namespace tw = engine::tween;

namespace {

constexpr float kListIn = 340;
constexpr float kListOut = 800;
constexpr float kArrowIn = 340;
constexpr float kArrowOut = 769;
constexpr float kBarIn = -60;
constexpr float kBarOut = 50;

// Slides along x; y stays where the rect stands in the world.
tw::Tween SlideX(engine::RectTransform& rect, float x, float duration) {
    return tw::AnchorPos(rect, {x, rect.Position().y}, duration);
}

// The endless "use me" pulse of a complete button.
tw::Tween PulseButton(engine::Transform& t) {
    // The target comes from the scale at the time of the call: a button at 1 swings between 1 and
    // 1.1, half a second each way. The loop has no end of its own, so the step kills it on
    // completing and when disabled.
    const auto to = t.LocalScale() * 1.1f;
    return tw::Scale(t, to, 0.5f).SetEase(tw::Ease::OutCirc).SetLoops(-1, tw::LoopType::Yoyo);
}

}  // namespace

// ---- records ----

void Dressing::SpriteClothes::SpriteReplacement::Fields(engine::FieldVisitor& v) {
    v("SpriteRenderer", SpriteRenderer);
    v("Sprite", Sprite);
    v("OrderInLayer", OrderInLayer);
}

void Dressing::SpriteClothes::Fields(engine::FieldVisitor& v) {
    v("Cloth", Cloth);
    v("SpriteReplacementsList", SpriteReplacementsList);
}

void Dressing::Particles::Fields(engine::FieldVisitor& v) {
    v("ParticleList", ParticleList);
}

void Dressing::RoomSettings::Fields(engine::FieldVisitor& v) {
    v("ButtonLeft", ButtonLeft);
    v("ButtonRight", ButtonRight);
    v("Rooms", Rooms);
    v("Hidden", Hidden);
}

void Dressing::RoomSettings::ShowOnly(int index) {
    for (size_t i = 0; i < Rooms.size(); ++i)
        if (Rooms[i]) Rooms[i]->SetActive(static_cast<int>(i) == index);
}

void Dressing::RoomSettings::SelectRandomRoom() {
    if (Rooms.empty()) return;
    auto shuffled = Zell::Utils::Shuffle(Rooms, true);
    // The index is looked up in Rooms because NextRoom counts in that order, not in the shuffled
    // one. If a room is listed twice, the last match wins.
    for (size_t i = 0; i < Rooms.size(); ++i)
        if (Rooms[i] == shuffled.front()) m_RoomIndex = static_cast<int>(i);
    ShowOnly(m_RoomIndex);
}

void Dressing::RoomSettings::NextRoom(int dir) {
    const int count = static_cast<int>(Rooms.size());
    if (count == 0) return;
    // The remainder keeps the sign of the dividend, so count is added before taking it again: with
    // 3 rooms, stepping back from 0 gives -1 + 3 = 2, and stepping on from 2 wraps to 0.
    m_RoomIndex = ((m_RoomIndex + dir) % count + count) % count;
    ShowOnly(m_RoomIndex);
}

// Hidden changes when the sequence is built, not when the arrows arrive, so the next caller
// already sees the new state. Joined tweens run together; a missing arrow is left out.
tw::Sequence Dressing::RoomSettings::Show(float duration) {
    Hidden = false;
    auto seq = tw::NewSequence();
    if (ButtonLeft) seq.Join(SlideX(*ButtonLeft, -kArrowIn, duration));
    if (ButtonRight) seq.Join(SlideX(*ButtonRight, kArrowIn, duration));
    return seq;
}

tw::Sequence Dressing::RoomSettings::Hide(float duration) {
    Hidden = true;
    auto seq = tw::NewSequence();
    if (ButtonLeft) seq.Join(SlideX(*ButtonLeft, -kArrowOut, duration));
    if (ButtonRight) seq.Join(SlideX(*ButtonRight, kArrowOut, duration));
    return seq;
}

// ---- the step ----

void Dressing::Fields(engine::FieldVisitor& v) {
    v("m_AnimDuration", m_AnimDuration);
    v("m_ClothesContainer", m_ClothesContainer);
    v("m_ButtonsCategory", m_ButtonsCategory);
    v("m_CompleteButton", m_CompleteButton);
    v("m_Particles", m_Particles);
    v("m_RoomSettings", m_RoomSettings);
}

void Dressing::OnEnable() {
    MissionBase::OnEnable();
    if (m_CompleteButton) m_CompleteButton->OnClick().AddListener(engine::Action<>(this, &Dressing::CompleteMission));
}

void Dressing::OnDisable() {
    if (m_CompleteButton) m_CompleteButton->OnClick().RemoveListener(engine::Action<>(this, &Dressing::CompleteMission));
    m_Pulse.Kill();
}

void Dressing::Mission() {
    // The voices start a frame later, so the step is checked again in case it has gone by then.
    engine::Ref<Dressing> self(this);
    Zell::NextFrameCall::AddOneTimeCall(engine::Action<>([self] {
        if (self) self->m_Voice = Family::PlayVoices({"ts_dz-162", "ts_dz-163", "ts_dz-104"}, {1, 0.5f, 0.5f});
    }));
    if (m_ButtonsCategory) BarTo(kBarIn, 1).SetDelay(1);
    m_ClothesButtons.clear();
    if (m_ClothesContainer)
        for (auto& button : m_ClothesContainer->GetSceneObject().GetComponentsInChildren<ClothesButton>(false))
            m_ClothesButtons.push_back(button);
    m_RoomSettings.SelectRandomRoom();
}

tw::Tween Dressing::ListTo(float x) {
    return SlideX(*m_ClothesContainer, x, m_AnimDuration);
}

tw::Tween Dressing::BarTo(float y, float duration) {
    auto& bar = *m_ButtonsCategory;
    return tw::AnchorPos(bar, {bar.Position().x, y}, duration);
}

void Dressing::SelectCategory(Cloth cloth) {
    for (auto& button : m_ClothesButtons)
        if (button) button->GetSceneObject().SetActive(button->Clothes.Cloth == cloth);
}

void Dressing::ToggleOnValueChanged(Cloth cloth) {
    // A category picked while the panels move is dropped, not queued, so two category sequences do
    // not pull at the list at once.
    if (m_Complete || m_Container.IsActive() || !m_ClothesContainer) return;
    engine::Ref<Dressing> self(this);
    if (cloth == Cloth::Room) {
        // List first, arrows after: one second with the default 0.5 s slides. m_InitContainer is
        // left alone, so the first clothes category still takes its opening branch after a visit
        // to the rooms.
        m_Container = tw::NewSequence().Append(ListTo(kListOut)).Append(m_RoomSettings.Show(m_AnimDuration));
        return;
    }
    m_Container = tw::NewSequence();
    if (!m_RoomSettings.Hidden) m_Container.Append(m_RoomSettings.Hide(m_AnimDuration));
    // The first clothes category has no earlier list to slide out, so its buttons are filtered at
    // once and the list only slides in. The scroll view's content is shown this one time.
    if (m_InitContainer) {
        m_InitContainer = false;
        SelectCategory(cloth);
        m_Container.Append(ListTo(kListIn));
        m_Container.AppendCallback([self] {
            if (!self || !self->m_ClothesContainer) return;
            if (auto view = self->m_ClothesContainer->GetSceneObject().GetComponent<engine::ui::ScrollView>())
                TweenExtensions::DoShowContent(*view, std::nullopt, 1);
        });
        return;
    }
    // The buttons are swapped between the two slides, while the list stands at kListOut; filtering
    // at once would change them in view.
    m_Container.Append(ListTo(kListOut))
        .AppendCallback([self, cloth] {
            if (self) self->SelectCategory(cloth);
        })
        .Append(ListTo(kListIn));
}

void Dressing::ArmCompleteButton() {
    // Only the first choice gets past the flag, so the 15 seconds run from that choice and later
    // ones do not push the pulse back.
    if (!m_InitHelper || !m_CompleteButton) return;
    m_InitHelper = false;
    m_CompleteButton->SetInteractable(true);
    engine::Ref<Dressing> self(this);
    // The step is a parameter because a coroutine keeps copies of its parameters, while captures
    // would die with this temporary lambda before the wait is over. It is checked again
    // afterwards, as it may be gone or complete.
    ReloadCoroutine([](engine::Ref<Dressing> step) -> engine::Routine {
        co_yield engine::WaitForSeconds{15};
        if (step && step->m_CompleteButton && !step->m_Complete)
            step->m_Pulse = PulseButton(step->m_CompleteButton->GetTransform());
    }(self));
}

void Dressing::OnClothesButtonPress(const SpriteClothes& clothes) {
    if (m_Complete) return;
    Zell::AudioController::PlaySound("scores", Zell::StreamGroup::FX, 1, false);
    ArmCompleteButton();
    const int category = static_cast<int>(clothes.Cloth);
    // m_Particles is indexed by the category's number, from Hat 0 to Room 3; a category beyond the
    // end of the list plays nothing.
    if (category >= 0 && category < static_cast<int>(m_Particles.size()))
        for (auto& particles : m_Particles[category].ParticleList)
            if (particles) particles->Play();
    // Copied because the record belongs to the button, which may not outlast the quarter second.
    const SpriteClothes chosen = clothes;
    StartCoroutine([](SpriteClothes wear) -> engine::Routine {
        co_yield engine::WaitForSeconds{0.25f};
        for (auto& part : wear.SpriteReplacementsList) {
            if (!part.SpriteRenderer) continue;
            auto& object = part.SpriteRenderer->GetSceneObject();
            // An entry without a sprite takes that part off: its object is switched off until a
            // later choice gives it one.
            if (!part.Sprite) {
                object.SetActive(false);
                continue;
            }
            object.SetActive(true);
            part.SpriteRenderer->SetSprite(part.Sprite);
            // -1, the field's default, means the entry has no order of its own; 0 is a real order.
            if (part.OrderInLayer == -1)
                LayerController::SetInitialParams(object);
            else
                LayerController::SetOrderInLayer(object, part.OrderInLayer, LayerController::LayerDirection::Min);
        }
        auto mom = Characters::Mother::instance;
        // The clothes are already changed by now. Leaving here skips only the gesture, so it does
        // not cut into another state.
        if (!mom || !mom->StateViewer || mom->StateViewer->GetState<Enums::MomState>() != Enums::MomState::Idle)
            co_return;
        switch (wear.Cloth) {
            case Cloth::Boots: mom->DressingShoes(); break;
            case Cloth::Dress: mom->DressingDress(); break;
            case Cloth::Hat: mom->DressingHat(); break;
            default: break;
        }
    }(chosen));
}

void Dressing::ChangeRoom(bool Previous) {
    if (m_Complete) return;
    ArmCompleteButton();
    m_RoomSettings.NextRoom(Previous ? -1 : 1);
}

void Dressing::CompleteMission() {
    if (m_Complete) return;
    m_Complete = true;
    m_Pulse.Kill();
    if (m_CompleteButton) m_CompleteButton->GetSceneObject().SetActive(false);
    // A slide still under way could bring the list or the arrows back, so it is dropped before the
    // closing sequence is built.
    m_Container.Kill();
    m_Container = tw::NewSequence();
    if (!m_RoomSettings.Hidden) m_Container.Append(m_RoomSettings.Hide(m_AnimDuration));
    if (m_ClothesContainer) m_Container.Append(ListTo(kListOut));
    // Join runs the bar together with the tween appended just before it. With arrows showing and
    // 0.5 s slides, they leave first, list and bar follow, and End comes after one second.
    if (m_ButtonsCategory) m_Container.Join(BarTo(kBarOut, m_AnimDuration));
    engine::Ref<Dressing> self(this);
    m_Container.AppendCallback([self] {
        if (self) self->End();
    });
}

// ---- a clothes button ----

void ClothesButton::Fields(engine::FieldVisitor& v) {
    v("Clothes", Clothes);
}

// The step is asked for at each press: it holds the buttons, so a button
// holding it would keep both alive past their scene.
void ClothesButton::ButtonClick() {
    auto controller = MissionController::Instance;
    if (!controller) return;
    if (auto step = controller->GetMission<Dressing>()) step->OnClothesButtonPress(Clothes);
}

// ---- a category toggle ----

void ToggleClothes::Fields(engine::FieldVisitor& v) {
    v("Clothes", Clothes);
}

void ToggleClothes::Start() {
    m_Toggle = GetSceneObject().GetComponent<engine::ui::Toggle>();
    if (auto controller = MissionController::Instance) m_Dressing = controller->GetMission<Dressing>();
    if (m_Toggle) m_Toggle->OnValueChanged().AddListener(engine::Action<bool>(this, &ToggleClothes::Changed));
}

void ToggleClothes::OnDisable() {
    if (m_Toggle) m_Toggle->OnValueChanged().RemoveListener(engine::Action<bool>(this, &ToggleClothes::Changed));
}

void ToggleClothes::Changed(bool on) {
    // A toggle also reports being switched off; only the one switched on asks for its category, so
    // a change makes one request.
    if (on && m_Dressing) m_Dressing->ToggleOnValueChanged(Clothes);
}

}  // namespace Dreams::Mother
