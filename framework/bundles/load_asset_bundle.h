#pragma once
// The loader of one content bundle: a local file, or a download through the
// engine's bundle cache with versions, retries, a stall time-out, a switch to
// an alternative server and a wait for the network. Queued loading work.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/bundles/bundle.h"
#include "engine/bundles/bundle_request.h"
#include "engine/bundles/hash128.h"
#include "framework/scenes/loadable.h"

namespace Zell {
class WarningPanel;
}

namespace Zell::AssetBundles {

using BundleRef = engine::Ref<engine::bundles::Bundle>;
using BundleAction = std::function<void(BundleRef)>;

class LoadAssetBundle : public LoadableObject {
public:
    static constexpr const char* analyticsTable = "asset_bundle";
    static constexpr int defaultAttempts = 3;

    explicit LoadAssetBundle(std::string address);
    ~LoadAssetBundle() override;

    std::shared_ptr<LoadAssetBundle> SetGlobalVersion();
    std::shared_ptr<LoadAssetBundle> SetVersion(uint32_t version);
    std::shared_ptr<LoadAssetBundle> SetHash(engine::bundles::Hash128 hash);
    std::shared_ptr<LoadAssetBundle> SetWaitNetworkReachable(bool is_wait_connection);
    std::shared_ptr<LoadAssetBundle> AllowUpdateApp(bool allow);
    std::shared_ptr<LoadAssetBundle> AllowRestartAfterError(bool allow);
    std::shared_ptr<LoadAssetBundle> AllowRestartAfterError(int attempts);
    std::shared_ptr<LoadAssetBundle> ClearAllCachedVersions();
    std::shared_ptr<LoadAssetBundle> SetURL(const std::string& address);
    std::shared_ptr<LoadAssetBundle> Reset();
    std::shared_ptr<LoadAssetBundle> OnComplete(BundleAction callback);

    float progress() override;
    void Dispose() override;
    bool IsCached();
    // Synchronous local load of the address as a file.
    BundleRef Load();
    void CallLoadDoneEvent(BundleRef bundle);
    void HandleWaitServerConnection(bool isShow);
    bool StillWaitReachable();
    bool StillShowDialog();

    // The callbacks stay subscribed after a call; CallLoadDoneEvent clears them.
    std::vector<BundleAction> OnLoadDone;

    engine::bundles::Hash128 bundle_hash;
    bool allow_wait_connection = true;
    bool allow_update_app_dialogue = true;
    int allowed_attempts = defaultAttempts;
    int attempts_left = defaultAttempts;
    std::string last_error;
    bool cached_version = false;
    BundleRef loaddedBundle;
    std::shared_ptr<engine::bundles::Request> load_operation;
    engine::Ref<WarningPanel> network_panel;
    engine::Ref<WarningPanel> server_panel;

    static bool isUsingAlternativeServer;

protected:
    std::shared_ptr<engine::IEnumerator> GetInstruction() override;
    // Ends the load: hides the notices and hands the result to the callbacks.
    void BreakLoad(BundleRef bundle);
    void OnLoadDoneReturn(BundleRef bundle);
    // True when the failure ends the load.
    bool IsBreakOnError(std::string text);

private:
    static engine::Routine Instruction(std::shared_ptr<LoadAssetBundle> self);
    std::shared_ptr<LoadAssetBundle> Self();
    std::string AlternativeAddress() const;
    void UseAlternativeServer();
    void FollowOfflineNotice(bool errorHappened);
    void HideNetworkPanel();
    // True once the header was there.
    bool ReadContentLength();
};

}  // namespace Zell::AssetBundles
