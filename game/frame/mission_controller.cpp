/*
 * Drives the chain through the steps' own end events. OnEnable subscribes to the steps in the
 * list, Start enables the one at m_Index, and each end event moves the index on and enables the
 * next step, or loads the next scene after the last. A missing step is logged and stops the chain
 * there.
 */
#include "game/frame/mission_controller.h"

#include <string>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/data/field_visitor.h"
#include "framework/scenes/scene_loader.h"

engine::Ref<MissionController> MissionController::Instance;

ENGINE_COMPONENT(MissionController, "MissionController");
ENGINE_STATIC_RESET([] { MissionController::Instance.Reset(); });

void MissionController::Fields(engine::FieldVisitor& v) {
    v("nextScene", nextScene);
    v("m_Sequence", m_Sequence);
}

void MissionController::Awake() {
    Instance = engine::Ref<MissionController>(this);
}

void MissionController::OnDestroy() {
    // Another controller may have taken Instance in its Awake by now; its entry must survive this
    // one's end.
    if (Instance.Get() == this) Instance.Reset();
}

void MissionController::OnEnable() {
    for (auto& step : m_Sequence)
        if (step) step->OnMissionEnd.Add(engine::Action<MissionBase&>(this, &MissionController::OnMissionEnd));
}

// Steps may be destroyed before the controller, so each is checked before its event is touched.
void MissionController::OnDisable() {
    for (auto& step : m_Sequence)
        if (step.IsSet() && !step.Get()->IsDestructed())
            step->OnMissionEnd.Remove(engine::Action<MissionBase&>(this, &MissionController::OnMissionEnd));
}

void MissionController::Start() {
    if (m_Sequence.empty()) {
        engine::Log::Error("MissionController on '" + Name() + "' has no missions to run.");
        return;
    }
    if (!m_Sequence[m_Index]) {
        engine::Log::Error("MissionController on '" + Name() + "': mission " + std::to_string(m_Index) +
                           " is not set.");
        return;
    }
    m_Sequence[m_Index]->EnableMission();
}

void MissionController::OnMissionEnd(MissionBase&) {
    const int count = static_cast<int>(m_Sequence.size());
    // With three steps, an end at index 2 leaves the scene, while one at index 0 or 1 moves on.
    if (m_Index >= count - 1) {
        engine::Log::Info("Все миссии завершены.");
        LoadNextScene();
        return;
    }
    engine::Log::Info("Миссия с индексом " + std::to_string(m_Index) + " завершена.");
    // The index moves before EnableMission because a step may end inside its own Mission and
    // re-enter this method, which must then see the new index.
    ++m_Index;
    if (!m_Sequence[m_Index]) {
        engine::Log::Error("MissionController on '" + Name() + "': mission " + std::to_string(m_Index) +
                           " is not set.");
        return;
    }
    m_Sequence[m_Index]->EnableMission();
}

void MissionController::LoadNextScene() {
    Zell::Scenes target = nextScene == Zell::Scenes::None ? Zell::Scenes::MainMenu : nextScene;
    Zell::SceneLoader::SwitchToScene(target, -1);
}

std::type_index MissionController::GetCurrentMissionType() const {
    if (m_Index < 0 || m_Index >= static_cast<int>(m_Sequence.size()) || !m_Sequence[m_Index].IsSet())
        return typeid(void);
    return typeid(*m_Sequence[m_Index].Get());
}
