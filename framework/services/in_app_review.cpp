/*
 * Runs the store review and the app update check through Java bridges. A review proxy shows a wait
 * panel and hands itself to the bridge; its listener methods then queue the hiding of the panel
 * and the caller's callback. The update check is loading work: its routine starts the bridge, then
 * yields until an atomic flag is cleared by the listener, an error or a timeout. The loadable owns
 * the update proxy and the proxy refers back weakly, so the two form no cycle.
 */
#include "framework/services/in_app_review.h"

#include "engine/platform/app.h"
#include "engine/base/log.h"
#include "engine/time/time.h"
#include "engine/runtime/runtime.h"
#include "framework/core/next_frame_call.h"
#include "framework/core/zell_debug.h"
#include "framework/scenes/scene_loader_base.h"
#include "framework/services/const_settings.h"
#include "framework/ui/warning_panel.h"

namespace Zell::Services {

using Utility::ZellDebug;
using Utility::ZellDebugExtensions;

// ---- review ----

void InAppReview::Launch(engine::Action<> callback) {
    if (engine::App::IsEditor()) {
        OpenBrowser();
        if (callback) callback();
        return;
    }
    // The object must be owned by a shared_ptr, since launch() and the listener methods call
    // shared_from_this(). This temporary pointer ends with the statement; queued work keeps its
    // own copy.
    std::make_shared<InAppReviewAndroid>(std::move(callback))->launch();
}

void InAppReview::OpenBrowser() {
    const std::string url = ConstSettings::GetApplicationMarketURL();
    if (engine::App::IsEditor()) {
        ZellDebugExtensions::Warning(ZellDebug::SceneLoader, "Open URL: " + url);
        return;
    }
    if (url.size() > 1) engine::App::OpenURL(url);
}

InAppReviewAndroid::InAppReviewAndroid(engine::Action<> callback_)
    : JavaProxy(std::string(nativePackage) + "AppReviewListener"), callback(std::move(callback_)) {}

void InAppReviewAndroid::launch() {
    NextFrameCall::CheckAgent();  // the listener's thread may not make it
    // Stored before the bridge gets the listener, so an answer that comes at once still finds a
    // panel to hide.
    progressPanel = engine::Ref<WarningPanel>(&WarningPanel::ShowPleaseWait(true, true));
    try {
        engine::android::JavaClass bridge(std::string(nativePackage) + "AppReviewBridge");
        bridge.InvokeStatic("launch", std::static_pointer_cast<InAppReviewAndroid>(shared_from_this()));
        bridge.Dispose();
    } catch (const std::exception& e) {
        ZellDebugExtensions::Exception(ZellDebug::SceneLoader, "Launch In-App review failed", e);
        onFailed();
    }
}

void InAppReviewAndroid::onComplete() {
    // The captured pointer keeps this object, with its panel and callback, alive until the queued
    // call has run, even if the Java side has let go of it by then.
    auto self = std::static_pointer_cast<InAppReviewAndroid>(shared_from_this());
    NextFrameCall::Add(engine::Action<>([self] {
        if (self->progressPanel) self->progressPanel->HideMessage();
        if (self->callback) self->callback();
    }));
}

void InAppReviewAndroid::onFailed() {
    // Queued rather than called directly, because this may be the plug-in's thread. onComplete()
    // then adds the usual ending, so a failure also hides the wait panel and runs the callback.
    NextFrameCall::Add(engine::Action<>([] { InAppReview::OpenBrowser(); }));
    onComplete();
}

std::optional<engine::android::JavaValue> InAppReviewAndroid::OnCall(const std::string& method,
                                                                     const engine::android::JavaArgs&) {
    if (method == "onComplete")
        onComplete();
    else if (method == "onFailed")
        onFailed();
    return std::nullopt;
}

// ---- update ----

void InAppUpdate::Init() {
    // The plug-in exists on Android devices only; elsewhere nothing waits for it.
    if (engine::App::IsEditor() || engine::App::Platform() != engine::RuntimePlatform::Android) return;
    auto platform = std::make_shared<InAppUpdateAndroid>();
    SceneManagement::SceneLoaderBase::AddLoadable(std::make_shared<InAppUpdateLoadable>(platform));
}

ENGINE_STARTUP(BeforeFirstScene, "Zell::Services::InAppUpdate", &InAppUpdate::Init);

InAppUpdateAndroid::InAppUpdateAndroid() : JavaProxy(std::string(package) + "AppUpdateListener") {}

void InAppUpdateAndroid::CheckForUpdates(const std::shared_ptr<InAppUpdateLoadable>& served) {
    {
        // The lock ends before the bridge call, because a listener method called back from inside
        // check would lock the same non-recursive mutex. The loadable is set first so that such an
        // early answer has a receiver.
        std::lock_guard lock(m_Mutex);
        loadable = served;
    }
    engine::android::JavaClass bridge(std::string(package) + "AppUpdateBridge");
    bridge.InvokeStatic("check", std::static_pointer_cast<InAppUpdateAndroid>(shared_from_this()));
    bridge.Dispose();
}

void InAppUpdateAndroid::onSkippedAppUpdate() {
    // The three listener methods share this pattern: take a strong pointer under the lock, release
    // the lock, then call. An answer for a loadable that no longer exists is dropped.
    std::unique_lock lock(m_Mutex);
    auto served = loadable.lock();
    lock.unlock();
    if (served) served->Skip();
}

void InAppUpdateAndroid::onBeginLoadAppUpdate(int64_t totalBytes) {
    std::unique_lock lock(m_Mutex);
    auto served = loadable.lock();
    lock.unlock();
    if (served) served->OnBeginLoadUpdate(totalBytes);
}

void InAppUpdateAndroid::onLoadProgressAppUpdated(int64_t loadedBytes) {
    std::unique_lock lock(m_Mutex);
    auto served = loadable.lock();
    lock.unlock();
    if (served) served->OnLoadProgressChanged(loadedBytes);
}

std::optional<engine::android::JavaValue> InAppUpdateAndroid::OnCall(const std::string& method,
                                                                     const engine::android::JavaArgs& args) {
    // Takes the first argument as a byte count whether it arrives as a 64-bit or a plain int; a
    // missing argument or another type counts as 0.
    auto bytes = [&]() -> int64_t {
        if (args.empty()) return 0;
        if (auto* v = std::get_if<int64_t>(&args[0])) return *v;
        if (auto* v = std::get_if<int>(&args[0])) return *v;
        return 0;
    };
    if (method == "onSkippedAppUpdate")
        onSkippedAppUpdate();
    else if (method == "onBeginLoadAppUpdate")
        onBeginLoadAppUpdate(bytes());
    else if (method == "onLoadProgressAppUpdated")
        onLoadProgressAppUpdated(bytes());
    return std::nullopt;
}

InAppUpdateLoadable::InAppUpdateLoadable(std::shared_ptr<InAppUpdate::IPlatform> platform)
    : m_Platform(std::move(platform)) {}

float InAppUpdateLoadable::progress() {
    std::lock_guard lock(m_Mutex);
    return m_Progress;
}

std::string InAppUpdateLoadable::GetProgressBytesString() {
    std::lock_guard lock(m_Mutex);
    return m_ProgressString;
}

int64_t InAppUpdateLoadable::totalBytes() const {
    std::lock_guard lock(m_Mutex);
    return m_TotalBytes;
}

bool InAppUpdateLoadable::DownloadReported() const {
    std::lock_guard lock(m_Mutex);
    return m_DownloadReported;
}

void InAppUpdateLoadable::Dispose() {
    std::lock_guard lock(m_Mutex);
    m_Platform.reset();
    isUpdateInProgress = false;
}

// The platform object is let go on the main thread, never inside its own callback.
void InAppUpdateLoadable::Skip() {
    isUpdateInProgress = false;
}

void InAppUpdateLoadable::OnBeginLoadUpdate(int64_t total) {
    std::lock_guard lock(m_Mutex);
    m_TotalBytes = total;
    m_Progress = 0;
    // From here on the answer timeout in Check() no longer applies, so a long download is not cut
    // off.
    m_DownloadReported = true;
}

void InAppUpdateLoadable::OnLoadProgressChanged(int64_t loadedBytes) {
    std::lock_guard lock(m_Mutex);
    // Divides as double because a float holds whole numbers exactly just up to 16,777,216.
    // 30,000,000 of 120,000,000 bytes gives 0.25; a total of 0 gives 0 instead of a division by
    // zero.
    m_Progress = m_TotalBytes > 0 ? static_cast<float>(static_cast<double>(loadedBytes) /
                                                       static_cast<double>(m_TotalBytes))
                                  : 0.0f;
    m_ProgressString = LoadableObject::BytesToString(loadedBytes, m_TotalBytes);
    m_DownloadReported = true;
}

std::shared_ptr<engine::IEnumerator> InAppUpdateLoadable::GetEnumerator() {
    return std::make_shared<engine::Routine>(Check(shared_from_this()));
}

// self is taken by value so that the coroutine frame owns the loadable across its yields.
engine::Routine InAppUpdateLoadable::Check(std::shared_ptr<InAppUpdateLoadable> self) {
    std::shared_ptr<InAppUpdate::IPlatform> platform;
    {
        std::lock_guard lock(self->m_Mutex);
        // Copied out so that CheckForUpdates() runs unlocked; its callbacks may enter methods that
        // lock m_Mutex.
        platform = self->m_Platform;
    }
    if (platform) {
        try {
            platform->CheckForUpdates(self);
        } catch (const std::exception& e) {
            ZellDebugExtensions::Exception(ZellDebug::SceneLoader, "Check app version", e);
            self->Dispose();
        }
    }
    platform.reset();
    // The wait is counted from after the bridge call: if that returns at 4 s, silence ends it on
    // the first resume at 14 s or later.
    const float started = engine::Time::RealSinceStartup();
    while (self->isUpdateInProgress.load()) {
        // A plug-in that never answers must not keep the first scene dark.
        if (!self->DownloadReported() && engine::Time::RealSinceStartup() - started >= InAppUpdate::answerTimeout) {
            ZellDebugExtensions::Warning(ZellDebug::SceneLoader,
                                         "Check app version: no answer from the update plug-in in 10 s, skipped");
            self->isUpdateInProgress = false;
            break;
        }
        co_yield nullptr;
    }
    std::lock_guard lock(self->m_Mutex);
    self->m_Platform.reset();
}

}  // namespace Zell::Services
