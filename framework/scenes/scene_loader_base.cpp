/*
 * Runs scene changes through a single slot: a switch or simulation builds a handler,
 * ApplyTransition stores it, and the slot stays taken until CompleteTransition empties it.
 * CheckAllOffers walks the priority-sorted offers from the highest number down and records which
 * scene was suspended and which came before. Loading work waits in a queue that LoadResources
 * takes one unfinished entry at a time, passing progress to the registered handlers. The state
 * lives in statics that are put back by registered resets. Only the list of progress handlers is
 * locked here, so everything else counts on being used from one thread.
 */
#include "framework/scenes/scene_loader_base.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/base/type_name.h"
#include "engine/time/time.h"
#include "engine/formats/text.h"
#include "engine/math/mathf.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/load_error.h"
#include "framework/ads/ads_interop.h"
#include "framework/core/awake_static.h"
#include "framework/core/coroutine_handler.h"
#include "framework/core/safe_event.h"
#include "framework/core/zell_debug.h"
#include "framework/core/zell_settings.h"
#include "framework/localization/languages.h"
#include "framework/scenes/scenes.h"
#include "framework/scenes/transition_handler.h"
#include "framework/ui/service_message.h"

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
void LogException(const std::string& message, const std::exception& e) {
    ZellDebugExtensions::Exception(ZellDebug::SceneLoader, message, e);
}

// The argument is a reference to a polymorphic object, so typeid gives the concrete class: an
// offer held as ISceneOffer is logged under its own type.
template <class T>
std::string TypeNameOf(const T& object) {
    return engine::ShortTypeName(typeid(object));
}

struct LoaderState {
    SceneLoaderBase::TransitionPtr transition_handler;
    // Written by GetFadeType for a children's audience and compared with each offer's priority in
    // CheckAllOffers; 0 also stands for no offer found.
    int32_t priority = 0;
    std::optional<std::string> suspended_scene;
    std::string previous_scene = SceneLoaderBase::none_scene;
    SafeEvent<engine::Action<>> screenObscured;
    std::string transition_from;          // the active scene when the running transition began
    int reported_failure = 0;             // handle of the last scene whose failed load was answered
    std::set<std::string> failed_scenes;  // never chosen to go back to
};

// The object is built on the first call, so start-up code in another translation unit can't meet
// it unconstructed.
LoaderState& State() {
    static LoaderState state;
    return state;
}

// Progress handlers are added and removed from any thread: the list is
// replaced whole under the lock, and a raise walks the snapshot it took.
using ProgressList = std::vector<engine::Action<float>>;
std::mutex progressLock;
// Null when there are no handlers. The pointed-to list is const and never edited in place, which
// is what lets a raise walk it without the lock.
std::shared_ptr<const ProgressList> progressHandlers;

ENGINE_STATIC_RESET([] {
    State() = LoaderState{};
    {
        // Other threads may be adding handlers during a reset, so this pointer needs the lock; a
        // raise already under way keeps its own snapshot alive.
        std::lock_guard<std::mutex> guard(progressLock);
        progressHandlers.reset();
    }
});

ENGINE_STARTUP(AfterFirstScene, "Zell::SceneManagement::SceneLoaderBase", &SceneLoaderBase::StaticAwake);

}  // namespace

SceneLoaderBase::Offers& SceneLoaderBase::offers() {
    static Offers o;
    // As a static, this initialiser runs once, so the reset is registered a single time however
    // often the list is asked for.
    static const int reset = engine::StaticResets::Register([] { o = Offers{}; });
    (void)reset;
    return o;
}

std::list<SceneLoaderBase::LoadablePtr>& SceneLoaderBase::loadables() {
    static std::list<LoadablePtr> list;
    // The reset drops the entries without calling Dispose on them, unlike RemoveLoadable.
    static const int reset = engine::StaticResets::Register([] { list.clear(); });
    (void)reset;
    return list;
}

// ---- transitions ----

SceneLoaderBase::TransitionPtr SceneLoaderBase::SwitchToScene(const std::string& target_scene,
                                                              float fade_duration) {
    // GetFadeType runs while the handler is being built, so for a children's audience the stored
    // priority is refreshed before ApplyTransition looks at the slot.
    return ApplyTransition(
        std::make_shared<TransitionHandlerMain>(target_scene, fade_duration, GetFadeType()));
}

