/*
 * Loads one content bundle in a coroutine. An address that is not a URL is opened as a file; a URL
 * is requested through the bundle cache until it yields a bundle, runs out of attempts or the
 * loader is marked done. The setters return the loader, so version, retry and waiting options are
 * chained before the coroutine starts and read inside it. Results, null for a failure, go to the
 * subscribers in OnLoadDone, while a disposed loader stops without calling them. The server switch
 * is static: once one loader makes it, others with an alternative address follow on their next
 * request.
 */
#include "framework/bundles/load_asset_bundle.h"

#include "engine/platform/app.h"
#include "engine/base/static_reset.h"
#include "engine/bundles/cache.h"
#include "engine/time/time.h"
#include "engine/net/reachability.h"
#include "framework/analytics/analytics_manager.h"
#include "framework/bundles/bundle_settings.h"
#include "framework/core/utils.h"
#include "framework/core/zell_debug.h"
#include "framework/core/zell_settings.h"
#include "framework/scenes/scene_loader_base.h"
#include "framework/services/network_gate.h"
#include "framework/ui/service_message.h"
#include "framework/ui/warning_panel.h"

namespace Zell::AssetBundles {

bool LoadAssetBundle::isUsingAlternativeServer = false;
ENGINE_STATIC_RESET([] { LoadAssetBundle::isUsingAlternativeServer = false; });

namespace {
using engine::bundles::Cache;
using engine::bundles::Hash128;
using Utility::ZellDebug;
using Utility::ZellDebugExtensions;

void Log(const std::string& message) {
    ZellDebugExtensions::Log(ZellDebug::AssetBundles, message);
}
void LogEvent(const std::string& value) {
    AnalyticsManager::Log(AnalyticsEvents::DownloadFromServer,
                          AnalyticsFields{{LoadAssetBundle::analyticsTable, value}});
}
bool IsOnline() {
    return engine::net::Reachability() != engine::net::NetworkReachability::None;
}
bool IsEditorOrDesktop() {
    return Utils::isEditor() || !engine::App::IsMobilePlatform();
}
const char* Flag(bool value) {
    return value ? "True" : "False";
}
// An empty pattern would match at every position and the loop would not end. The search resumes
// after the inserted text, so replacing a with aa in ba gives baa and stops.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}
}  // namespace

LoadAssetBundle::LoadAssetBundle(std::string address) : LoadableObject(std::move(address)) {}

// A successful load leaves its request in load_operation, so it is released here together with the
// loader.
LoadAssetBundle::~LoadAssetBundle() {
    if (load_operation) load_operation->Dispose();
}

// The loader must already be owned by a shared_ptr. In a constructor this throws bad_weak_ptr, so
// the chained setters cannot be used there.
std::shared_ptr<LoadAssetBundle> LoadAssetBundle::Self() {
    return std::static_pointer_cast<LoadAssetBundle>(shared_from_this());
}

std::shared_ptr<LoadAssetBundle> LoadAssetBundle::SetGlobalVersion() {
    return SetVersion(ZellSettings::settings().global_assets_version());
}

// The number becomes a hash with three zero words, so plain versions and real hashes share the one
// key used for the cache lookup and the request.
std::shared_ptr<LoadAssetBundle> LoadAssetBundle::SetVersion(uint32_t version) {
    bundle_hash = Hash128(0, 0, 0, version);
    return Self();
}

std::shared_ptr<LoadAssetBundle> LoadAssetBundle::SetHash(Hash128 hash) {
    bundle_hash = hash;
    return Self();
}

std::shared_ptr<LoadAssetBundle> LoadAssetBundle::SetWaitNetworkReachable(bool is_wait_connection) {
    allow_wait_connection = is_wait_connection;
    return Self();
}

std::shared_ptr<LoadAssetBundle> LoadAssetBundle::AllowUpdateApp(bool allow) {
    allow_update_app_dialogue = allow;
    return Self();
}

// The conditional has type int, so this reaches the overload below and does not call itself.
std::shared_ptr<LoadAssetBundle> LoadAssetBundle::AllowRestartAfterError(bool allow) {
    return AllowRestartAfterError(allow ? defaultAttempts : 0);
}

// The count is of repeats after a failure, not of requests: 0 ends the load on the first failure.
std::shared_ptr<LoadAssetBundle> LoadAssetBundle::AllowRestartAfterError(int attempts) {
    allowed_attempts = attempts;
    attempts_left = attempts;
    return Self();
}

std::shared_ptr<LoadAssetBundle> LoadAssetBundle::ClearAllCachedVersions() {
    Cache::ClearAllCachedVersions(Cache::NameOf(_identifier));
    return Self();
}

std::shared_ptr<LoadAssetBundle> LoadAssetBundle::SetURL(const std::string& address) {
    _identifier = address;
    return Reset();
}

// Clears just the two progress marks. Version, options and current subscribers stay, though
// subscribers dropped by an earlier Dispose must be added again.
std::shared_ptr<LoadAssetBundle> LoadAssetBundle::Reset() {
    _isDone = false;
    loadPrepared = false;
    return Self();
}

std::shared_ptr<LoadAssetBundle> LoadAssetBundle::OnComplete(BundleAction callback) {
    if (callback) OnLoadDone.push_back(std::move(callback));
    return Self();
}

// A local file load does not set load_operation, so it reports 0 until it is done. The value also
// falls back to 0 between two tries.
float LoadAssetBundle::progress() {
    if (_isDone) return 1.0f;
    return load_operation ? load_operation->Progress() : 0.0f;
}

// Does not stop the request itself. The coroutine sees the mark when it next resumes, disposes the
// request and ends.
void LoadAssetBundle::Dispose() {
    _isDone = true;
    OnLoadDone.clear();
}

bool LoadAssetBundle::IsCached() {
    return Cache::IsVersionCached(_identifier, bundle_hash);
}

// Bypasses version, cache and retries. The extra reference keeps the loader alive if a callback
// drops the last outside one, since Dispose still runs afterwards.
BundleRef LoadAssetBundle::Load() {
    auto keep = Self();
    BundleRef bundle = engine::bundles::Bundle::LoadFromFile(_identifier);
    CallLoadDoneEvent(bundle);
    Dispose();
    return bundle;
}

void LoadAssetBundle::CallLoadDoneEvent(BundleRef bundle) {
    // The list is moved out first, so a callback that subscribes again adds to a fresh list and
    // does not disturb this loop.
    auto callbacks = std::move(OnLoadDone);
    OnLoadDone.clear();
    for (auto& callback : callbacks) callback(bundle);
}

// The stored panel doubles as the shown mark, so repeated calls with the same flag do nothing.
void LoadAssetBundle::HandleWaitServerConnection(bool isShow) {
    if (isShow && !server_panel) {
        WarningPanel::Show(WaitAllowInternet::LangTextWaitNetworcConnection(), true, true);
        server_panel = WarningPanel::Instance();
    } else if (!isShow && server_panel) {
        server_panel->HideMessage();
        server_panel = {};
    }
}

bool LoadAssetBundle::StillWaitReachable() {
    return allow_wait_connection && !_isDone;
}

bool LoadAssetBundle::StillShowDialog() {
    return loadMode == modeLoadForNextScene && SceneManagement::SceneLoaderBase::IsLoadingLevel();
}

std::shared_ptr<engine::IEnumerator> LoadAssetBundle::GetInstruction() {
    // The coroutine is static and receives a shared pointer, so its frame owns the loader while it
    // is suspended.
    return std::make_shared<engine::Routine>(Instruction(Self()));
}

// Empty means there is no server to switch to. With storage path main and alternative spare,
// main/en becomes spare/en; an address without the storage path comes back unchanged.
std::string LoadAssetBundle::AlternativeAddress() const {
    const std::string& alternative = BundlesSettingsData::Current().global_bundle_storage_alernativePath;
    if (alternative.empty()) return {};
    std::string address = _identifier;
    ReplaceAll(address, ZellSettings::settings().global_bundle_storage_path, alternative);
    return address;
}

void LoadAssetBundle::UseAlternativeServer() {
    isUsingAlternativeServer = true;
    ZellDebugExtensions::Error(
        ZellDebug::AssetBundles,
        "Change server from: " + ZellSettings::settings().global_bundle_storage_path +
            " to: " + BundlesSettingsData::Current().global_bundle_storage_alernativePath);
    LogEvent("Change server");
}

// A header that is present but not a number still returns true with length 0, so the polling loop
// does not parse it again each frame.
bool LoadAssetBundle::ReadContentLength() {
    if (!load_operation) return false;
    const std::string header = load_operation->GetResponseHeader("Content-Length");
    if (header.empty()) return false;
    try {
        content_length = std::stoll(header);
    } catch (const std::exception&) {
        content_length = 0;
    }
    return true;
}

void LoadAssetBundle::HideNetworkPanel() {
    if (network_panel) network_panel->HideMessage();
    network_panel = {};
}

// Called on each pass of the download loop. The stored panel prevents showing the notice twice,
// and after the first failure of a run it is no longer shown.
void LoadAssetBundle::FollowOfflineNotice(bool errorHappened) {
    const bool show = !errorHappened && SceneManagement::SceneLoaderBase::IsLoadingLevel() && !IsOnline();
    if (show && !network_panel) {
        WarningPanel::Show(WaitAllowInternet::LangTextWaitNetworcConnection(), true, true);
        network_panel = WarningPanel::Instance();
    } else if (!show) {
        HideNetworkPanel();
    }
}

engine::Routine LoadAssetBundle::Instruction(std::shared_ptr<LoadAssetBundle> self) {
    if (!self->bundle_hash.IsValid()) self->SetGlobalVersion();
    // A copy, since SetURL may change the identifier while the coroutine is suspended.
    const std::string address = self->_identifier;

    if (!self->IsValidURL()) {
        Log("Start Local load: " + address);
        auto request = engine::bundles::Bundle::LoadFromFileAsync(address);
        while (!request->IsDone()) co_yield nullptr;
        self->OnLoadDoneReturn(request->GetBundle());
        co_return;
    }

    // Each run starts with the full count, and the cleared error lets its first failure be sent to
    // analytics.
    self->attempts_left = self->allowed_attempts;
    self->last_error.clear();
    self->cached_version = self->IsCached();
    Log(std::string("Start Load: ") + address + " Cached: " + Flag(self->cached_version));

    if (!self->cached_version) {
        Log("Is Cached: " + address + " Cached: False");
        if (self->allow_wait_connection) {
            // Built before the yield: temporaries inside a yield expression are not safe with every compiler.
            std::weak_ptr<LoadAssetBundle> weak = self;
            // The weak pointer means the wait does not keep the loader alive; a failed lock
            // answers false, just as a disposed loader does.
            WaitAllowInternet::Predicate still = [weak] {
                auto s = weak.lock();
                return s && s->StillWaitReachable();
            };
            WaitAllowInternet::Predicate show = [weak] {
                auto s = weak.lock();
                return s && s->StillShowDialog();
            };
            auto wait = std::make_shared<WaitAllowInternet>(std::move(still), std::move(show));
            co_yield wait;
        } else if (!IsOnline()) {
            Log("Skip Load: " + address + " Not Reachable network");
            self->BreakLoad({});
            co_return;
        }
        LogEvent("Started");
    }

    const std::string alternative = self->AlternativeAddress();
    const float timeout = static_cast<float>(ZellSettings::settings().asset_bundle_request_timeout);
    bool errorHappened = false;

    while (true) {
        // The loader may have been disposed during the network wait or the pause between tries.
        if (self->_isDone) co_return;
        const std::string& url = isUsingAlternativeServer && !alternative.empty() ? alternative : address;
        auto request = engine::bundles::Request::Get(url, self->bundle_hash, 0);
        request->SetTimeout(timeout);
        // However slowly bytes come, the transition waits no longer than the stall rule would.
        if (timeout > 0) request->SetDeadline(timeout + 5.0f);
        self->load_operation = request;

        float lastProgress = 0;
        // A negative value means the stall clock is not running. With a timeout of 10, unchanged
        // progress first seen at second 100 sets the limit to 115; a change before then clears it,
        // otherwise the first pass after 115 aborts the request.
        float deadline = -1;
        bool stalled = false;
        bool lengthRead = false;
        while (!request->IsDone() && !self->_isDone) {
            const float now = engine::Time::UnscaledElapsed();
            const float p = request->Progress();
            if (p != lastProgress) {
                lastProgress = p;
                deadline = -1;
            } else if (deadline < 0) {
                deadline = now + timeout + 5.0f;
            } else if (now > deadline) {
                stalled = true;
                request->Abort();
                break;
            }
            if (!self->cached_version) {
                if (!lengthRead) lengthRead = self->ReadContentLength();
                self->FollowOfflineNotice(errorHappened);
            }
            co_yield nullptr;
        }
        self->HideNetworkPanel();
        // The request may finish before the loop has seen the header, so it is tried once more.
        if (!self->cached_version && !lengthRead) self->ReadContentLength();

        std::string failure;
        // Tested first because the abort was made here and the request's own state would not name
        // the reason. A stall counts as a plain failure and does not switch servers.
        if (stalled) {
            failure = "Timeout";
        } else if (self->_isDone) {
            request->Dispose();
            self->load_operation.reset();
            co_return;
        } else if (request->ResponseCode() == 404) {
            // A 404 is not retried. Subscribers get null at once unless the update dialogue is
            // both allowed and on a mobile platform.
            if (!self->allow_update_app_dialogue || IsEditorOrDesktop()) {
                self->BreakLoad({});
                co_return;
            }
            ServiceMessage::Hide();
            LogEvent("Not found " + request->Url());
            WarningPanel::ShowUpdateApplication();
            // Holds the transition behind the dialogue until the loader is dropped.
            while (!self->_isDone) co_yield nullptr;
            co_return;
        } else if (request->Error().empty()) {
            Log(std::string("Complete: ") + address + " Cached: " + Flag(self->cached_version));
            if (request->Progress() < 1.0f) {
                LogEvent("Not fully downloaded");
                Log("Bundle was loaded not fully: " + address + ":" +
                    std::to_string(request->DownloadedBytes()) + "/" + std::to_string(self->content_length));
                // Removes the cached versions under this name, so that the next try is not served
                // a partial copy.
                Cache::ClearAllCachedVersions(Cache::NameOf(address));
                failure = "Not fully downloaded";
            } else if (BundleRef bundle = request->GetBundle()) {
                // Older versions are dropped only after a real download has produced a usable
                // bundle; a cache hit leaves them alone.
                if (!self->cached_version) {
                    LogEvent("Done");
                    PathInfo::ClearOtherCachedVersions(address, self->bundle_hash);
                }
                // Stored before the callbacks run, so that they can already find it on the loader.
                self->loaddedBundle = bundle;
                self->BreakLoad(bundle);
                co_return;
            } else {
                failure = "Bundle is Null|Code:" + std::to_string(request->ResponseCode());
            }
        } else {
            // The first request error on the main server repeats at once on the alternative and
            // uses no attempt. If another loader has switched meanwhile, this error counts as a
            // failure and the next try picks the new server by itself.
            if (!alternative.empty() && !isUsingAlternativeServer) {
                self->UseAlternativeServer();
                request->Dispose();
                continue;
            }
            failure = request->Error() + "|Code:" + std::to_string(request->ResponseCode());
        }

        errorHappened = true;
        if (self->IsBreakOnError(failure)) co_return;
        request->Dispose();
        self->load_operation.reset();
        // Here the failure is counted a second time and the next try follows without a pause.
        // Starting from 3, the first failure leaves 1 and the second ends the load. On the other
        // branch 3 allows three repeats, with a pause before each.
        if (!self->allow_wait_connection || IsEditorOrDesktop()) {
            if (self->IsBreakOnError(self->last_error)) co_return;
        } else {
            const engine::WaitForSecondsRealtime pause{Utils::isEditor() ? 0.5f : 3.0f};
            co_yield pause;
        }
    }
}

// The count is tested before it is lowered, so with 1 left the first failure returns false and the
// next one ends the load. An error equal to the previous one is logged but not sent to analytics
// again.
bool LoadAssetBundle::IsBreakOnError(std::string text) {
    if (text.empty()) text = "Skip on lost connection";
    ZellDebugExtensions::Error(ZellDebug::AssetBundles, "Load error: " + text + ". URL: " + _identifier);
    if (text != last_error) LogEvent(text);
    if (attempts_left <= 0) {
        BreakLoad({});
        return true;
    }
    --attempts_left;
    Log("Attempts left:" + std::to_string(attempts_left));
    last_error = text;
    return false;
}

// Serves success and failure alike; a null bundle is how subscribers learn of a failure.
void LoadAssetBundle::BreakLoad(BundleRef bundle) {
    ServiceMessage::Hide();
    HideNetworkPanel();
    OnLoadDoneReturn(bundle);
}

void LoadAssetBundle::OnLoadDoneReturn(BundleRef bundle) {
    if (OnLoadDone.empty()) {
        ZellDebugExtensions::Error(
            ZellDebug::AssetBundles,
            "Load '" + (bundle ? bundle->Name() : Cache::NameOf(_identifier)) +
                "' bundle has no receiver for OnComplete callback. Is left in memory permanently. It is "
                "strongly "
                "recommended to manage the downloaded AssetBundles for free resources.");
        return;
    }
    // Iterates over a copy because a callback may subscribe or dispose the loader, which would
    // change the list during the loop.
    auto callbacks = OnLoadDone;
    for (auto& callback : callbacks) callback(bundle);
}

}  // namespace Zell::AssetBundles
