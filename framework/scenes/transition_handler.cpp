/*
 * Runs one scene change as a chain of callbacks and coroutines. IsValid queues NextFrameInit,
 * PrepareTransition fades to dark, the callback at the dark moment deals with offers or adverts,
 * ContinueLoad starts the subclass's LoadAction, and Complete brightens the screen and frees the
 * loader. The subclasses differ in what they do in the dark: replace the scene, go through an
 * empty one, or stay in place. They share loadState, loadAction, m_LoadStarted and m_Completed,
 * which stop late or repeated callbacks from starting work twice. Callbacks and coroutines hold a
 * shared_ptr to the handler, so it must be owned by one before IsValid is called.
 */
#include "framework/scenes/transition_handler.h"

#include <algorithm>

#include "engine/audio/source.h"
#include "engine/time/time.h"
#include "engine/formats/text.h"
#include "framework/ads/ads_interop.h"
#include "framework/analytics/analytics_manager.h"
#include "framework/core/canvas_constructor.h"
#include "framework/core/coroutine_handler.h"
#include "framework/core/next_frame_call.h"
#include "framework/core/zell_debug.h"
#include "framework/core/zell_settings.h"
#include "framework/scenes/scene_loader_base.h"
#include "framework/scenes/service_fade.h"
#include "framework/ui/warning_panel.h"

