/*
 * Keeps one advert manager, its banner view and the game-facing events in a single static state,
 * and passes SDK callbacks on to those events on the main thread. Start-up leads to CreateManager,
 * which builds the manager, hands over the waiting listeners and wires the SDK events. Full-screen
 * requests go through ShowInternal, which raises the shared flag in AdsInterop; the closed and
 * failed callbacks lower it again. Without a manager, readiness queries answer false and new
 * listeners wait in a queue. Banner requests go through a replaceable lifecycle object.
 */
#include "framework/ads/ads_manager.h"

#include <type_traits>
#include <vector>

#include "engine/platform/app.h"
#include "engine/base/main_thread.h"
#include "engine/base/static_reset.h"
#include "engine/runtime/runtime.h"
#include "engine/store/key_value_store.h"
#include "framework/ads/banner_lifecycle.h"
#include "framework/core/awake_static.h"
#include "framework/core/delayed_call_handler.h"
#include "framework/core/next_frame_call.h"
#include "framework/core/zell_debug.h"
#include "framework/core/zell_settings.h"

namespace Zell {

namespace {

using ADS::AdTypeFlags;
using ADS::Core::AdsInterop;
using ADS::Core::BaseBannerLifecycle;
using Utility::ZellDebug;
using Utility::ZellDebugExtensions;
namespace sdk = engine::ads;

struct State {
    std::shared_ptr<sdk::Manager> current;
    std::shared_ptr<sdk::BannerView> bannerView;
    std::shared_ptr<BaseBannerLifecycle> bannerLifecycle;
    // Set once a lifecycle was installed or assigned, even a null one, so bannerLifecycle()
    // creates the default at most once per state.
    bool lifecycleMade = false;
    sdk::BannerSize bannerSize = sdk::BannerSize{0};
    std::vector<AdsManager::InitListener> pending;
    AdsManager::Event onBannerShown, onBannerHidden, onInterstitialShown, onInterstitialClosed, onRewardedShown,
        onRewardedComplete, onRewardedClosed;
    int showing = 0;  // inside a show call of the SDK
};

// A function-local static is constructed on the first call, so other static initialisers can use
// it whatever their order.
State& S() {
    static State state;
    return state;
}

// Assigns into the same object, so its address, which Wire puts in its action keys, stays the same
// across a reset.
ENGINE_STATIC_RESET([] { S() = State{}; });

void Log(const std::string& message) {
    ZellDebugExtensions::Log(ZellDebug::ADS, message);
}
void Warning(const std::string& message) {
    ZellDebugExtensions::Warning(ZellDebug::ADS, message);
}
void Error(const std::string& message) {
    ZellDebugExtensions::Error(ZellDebug::ADS, message);
}

// SDK callbacks may come from another thread, or from inside the show call;
// either way they run on the main thread once the show call has returned.
void OnMain(std::function<void()> fn) {
    // The thread test comes first, so the plain int showing is read here only on the main thread.
    if (engine::MainThread::IsCurrent() && S().showing == 0) {
        fn();
        return;
    }
    const engine::Action<> call([fn = std::move(fn)] { fn(); });
    // Only the main thread can make the queue's agent, which may not exist yet.
    if (engine::MainThread::IsCurrent())
        NextFrameCall::Add(call);
    else
        engine::MainThread::Post([call] { NextFrameCall::Add(call); });
}

// The type_identity_t wrapper keeps fn out of template deduction: Args come from the explicit list
// alone, and a lambda can convert to the std::function.
template <class... Args>
engine::Action<Args...> Wire(const char* tag, std::type_identity_t<std::function<void(Args...)>> fn) {
    return engine::Action<Args...>(engine::ActionKey(&S(), tag), [fn = std::move(fn)](Args... args) {
        // Captures the arguments by value, even where Args are const references, because the call
        // may run a frame later, when the SDK's object may be gone.
        OnMain([fn, args...] { fn(args...); });
    });
}

std::function<void(sdk::InitialConfiguration&)> OnMainListener(const AdsManager::InitListener& listener) {
    return [listener](sdk::InitialConfiguration& config) {
        // The listener gets its own copy of the configuration, since it may run after the SDK's
        // call has returned. The lambda is mutable so that the copy can bind to a non-const
        // reference.
        OnMain([listener, copy = config]() mutable { listener(copy); });
    };
}

bool IsFullScreen(sdk::AdType type) {
    return type == sdk::AdType::Interstitial || type == sdk::AdType::Rewarded;
}

}  // namespace

// These names are the suffix of the store key that CallbackSaveImpression writes and
// GetInfoLastActiveAd reads, so changing one makes values saved earlier unreachable.
std::string AdsManager::TypeName(AdType type) {
    switch (type) {
        case AdType::Banner:
            return "Banner";
        case AdType::Interstitial:
            return "Interstitial";
        case AdType::Rewarded:
            return "Rewarded";
        case AdType::AppOpen:
            return "AppOpen";
    }
    return "";
}

// ---- showing ----

void AdsManager::ShowInterstitial() {
    // True also covers a refusal under an advert that is already visible. Queuing the closed
    // callback in that case would clear the flag while that advert is still up.
    if (ShowInternal(AdType::Interstitial, S().current)) return;
    NextFrameCall::Add(engine::Action<>(&CallbackInterstitialClosed));
}

bool AdsManager::ShowRewardedVideoAd() {
    // Under a visible full-screen advert the request is refused; that advert keeps the flag.
    const bool busy = AdsInterop::isFullscreenAdVisible();
    // busy has to be read before this call, because a successful ShowInternal sets the same flag.
    // If it was already set, ShowInternal returns true without showing anything, and the caller
    // gets false plus a closed event on a later frame.
    if (ShowInternal(AdType::Rewarded, S().current)) {
        if (!busy) return true;
        NextFrameCall::Add(engine::Action<>([] {
            Warning("Rewarded Ad Failed to Show: Fullscreen Ad already visible");
            S().onRewardedClosed.Invoke();
        }));
        return false;
    }
    NextFrameCall::Add(engine::Action<>([] { CallbackRewardFail("Not ready"); }));
    return false;
}

// Returns false when nothing was started and no full-screen advert is up, which makes the callers
// queue their own closed or failed callback. True means either that Show was called or that a
// visible advert blocked the request.
bool AdsManager::ShowInternal(AdType type, const std::shared_ptr<engine::ads::Manager>& manager) {
    if (!IsFullScreen(type)) return false;
    const std::string name = TypeName(type);
    if (AdsInterop::isFullscreenAdVisible()) {
        Error("Show " + name + " failed: Fullscreen Ad already visible");
        return true;
    }
    if (!manager) {
        Error("Show " + name + " failed: Ads Manager bridge not created");
        return false;
    }
    if (!manager->IsReady(type)) {
        Log("Show " + name + " failed. Ad not ready.");
        return false;
    }
    // The flag and the shown event come before Show, so listeners can react before the SDK takes
    // over, and a second request made from one of them is refused.
    AdsInterop::SetIsFullscreenAdVisible(true);
    (type == AdType::Interstitial ? S().onInterstitialShown : S().onRewardedShown).Invoke();
    Log("Call Show " + name);
    // While the count is above zero, OnMain defers callbacks that the SDK raises inside Show. The
    // catch block restores it before rethrowing; otherwise every later main-thread callback would
    // be deferred too.
    ++S().showing;
    try {
        manager->Show(type);
    } catch (...) {
        --S().showing;
        throw;
    }
    --S().showing;
    return true;
}

// ---- queries ----

bool AdsManager::IsAdReady(AdType type) {
    auto& s = S();
    // Banner readiness comes from the banner view, not from the manager, and is false until
    // CreateManager has made the view.
    if (type == AdType::Banner) return s.bannerView && s.bannerView->IsReady();
    return s.current && s.current->IsReady(type);
}

bool AdsManager::IsRewardedReady() {
    return IsAdReady(AdType::Rewarded);
}

bool AdsManager::IsAdsEnabled(ADS::AdTypeFlags types) {
    const int wanted = static_cast<int>(types);
    // All wanted bits must be enabled. With enabled 3 and wanted 6, 3 & 6 is 2, which differs from
    // 6, so the answer is false. None gives true.
    return (static_cast<int>(AdsInterop::enabledAds()) & wanted) == wanted;
}

std::string AdsManager::GetInfoLastActiveAd(AdType type) {
    return engine::Store().GetString(last_network_key + TypeName(type), "");
}

bool AdsManager::GetBannerVisible() {
    auto lifecycle = bannerLifecycle();
    return lifecycle && lifecycle->visibleNow;
}

AdsManager::BannerPosition AdsManager::GetAdPos() {
    return S().bannerView ? S().bannerView->Position() : BannerPosition::BottomCenter;
}

engine::Vector2 AdsManager::GetBannerSizeInPX() {
    if (!S().current || !S().bannerView) return {0, 0};
    const engine::Rect rect = S().bannerView->RectInPixels();
    return {rect.width, rect.height};
}

// ---- banner ----

void AdsManager::HideSmallBanner() {
    if (auto lifecycle = bannerLifecycle()) lifecycle->Hide();
}

void AdsManager::ShowSmallBanner() {
    if (auto lifecycle = bannerLifecycle()) lifecycle->Show();
}

void AdsManager::RefreshSmallBannerForCurrentScene() {
    if (auto lifecycle = bannerLifecycle()) lifecycle->RefreshForCurrentScene();
}

void AdsManager::SetBannerPosition(BannerPosition position) {
    if (auto lifecycle = bannerLifecycle()) lifecycle->SetPositionInternal(position);
}

void AdsManager::SetBannerActiveInternal(bool active) {
    auto view = S().bannerView;
    // Asking to show without a view falls through to the hidden event, so listeners don't take a
    // banner to be on screen.
    if (active && view) {
        S().onBannerShown.Invoke();
        view->SetActive(true);
        return;
    }
    S().onBannerHidden.Invoke();
    if (view) view->SetActive(false);
}

void AdsManager::ResetLastInterstitialTime() {
    sdk::Settings::RestartInterstitialInterval();
}

std::shared_ptr<ADS::Core::BaseBannerLifecycle> AdsManager::bannerLifecycle() {
    auto& s = S();
    if (!s.lifecycleMade) {
        // Set before Install, so a nested call to bannerLifecycle() during it can't start a second
        // installation.
        s.lifecycleMade = true;
        BaseBannerLifecycle::Install(std::make_shared<ADS::Core::SmallBannerAdLifecycle>(), nullptr);
    }
    return s.bannerLifecycle;
}

void AdsManager::SetBannerLifecycle(std::shared_ptr<ADS::Core::BaseBannerLifecycle> lifecycle) {
    // Marks the lifecycle as made even for null. A null lifecycle therefore stays in place and
    // turns the banner requests into no-ops instead of bringing back the default.
    S().lifecycleMade = true;
    S().bannerLifecycle = std::move(lifecycle);
}

engine::ads::BannerSize AdsManager::bannerSize() {
    return S().bannerSize;
}

void AdsManager::SetBannerSize(engine::ads::BannerSize size) {
    S().bannerSize = size;
}

// ---- initialisation listeners ----

void AdsManager::AddOnAdNetworkInitialized(const InitListener& listener) {
    if (!listener) return;
    if (S().current) {
        // With a manager in place, the listener goes on a fresh builder that is built again just
        // for it. The result is dropped, so current stays the same, and a failure is only logged.
        auto builder = sdk::ManagerBuilder::FromPreset(sdk::Preset::Current());
        builder.AddCompletionListener(OnMainListener(listener));
        try {
            builder.Build();
        } catch (const std::exception& e) {
            ZellDebugExtensions::Exception(ZellDebug::ADS, "Initialization", e);
        }
        return;
    }
    // Queued listeners are unique: adding the same one twice before creation keeps one entry.
    for (auto& l : S().pending)
        if (l == listener) return;
    S().pending.push_back(listener);
}

// Affects only the waiting queue. Once CreateManager has handed the listeners over, the queue is
// empty and this does nothing.
void AdsManager::RemoveOnAdNetworkInitialized(const InitListener& listener) {
    auto& pending = S().pending;
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (*it == listener) {
            pending.erase(it);
            return;
        }
    }
}

