/*
 * Runs the panel as a machine of three states held in m_currentMinigameState: programme, dial,
 * power. OpenMinigame resets the settings, draws the wished programme and stores the completion
 * action. The input handlers return unless their own state is current; otherwise they change the
 * setting, show it and call CheckState, which compares it with the wish and moves on to the next
 * state. Dial taps arrive through a static event that the panel listens to while enabled. After
 * the power press a short delay hides the panel and runs the stored action.
 */
#include "game/quests/laundry/wash_panel.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/math/random.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_controller_base.h"
#include "game/quests/kitchen/kitchen_common.h"
#include "game/tutorials/hints.h"

using engine::Ref;

ENGINE_COMPONENT(WashTypeSwitcher, "WashTypeSwitcher");
ENGINE_COMPONENT(ClothesTypeSwitcher, "ClothesTypeSwitcher");
ENGINE_COMPONENT(WashMinigame, "WashMinigame");
ENGINE_METHOD(WashMinigame, SwitchWashTypeToLeft);
ENGINE_METHOD(WashMinigame, SwitchWashTypeToRight);
ENGINE_METHOD(WashMinigame, PowerOn);
ENGINE_METHOD(WashMinigame, GenerateClothesType);

engine::Event<Ref<engine::Transform>> ClothesTypeSwitcher::OnSwitchClicked;
// Subscriptions on a static event would outlive their panels, so the reset hook clears them.
ENGINE_STATIC_RESET([] { ClothesTypeSwitcher::OnSwitchClicked.Clear(); });

namespace {
// The highest WashType value, Seven. It has to follow the enum, and m_washTypeIcons needs an entry
// for each value from 0 to this one.
constexpr int kLastProgramme = 6;

void PlayEffect(const std::string& clip) {
    Zell::AudioController::PlaySound(clip, Zell::StreamGroup::FX, 1, false);
}
}  // namespace

// ---- the panel's buttons ----

void WashTypeSwitcher::Fields(engine::FieldVisitor& v) {
    // The base class visits its own fields first; without this call they would be left out.
    WorldSpaceButton::Fields(v);
    v("OnClicked", OnClicked);
}

void WashTypeSwitcher::OnClick() {
    OnClicked.Invoke();
}

void ClothesTypeSwitcher::Fields(engine::FieldVisitor& v) {
    WorldSpaceButton::Fields(v);
    v("m_arrow", m_arrow);
}

void ClothesTypeSwitcher::OnClick() {
    // The button turns nothing itself: it sends its arrow, and TurnDial decides by the current
    // state whether to rotate it.
    OnSwitchClicked.Invoke(m_arrow);
}

// ---- the panel ----

void WashMinigame::Fields(engine::FieldVisitor& v) {
    v("m_minigamePanel", m_minigamePanel);
    v("m_currentWashTypeIcon", m_currentWashTypeIcon);
    v("m_washTypeIcons", m_washTypeIcons);
    v("m_needWashTypeIcon", m_needWashTypeIcon);
    v("m_missionText", m_missionText);
    v("m_cloudAnimator", m_cloudAnimator);
    v("m_powerOnButton", m_powerOnButton);
    v("m_powerOnGreenButton", m_powerOnGreenButton);
    v("m_powerOnHelper", m_powerOnHelper);
    v("m_clothTypeSwitcherBtn", m_clothTypeSwitcherBtn);
    v("m_washTypeSwitcherBtn", m_washTypeSwitcherBtn);
    v("m_washTypeIconScene", m_washTypeIconScene);
    v("m_arrowScene", m_arrowScene);
    v("m_powerOnButtonScene", m_powerOnButtonScene);
}

void WashMinigame::OnEnable() {
    ClothesTypeSwitcher::OnSwitchClicked.Add({this, &WashMinigame::TurnDial});
}