SceneLoaderBase::TransitionPtr SceneLoaderBase::SwitchToScene(const std::string& target_scene,
                                                              float fade_duration, engine::LoadMode) {
    return SwitchToScene(target_scene, fade_duration);
}

SceneLoaderBase::TransitionPtr SceneLoaderBase::SwitchToScene(const std::string& target_scene,
                                                              TransitionMethod transition_type,
                                                              float fade_duration, engine::LoadMode) {
    // Default has to be resolved before the test for None. With Default passed, None in the
    // settings and a duration of 2, the duration still becomes 0.
    if (transition_type == TransitionMethod::Default)
        transition_type = ZellSettings::settings().transition_method;
    if (transition_type == TransitionMethod::None) fade_duration = 0;
    return SwitchToScene(target_scene, fade_duration);
}

SceneLoaderBase::TransitionPtr SceneLoaderBase::SwitchViaEmpty(const std::string& target_scene) {
    return ApplyTransition(std::make_shared<TransitionViaEmpty>(target_scene, GetFadeType()));
}

SceneLoaderBase::TransitionPtr SceneLoaderBase::SimulateTransition(engine::Action<> on_screen_obscured,
                                                                   engine::Action<> show_ads,
                                                                   float override_duration) {
    // The type is worked out before show_ads is moved into the handler, since a moved-from action
    // can't be relied on for the test. This path leaves the stored priority alone because it
    // doesn't call GetFadeType.
    const FadeType type =
        (show_ads && AdsInterop::isChildrenAudience()) ? FadeType::FillAmount : FadeType::Standard;
    return ApplyTransition(std::make_shared<SimulationTransitionHandler>(
        std::move(on_screen_obscured), std::move(show_ads), override_duration, type));
}

SceneLoaderBase::TransitionPtr SceneLoaderBase::SimulateTransition(const std::string& name,
                                                                   engine::Action<> on_screen_obscured,
                                                                   float override_duration) {
    return ApplyTransition(std::make_shared<SimulationTransitionOffersHandler>(
        name, std::move(on_screen_obscured), override_duration, GetFadeType()));
}

SceneLoaderBase::TransitionPtr SceneLoaderBase::ApplyTransition(TransitionPtr handler) {
    auto& s = State();
    // A refused caller gets the running handler, not the one it asked for, so a non-null result
    // doesn't prove that its own request was accepted.
    if (s.transition_handler) {
        LogError("There is still a transition to the scene, so the next transition is impossible!");
        return s.transition_handler;
    }
    // A null or invalid handler leaves the slot empty, and the caller then gets null.
    if (handler && handler->IsValid()) {
        s.transition_handler = handler;
        // Taken now because the active scene may be a different one by completion, when
        // LeaveBrokenScene needs to know where to return.
        s.transition_from = GetCurrentSceneName();
        Log("Apply " + handler->TypeName() + ": " + handler->target_scene);
    }
    return s.transition_handler;
}

SceneLoaderBase::TransitionPtr SceneLoaderBase::SwithToFirstScene() {
    return SwitchToScene(first_scene(), -1);
}

void SceneLoaderBase::StaticAwake() {
    AwakeStatic::Done<SceneLoaderBase>();
    // A start in any other scene stays there, so a scene opened directly isn't replaced by the
    // first scene.
    if (GetCurrentSceneName() != zero_scene) return;
    CoroutineHandler::Start(engine::WaitForEndOfFrame{}, engine::Action<>([] { SwithToFirstScene(); }),
                            false);
}

// ---- queries ----

bool SceneLoaderBase::IsLoadingLevel() {
    return State().transition_handler != nullptr;
}

SceneLoaderBase::TransitionPtr SceneLoaderBase::GetTransitionHandler() {
    return State().transition_handler;
}

std::string SceneLoaderBase::GetCurrentSceneName() {
    return engine::SceneManager::ActiveScene().Name();
}

std::string SceneLoaderBase::GetStringCurrentScene() {
    return GetCurrentSceneName();
}

std::string SceneLoaderBase::GetTargetSceneName() {
    auto& h = State().transition_handler;
    // Falls back to the active scene when idle, so the answer is usable with or without a
    // transition.
    return h ? h->target_scene : GetCurrentSceneName();
}