namespace Zell::SceneManagement {

namespace {

using ADS::Core::AdsInterop;
using Utility::ZellDebug;
using Utility::ZellDebugExtensions;

void Log(const std::string& message) {
    ZellDebugExtensions::Log(ZellDebug::SceneLoader, message);
}
void LogError(const std::string& message) {
    ZellDebugExtensions::Error(ZellDebug::SceneLoader, message);
}

// Zero passes through as a real duration; only a negative value picks up the setting.
// TransitionViaEmpty relies on this by passing -1.
float SettingsDuration(float duration) {
    return duration < 0 ? ZellSettings::settings().transition_duration : duration;
}

float RealTime() {
    return engine::Time::RealSinceStartup();
}

const char* FadeTypeName(FadeType type) {
    switch (type) {
        case FadeType::Standard:
            return "Standard";
        case FadeType::FillAmount:
            return "FillAmount";
        case FadeType::Animation:
            return "Animation";
    }
    return "";
}

// Rest of the least animation time, counted from the loading phase's start.
engine::Yield RestOfAnimation(float animation_duration, float start_time) {
    // With an animation_duration of 2 and 0.5 seconds passed, the wait is 1.5 seconds. Once 2
    // seconds have passed, or with a duration of 0, the default Yield is returned, which callers
    // detect with IsNextFrame and skip.
    const float passed = RealTime() - start_time;
    if (animation_duration > 0 && passed < animation_duration)
        return engine::WaitForSecondsRealtime{animation_duration - passed};
    return {};
}

// Both simulated transitions call this after Complete, so the fade back has already been started
// when the subscriber runs. A std::exception from it is logged here and does not reach the
// coroutine.
template <class Self>
void RunScreenChanged(const Self& self) {
    Log("Simulation call Screen Changed event");
    if (!self->screen_changed) return;
    try {
        self->screen_changed();
    } catch (const std::exception& e) {
        ZellDebugExtensions::Exception(ZellDebug::SceneLoader, "On Screen Changed", e);
    }
}

}  // namespace

// ---- base ----

TransitionHandler::TransitionHandler(std::string target_scene_, float duration, FadeType fade_type_)
    : target_scene(std::move(target_scene_)),
      fade_in_duration(SettingsDuration(duration)),
      fade_out_duration(SettingsDuration(duration)),
      fade_type(fade_type_) {}

// One hook shared by all handlers, created on first use. The reference lets callers assign it, and
// LoadOfferScene skips it while it is empty.
std::function<void(const engine::Scene&)>& TransitionHandler::offerSceneLoaded() {
    static std::function<void(const engine::Scene&)> hook;
    return hook;
}

std::string TransitionHandler::TypeName() const {
    // The class has virtual methods, so typeid of the object names the derived class, not
    // TransitionHandler.
    return engine::ShortTypeName(typeid(*this));
}

bool TransitionHandler::IsValid() {
    if (target_scene.empty() || target_scene == SceneLoaderBase::none_scene) {
        LogError("Switch to Null scene is impossible!");
        return false;
    }
    // A handler stopped before its load began is done too: applied again it would never load.
    if (m_LoadStarted || m_Completed) {
        LogError("The current transition is considered completed and cannot be reused.");
        return false;
    }
    // Set before queuing, because NextFrameInit goes on only from this state. If two calls are
    // queued before the next frame, the first moves the state to loadStatePrepare and the second
    // is ignored.
    loadState = loadStateWaitOfPrepare;
    auto self = shared_from_this();
    NextFrameCall::Add(engine::Action<>([self] { self->NextFrameInit(); }));
    return true;
}

void TransitionHandler::NextFrameInit() {
    if (loadState != loadStateWaitOfPrepare) {
        Log("The call init the scene transition, was ignored since init already started.");
        return;
    }
    loadState = loadStatePrepare;
    PrepareTransition();
}

void TransitionHandler::ScreenObscured() {
    if (allow_screen_obscured_event) SceneLoaderBase::ScreenObscured();
}

// On ShowWithAds the load waits for the advert's visibility event; other replies go on at once.
// The reply is also returned because LoadEmptyScene must uncover the screen for adverts.
OfferReply TransitionHandler::CheckAllOffers(const std::string& current_scene) {
    const OfferReply reply = SceneLoaderBase::CheckAllOffers(current_scene, target_scene);
    if (reply == OfferReply::ShowWithAds)
        AdsInterop::AddOnFullscreenAdVisibilityChanged(
            engine::Action<bool>(shared_from_this(), &TransitionHandler::ContinueLoadAfterAdsOfferDone));
    else
        ContinueLoad();
    return reply;
}

void TransitionHandler::ContinueLoadAfterAdsOfferDone(bool adsVisible) {
    // The event reports both changes: true, when the advert appears, is ignored, and false, when
    // it goes away, ends the wait.
    if (adsVisible) return;
    // Removal gets a fresh Action built from the same handler and method as the one added, so the
    // two must compare equal. Unsubscribing before ContinueLoad keeps later adverts from calling
    // this handler again.
    AdsInterop::RemoveOnFullscreenAdVisibilityChanged(
        engine::Action<bool>(shared_from_this(), &TransitionHandler::ContinueLoadAfterAdsOfferDone));
    Log("Continue transition after all offers done");
    ContinueLoad();
}

void TransitionHandler::ContinueLoad() {
    // A set loadAction marks a running load, so a repeated call ends here. LoadOfferScene clears
    // the handle when it finishes, which lets CompleteOffer come through this method and start the
    // real load.
    if (!loadAction.IsNone()) {
        Log("The call to continue loading the scene, after processing the Scene Offers, was ignored since "
            "the "
            "load already started.");
        return;
    }
    // Stopped before the dark moment: finishing the fade-in calls back here, but nothing may load.
    if (m_Completed) return;
    Log("Start coroutine of Load scene resources");
    m_LoadStarted = true;
    loadAction = CoroutineHandler::Start(LoadAction(), false);
}

// Acts on the loader's current handler, whichever that is. Its coroutine is stopped first so that
// it cannot run on to its own Complete, and the fade-out duration is zeroed before Complete
// because StartFadeBack reads it.
void TransitionHandler::Stop() {
    auto running = SceneLoaderBase::GetTransitionHandler();
    if (!running) return;
    Log("Stop transition action");
    CoroutineHandler::Stop(running->loadAction);
    running->fade_out_duration = 0;
    running->Complete();
}

void TransitionHandler::CompleteOffer(ISceneOffer&) {}

void TransitionHandler::Complete() {
    // Raised before StartFadeBack, since that can finish a darkening fade still in progress, whose
    // callback must already find the flag set.
    m_Completed = true;
    CanvasConstructor::CreateEventSystemIfNotExist();
    if (visible_loading_ui) ServiceFade::HideLoadingUI();
    StartFadeBack();
    // Only the running transition frees the loader; a stray completion must not end another one.
    if (SceneLoaderBase::GetTransitionHandler().get() == this) SceneLoaderBase::CompleteTransition();
}

// Standard and Animation share the FadeScreen branch and use fade_color. FillAmount passes
// visible_loading_ui instead, and the colour has no part in it.
void TransitionHandler::FadeToDark(engine::Action<> callback) {
    if (fade_type == FadeType::FillAmount)
        ServiceFade::FadeScreenFillAmount(1, fade_in_duration, std::move(callback), visible_loading_ui);
    else
        ServiceFade::FadeScreen(1, fade_in_duration, std::move(callback), fade_color);
}

void TransitionHandler::StartFadeBack() {
    if (fade_type == FadeType::FillAmount)
        ServiceFade::FadeScreenFillAmount(0, fade_out_duration, nullptr, visible_loading_ui);
    else
        ServiceFade::FadeScreen(0, fade_out_duration, nullptr, fade_color);
}

bool TransitionHandler::StoppedBeforeTheDark() const {
    // Stopping finishes the darkening fade, which calls back here: a stopped
    // transition must not close the audio gate or show offers it never follows up.
    return m_Completed;
}

// Each Load calls this before its resource work, so the time that work takes counts towards
// animation_duration.
void TransitionHandler::TakeStartTime() {
    m_StartTime = RealTime();
}

engine::Ref<engine::AsyncOperation> TransitionHandler::StartTargetLoad() {
    // Checked first so that a missing target falls back without the engine's error.
    auto load = [](const std::string& name) -> engine::Ref<engine::AsyncOperation> {
        if (engine::SceneManager::BuildIndexOf(name) < 0) return {};
        return engine::SceneManager::LoadSceneAsync(name, engine::LoadMode::Single);
    };
    auto operation = load(target_scene);
    const std::string first = ZellSettings::settings().first_scene_name;
    // The fallback overwrites target_scene itself, because the Load routines later wait for that
    // name to become the current scene. If the target already was the first scene, there is
    // nothing else to try and null is returned.
    if (!operation && target_scene != first) {
        target_scene = first;
        operation = load(target_scene);
    }
    return operation;
}

void TransitionHandler::FailTargetLoad() {
    // By now target_scene holds the first scene's name, as StartTargetLoad tries that one last.
    // Complete is not used on this path because it would start the fade back.
    LogError("First scene " + target_scene + " are not found.");
    WarningPanel::ShowNoConnection(true, true);
    // The screen stays dark, but the loader must take later requests again.
    if (SceneLoaderBase::GetTransitionHandler().get() == this) SceneLoaderBase::CompleteTransition();
}

// The base version only records the flag, which the Load routines poll each frame before they call
// Complete. The overrides also pass it to a load operation that already exists.
TransitionHandler& TransitionHandler::AllowSceneActivation(bool allow) {
    Log(std::string("Allow scene activation state changed to ") + (allow ? "True" : "False"));
    allow_done_transition = allow;
    return *this;
}

TransitionHandler& TransitionHandler::VisibleLoading(bool visible) {
    visible_loading_ui = visible;
    return *this;
}

TransitionHandler& TransitionHandler::FadeColor(engine::Color color) {
    fade_color = color;
    return *this;
}

TransitionHandler& TransitionHandler::HandleILoadable(bool handle_all_resources) {
    handle_loadables = handle_all_resources;
    return *this;
}

TransitionHandler& TransitionHandler::FadeInDuration(float duration) {
    fade_in_duration = SettingsDuration(duration);
    return *this;
}

TransitionHandler& TransitionHandler::FadeOutDuration(float duration) {
    fade_out_duration = SettingsDuration(duration);
    return *this;
}

TransitionHandler& TransitionHandler::AllowScreenObscuredEvent(bool allow) {
    Log("Set Wait of allowance to complete transition");
    allow_screen_obscured_event = allow;
    return *this;
}

// Unlike the fade durations, this is stored as given: a negative value does not take the setting
// but means no least time, as waits are made only for values above 0.
TransitionHandler& TransitionHandler::AnimationDuration(float duration) {
    animation_duration = duration;
    return *this;
}

// ---- the default transition ----

TransitionHandlerMain::TransitionHandlerMain(std::string target_scene_, float duration, FadeType fade_type_)
    : TransitionHandler(std::move(target_scene_), duration, fade_type_) {}

TransitionHandler& TransitionHandlerMain::AllowSceneActivation(bool allow) {
    TransitionHandler::AllowSceneActivation(allow);
    // Before the load starts there is no operation, and only the flag is kept. Load hands it over
    // when it creates the operation, so this may be called at either time.
    if (operation) operation->SetAllowSceneActivation(allow);
    return *this;
}

void TransitionHandlerMain::PrepareTransition() {
    Log(std::string("Prepare default transition ") + FadeTypeName(fade_type));
    // The base pointer is cast back to reach the private ChangeScene, and the captured copy keeps
    // the handler alive during the fade.
    auto self = std::static_pointer_cast<TransitionHandlerMain>(shared_from_this());
    FadeToDark(engine::Action<>([self] { self->ChangeScene(); }));
}

void TransitionHandlerMain::ChangeScene() {
    if (StoppedBeforeTheDark()) return;
    // Subscribers hear that the screen is dark before the offers are asked, since an offer's reply
    // can start the load straight away.
    ScreenObscured();
    CheckAllOffers(SceneLoaderBase::GetCurrentSceneName());
}

std::shared_ptr<engine::IEnumerator> TransitionHandlerMain::LoadAction() {
    return std::make_shared<engine::Routine>(
        Load(std::static_pointer_cast<TransitionHandlerMain>(shared_from_this())));
}

// A static coroutine that takes the pointer by value: its frame owns a copy, so the handler cannot
// be destroyed while the routine is suspended.
engine::Routine TransitionHandlerMain::Load(std::shared_ptr<TransitionHandlerMain> self) {
    if (self->visible_loading_ui) ServiceFade::ShowLoadingUI();
    SceneLoaderBase::ChangeLoadProgress(0.01f);
    self->TakeStartTime();
    if (self->handle_loadables) {
        if (auto runner = SceneLoaderBase::LoadResourcesAction())
            co_yield runner;
        else
            co_yield nullptr;
    }
    Log("Load target scene: " + self->target_scene);
    self->operation = self->StartTargetLoad();
    if (!self->operation) {
        self->FailTargetLoad();
        co_return;
    }
    self->operation->SetAllowSceneActivation(self->allow_done_transition);
    if (auto rest = RestOfAnimation(self->animation_duration, self->StartTime()); !rest.IsNextFrame())
        co_yield std::move(rest);
    while (!self->operation->IsDone()) {
        // The shown value runs 0.05 ahead and is capped: a progress of 0.4 shows as 0.45, and from
        // 0.95 on it shows as 1.
        SceneLoaderBase::ChangeLoadProgress(std::min(self->operation->Progress() + 0.05f, 1.0f));
        co_yield nullptr;
    }
    SceneLoaderBase::ChangeLoadProgress(1);
    // A finished operation is not enough: activation must be allowed and the current scene must
    // bear the target's name, ignoring case. After a fallback, the name compared is the first
    // scene's.
    while (!self->allow_done_transition ||
           !engine::text::EqualsIgnoreCaseInvariant(SceneLoaderBase::GetCurrentSceneName(), self->target_scene))
        co_yield nullptr;
    self->Complete();
}

// ---- through an empty scene ----

TransitionViaEmpty::TransitionViaEmpty(std::string target_scene_, FadeType fade_type_)
    : TransitionHandler(std::move(target_scene_), -1, fade_type_) {}

TransitionHandler& TransitionViaEmpty::AllowSceneActivation(bool allow) {
    TransitionHandler::AllowSceneActivation(allow);
    if (operation) operation->SetAllowSceneActivation(allow);
    return *this;
}

void TransitionViaEmpty::PrepareTransition() {
    Log("Prepare transition via empty");
    auto self = std::static_pointer_cast<TransitionViaEmpty>(shared_from_this());
    FadeToDark(engine::Action<>([self] { self->SceneFaded(); }));
}

void TransitionViaEmpty::SceneFaded() {
    if (StoppedBeforeTheDark()) return;
    ScreenObscured();
    if (visible_loading_ui) ServiceFade::ShowLoadingUI();
    SceneLoaderBase::ChangeLoadProgress(0.01f);
    // Kept now because LoadEmptyScene needs the name twice: to unload the scene, and to tell the
    // offers where the transition came from once that scene is gone.
    current_scene = SceneLoaderBase::GetCurrentSceneName();
    // The handle is not put into loadAction. ContinueLoad, reached from the end of this routine,
    // would take it for a load already started and refuse to go on.
    CoroutineHandler::Start(std::make_shared<engine::Routine>(LoadEmptyScene(
                                std::static_pointer_cast<TransitionViaEmpty>(shared_from_this()))),
                            false);
}

engine::Routine TransitionViaEmpty::LoadEmptyScene(std::shared_ptr<TransitionViaEmpty> self) {
    Log("Load empty scene");
    // Created before the unload begins, so a scene is still there while the old one goes away.
    engine::SceneManager::CreateScene(SceneLoaderBase::none_scene);
    auto unload = engine::SceneManager::UnloadSceneAsync(self->current_scene);
    while (unload && !unload->IsDone()) {
        // Unloading fills the first half of the progress: 0.5 unloaded shows as 0.25. Load carries
        // on from 0.6.
        SceneLoaderBase::ChangeLoadProgress(0.5f * unload->Progress());
        co_yield nullptr;
    }
    // Offers are asked only after the old scene is unloaded. For an advert the dark cover is
    // lifted while Load is still waiting to start.
    if (self->CheckAllOffers(self->current_scene) == OfferReply::ShowWithAds) ServiceFade::SetAlpha(0);
}

std::shared_ptr<engine::IEnumerator> TransitionViaEmpty::LoadAction() {
    return std::make_shared<engine::Routine>(
        Load(std::static_pointer_cast<TransitionViaEmpty>(shared_from_this())));
}

engine::Routine TransitionViaEmpty::Load(std::shared_ptr<TransitionViaEmpty> self) {
    // Makes the screen dark again at once, since LoadEmptyScene sets the alpha to 0 when an offer
    // shows adverts.
    ServiceFade::SetAlpha(1);
    self->TakeStartTime();
    if (self->handle_loadables) {
        if (auto runner = SceneLoaderBase::LoadResourcesAction())
            co_yield runner;
        else
            co_yield nullptr;
    }
    Log("Load target scene: " + self->target_scene);
    self->operation = self->StartTargetLoad();
    if (!self->operation) {
        self->FailTargetLoad();
        co_return;
    }
    self->operation->SetAllowSceneActivation(self->allow_done_transition);
    if (auto rest = RestOfAnimation(self->animation_duration, self->StartTime()); !rest.IsNextFrame())
        co_yield std::move(rest);
    while (!self->operation->IsDone()) {
        // Follows the half used by unloading: a progress of 0.4 shows as 0.8, and from 0.8 on the
        // value is capped at 1.
        SceneLoaderBase::ChangeLoadProgress(std::min(0.6f + 0.5f * self->operation->Progress(), 1.0f));
        co_yield nullptr;
    }
    SceneLoaderBase::ChangeLoadProgress(1);
    while (!self->allow_done_transition || !SceneLoaderBase::IsSceneActive(self->target_scene))
        co_yield nullptr;
    self->Complete();
}

// ---- simulated ----

namespace {
// Both simulated Load routines yield this as a nested routine. The waiting check comes before the
// loading UI, so the UI does not appear when no resources are queued.
template <class Self>
engine::Routine RunLoadingWork(Self self) {
    if (self->handle_loadables && SceneLoaderBase::IsResourcesAreWaiting()) {
        if (self->visible_loading_ui) ServiceFade::ShowLoadingUI();
        if (auto runner = SceneLoaderBase::LoadResourcesAction()) co_yield runner;
    }
}
}  // namespace

SimulationTransitionHandler::SimulationTransitionHandler(engine::Action<> screen_changed_,
                                                         engine::Action<> show_ads_, float duration,
                                                         FadeType fade_type_)
    : TransitionHandler(SceneLoaderBase::transition_simulation, duration, fade_type_),
      show_ads(std::move(show_ads_)),
      screen_changed(std::move(screen_changed_)) {
    // Changes the base's defaults: the loading UI stays off unless VisibleLoading turns it on, and
    // fade_color gets an alpha of 1 instead of 0.
    visible_loading_ui = false;
    handle_loadables = true;
    fade_color = engine::Color(0, 0, 0, 1);
}

void SimulationTransitionHandler::PrepareTransition() {
    Log("Prepare simulation transition without change scene");
    auto self = std::static_pointer_cast<SimulationTransitionHandler>(shared_from_this());
    FadeToDark(engine::Action<>([self] { self->ScreenGotObscured(); }));
}

void SimulationTransitionHandler::ScreenGotObscured() {
    if (StoppedBeforeTheDark()) return;
    ScreenObscured();
    // With no advert action, or with a fullscreen advert already up, show_ads is not called and
    // the load goes on without waiting.
    if (!show_ads || AdsInterop::isFullscreenAdVisible()) {
        ContinueLoad();
        return;
    }
    const engine::Action<bool> onVisibility(shared_from_this(),
                                            &TransitionHandler::ContinueLoadAfterAdsOfferDone);
    // Subscribed before show_ads runs, so an advert that closes during that call is still noticed.
    AdsInterop::AddOnFullscreenAdVisibilityChanged(onVisibility);
    try {
        show_ads();
    } catch (const std::exception& e) {
        // No advert will report its end: go on rather than stay dark.
        ZellDebugExtensions::Exception(ZellDebug::SceneLoader, "show ads", e);
        AdsInterop::RemoveOnFullscreenAdVisibilityChanged(onVisibility);
        ContinueLoad();
    }
}

std::shared_ptr<engine::IEnumerator> SimulationTransitionHandler::LoadAction() {
    return std::make_shared<engine::Routine>(
        Load(std::static_pointer_cast<SimulationTransitionHandler>(shared_from_this())));
}

engine::Routine SimulationTransitionHandler::Load(std::shared_ptr<SimulationTransitionHandler> self) {
    self->TakeStartTime();
    co_yield RunLoadingWork(self);
    if (auto rest = RestOfAnimation(self->animation_duration, self->StartTime()); !rest.IsNextFrame())
        co_yield std::move(rest);
    while (!self->allow_done_transition) co_yield nullptr;
    self->Complete();
    RunScreenChanged(self);
}

// ---- simulated, with offers ----

SimulationTransitionOffersHandler::SimulationTransitionOffersHandler(std::string transition_name_,
                                                                     engine::Action<> screen_changed_,
                                                                     float duration, FadeType fade_type_)
    : TransitionHandler(transition_name_, duration, fade_type_),
      transition_name(std::move(transition_name_)),
      screen_changed(std::move(screen_changed_)) {
    visible_loading_ui = false;
    handle_loadables = true;
    fade_color = engine::Color(0, 0, 0, 1);
}

void SimulationTransitionOffersHandler::PrepareTransition() {
    Log("Prepare simulation transition without change scene");
    auto self = std::static_pointer_cast<SimulationTransitionOffersHandler>(shared_from_this());
    FadeToDark(engine::Action<>([self] { self->ScreenGotObscured(); }));
}

void SimulationTransitionOffersHandler::ScreenGotObscured() {
    if (StoppedBeforeTheDark()) return;
    ScreenObscured();
    // The offers see transition_name as the current scene and transition_simulation as the target.
    // The base CheckAllOffers is not used because it would continue the load on every reply but
    // ShowWithAds, while here a reply that is neither that nor Skipped means target_scene is to be
    // loaded as the offer's scene.
    const OfferReply reply =
        SceneLoaderBase::CheckAllOffers(transition_name, SceneLoaderBase::transition_simulation);
    if (reply == OfferReply::Skipped) {
        ContinueLoad();
        return;
    }
    if (reply == OfferReply::ShowWithAds) {
        AdsInterop::AddOnFullscreenAdVisibilityChanged(
            engine::Action<bool>(shared_from_this(), &TransitionHandler::ContinueLoadAfterAdsOfferDone));
        return;
    }
    if (visible_loading_ui) ServiceFade::ShowLoadingUI();
    Log("Load Offer scene: " + target_scene);
    engine::Ref<engine::AsyncOperation> operation;
    if (engine::SceneManager::BuildIndexOf(target_scene) >= 0)
        operation = engine::SceneManager::LoadSceneAsync(target_scene, engine::LoadMode::Additive);
    // A scene outside the build, or a load that does not start, is treated as if no offer had been
    // made.
    if (!operation) {
        ContinueLoad();
        return;
    }
    // This path starts a routine without ContinueLoad, so it must mark the handler as used itself
    // for IsValid to refuse it.
    m_LoadStarted = true;
    loadAction = CoroutineHandler::Start(
        std::make_shared<engine::Routine>(LoadOfferScene(
            std::static_pointer_cast<SimulationTransitionOffersHandler>(shared_from_this()), operation)),
        false);
}

engine::Routine SimulationTransitionOffersHandler::LoadOfferScene(
    std::shared_ptr<SimulationTransitionOffersHandler> self, engine::Ref<engine::AsyncOperation> operation) {
    // Waits the full animation_duration, not the rest of it, because the start time is taken only
    // later, in Load.
    if (self->animation_duration > 0) co_yield engine::WaitForSecondsRealtime{self->animation_duration};
    while (!operation->IsDone()) co_yield nullptr;
    const engine::Scene scene = engine::SceneManager::GetSceneByName(self->target_scene);
    // The scene below keeps its listener; two would both hear everything.
    for (auto& root : scene.GetRootObjects()) {
        // The search ends with the first listener found, so an offer scene should hold no more
        // than one.
        if (auto listener = root->GetComponentInChildren<engine::audio::Listener>()) {
            listener->SetEnabled(false);
            break;
        }
    }
    if (auto& hook = offerSceneLoaded()) hook(scene);
    engine::SceneManager::SetActiveScene(scene);
    ServiceFade::HideLoadingUI();
    // An empty handle lets ContinueLoad start Load once the offer is done. m_LoadStarted stays
    // true, so the handler still cannot be applied again.
    self->loadAction = {};
    // Only brightens the screen to show the offer. Complete is not called, so this routine leaves
    // the transition open until CompleteOffer darkens the screen again.
    self->StartFadeBack();
    CanvasConstructor::CreateEventSystemIfNotExist();
}

// Begins the second dark phase: after the fade, ContinueLoad starts Load, which removes the
// offer's scene. ScreenObscured is not called again.
void SimulationTransitionOffersHandler::CompleteOffer(ISceneOffer&) {
    Log("Complete offer");
    auto self = std::static_pointer_cast<SimulationTransitionOffersHandler>(shared_from_this());
    FadeToDark(engine::Action<>([self] { self->ContinueLoad(); }));
}

std::shared_ptr<engine::IEnumerator> SimulationTransitionOffersHandler::LoadAction() {
    return std::make_shared<engine::Routine>(
        Load(std::static_pointer_cast<SimulationTransitionOffersHandler>(shared_from_this())));
}

engine::Routine SimulationTransitionOffersHandler::Load(
    std::shared_ptr<SimulationTransitionOffersHandler> self) {
    self->TakeStartTime();
    // The two names start out equal, so a difference means target_scene was changed to an offer's
    // scene. It is unloaded in the dark before the queued work, and a null operation skips the
    // wait.
    if (self->target_scene != self->transition_name) {
        auto unload = engine::SceneManager::UnloadSceneAsync(self->target_scene);
        while (unload && !unload->IsDone()) co_yield nullptr;
        self->target_scene = self->transition_name;
    }
    co_yield RunLoadingWork(self);
    if (auto rest = RestOfAnimation(self->animation_duration, self->StartTime()); !rest.IsNextFrame())
        co_yield std::move(rest);
    while (!self->allow_done_transition) co_yield nullptr;
    // Reached only when the routine runs to its end; Stop ends it earlier, and then no screen is
    // logged.
    AnalyticsManager::Log(AnalyticsEvents::LogScreen, self->transition_name);
    self->Complete();
    RunScreenChanged(self);
}

}  // namespace Zell::SceneManagement
