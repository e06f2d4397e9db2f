/*
 * Carries loading work from request to completion. A LoadableObject enters the scene loader's
 * queue directly, or waits as an offer until TryShow sees a matching target scene. Its routine is
 * started through LoadAsync or GetEnumerator; loadPrepared records the start, so a later
 * GetEnumerator only waits for the end. LoadableAsyncOperation has no routine to start: it polls
 * the operation it wraps. Queueing and starting use shared_from_this, so a shared_ptr must already
 * own the object.
 */
#include "framework/scenes/loadable.h"

#include <cmath>

#include "engine/base/exceptions.h"
#include "engine/time/time.h"
#include "engine/formats/text.h"
#include "engine/net/uri.h"
#include "framework/core/coroutine_handler.h"
#include "framework/core/zell_debug.h"
#include "framework/scenes/scene_loader_base.h"

namespace Zell {

namespace {
using SceneManagement::SceneLoaderBase;
using Utility::ZellDebug;
using Utility::ZellDebugExtensions;

// Half to the even neighbour at two decimals.
double RoundTwoDecimals(double value) {
    // nearbyint follows the current rounding mode, by default half to even: 0.125 becomes 12.5,
    // then 12, and gives 0.12.
    return std::nearbyint(value * 100.0) / 100.0;
}
}  // namespace

LoadableObject::LoadableObject(std::string identifier) : _identifier(std::move(identifier)) {}

std::string LoadableObject::GetProgressBytesString() {
    // Without a known size there is nothing to measure against, so the text stays empty.
    if (content_length == 0) return {};
    const auto current =
        static_cast<int64_t>(static_cast<double>(progress()) * static_cast<double>(content_length));
    return BytesToString(current, content_length);
}

// Work begun earlier, for instance by LoadAsync, is not run a second time: the transition then
// gets a waiter that polls isDone.
std::shared_ptr<engine::IEnumerator> LoadableObject::GetEnumerator() {
    loadMode = modeLoadForNextScene;
    if (!loadPrepared) return StartDefaultLoader();
    return std::make_shared<WaitUntilDone>(shared_from_this());
}

std::shared_ptr<engine::IEnumerator> LoadableObject::StartDefaultLoader() {
    return std::make_shared<engine::Routine>(DefaultLoader(shared_from_this()));
}

// The shared_ptr is taken by value so that the coroutine's frame keeps the object alive until
// loading ends.
engine::Routine LoadableObject::DefaultLoader(std::shared_ptr<LoadableObject> self) {
    self->_isDone = false;
    self->loadPrepared = true;
    // Hands over to the subclass's routine. If loadPrepared is cleared before control returns
    // here, the object is not marked done.
    co_yield self->GetInstruction();
    // Also after a routine that threw: the host resumes us as if it had ended.
    if (self->loadPrepared) self->_isDone = true;
}

bool LoadableObject::IsValid() {
    return !_isDone && dependent_scenes.has_value();
}

// An unset or empty scene set matches any target; reloading the current scene queues nothing. With
// a set holding only "Map", going from "MainMenu" to "Map" queues the object. The reply is Skipped
// even after queueing, because no scene or advert was shown.
OfferReply LoadableObject::TryShow(const std::string& current_scene, const std::string& target_scene) {
    if (current_scene != target_scene &&
        (!dependent_scenes || dependent_scenes->empty() || dependent_scenes->contains(target_scene)))
        SceneLoaderBase::AddLoadable(shared_from_this());
    return OfferReply::Skipped;
}

SceneNames LoadableObject::ScenesList() {
    return dependent_scenes.value_or(SceneNames{});
}

// Calling this again is harmless: once the work is prepared or done, no second loader starts.
std::shared_ptr<LoadableObject> LoadableObject::LoadAsync() {
    if (_isDone || loadPrepared) return shared_from_this();
    loadMode = modeLoadAsync;
    auto loader = StartDefaultLoader();
    CoroutineHandler::Start(loader, false);
    return shared_from_this();
}

std::shared_ptr<LoadableObject> LoadableObject::LoadOnZeroScene() {
    if (_isDone) {
        ZellDebugExtensions::Error(ZellDebug::SceneLoader,
                                   "LoadableObject already loaded, but you try call LoadOnZeroScene().");
        return shared_from_this();
    }
    // Away from the zero scene loading starts right now, and the queued entry then only waits for
    // it. On the zero scene it is just queued, and the transition runs it.
    if (!loadPrepared && SceneLoaderBase::GetCurrentSceneName() != SceneLoaderBase::zero_scene) LoadAsync();
    SceneLoaderBase::AddLoadable(shared_from_this());
    return shared_from_this();
}

std::shared_ptr<LoadableObject> LoadableObject::LoadForNextScene() {
    if (_isDone) {
        ZellDebugExtensions::Error(ZellDebug::SceneLoader,
                                   "LoadableObject already loaded, but you try call LoadForNextScene().");
        return shared_from_this();
    }
    SceneLoaderBase::AddLoadable(shared_from_this());
    return shared_from_this();
}

std::shared_ptr<LoadableObject> LoadableObject::Preload() {
    return LoadForNextScene();
}

std::shared_ptr<LoadableObject> LoadableObject::SetNecessaryAll() {
    return LoadForNextScene();
}

std::shared_ptr<LoadableObject> LoadableObject::SetNecessaryFor(const SceneNames& necessary_for_scenes) {
    if (_isDone) return shared_from_this();
    // A transition to a matching scene is already under way, so the object goes straight into the
    // queue instead of waiting as an offer. An empty set matches every scene.
    if (SceneLoaderBase::IsLoadingLevel() &&
        (necessary_for_scenes.empty() ||
         necessary_for_scenes.contains(SceneLoaderBase::GetTargetSceneName()))) {
        SceneLoaderBase::AddLoadable(shared_from_this());
        if (dependent_scenes) SceneLoaderBase::RemoveOffer(this);
    } else if (!dependent_scenes) {
        SceneLoaderBase::AddOffer(shared_from_this());
    }
    // Assigned last, since the branches above test the previous value.
    dependent_scenes = necessary_for_scenes;
    return shared_from_this();
}

// Withdraws the object from both the offer list and the queue. loadPrepared is untouched, so a
// load that has begun still counts as begun.
std::shared_ptr<LoadableObject> LoadableObject::ClearNecessaryAll() {
    if (_isDone) return shared_from_this();
    auto keep = shared_from_this();  // removing the queued entry may drop the last other owner
    SceneLoaderBase::RemoveOffer(this);
    SceneLoaderBase::RemoveLoadable(this);
    dependent_scenes.reset();
    return keep;
}

bool LoadableObject::IsValidURL() {
    try {
        engine::Uri uri;
        if (!engine::Uri::TryCreateAbsolute(_identifier, uri)) return false;
        return uri.Scheme() == "https" && uri.IsWellFormed();
    } catch (const std::exception&) {
        // Any exception while parsing counts as an invalid address.
        return false;
    }
}

std::string LoadableObject::BytesToString(int64_t current, int64_t total) {
    static const char* const units[] = {"b", "Kb", "Mb", "Gb", "Tb", "Pb", "Eb"};
    int k = 0;
    // The total alone picks the unit, so both numbers share it: 1572864 of 3145728 gives k = 2 and
    // "1.5/3 Mb". A total of zero or less stays at bytes, which keeps it out of the logarithm.
    if (total > 0) k = static_cast<int>(std::floor(std::log(static_cast<float>(total)) / std::log(1024.0f)));
    k = std::clamp(k, 0, 6);
    const double scale = std::pow(1024.0, k);
    const double c = RoundTwoDecimals(static_cast<double>(current) / scale);
    const double t = RoundTwoDecimals(static_cast<double>(total) / scale);
    return engine::text::ToString(c) + "/" + engine::text::ToString(t) + " " + units[k];
}

LoadableObject::LoadableEnumerator::LoadableEnumerator(std::shared_ptr<engine::IEnumerator> instruction_,
                                                       std::string identifier)
    : LoadableObject(std::move(identifier)), instruction(std::move(instruction_)) {}

float LoadableObject::LoadableEnumerator::progress() {
    // Reads game time, not time since loading began, so the first value can lie anywhere in the
    // range. At 5 s, 1.5 leaves 0.5.
    const float t = engine::Time::Elapsed() * 0.3f;
    return std::clamp(t - std::floor(t), 0.0f, 1.0f);
}

LoadableAsyncOperation::LoadableAsyncOperation(engine::Ref<engine::AsyncOperation> operation_)
    : operation(std::move(operation_)) {
    if (operation.IsSet()) {
        hashCode = std::to_string(operation->Id());
    } else {
        // Makes isDone true at once; Over clears the flag again after attaching its own operation.
        disposed = true;
    }
}

bool LoadableAsyncOperation::isDone() {
    if (disposed) return true;
    // Must come before the check of operation, which Over leaves unset and which would then read
    // as done.
    if (otherDone) return otherDone();
    return !operation || operation->IsDone();
}

float LoadableAsyncOperation::progress() {
    if (otherProgress) return otherProgress();
    return operation ? operation->Progress() : 0.0f;
}

std::shared_ptr<LoadableAsyncOperation> LoadableAsyncOperation::OnComplete(Callback onComplete) {
    if (!onComplete) throw engine::ArgumentNullException("onComplete");
    if (otherDone)
        throw engine::InvalidOperationException(
            "An operation of another kind completes through its own event");
    // With nothing left to wait for, the callback runs inside this call and gets null when there
    // is no operation.
    if (disposed || !operation) {
        onComplete(operation ? operation.Get() : nullptr);
    } else {
        operation->Completed([cb = std::move(onComplete)](engine::AsyncOperation& op) { cb(&op); });
    }
    return shared_from_this();
}

std::shared_ptr<LoadableAsyncOperation> LoadableAsyncOperation::LoadForNextScene() {
    SceneLoaderBase::AddLoadable(shared_from_this());
    return shared_from_this();
}

std::shared_ptr<LoadableAsyncOperation> LoadableExtensions::OnComplete(
    engine::Ref<engine::AsyncOperation> operation, LoadableAsyncOperation::Callback callback) {
    // The callback is moved into a pending operation, so it does not depend on the caller keeping
    // the returned loadable.
    return std::make_shared<LoadableAsyncOperation>(std::move(operation))->OnComplete(std::move(callback));
}

}  // namespace Zell
