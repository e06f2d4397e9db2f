#pragma once
// The platform's in-app review and update flows through the maker's Android
// plug-ins. Plug-in callbacks come on threads of their own and are handed to
// the main thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/android/java.h"
#include "engine/events/action.h"
#include "framework/scenes/loadable.h"

namespace Zell {
class WarningPanel;
}

namespace Zell::Services {

class InAppReview {
public:
    // The callback runs on the main thread once the review sheet is done or failed.
    static void Launch(engine::Action<> callback = nullptr);
    // Opens the application's store page.
    static void OpenBrowser();
};

class InAppReviewAndroid : public engine::android::JavaProxy {
public:
    static constexpr const char* nativePackage = "com.zellplugins.review.";

    explicit InAppReviewAndroid(engine::Action<> callback);
    void launch();
    // Listener methods, called by the plug-in on any thread.
    void onComplete();
    void onFailed();
    std::optional<engine::android::JavaValue> OnCall(const std::string& method,
                                                     const engine::android::JavaArgs& args) override;

    engine::Action<> callback;
    engine::Ref<WarningPanel> progressPanel;
};

class InAppUpdateLoadable;

class InAppUpdate {
public:
    class IPlatform {
    public:
        virtual ~IPlatform() = default;
        virtual void CheckForUpdates(const std::shared_ptr<InAppUpdateLoadable>& loadable) = 0;
    };

    // Start-up: queues the check as loading work of the first transition (Android only).
    static void Init();
    // Real seconds the first transition waits for a plug-in that reports nothing.
    static constexpr float answerTimeout = 10.0f;
};

class InAppUpdateAndroid : public engine::android::JavaProxy, public InAppUpdate::IPlatform {
public:
    static constexpr const char* package = "com.zellplugins.appupdate.";

    InAppUpdateAndroid();
    void CheckForUpdates(const std::shared_ptr<InAppUpdateLoadable>& loadable) override;
    // Listener methods, called by the plug-in on any thread.
    void onSkippedAppUpdate();
    void onBeginLoadAppUpdate(int64_t totalBytes);
    void onLoadProgressAppUpdated(int64_t loadedBytes);
    std::optional<engine::android::JavaValue> OnCall(const std::string& method,
                                                     const engine::android::JavaArgs& args) override;

private:
    std::mutex m_Mutex;
    std::weak_ptr<InAppUpdateLoadable> loadable;
};

class InAppUpdateLoadable : public ILoadable, public std::enable_shared_from_this<InAppUpdateLoadable> {
public:
    explicit InAppUpdateLoadable(std::shared_ptr<InAppUpdate::IPlatform> platform);

    std::string identifier() override { return "Update application version"; }
    bool isDone() override { return !isUpdateInProgress.load(); }
    float progress() override;
    std::string GetProgressBytesString() override;
    std::shared_ptr<engine::IEnumerator> GetEnumerator() override;
    void Dispose() override;

    // Any thread.
    void Skip();
    void OnBeginLoadUpdate(int64_t totalBytes);
    void OnLoadProgressChanged(int64_t loadedBytes);

    std::atomic<bool> isUpdateInProgress{true};

    int64_t totalBytes() const;
    bool DownloadReported() const;

private:
    static engine::Routine Check(std::shared_ptr<InAppUpdateLoadable> self);

    mutable std::mutex m_Mutex;  // the fields below are written by the plug-in's thread
    int64_t m_TotalBytes = 0;
    float m_Progress = 0;
    std::string m_ProgressString = "...";
    bool m_DownloadReported = false;
    std::shared_ptr<InAppUpdate::IPlatform> m_Platform;
};

}  // namespace Zell::Services
