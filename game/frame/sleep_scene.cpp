/*
 * Runs a member's rest against the wall clock, so it goes on while the scene is closed. Start
 * loads the saved start time and the rest length, and Update compares them with the current time
 * until nothing is left. Then, or when WakeUp is called, TimeComplete hides the dream buttons,
 * wakes the character and schedules the map. Until that point the dream buttons appear after a
 * delay and lead to scenes of their own. The shared-bedroom component adds a second sleeper and
 * frames the camera, using the controller to learn where the player came from.
 */
#include "game/frame/sleep_scene.h"

#include <algorithm>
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
#include "engine/render/camera.h"
#include "engine/render/render_tweens.h"
#include "engine/store/key_value_store.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/selectable.h"
#include "framework/audio/audio_controller.h"
#include "framework/core/buffer_manager.h"
#include "framework/core/next_frame_call.h"
#include "framework/scenes/scene_loader.h"
#include "game/frame/character.h"
#include "game/frame/characters.h"
#include "game/frame/data_manager.h"

using Game::Scripts::DataManager::DataManager;

Enums::Characters SleepController::m_CharacterDreams = Enums::Characters::TibbyStar;

ENGINE_COMPONENT(SleepController, "SleepController");
ENGINE_COMPONENT(TwoCharactersLogic, "TwoCharactersLogic");
ENGINE_COMPONENT(LoadScene, "LoadScene");
ENGINE_COMPONENT(SleepScene::TimerUI, "SleepScene::TimerUI");
ENGINE_COMPONENT(SleepScene::TibbySleepSkin, "SleepScene::TibbySleepSkin");
// The shared bedroom reads the rest state the controller writes on arrival.
ENGINE_EXECUTION_ORDER(TwoCharactersLogic, 100);
ENGINE_METHOD(SleepController, WakeUp);
ENGINE_METHOD(LoadScene, GoToScene);
ENGINE_STATIC_RESET([] { SleepController::m_CharacterDreams = Enums::Characters::TibbyStar; });

namespace {

std::string MemberName(Enums::Characters c) {
    return engine::EnumInfo<Enums::Characters>::ToString(c);
}

}  // namespace

// ---- marker ----

void SleepScene::TimerUI::Fields(engine::FieldVisitor& v) {
    v("m_Indicator", m_Indicator);
    v("m_StartPosition", m_StartPosition);
    v("m_EndPosition", m_EndPosition);
}

// Places the marker by linear interpolation in world space: from x -2 to x 4, t 0.25 gives -0.5.
// Values outside 0 to 1 stop at the ends, and z is set to 0.
void SleepScene::TimerUI::SetIndicator(float t) {
    if (!m_Indicator || !m_StartPosition || !m_EndPosition) return;
    t = std::clamp(t, 0.0f, 1.0f);
    const engine::Vector3 a = m_StartPosition->Position();
    const engine::Vector3 b = m_EndPosition->Position();
    m_Indicator->SetPosition({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0});
}

void SleepScene::TibbySleepSkin::Start() {
    auto& tibby = Characters::TibbyStar::instance;
    if (!tibby) {
        engine::Log::Error("TibbySleepSkin: Tibby Star is not in the scene");
        return;
    }
    const int skin = Zell::BufferManager::GetVar<int>("TibbySkin");
    // Rooms whose Tibby carries fewer costumes keep the one she wears.
    if (skin >= static_cast<int>(tibby->Skins.size())) {
        // With three skins, 0 to 2 are accepted and 3 ends here.
        engine::Log::Warning("TibbySleepSkin: Tibby Star has no skin " + std::to_string(skin));
        return;
    }
    tibby->SetSkin(skin);
}

// ---- controller ----

void SleepController::Fields(engine::FieldVisitor& v) {
    v("m_Delay", m_Delay);
    v("m_PrevScene", m_PrevScene);
    v("m_DelayIfPrevScene", m_DelayIfPrevScene);
    v("m_CharacterEnum", m_CharacterEnum);
    v("m_Character", m_Character);
    v("m_TimerUI", m_TimerUI);
    v("m_Buttons", m_Buttons);
    v("m_AnimDuration", m_AnimDuration);
    v("m_DelayWakeUp", m_DelayWakeUp);
}

bool SleepController::PrevSceneIsQuest() const {
    return Zell::SceneLoader::ToScene(Zell::SceneManagement::SceneLoaderBase::GetPreviousSceneName()) ==
           m_PrevScene;
}