void WashMinigame::OnDisable() {
    // Names the same object and method pair as OnEnable, which is how the subscription is found
    // again.
    ClothesTypeSwitcher::OnSwitchClicked.Remove({this, &WashMinigame::TurnDial});
}

void WashMinigame::ShowProgramme() {
    // The programme's value doubles as the index into the icon list. If the list is too short, the
    // previous picture stays and the error is logged.
    const int i = static_cast<int>(m_washType);
    if (!m_currentWashTypeIcon) return;
    if (i < static_cast<int>(m_washTypeIcons.size()))
        m_currentWashTypeIcon->SetSprite(m_washTypeIcons[i]);
    else
        engine::Log::Error("WashMinigame has no icon for programme " + std::to_string(i) + ".");
}

// A missing target means no hint at all, including its voice line. Callers that have just played a
// line of their own leave the voice out.
void WashMinigame::Hint(const Ref<engine::SceneObject>& target, std::optional<std::string> voice) {
    if (!target) return;
    HelperTutorial::Show(5, HelperType::Tap, std::move(voice), std::nullopt, std::string("Minigame"),
                         {target->GetTransform().Position()});
}

void WashMinigame::OpenMinigame(engine::Action<> onMinigameComplete) {
    m_currentClothTypeIndex = 1;
    m_washType = WashType::First;
    ShowProgramme();
    OnMinigameComplete = std::move(onMinigameComplete);
    if (m_minigamePanel) m_minigamePanel->SetActive(true);
    m_currentMinigameState = MiniGameState::WashType;
    if (m_missionText) m_missionText->GetSceneObject().SetActive(false);
    if (m_cloudAnimator) m_cloudAnimator->SetTrigger("Idle");
    // The upper bound is exclusive, so this gives 1 to 6. The panel opens on programme 0, so the
    // wish is never met at the start and takes at least one step.
    m_needWashType = static_cast<WashType>(engine::Random::Range(1, kLastProgramme + 1));
    const int wished = static_cast<int>(m_needWashType);
    if (m_needWashTypeIcon) {
        auto renderers = m_needWashTypeIcon->GetComponentsInChildren<engine::SpriteRenderer>(true);
        // The picture goes on the second renderer found, so the icon object needs at least two;
        // the first is left as it is.
        if (renderers.size() > 1 && wished < static_cast<int>(m_washTypeIcons.size()))
            renderers[1]->SetSprite(m_washTypeIcons[wished]);
        else
            engine::Log::Error("WashMinigame: the wished icon has no picture to show programme " +
                               std::to_string(wished) + ".");
    }
    Zell::Audio::AudioControllerBase::PlayVoice("ts_dz-66", 1, false);
    Hint(m_clothTypeSwitcherBtn);
}

void WashMinigame::SwitchWashTypeToLeft() {
    if (m_currentMinigameState != MiniGameState::WashType) return;
    const int i = static_cast<int>(m_washType) - 1;
    // Wraps around at the low end: from 0 the step gives -1, which becomes 6.
    m_washType = static_cast<WashType>(i < 0 ? kLastProgramme : i);
    ShowProgramme();
    PlayEffect("interface");
    // Checked after each step, so the stage ends as soon as the wished programme comes up, with no
    // confirming press.
    CheckState();
}

void WashMinigame::SwitchWashTypeToRight() {
    if (m_currentMinigameState != MiniGameState::WashType) return;
    const int i = static_cast<int>(m_washType) + 1;
    // Wraps around at the high end: from 6 the step gives 7, which becomes 0.
    m_washType = static_cast<WashType>(i > kLastProgramme ? 0 : i);
    ShowProgramme();
    PlayEffect("interface");
    CheckState();
}