AdsManager::Event& AdsManager::OnBannerShown() { return S().onBannerShown; }
AdsManager::Event& AdsManager::OnBannerHidden() { return S().onBannerHidden; }
AdsManager::Event& AdsManager::OnInterstitialShown() { return S().onInterstitialShown; }
AdsManager::Event& AdsManager::OnInterstitialClosed() { return S().onInterstitialClosed; }
AdsManager::Event& AdsManager::OnRewardedShown() { return S().onRewardedShown; }
AdsManager::Event& AdsManager::OnRewardedComplete() { return S().onRewardedComplete; }
AdsManager::Event& AdsManager::OnRewardedClosed() { return S().onRewardedClosed; }

std::shared_ptr<engine::ads::Manager> AdsManager::current() {
    return S().current;
}

std::shared_ptr<engine::ads::BannerView> AdsManager::bannerView() {
    return S().bannerView;
}

// ---- start-up ----

void AdsManager::AwakeManager() {
    AwakeStatic::Done<AdsManager>();
    ZellDebugExtensions::debugMode[static_cast<int>(ZellDebug::ADS)] = sdk::Preset::Current().debugMode ? 1 : 2;
    if (engine::App::IsEditor()) {
        CreateManager();
        return;
    }
    // Outside the editor, creation is put off by a delayed call. Until it runs, current is null,
    // so full-screen requests fail and listeners are queued.
    DelayedCallHandler::DelayedCallScaled(engine::Action<>(&CreateManager), 5.0f);
}