void SleepController::Start() {
    const std::string member = MemberName(m_CharacterEnum);
    auto& store = engine::Store();
    // A flag of 1 means the rest begins with this visit. The start time is stored and the flag
    // cleared, so a later visit continues the same rest instead of starting it over.
    if (store.GetInt(member + "Sleep", 0) == 1) {
        DataManager::SaveDateTime(member, engine::DateTime::UtcNow());
        store.SetInt(member + "Sleep", 0);
        // Saved too: a kill before the next save would start the rest again at the next entry.
        Zell::NextFrameCall::SavePrefs();
    }
    engine::Ref<SleepController> self(this);
    m_VoiceTween = engine::tween::DelayedCall(0.1f, [self] {
        self->m_Voice = Zell::AudioController::PlaySound(std::vector<std::string>{"ts_dz-5"},
                                                         Zell::StreamGroup::VOICE, 1.0f);
    });
    StartCoroutine(WakeUpVoices());
    // Being static, this still names the sleeper after the controller has gone with its scene.
    m_CharacterDreams = m_CharacterEnum;
    if (m_Character) m_Character->Sleep(true);
    // The buttons start at scale zero, because DisplayDreams only grows them to full size.
    for (auto& button : m_Buttons)
        if (button) button->GetTransform().SetLocalScale({0, 0, 0});
    m_RestartTime = DataManager::GetRestartMissionTime(m_CharacterEnum);
    // This must come before the time is read back below, so that a member in the Default state
    // gets a rest counted from now.
    if (DataManager::GetCharacterState(m_CharacterEnum) == Enums::CharacterMission::Default)
        DataManager::SaveDateTime(member, engine::DateTime::UtcNow());
    m_SaveTime = DataManager::GetDateTime(member);
    engine::Log::Info("Дата сохранения: " + m_SaveTime.ToLocalTime().ToString());
    float delay = m_Delay;
    // m_DelayIfPrevScene applies when the player came from somewhere other than m_PrevScene;
    // m_Delay is overwritten to match the delay in use.
    if (!PrevSceneIsQuest()) {
        delay = m_DelayIfPrevScene;
        m_Delay = m_DelayIfPrevScene;
    }
    m_DreamsTween = engine::tween::DelayedCall(delay, [self] { self->DisplayDreams(); });
    // Update does nothing until this is set, so the timer never runs on times that have not been
    // loaded.
    m_Started = true;
}

engine::Routine SleepController::WakeUpVoices() {
    while (true) {
        // The wait comes first, so the loop's first voice plays m_DelayWakeUp seconds after
        // arrival, apart from the one Start schedules.
        co_yield engine::WaitForSeconds{m_DelayWakeUp};
        Zell::Audio::AudioControllerBase::Play({"ts_dz-4", "||0.5", "ts_dz-5"})
            .Group(static_cast<int>(Zell::StreamGroup::VOICE))
            .Start();
    }
}

void SleepController::Update() {
    if (m_Started) TimerUpdate();
}

void SleepController::TimerUpdate() {
    if (m_TimerComplete) return;
    // The bracket is minus the time already slept. A 60-minute rest begun 45 minutes ago gives 60
    // - 45 = 15 left, and the marker stands at 1 - 15/60 = 0.75.
    engine::TimeSpan remaining = m_RestartTime + (m_SaveTime - engine::DateTime::UtcNow());
    if (remaining <= engine::TimeSpan()) {
        // The flag is set before TimeComplete so later frames return early and the ending runs
        // once. Clearing remaining afterwards puts the marker exactly on its end position.
        m_TimerComplete = true;
        TimeComplete();
        remaining = engine::TimeSpan();
    }
    if (m_TimerUI)
        m_TimerUI->SetIndicator(1.0f - static_cast<float>(remaining.TotalSeconds() / m_RestartTime.TotalSeconds()));
}

void SleepController::DisplayDreams() {
    for (auto& button : m_Buttons)
        if (button) button->SetFloat("IdleOffset", engine::Random::Range(0.0f, 1.0f));
    // Append plays the buttons one after another, so three buttons at 0.5 seconds each take 1.5
    // seconds.
    m_AnimSequence = engine::tween::NewSequence();
    for (auto& button : m_Buttons)
        if (button) m_AnimSequence.Append(engine::tween::Scale(button->GetTransform(), 1.0f, m_AnimDuration));
}

void SleepController::HideDreams() {
    // A show sequence still running would go on growing the buttons while the new one shrinks
    // them.
    m_AnimSequence.Kill();
    for (auto& button : m_Buttons) {
        if (!button) continue;
        // Input goes off at once rather than after the shrink, so a button on its way out cannot
        // be pressed.
        if (auto ui = button->GetSceneObject().GetComponentInChildren<engine::ui::Selectable>())
            ui->SetInteractable(false);
    }
    m_AnimSequence = engine::tween::NewSequence();
    for (auto& button : m_Buttons)
        if (button) m_AnimSequence.Append(engine::tween::Scale(button->GetTransform(), 0.0f, m_AnimDuration));
}

