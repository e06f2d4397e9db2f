#pragma once
// One scene change in progress: darken the screen, tell the screen-obscured
// subscribers, ask the scene offers, run the queued loading work, load the new
// scene, wait until it is active and brighten again. All waits are frame steps
// on the persistent routine host and count real (unscaled) time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/events/action.h"
#include "engine/math/color.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene.h"
#include "framework/scenes/fade_type.h"
#include "framework/scenes/offer_reply.h"
#include "framework/scenes/scene_offer.h"

namespace Zell::SceneManagement {

class TransitionHandler : public std::enable_shared_from_this<TransitionHandler> {
public:
    static constexpr uint8_t loadStateAwake = 0;
    static constexpr uint8_t loadStateWaitOfPrepare = 1;
    static constexpr uint8_t loadStatePrepare = 2;

    // A negative duration means the settings' transition_duration.
    TransitionHandler(std::string target_scene, float duration, FadeType fade_type);
    virtual ~TransitionHandler() = default;

    // Checks the target and queues the first step for the next frame.
    bool IsValid();
    void NextFrameInit();
    void ScreenObscured();
    OfferReply CheckAllOffers(const std::string& current_scene);
    void ContinueLoadAfterAdsOfferDone(bool adsVisible);
    void ContinueLoad();
    // Brightens at once and makes the loader idle; an engine load already started goes on.
    static void Stop();

    virtual void CompleteOffer(ISceneOffer& sceneOffer);
    virtual void Complete();
    virtual TransitionHandler& AllowSceneActivation(bool allow);
    TransitionHandler& AllowSceneActivation() { return AllowSceneActivation(true); }
    bool IsSceneActivationAllowed() const { return allow_done_transition; }

    TransitionHandler& VisibleLoading(bool visible);
    TransitionHandler& FadeColor(engine::Color color);
    TransitionHandler& HandleILoadable(bool handle_all_resources);
    TransitionHandler& FadeInDuration(float duration);
    TransitionHandler& FadeOutDuration(float duration);
    TransitionHandler& AllowScreenObscuredEvent(bool allow);
    TransitionHandler& AnimationDuration(float duration);

    // The short class name used in log lines.
    std::string TypeName() const;

    // Called with an offer scene loaded on top, before it becomes active; the place to
    // switch off its audio listener. Quiet by default.
    static std::function<void(const engine::Scene& scene)>& offerSceneLoaded();

    std::string target_scene;
    float fade_in_duration = 0;
    float fade_out_duration = 0;
    float animation_duration = 0;
    engine::Color fade_color{0, 0, 0, 0};
    FadeType fade_type = FadeType::Standard;
    bool visible_loading_ui = true;
    bool handle_loadables = true;
    bool allow_screen_obscured_event = true;
    bool allow_done_transition = true;
    uint8_t loadState = loadStateAwake;
    engine::RoutineHandle loadAction;

protected:
    virtual void PrepareTransition() = 0;
    virtual std::shared_ptr<engine::IEnumerator> LoadAction() = 0;

    // Fades to dark with the transition's type and colour, then calls back.
    void FadeToDark(engine::Action<> callback);
    void StartFadeBack();
    float StartTime() const { return m_StartTime; }
    void TakeStartTime();
    // True at the dark moment of a transition that was stopped while darkening.
    bool StoppedBeforeTheDark() const;

    // Loads the target replacing the scene, falling back to the first scene; null when neither starts.
    engine::Ref<engine::AsyncOperation> StartTargetLoad();
    // Both loads failed: the error, the no-connection panel, and the loader is free again.
    void FailTargetLoad();

    bool m_LoadStarted = false;
    bool m_Completed = false;

private:
    float m_StartTime = 0;
};

class TransitionHandlerMain : public TransitionHandler {
public:
    TransitionHandlerMain(std::string target_scene, float duration, FadeType fade_type);
    TransitionHandler& AllowSceneActivation(bool allow) override;

    engine::Ref<engine::AsyncOperation> operation;

protected:
    void PrepareTransition() override;
    std::shared_ptr<engine::IEnumerator> LoadAction() override;

private:
    void ChangeScene();
    static engine::Routine Load(std::shared_ptr<TransitionHandlerMain> self);
};

class TransitionViaEmpty : public TransitionHandler {
public:
    // Always the settings' duration.
    TransitionViaEmpty(std::string target_scene, FadeType fade_type);
    TransitionHandler& AllowSceneActivation(bool allow) override;

    std::string current_scene;
    engine::Ref<engine::AsyncOperation> operation;

protected:
    void PrepareTransition() override;
    std::shared_ptr<engine::IEnumerator> LoadAction() override;

private:
    void SceneFaded();
    static engine::Routine LoadEmptyScene(std::shared_ptr<TransitionViaEmpty> self);
    static engine::Routine Load(std::shared_ptr<TransitionViaEmpty> self);
};

// Darkens and brightens without leaving the scene, optionally showing an advert in the dark.
class SimulationTransitionHandler : public TransitionHandler {
public:
    SimulationTransitionHandler(engine::Action<> screen_changed, engine::Action<> show_ads, float duration,
                                FadeType fade_type);

    engine::Action<> show_ads;
    engine::Action<> screen_changed;

protected:
    void PrepareTransition() override;
    std::shared_ptr<engine::IEnumerator> LoadAction() override;

private:
    void ScreenGotObscured();
    static engine::Routine Load(std::shared_ptr<SimulationTransitionHandler> self);
};

// Like the simulated transition, but asks the offers; an offer's scene loads on top of the current one.
class SimulationTransitionOffersHandler : public TransitionHandler {
public:
    SimulationTransitionOffersHandler(std::string transition_name, engine::Action<> screen_changed,
                                      float duration, FadeType fade_type);
    void CompleteOffer(ISceneOffer& sceneOffer) override;

    std::string transition_name;
    engine::Action<> screen_changed;

protected:
    void PrepareTransition() override;
    std::shared_ptr<engine::IEnumerator> LoadAction() override;

private:
    void ScreenGotObscured();
    static engine::Routine LoadOfferScene(std::shared_ptr<SimulationTransitionOffersHandler> self,
                                          engine::Ref<engine::AsyncOperation> operation);
    static engine::Routine Load(std::shared_ptr<SimulationTransitionOffersHandler> self);
};

}  // namespace Zell::SceneManagement