void AdsManager::CreateManager() {
    auto& s = S();
    // Keeps creation to one manager. After a failed build current is still null and pending is
    // untouched, so another call can start over with the same listeners.
    if (s.current) return;
    if (ZellSettings::settings().interstitial_ad_startup_delay) sdk::Settings::RestartInterstitialInterval();
    sdk::Settings::SetInterstitialWhenVideoCheaper(true);

    sdk::Preset& preset = sdk::Preset::Current();
    auto builder = sdk::ManagerBuilder::FromPreset(preset);
    // The size is chosen in order: one set earlier through SetBannerSize, then the builder's, then
    // Banner. Zero means not chosen yet. The preset's own size is cleared only after the builder's
    // has been read.
    if (static_cast<int>(s.bannerSize) == 0) s.bannerSize = builder.GetBannerSize();
    preset.bannerSize = sdk::BannerSize{0};
    if (static_cast<int>(s.bannerSize) == 0) s.bannerSize = sdk::BannerSize::Banner;
    builder.SetBannerSize(s.bannerSize);

    // The mask keeps the four advert type bits: formats 19 & 15 gives 3, Small and Interstitial.
    // Publishing the set through AdsInterop makes IsAdsEnabled agree with what the builder gets.
    const AdTypeFlags enabled = AdsInterop::InitAndGetAd(static_cast<AdTypeFlags>(preset.formats & 15));
    builder.SetFormats(static_cast<int>(enabled));
    builder.AddMediationExtra("AudienceNetwork", "data_processing_options", "LDU");
    builder.AddMediationExtra("AudienceNetwork", "advertiser_tracking_enabled",
                              preset.consent == sdk::ConsentStatus::Denied ? "0" : "1");
    for (auto& listener : s.pending) builder.AddCompletionListener(OnMainListener(listener));

    std::shared_ptr<sdk::Manager> manager;
    try {
        manager = builder.Build();
    } catch (const engine::NotSupportedException& e) {
        Error(e.what());
        return;
    } catch (const std::exception& e) {
        ZellDebugExtensions::Exception(ZellDebug::ADS, "Initialization", e);
        return;
    }
    if (!manager) return;
    s.current = manager;
    // Cleared only after a successful build, since the builder now holds the listeners.
    s.pending.clear();

    // Reached only after a successful build, so failed attempts don't pile up handlers.
    AdsInterop::AddOnMuteSoundsChanged(engine::Action<bool>(&CallMuteSoundsChanged));

    s.bannerView = manager->GetBannerView(s.bannerSize);
    s.bannerView->ImpressionEvent +=
        Wire<const sdk::Impression&>("banner impression", [](const sdk::Impression& i) { CallbackBannerImpression(i); });
    s.bannerView->Failed += Wire<const sdk::AdError&>("banner fail", [](const sdk::AdError& e) { CallbackBannerFail(e); });

    auto& inter = manager->Events(AdType::Interstitial);
    auto& rewarded = manager->Events(AdType::Rewarded);
    inter.ImpressionEvent += Wire<const sdk::Impression&>(
        "inter impression", [](const sdk::Impression& i) { CallbackSaveImpression(AdType::Interstitial, i); });
    rewarded.ImpressionEvent += Wire<const sdk::Impression&>(
        "rewarded impression", [](const sdk::Impression& i) { CallbackSaveImpression(AdType::Rewarded, i); });
    inter.FailedToShow +=
        Wire<const std::string&>("inter fail", [](const std::string& e) { CallbackInterstitialFail(e); });
    inter.Closed += Wire<>("inter closed", [] { CallbackInterstitialClosed(); });
    rewarded.FailedToShow +=
        Wire<const std::string&>("rewarded fail", [](const std::string& e) { CallbackRewardFail(e); });
    rewarded.Completed += Wire<>("rewarded completed", [] { CallbackRewardCompleted(); });
    rewarded.Closed += Wire<>("rewarded closed", [] { CallbackRewardClosed(); });

    if (preset.childrenAudience)
        AdsInterop::SetIsChildrenAudience(true);
    else
        sdk::Settings::EnableAppReturnAds();

    // Comes last, when current and bannerView are already set for the lifecycle to use.
    if (auto lifecycle = bannerLifecycle()) lifecycle->RestoreImpression();
}