void WashMinigame::TurnDial(Ref<engine::Transform> arrow) {
    if (m_currentMinigameState != MiniGameState::ClothType) return;
    if (arrow) {
        // A quarter turn for each tap fits the four dial positions, so arrow and number come round
        // together after four taps. The room's arrow copies the rotation after the turn and so
        // shows the new position.
        arrow->Rotate({0, 0, -90});
        if (m_arrowScene) m_arrowScene->SetRotation(arrow->Rotation());
    }
    // The dial counts 1, 2, 3, 4 and back to 1, since 4 + 1 is past the last position. The count
    // advances even when no arrow came with the event.
    m_currentClothTypeIndex = m_currentClothTypeIndex + 1 > 4 ? 1 : m_currentClothTypeIndex + 1;
    PlayEffect("Knopka");
    CheckState();
}

void WashMinigame::PowerOn() {
    // The state stays PowerOn after the press, so isComplete is what turns away further presses
    // while the panel waits to close.
    if (m_currentMinigameState != MiniGameState::PowerOn || isComplete) return;
    PlayEffect("washing turn on");
    if (m_powerOnButton) m_powerOnButton->SetSprite(m_powerOnGreenButton);
    CheckState();
}

void WashMinigame::GenerateClothesType() {
    if (m_missionText) m_missionText->GetSceneObject().SetActive(true);
    if (m_needWashTypeIcon) m_needWashTypeIcon->SetActive(false);
    // Gives 2 to 4. The dial starts at 1, so one to three taps are needed.
    m_needClothTypeIndex = engine::Random::Range(2, 5);
    if (m_missionText) m_missionText->SetText(std::to_string(m_needClothTypeIndex));
}

// Called after an accepted input. While the setting differs from the wish it returns without
// touching hint or state; on a match it stops the old hint, advances the state and prepares the
// next stage.
void WashMinigame::CheckState() {
    switch (m_currentMinigameState) {
        case MiniGameState::WashType:
            if (m_washType != m_needWashType) return;
            HelperTutorial::Stop();
            m_currentMinigameState = MiniGameState::ClothType;
            // The handler called ShowProgramme before this check, so the panel's icon already
            // shows the matched programme when the room's machine copies it.
            if (m_washTypeIconScene && m_currentWashTypeIcon)
                m_washTypeIconScene->SetSprite(m_currentWashTypeIcon->Sprite());
            GenerateClothesType();
            Zell::Audio::AudioControllerBase::PlayVoice("ts_dz-67", 1, false);
            Hint(m_washTypeSwitcherBtn);
            return;
        case MiniGameState::ClothType:
            if (m_currentClothTypeIndex != m_needClothTypeIndex) return;
            HelperTutorial::Stop();
            m_currentMinigameState = MiniGameState::PowerOn;
            if (m_missionText) m_missionText->GetSceneObject().SetActive(false);
            if (m_powerOnHelper) m_powerOnHelper->GetSceneObject().SetActive(true);
            Zell::Audio::AudioControllerBase::PlayVoice("ts_dz-68", 1, false);
            // This hint brings its own voice line, besides the one played just above.
            if (m_powerOnButton) Hint(Ref<engine::SceneObject>(&m_powerOnButton->GetSceneObject()), "ts_dz-69");
            return;
        case MiniGameState::PowerOn: {
            HelperTutorial::Stop();
            // No comparison is needed here: PowerOn has already checked that the press counts.
            isComplete = true;
            if (m_powerOnButtonScene) m_powerOnButtonScene->GetSceneObject().SetActive(false);
            if (m_cloudAnimator) m_cloudAnimator->SetTrigger("HideCloudEmpty");
            Ref<WashMinigame> self(this);
            // The panel may be destroyed during the 1.5 seconds, so the callback tests its
            // reference first.
            Kitchen::AfterRealtime(*this, 1.5f, [self] {
                if (!self) return;
                if (self->m_minigamePanel) self->m_minigamePanel->SetActive(false);
                // Runs a local copy, so the action stays intact while it runs even if it leads to
                // OnMinigameComplete being replaced.
                if (auto action = self->OnMinigameComplete) action();
            });
            return;
        }
    }
}