void SceneLoaderBase::SetTargetScene(const std::string& scene) {
    auto& h = State().transition_handler;
    if (!h) {
        LogError("You can set the target scene only when switching the scene transition.");
        return;
    }
    // Changes the stored handler itself, so later calls to GetTargetSceneName and the completion
    // log see the new target.
    h->target_scene = scene;
}

std::string SceneLoaderBase::GetSuspendedSceneName() {
    return State().suspended_scene.value_or(std::string());
}

std::string SceneLoaderBase::GetPreviousSceneName() {
    return State().previous_scene;
}

bool SceneLoaderBase::IsSceneActive(const std::string& scene_name) {
    const engine::Scene active = engine::SceneManager::ActiveScene();
    if (engine::text::EqualsIgnoreCaseInvariant(active.Name(), scene_name)) return true;
    return active.BuildIndex() == 0 && engine::text::EqualsIgnoreCaseInvariant(scene_name, none_scene);
}

std::string SceneLoaderBase::first_scene() {
    return ZellSettings::settings().first_scene_name;
}

float SceneLoaderBase::transition_duration() {
    return ZellSettings::settings().transition_duration;
}

int32_t SceneLoaderBase::priority() {
    return State().priority;
}

// ---- events ----

void SceneLoaderBase::AddOnScreenObscured(const engine::Action<>& handler) {
    State().screenObscured += handler;
}

void SceneLoaderBase::RemoveOnScreenObscured(const engine::Action<>& handler) {
    State().screenObscured -= handler;
}

void SceneLoaderBase::AddOnLoadProgressChange(const engine::Action<float>& handler) {
    if (!handler) return;
    std::lock_guard<std::mutex> guard(progressLock);
    // The change is made on a copy, so a raise walking the old list is undisturbed. Duplicates are
    // kept: a handler added twice is called twice and must be removed twice.
    auto next = progressHandlers ? std::make_shared<ProgressList>(*progressHandlers)
                                 : std::make_shared<ProgressList>();
    next->push_back(handler);
    progressHandlers = std::move(next);
}

void SceneLoaderBase::RemoveOnLoadProgressChange(const engine::Action<float>& handler) {
    if (!handler) return;
    std::lock_guard<std::mutex> guard(progressLock);
    if (!progressHandlers) return;
    // As a multicast delegate: the last equal entry goes.
    for (auto i = progressHandlers->size(); i-- > 0;) {
        // With the list A, B, A, removing A leaves A, B.
        if ((*progressHandlers)[i] == handler) {
            auto next = std::make_shared<ProgressList>(*progressHandlers);
            next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
            if (next->empty())
                progressHandlers.reset();
            else
                progressHandlers = std::move(next);
            return;
        }
    }
}

void SceneLoaderBase::ScreenObscured() {
    Log("Call Screen Obscured event");
    State().screenObscured.Invoke();
}

void SceneLoaderBase::ChangeLoadProgress(float percent) {
    // Handlers run outside the lock, so one of them may add or remove handlers without
    // deadlocking. Such a change counts from the next raise, and a handler removed during a raise
    // can still be called by it.
    std::shared_ptr<const ProgressList> snapshot;
    {
        std::lock_guard<std::mutex> guard(progressLock);
        snapshot = progressHandlers;
    }
    if (!snapshot) return;
    // The try encloses the whole loop: with A, B, C, an exception from B is logged and C misses
    // this raise. The list itself is unchanged.
    try {
        for (auto& h : *snapshot) h(percent);
    } catch (const std::exception& e) {
        LogException("OnLoadProgressChange", e);
    } catch (...) {
        LogException("OnLoadProgressChange", engine::Exception("unknown exception"));
    }
}

