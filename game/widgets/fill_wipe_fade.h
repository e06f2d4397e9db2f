#pragma once
// A persistent cover meant to hide the switch to an interstitial advert:
// armed before a scene change, it covers the screen with a filled image and
// after the next load runs the fill down to empty in 1 s of real time.
// Nothing arms it yet, so each load only logs that it stays hidden.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "framework/scenes/scene_loader.h"
#include "framework/scenes/scenes.h"

namespace engine {
class SceneObject;
namespace ui {
class Image;
}
}  // namespace engine

class FadeScreenByFilled : public engine::Behaviour {
public:
    static engine::Ref<FadeScreenByFilled> Instance() { return instance; }
    static engine::Ref<FadeScreenByFilled> instance;
    // Whether an interstitial is ready; the advert manager's answer unless a test sets another.
    static std::function<bool()>& InterstitialReady();

    void FadeAction(float target, float duration);
    static float CalcMultiplier(float current, float target, float duration);
    bool IsNeededHide() const { return isNeededHide; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    std::vector<Zell::Scenes> notAllowScenes = {Zell::Scenes::MainMenu, Zell::Scenes::RateMeScene,
                                                Zell::Scenes::HomeADSBox};
    engine::Ref<engine::SceneObject> canvas;
    engine::Ref<engine::ui::Image> image;
    float target = 0;
    float duration = 0;

private:
    void OnSceneLoaded(Zell::Scenes from, Zell::Scenes to);
    void StartWipe();
    engine::Routine Wipe();

    bool isFirstRun = false;
    bool isNeededHide = false;
    bool m_Active = false;
    Zell::SceneLoader::OnSceneLoadedDelegate m_OnLoaded;
};
