#pragma once
// The framework's scene switching: at most one transition at a time, the
// registered scene offers, the queue of loading work, and the two events the
// rest of the system follows during a scene change. Static state only; the
// game reaches it through Zell::SceneLoader.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/events/action.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene.h"
#include "framework/scenes/fade_type.h"
#include "framework/scenes/loadable.h"
#include "framework/scenes/offer_reply.h"
#include "framework/scenes/scene_offer.h"
#include "framework/scenes/transition_method.h"

namespace Zell::SceneManagement {

class TransitionHandler;

class SceneLoaderBase {
public:
    using TransitionPtr = std::shared_ptr<TransitionHandler>;
    using OfferPtr = std::shared_ptr<ISceneOffer>;
    using LoadablePtr = std::shared_ptr<ILoadable>;

    static constexpr const char* zero_scene = "InitScene";
    static constexpr const char* none_scene = "None";
    static constexpr const char* transition_simulation = "Simulation-Scene";

    // The runner of the queued loading work, run by a transition to its end.
    class LoadResources : public engine::IEnumerator {
    public:
        LoadResources();
        bool MoveNext() override;
        engine::Yield Current() const override { return engine::Yield(m_Entry); }
        void Reset() override {}

        // Moves the reported progress toward this entry's share by at most a frame's game time.
        void UpdateLoadPercent(float progress);
        // A size text shows the service message with it; an empty one hides it.
        void HandleMessage(const std::string& progressBytes);

        float load_percent = 0;
        float done_percent = 0;
        std::string loading_message;
        bool service_mes = false;  // the runner shows the service message
        bool continueLoad = true;

    private:
        static engine::Routine HandleLoadable(LoadablePtr loadable, LoadResources* runner);
        void Finish();

        std::shared_ptr<engine::IEnumerator> m_Entry;  // the entry's handler while it runs
        int m_QueueCount = 1;
    };

    // Transitions: each returns the transition that is current afterwards (none when idle).
    static TransitionPtr SwitchToScene(const std::string& target_scene, float fade_duration = -1);
    static TransitionPtr SwitchToScene(const std::string& target_scene, float fade_duration,
                                       engine::LoadMode mode);
    // Default takes the settings' method, None makes the duration 0 (transition methods are obsolete).
    static TransitionPtr SwitchToScene(const std::string& target_scene, TransitionMethod transition_type,
                                       float fade_duration = -1,
                                       engine::LoadMode mode = engine::LoadMode::Single);
    static TransitionPtr SwitchViaEmpty(const std::string& target_scene);
    static TransitionPtr SimulateTransition(engine::Action<> on_screen_obscured, engine::Action<> show_ads,
                                            float override_duration = -1);
    static TransitionPtr SimulateTransition(const std::string& name, engine::Action<> on_screen_obscured,
                                            float override_duration = -1);
    static TransitionPtr ApplyTransition(TransitionPtr handler);
    static TransitionPtr SwithToFirstScene();
    // Start-up: leaves "InitScene" for the settings' first scene at the end of the frame.
    static void StaticAwake();

    static bool IsLoadingLevel();
    static TransitionPtr GetTransitionHandler();
    static std::string GetCurrentSceneName();
    static std::string GetStringCurrentScene();
    static std::string GetTargetSceneName();
    // Offers redirect the running transition with it; an error while idle.
    static void SetTargetScene(const std::string& scene);
    static std::string GetSuspendedSceneName();
    static std::string GetPreviousSceneName();
    // Ignores case; "None" also matches the scene of build index 0.
    static bool IsSceneActive(const std::string& scene_name);
    static std::string first_scene();
    static float transition_duration();

    // Handlers are added once; one that throws is logged and removed.
    static void AddOnScreenObscured(const engine::Action<>& handler);
    static void RemoveOnScreenObscured(const engine::Action<>& handler);
    // May be called from any thread; raised on the main thread.
    static void AddOnLoadProgressChange(const engine::Action<float>& handler);
    static void RemoveOnLoadProgressChange(const engine::Action<float>& handler);
    static void ScreenObscured();
    static void ChangeLoadProgress(float percent);
    static void CompleteTransition();

    // Offers.
    static void InitializeSceneOffers();
    static void AddOffer(const OfferPtr& offer);
    static void RemoveOffer(const ISceneOffer* offer);
    template <class T>
    static std::shared_ptr<T> FindOffer() {
        if (!offers().created) InitializeSceneOffers();
        for (auto& o : offers().list)
            if (auto found = std::dynamic_pointer_cast<T>(o)) return found;
        return nullptr;
    }
    template <class T>
    static void RemoveOffers() {
        if (!offers().created) return;
        auto& list = offers().list;
        for (auto i = list.size(); i-- > 0;)
            if (dynamic_cast<T*>(list[i].get())) RemoveOfferAt(i);
    }
    // Sorted by ascending priority; null before the list was first needed.
    static const std::vector<OfferPtr>* OffersList();
    static int GetOfferToShow(const std::string& current_scene, const std::string& target_scene = "");
    static OfferReply CheckAllOffers(const std::string& current_scene, const std::string& target_scene);
    static FadeType GetFadeType();
    static bool TrySetPreviousSceneName(const std::string& scene);
    static int SortByPriority(const OfferPtr& x, const OfferPtr& y);

    // Loading work.
    static void AddLoadable(const LoadablePtr& loadable);
    static void RemoveLoadable(ILoadable* loadable);
    static void RemoveLoadable(const std::string& identifier);
    template <class T>
    static std::shared_ptr<T> FindLoadable() {
        for (auto& l : loadables())
            if (auto found = std::dynamic_pointer_cast<T>(l)) return found;
        return nullptr;
    }
    static bool IsResourcesAreWaiting();
    // Null when nothing waits.
    static std::shared_ptr<LoadResources> LoadResourcesAction();
    static const std::list<LoadablePtr>& loaddable_list() { return loadables(); }

    // The fade type pre-selection's advert offer priority.
    static int32_t priority();

private:
    struct Offers {
        bool created = false;
        std::vector<OfferPtr> list;
    };
    static Offers& offers();
    static std::list<LoadablePtr>& loadables();
    static void RemoveOfferAt(size_t index);
    static void Sort();
};

}  // namespace Zell::SceneManagement