void SleepController::TimeComplete() {
    engine::Log::Info("Таймер завершил отсчет!");
    // If the dreams were still waiting for their delay, they would otherwise pop up after the
    // member has woken.
    m_DreamsTween.Kill();
    HideDreams();
    if (m_Character) {
        m_Character->Sleep(false);
        m_Character->WakeUp();
    }
    // The handle is kept so OnDisable can cancel the switch if the scene is left within the 4
    // seconds.
    m_SwitchToSceneTween =
        engine::tween::DelayedCall(4, [] { Zell::SceneLoader::SwitchToScene(Zell::Scenes::Map, -1); });
}

// Ends the rest early. The flag goes up first so TimerUpdate cannot call TimeComplete a second
// time; from then on the marker stays where it was. The earliest possible start time is stored, so
// a later comparison with the clock finds the rest long over.
void SleepController::WakeUp() {
    m_TimerComplete = true;
    DataManager::SaveDateTime(MemberName(m_CharacterEnum), engine::DateTime::MinValue());
    m_SaveTime = engine::DateTime::MinValue();
    TimeComplete();
}

// Calls still pending would act on a controller that is switched off, so the voice, the dreams and
// the scene switch are all cancelled here.
void SleepController::OnDisable() {
    m_SwitchToSceneTween.Kill();
    if (m_Voice) m_Voice->Stop();
    m_VoiceTween.Kill();
    m_DreamsTween.Kill();
}

// ---- shared bedroom ----

void TwoCharactersLogic::Fields(engine::FieldVisitor& v) {
    v("m_Camera", m_Camera);
    v("m_CameraDirection", m_CameraDirection);
    v("m_AdditionalCharacter", m_AdditionalCharacter);
    v("m_AddCharacterEnum", m_AddCharacterEnum);
    v("m_MainCharacterEnum", m_MainCharacterEnum);
    v("m_SleepController", m_SleepController);
}

void TwoCharactersLogic::Start() {
    // With the main member awake, neither the second sleeper nor the camera is touched.
    if (DataManager::GetCharacterState(m_MainCharacterEnum) != Enums::CharacterMission::Sleep) return;
    InitAdditionalCharacter();
    InitCamera();
}

void TwoCharactersLogic::InitAdditionalCharacter() {
    if (DataManager::GetCharacterState(m_AddCharacterEnum) != Enums::CharacterMission::Sleep) return;
    if (!m_AdditionalCharacter) return;
    m_AdditionalCharacter->GetSceneObject().SetActive(true);
    m_AdditionalCharacter->Sleep(true);
}

void TwoCharactersLogic::InitCamera() {
    if (!m_Camera) return;
    // Read before the size changes, since the corner depends on it. For a camera centred on x 0,
    // the next line scales this to the right edge at size 5: corner 18 at size 10 gives 18 * 5 /
    // 10 = 9, and a direction of -1 turns it into -9.
    const float corner = m_Camera->ViewportToWorldPoint({1, 1, 0}).x;
    const float x = corner * 5 / m_Camera->OrthographicSize() * static_cast<float>(m_CameraDirection);
    engine::Transform& t = m_Camera->GetTransform();
    // Only an arrival from the quest gets the slow move; otherwise, or without a controller to
    // ask, the camera takes its final size and place at once.
    if (!m_SleepController || !m_SleepController->PrevSceneIsQuest()) {
        m_Camera->SetOrthographicSize(5);
        t.SetPosition({x, 1, -10});
        return;
    }
    // After a pause of 1 second, the zoom and both moves run together for 4 seconds, because Join
    // starts a tween alongside the one appended before it.
    m_CameraAnimSequence = engine::tween::NewSequence();
    m_CameraAnimSequence.AppendInterval(1)
        .Append(engine::tween::OrthoSize(*m_Camera, 5, 4).SetEase(engine::tween::Ease::InOutSine))
        .Join(engine::tween::MoveX(t, x, 4).SetEase(engine::tween::Ease::InOutSine))
        .Join(engine::tween::MoveY(t, 1, 4).SetEase(engine::tween::Ease::InOutSine));
}

// ---- dream buttons ----

void LoadScene::Fields(engine::FieldVisitor& v) {
    v("m_Scene", m_Scene);
}

// Each button carries its own target in m_Scene, so one component serves different dreams.
void LoadScene::GoToScene() {
    Zell::SceneLoader::SwitchToScene(m_Scene, -1);
}