namespace {
// A scene whose file could not be read stands empty with no way on: the game
// goes back where it came from, or to the map when it came from nowhere (the
// start-up scene) or from a scene that failed as well.
void LeaveBrokenScene() {
    auto& s = State();
    const engine::Scene active = engine::SceneManager::ActiveScene();
    const std::string& error = engine::SceneLoadError(active);
    // CompleteTransition comes here after each transition, and one that leaves the same broken
    // scene active must not be answered again. The handle identifies that loaded scene.
    if (error.empty() || active.Handle() == s.reported_failure) return;
    s.reported_failure = active.Handle();
    // Remembered by name until the static reset, so two scenes that both fail can't send the game
    // back and forth between them.
    s.failed_scenes.insert(active.Name());
    const std::string map = engine::EnumInfo<Scenes>::Name(Scenes::Map);
    const bool fromNowhere = s.transition_from.empty() || s.transition_from == SceneLoaderBase::none_scene ||
                             engine::SceneManager::BuildIndexOf(s.transition_from) == 0;
    // The whole "or" is the condition of the choice. Say A leads to B and B fails: the game
    // returns to A. If A then fails too, the transition came from B, which is already in the set,
    // so the map is chosen.
    const std::string back = fromNowhere || s.failed_scenes.count(s.transition_from) ? map : s.transition_from;
    // Stops here when the way back has failed as well, the map included, or isn't in the build;
    // trying it again could loop without end.
    if (s.failed_scenes.count(back) || engine::SceneManager::BuildIndexOf(back) < 0) {
        engine::Log::Error("Scene '" + active.Name() + "' failed to load: " + error +
                           ". There is no scene to go back to.");
        return;
    }
    engine::Log::Error("Scene '" + active.Name() + "' failed to load: " + error + ". Going back to '" + back +
                       "'.");
    // Works only because the slot was emptied beforehand. It also makes the broken scene the new
    // transition_from.
    SceneLoaderBase::SwitchToScene(back, -1);
}
}  // namespace

void SceneLoaderBase::CompleteTransition() {
    auto& h = State().transition_handler;
    if (h) Log("Complete " + h->TypeName() + ": " + h->target_scene);
    // Must come before LeaveBrokenScene, whose switch would otherwise be refused as a second
    // transition. This may release the last owner of the handler, so nothing below uses it.
    h.reset();
    LeaveBrokenScene();
}

// ---- offers ----

void SceneLoaderBase::InitializeSceneOffers() {
    auto& o = offers();
    // Set before the factories run, so an offer that calls AddOffer or FindOffer while being
    // created doesn't start the initialisation again.
    o.created = true;
    // A repeated call rebuilds the list from the marked entries alone and drops offers added
    // through AddOffer.
    o.list.clear();
    o.list.reserve(4);
    try {
        for (auto& entry : InitializeSceneOfferAttribute::Marked()) {
            // The inner try costs only the offer whose creation threw; the outer one covers
            // walking the marked entries.
            try {
                auto offer = entry.create ? entry.create() : nullptr;
                if (!offer) {
                    LogError("Offer " + entry.fullTypeName + " are not ISceneOffer");
                    continue;
                }
                if (offer->IsEmpty()) continue;
                o.list.push_back(std::move(offer));
            } catch (const std::exception& e) {
                LogException("create offer", e);
            }
        }
    } catch (const std::exception& e) {
        LogException("create offer", e);
    }
    Sort();
    Log("Initialize Scene Offers count: " + std::to_string(o.list.size()));
}

void SceneLoaderBase::AddOffer(const OfferPtr& offer) {
    if (!offer) return;
    // Has to precede the push, because the initialisation clears the list and would wipe an offer
    // added earlier.
    if (!offers().created) InitializeSceneOffers();
    if (offer->IsEmpty()) return;
    auto& list = offers().list;
    // Compares pointers, so the same instance isn't added twice, while two instances of one type
    // can both be present.
    if (std::find(list.begin(), list.end(), offer) != list.end()) return;
    list.push_back(offer);
    Sort();
    Log("Add Scene Offer: " + TypeNameOf(*offer) + ":" + offer->OfferScene());
}

void SceneLoaderBase::RemoveOffer(const ISceneOffer* offer) {
    if (!offer || !offers().created) return;
    auto& list = offers().list;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == offer) {
            RemoveOfferAt(i);
            return;
        }
    }
}

void SceneLoaderBase::RemoveOfferAt(size_t index) {
    auto& list = offers().list;
    if (index >= list.size()) return;
    auto offer = list[index];  // kept alive for the log line
    Log("Remove Scene Offer: " + TypeNameOf(*offer) + ":" + offer->OfferScene());
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}