// ---- callbacks ----

void AdsManager::CallbackInterstitialClosed() {
    Log("Callback Interstitial Ad Closed");
    // The event goes out before the flag is cleared, so a listener still sees a full-screen advert
    // as visible, and a new show request made directly from it is refused.
    S().onInterstitialClosed.Invoke();
    AdsInterop::SetIsFullscreenAdVisible(false);
}

void AdsManager::CallbackInterstitialFail(const std::string& error) {
    Warning("Interstitial Ad Failed to Show: " + error);
    // Here the flag is cleared first, unlike on a normal close, so a listener of the closed event
    // can request another advert at once.
    AdsInterop::SetIsFullscreenAdVisible(false);
    S().onInterstitialClosed.Invoke();
}

void AdsManager::CallbackRewardCompleted() {
    Log("Callback Rewarded Ad Completed");
    // Leaves the visible flag alone; the closed callback clears it.
    S().onRewardedComplete.Invoke();
}

void AdsManager::CallbackRewardFail(const std::string& error) {
    Warning("Rewarded Ad Failed to Show: " + error);
    AdsInterop::SetIsFullscreenAdVisible(false);
    S().onRewardedClosed.Invoke();
}

void AdsManager::CallbackRewardClosed() {
    Log("Callback Rewarded Ad Closed");
    // A closed rewarded advert restarts the interstitial interval before listeners run. A failed
    // one doesn't reach this step.
    sdk::Settings::RestartInterstitialInterval();
    S().onRewardedClosed.Invoke();
    AdsInterop::SetIsFullscreenAdVisible(false);
}

void AdsManager::CallbackSaveImpression(AdType type, const engine::ads::Impression& impression) {
    std::string text = impression.network;
    // Network "N" with creative id "42" is stored as "N(42)", and with an empty id as "N". Each
    // impression replaces the previous text of its type.
    if (!impression.creativeId.empty()) text += "(" + impression.creativeId + ")";
    engine::Store().SetString(last_network_key + TypeName(type), text);
}

void AdsManager::CallbackBannerImpression(const engine::ads::Impression& impression) {
    Log("Callback Banner Ad Shown");
    CallbackSaveImpression(AdType::Banner, impression);
}

void AdsManager::CallbackBannerFail(const engine::ads::AdError& error) {
    Log("Callback Banner Ad Failed to Show with error: " + error.message);
}

void AdsManager::CallMuteSoundsChanged(bool mute) {
    Log(std::string("Call Mute Sounds Changed to ") + (mute ? "True" : "False"));
    sdk::Settings::SetMutedAdSounds(mute);
}

// Entry point of the whole set-up: AwakeManager is registered for the stage after the first scene
// and creates the manager or schedules its creation.
ENGINE_STARTUP(AfterFirstScene, "Zell::AdsManager", &AdsManager::AwakeManager);

}  // namespace Zell
