/*
 * Holds the table of offer classes the loader creates by itself, and the default behaviour shared
 * by offers. TryShow runs the refusal checks, lets OnShow present the offer, then points the
 * loader at the offer's scene. When the show has ended, OnComplete restarts the interval and
 * either passes the offer to the running transition or loads the suspended scene. The table has
 * its own lock; the offers' own fields have none.
 */
#include "framework/scenes/scene_offer.h"

#include <algorithm>
#include <mutex>

#include "engine/time/time.h"
#include "engine/net/reachability.h"
#include "engine/scene/scene.h"
#include "framework/core/zell_debug.h"
#include "framework/scenes/scene_loader_base.h"
#include "framework/scenes/transition_handler.h"

namespace Zell::SceneManagement {

namespace {

using Utility::ZellDebug;
using Utility::ZellDebugExtensions;

// Filled by static initialisers of the marked classes; code, not run state, so never reset.
struct MarkedTable {
    std::mutex lock;
    std::vector<InitializeSceneOfferAttribute::Entry> entries;
    int nextId = 1;
};

MarkedTable& Table() {
    // Built on first use, so classes marked from static initialisers in other source files can
    // register whatever order those run in.
    static MarkedTable table;
    return table;
}

}  // namespace

int InitializeSceneOfferAttribute::Register(std::string fullTypeName, Factory create) {
    auto& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    // Ids are not reused after removal, so an old id can't remove a later entry.
    const int id = t.nextId++;
    t.entries.push_back({id, std::move(fullTypeName), std::move(create)});
    return id;
}

void InitializeSceneOfferAttribute::Unregister(int id) {
    auto& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    std::erase_if(t.entries, [id](const Entry& e) { return e.id == id; });
}

std::vector<InitializeSceneOfferAttribute::Entry> InitializeSceneOfferAttribute::Marked() {
    auto& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    // The copy is taken under the lock, so callers can run the factories without holding it.
    return t.entries;
}

std::string SceneOfferBase::target_scene() const {
    return SceneLoaderBase::GetTargetSceneName();
}

bool SceneOfferBase::IsValid() {
    return true;
}

bool SceneOfferBase::IsEmpty() {
    // An empty list settles the answer before OfferScene is asked. An offer without a scene of its
    // own also counts as empty here, so such a class must override IsEmpty to be registered.
    if (IsInvalidScenesList(ScenesList())) return true;
    return IsInvalidOfferScene(OfferScene());
}

bool SceneOfferBase::CanBeShown(const std::string& current_scene) {
    if (engine::net::Reachability() == engine::net::NetworkReachability::None) return false;
    return ScenesList().contains(current_scene);
}

bool SceneOfferBase::CanBeShown(const std::string& current_scene, const std::string&) {
    return CanBeShown(current_scene);
}

float SceneOfferBase::Interval(const std::string&) {
    return default_interval;
}

bool SceneOfferBase::IsDelayShowPassed(const std::string& current_scene) {
    // With the default interval, a show completed at 100 s allows the next one only after 165 s.
    // The initial lowest float lets the first show pass at once.
    return engine::Time::Elapsed() > last_show_time + Interval(current_scene);
}

OfferReply SceneOfferBase::TryShow(const std::string& current_scene, const std::string& target_scene) {
    const std::string offer_scene = OfferScene();
    if (target_scene == offer_scene) {
        ZellDebugExtensions::Error(ZellDebug::SceneLoader,
                                   "You can't call transition to " + offer_scene +
                                       "! You must configure offer handler in CustomSettings scripts.");
        return OfferReply::Skipped;
    }
    if (current_scene == offer_scene) return OfferReply::Skipped;
    if (!allowOnSameScene && current_scene == target_scene) return OfferReply::Skipped;
    if (!IsDelayShowPassed(current_scene)) return OfferReply::Skipped;
    // Asked only after the checks above pass; a Skipped answer leaves the loader's target
    // untouched.
    const OfferReply reply = OnShow(current_scene);
    if (reply == OfferReply::Skipped) return reply;
    SceneLoaderBase::SetTargetScene(offer_scene);
    return reply;
}

void SceneOfferBase::OnComplete() {
    // Stamped before the hand-over, so offers asked during the next transition already see the new
    // time. The interval counts from the end of a show.
    last_show_time = engine::Time::Elapsed();
    SceneOfferExtension::CompleteOffer(*this);
    OnClose();
}

bool SceneOfferBase::IsInvalidScenesList(const SceneNames& list) {
    return list.empty();
}

bool SceneOfferBase::IsInvalidOfferScene(const std::string& scene_name) {
    if (scene_name.empty() || scene_name == SceneLoaderBase::none_scene) return true;
    return !SceneExistInBuild(scene_name);
}

bool SceneOfferBase::SceneExistInBuild(const std::string& scene_name) {
    return engine::SceneManager::BuildIndexOf(scene_name) >= 0;
}

OfferReply SceneOfferBase::OnShow(const std::string&) {
    return OfferReply::ShownNoAds;
}

OfferReply SceneOfferBase::OnClose() {
    return OfferReply::Skipped;
}

void SceneOfferExtension::CompleteOffer(ISceneOffer& offer) {
    if (auto running = SceneLoaderBase::GetTransitionHandler()) {
        running->CompleteOffer(offer);
        return;
    }
    const std::string suspended = SceneLoaderBase::GetSuspendedSceneName();
    ZellDebugExtensions::Log(ZellDebug::SceneLoader, "Complete Offer and continue load: " + suspended);
    SceneLoaderBase::SwitchToScene(suspended, -1);
}

}  // namespace Zell::SceneManagement