const std::vector<SceneLoaderBase::OfferPtr>* SceneLoaderBase::OffersList() {
    auto& o = offers();
    if (!o.created) return nullptr;
    // Priorities are asked from the offers and may have changed since the last sort. The pointer
    // returned is to the live list, so later additions and removals show through it.
    if (!o.list.empty()) Sort();
    return &o.list;
}

int SceneLoaderBase::SortByPriority(const OfferPtr& x, const OfferPtr& y) {
    const int32_t a = x->priority();
    const int32_t b = y->priority();
    // Comparing rather than subtracting avoids overflow, as with the lowest int32 value against 1.
    return a < b ? -1 : (a > b ? 1 : 0);
}

void SceneLoaderBase::Sort() {
    auto& list = offers().list;
    // Equal priorities keep their order of adding. The checks walk from the back, so of two offers
    // with priority 5 the one added later is asked first.
    std::stable_sort(list.begin(), list.end(),
                     [](const OfferPtr& x, const OfferPtr& y) { return SortByPriority(x, y) < 0; });
}

// Shows nothing: it returns the priority of the first offer from the top whose type() is true and
// that says it can be shown, or 0 when none does.
int SceneLoaderBase::GetOfferToShow(const std::string& current_scene, const std::string& target_scene) {
    if (!offers().created) InitializeSceneOffers();
    auto& list = offers().list;
    if (list.empty()) {
        Log("Check Scene Offers skipped, offers not found");
    } else {
        // The test comes before the decrement, so three offers are visited as 2, 1, 0. Erasing at
        // i shifts only entries that were already visited.
        for (auto i = list.size(); i-- > 0;) {
            if (i >= list.size()) continue;  // an offer's answer may have shortened the list
            auto offer = list[i];
            try {
                if (!offer->IsValid()) {
                    Log("Check Scene Offers removed invalid: " + TypeNameOf(*offer) + ":" +
                        offer->OfferScene());
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
                if (offer->type() && offer->CanBeShown(current_scene, target_scene)) return offer->priority();
            } catch (const std::exception& e) {
                LogException("offer", e);
            }
        }
    }
    Log("All Offers are checked and skipped");
    return 0;
}

OfferReply SceneLoaderBase::CheckAllOffers(const std::string& current_name, const std::string& target_name) {
    // Copies: callers pass the transition's own target, which a redirecting offer rewrites.
    const std::string current_scene = current_name;
    const std::string target_scene = target_name;
    if (!offers().created) InitializeSceneOffers();
    auto& s = State();
    auto& list = offers().list;
    if (list.empty()) {
        Log("Check Scene Offers skipped, offers not found");
    } else {
        Log("Check Scene Offers found: " + std::to_string(list.size()));
        for (auto i = list.size(); i-- > 0;) {
            if (i >= list.size()) continue;
            auto offer = list[i];
            OfferReply reply = OfferReply::Skipped;
            try {
                if (!offer->IsValid()) {
                    Log("Check Scene Offers removed invalid: " + TypeNameOf(*offer) + ":" +
                        offer->OfferScene());
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
                // Offers whose type() is false are always tried. The others need CanBeShown
                // outside a children's audience; with one, only a priority equal to the stored one
                // qualifies, which ties the offer to the fade chosen earlier by GetFadeType.
                if (!offer->type()) {
                    reply = offer->TryShow(current_scene, target_scene);
                } else if (!AdsInterop::isChildrenAudience() &&
                           offer->CanBeShown(current_scene, target_scene)) {
                    reply = offer->TryShow(current_scene, target_scene);
                } else if (offer->priority() == s.priority) {
                    reply = offer->TryShow(current_scene, target_scene);
                }
            } catch (const std::exception& e) {
                LogException("offer", e);
                // An offer that throws counts as skipped, and the next one gets its turn.
                continue;
            }
            if (reply == OfferReply::ShownNoAds) {
                Log("Scene Offer redirect to " + GetTargetSceneName() + ": " + TypeNameOf(*offer) + ":" +
                    offer->OfferScene());
                // Keeps the original destination. Going from A to B with a redirect to C, the
                // suspended scene is B and the transition's target is C.
                s.suspended_scene = target_scene;
                TrySetPreviousSceneName(current_scene);
                return OfferReply::ShownNoAds;
            }
            if (reply == OfferReply::ShowWithAds) {
                s.suspended_scene.reset();
                Log("Scene Offer Shown with Ads: " + TypeNameOf(*offer) + ":" + offer->OfferScene());
                TrySetPreviousSceneName(current_scene);
                return OfferReply::ShowWithAds;
            }
        }
    }
    // No offer took the transition, so a scene suspended by an earlier redirect must not be
    // reported any longer.
    s.suspended_scene.reset();
    TrySetPreviousSceneName(current_scene);
    Log("All Offers are checked and skipped");
    return OfferReply::Skipped;
}

FadeType SceneLoaderBase::GetFadeType() {
    if (!AdsInterop::isChildrenAudience()) return FadeType::Standard;
    auto& s = State();
    // Stores the priority as a side effect, for CheckAllOffers to match later. The target is
    // passed as an empty string. Outside a children's audience the stored value isn't touched.
    s.priority = GetOfferToShow(GetCurrentSceneName(), "");
    // Only a negative priority gives the fill: -2 yields FillAmount, while 0 and 5 yield Standard.
    return s.priority < 0 ? FadeType::FillAmount : FadeType::Standard;
}

bool SceneLoaderBase::TrySetPreviousSceneName(const std::string& scene) {
    if (offers().created) {
        for (auto& offer : offers().list) {
            const std::string offer_scene = offer->OfferScene();
            // An offer's own scene is not recorded, so after A, offer scene C, then B, the
            // previous scene is still A. The match is exact, including case, unlike IsSceneActive.
            if (!offer_scene.empty() && offer_scene == scene) return false;
        }
    }
    State().previous_scene = scene;
    return true;
}

// ---- loading work ----

void SceneLoaderBase::AddLoadable(const LoadablePtr& loadable) {
    // Finished work is not queued. There is no check for duplicates, so the same object added
    // twice stands in the queue twice.
    if (!loadable || loadable->isDone()) return;
    loadables().push_back(loadable);
}

void SceneLoaderBase::RemoveLoadable(ILoadable* loadable) {
    if (!loadable || loadable->isDone()) return;
    // Removal goes by identifier, so other entries that share it are removed and disposed as well.
    RemoveLoadable(loadable->identifier());
}

void SceneLoaderBase::RemoveLoadable(const std::string& identifier) {
    if (identifier.empty()) return;
    auto& queue = loadables();
    // Entries are moved here first and disposed after the walk, so a Dispose that changes the
    // queue can't invalidate the iterator in use.
    std::list<LoadablePtr> removed;
    for (auto it = queue.begin(); it != queue.end();) {
        // Taken before the splice, which moves the node into the other list and would carry the
        // iterator along.
        auto next = std::next(it);
        if ((*it)->identifier() == identifier) removed.splice(removed.end(), queue, it);
        it = next;
    }
    for (auto& entry : removed) {
        try {
            entry->Dispose();
        } catch (const std::exception& e) {
            LogException("Loadable", e);
        }
    }
}

bool SceneLoaderBase::IsResourcesAreWaiting() {
    auto& queue = loadables();
    for (auto& entry : queue)
        if (!entry->isDone()) return true;
    // The query has a side effect: once everything is done, the finished entries are released.
    // While one entry is unfinished, the whole queue stays.
    queue.clear();
    return false;
}

std::shared_ptr<SceneLoaderBase::LoadResources> SceneLoaderBase::LoadResourcesAction() {
    if (!IsResourcesAreWaiting()) {
        Log("Not found waiting respurces for target scene");
        return nullptr;
    }
    return std::make_shared<LoadResources>();
}

// ---- the runner ----

SceneLoaderBase::LoadResources::LoadResources() {
    // The leading space separates this text from the size text that HandleMessage puts in front of
    // it.
    loading_message = Languages::GetLanguage() == Languages::Language::Russian
                          ? " Пожалуйста, подождите, скачивается обновление."
                          : " Please wait, the update is downloading.";
    Log("Load resources for scene count: " + std::to_string(loadables().size()));
}

// Each call searches again from the front for the first unfinished entry and offers its handler
// through Current. No iterator is held between calls, so entries may be added or removed while a
// handler runs. An entry whose routine ended without being done is picked again.
bool SceneLoaderBase::LoadResources::MoveNext() {
    m_Entry.reset();
    if (continueLoad) {
        auto& queue = loadables();
        const int count = static_cast<int>(queue.size());
        int i = 0;
        for (auto& entry : queue) {
            continueLoad = false;
            if (!entry->isDone()) {
                continueLoad = true;
                // i counts the finished entries in front: with four entries and the first one
                // done, this is 0.25.
                done_percent = static_cast<float>(i) / static_cast<float>(count);
                m_QueueCount = count;
                // The handler keeps a plain pointer to this runner, so the runner must outlive it.
                m_Entry = std::make_shared<engine::Routine>(HandleLoadable(entry, this));
                return true;
            }
            ++i;
        }
    }
    Finish();
    return false;
}

void SceneLoaderBase::LoadResources::Finish() {
    // Hides the message only if this runner showed it, leaving one shown by other code alone.
    if (service_mes) {
        ServiceMessage::Hide(0);
        service_mes = false;
    }
    loadables().clear();
    Log("Load resources for scene done!");
}

void SceneLoaderBase::LoadResources::UpdateLoadPercent(float progress) {
    // With done_percent 0.25, four entries and a progress of 0.5, the target is 0.375. The lower
    // bound of 1 rules out a division by zero.
    const float target = done_percent + progress / static_cast<float>(std::max(m_QueueCount, 1));
    // With a frame time of 0.02, a value of 0.25 moves to 0.27 on the way to 0.375, so the
    // reported figure can lag behind the real progress.
    load_percent = engine::math::MoveTowards(load_percent, target, engine::Time::Delta());
    ChangeLoadProgress(load_percent);
}

void SceneLoaderBase::LoadResources::HandleMessage(const std::string& progressBytes) {
    if (!progressBytes.empty()) {
        if (!service_mes) {
            ServiceMessage::Show(loading_message, 0)
                .SetPosition(engine::ui::TextAnchor::LowerCenter)
                .SetAlligment(engine::ui::TextAnchor::UpperRight);
            service_mes = true;
        }
        if (auto message = ServiceMessage::Instance()) message->SetMessage(progressBytes + loading_message);
    } else if (service_mes) {
        ServiceMessage::Hide(0);
        service_mes = false;
    }
}

// The loadable is taken by value so that the coroutine frame owns it; it stays alive even if it is
// removed from the queue during a wait.
engine::Routine SceneLoaderBase::LoadResources::HandleLoadable(LoadablePtr loadable, LoadResources* runner) {
    Log("Load resources for scene: " + loadable->identifier());
    // Nested routines are stepped here on an explicit stack instead of being yielded outwards, so
    // their exceptions are caught and their steps update the progress too.
    std::vector<std::shared_ptr<engine::IEnumerator>> stack;
    stack.reserve(5);
    try {
        if (auto routine = loadable->GetEnumerator()) stack.push_back(std::move(routine));
    } catch (const std::exception& e) {
        LogException("Loadable", e);
    }
    while (!stack.empty()) {
        auto top = stack.back();
        bool running = false;
        try {
            running = top->MoveNext();
        } catch (const std::exception& e) {
            LogException("Loadable", e);
            // Only the routine that threw is dropped. The one that started it goes on as though
            // the nested routine had finished.
            stack.pop_back();
            continue;
        } catch (...) {
            LogException("Loadable", engine::Exception("unknown exception"));
            stack.pop_back();
            continue;
        }
        if (!running) {
            stack.pop_back();
            continue;
        }
        runner->UpdateLoadPercent(loadable->progress());
        engine::Yield current = top->Current();
        if (auto* nested = std::get_if<std::shared_ptr<engine::IEnumerator>>(&current.Get())) {
            stack.push_back(*nested);
            // A nested routine gets its first step at once, without waiting for a frame in
            // between.
            continue;
        }
        co_yield std::move(current);
        // Read after the wait, so the size text reflects what was loaded meanwhile.
        runner->HandleMessage(loadable->GetProgressBytesString());
    }
    // Guarantees at least one wait for each handler. Without it, an entry that has no routine and
    // isn't done would be picked again by MoveNext straight away, over and over within one frame.
    co_yield engine::WaitForEndOfFrame{};
}

}  // namespace Zell::SceneManagement
