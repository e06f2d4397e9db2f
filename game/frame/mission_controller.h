#pragma once
// Runs a play scene's steps one after another, then opens the scene's next
// scene.
#include <typeindex>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "framework/scenes/scenes.h"
#include "game/frame/mission_base.h"

class MissionController : public engine::Behaviour {
public:
    static engine::Ref<MissionController> Instance;

    Zell::Scenes nextScene = Zell::Scenes::MainMenu;
    std::vector<engine::Ref<MissionBase>> m_Sequence;

    void Fields(engine::FieldVisitor& v) override;

    // Which step ended does not matter: every end advances the chain by one.
    void OnMissionEnd(MissionBase& step);
    // None means the main menu.
    void LoadNextScene();
    // Type of the step running now; typeid(void) without steps.
    std::type_index GetCurrentMissionType() const;
    int CurrentIndex() const { return m_Index; }

    // The first step of exactly type T (not a subclass), or none.
    template <class T>
    engine::Ref<T> GetMission() const {
        for (auto& step : m_Sequence)
            if (step.IsSet() && typeid(*step.Get()) == typeid(T)) return step.template As<T>();
        return {};
    }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

private:
    int m_Index = 0;
};
