/*
 * Turns advert events into analytics. OnEnable waits for the ad network, or attaches at once if
 * the manager is already known, and Attach then adds or removes all handlers together. Raw SDK
 * events go through Hop to the main thread, where the handlers update the load counters and flags
 * and send ads_counter events through Report. Impressions bypass the counters and go straight to
 * the revenue report.
 */
#include "game/telemetry/ads_analytics.h"

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "framework/ads/ads_manager.h"
#include "game/telemetry/main_thread_call.h"
#include "game/telemetry/metrics.h"
#include "game/telemetry/remote_config.h"

ENGINE_COMPONENT(Game::Scripts::Metrics::AdsAnalytics, "Game::Scripts::Metrics::AdsAnalytics");

namespace Game::Scripts::Metrics {
namespace {

using engine::ads::AdType;
using RemoteConfig::ConfigKey;
using RemoteConfig::RemoteConfigController;
using RemoteConfig::RemoteConfigStore;

// The one error code that is reported as no_fill; other failures send nothing.
constexpr int kNoFill = 3;

// A handler of a raw SDK event: hops to the main thread and reaches the
// component only while it lives.
template <class... Args>
engine::Action<Args...> Hop(AdsAnalytics* owner, const char* tag, void (AdsAnalytics::*fn)(Args...)) {
    engine::Ref<AdsAnalytics> self(owner);
    // The key of owner and tag identifies the handler. Attach(false) builds a fresh action from
    // the same pair and can still remove the one added earlier, which the lambda alone would not
    // allow.
    return engine::Action<Args...>(engine::ActionKey(owner, tag), [self, fn](Args... args) {
        // The arguments are captured by copy, since an error or impression passed by reference may
        // be gone before the main thread gets to the call.
        Telemetry::OnMainThread([self, fn, args...]() mutable {
            // Tested when the call runs, not when it is queued, because the component may be
            // destroyed in between.
            if (self) (self.Get()->*fn)(args...);
        });
    });
}

}  // namespace

void AdsAnalytics::OnEnable() {
    const engine::Action<> done(this, &AdsAnalytics::OnRemoteLoadingDone);
    // Removing first keeps the listener single even if it was already registered.
    RemoteConfigController::RemoveOnRemoteLoadingDone(done);
    RemoteConfigController::AddOnRemoteLoadingDone(done);
    if (!_manager)
        Zell::AdsManager::AddOnAdNetworkInitialized(
            Zell::AdsManager::InitListener(this, &AdsAnalytics::OnAdsInitialized));
    else
        Attach(true);
}

// Undoes whichever subscriptions were made; Attach(false) returns at once if nothing was attached.
// _manager and _adView are kept, so the next OnEnable attaches directly without waiting for the
// network again.
void AdsAnalytics::OnDisable() {
    Zell::AdsManager::RemoveOnAdNetworkInitialized(Zell::AdsManager::InitListener(this, &AdsAnalytics::OnAdsInitialized));
    RemoteConfigController::RemoveOnRemoteLoadingDone(engine::Action<>(this, &AdsAnalytics::OnRemoteLoadingDone));
    Attach(false);
}

void AdsAnalytics::OnRemoteLoadingDone() {
    // Unsubscribes before reporting, so one subscription gives one new_session event.
    RemoteConfigController::RemoveOnRemoteLoadingDone(engine::Action<>(this, &AdsAnalytics::OnRemoteLoadingDone));
    AnalyticsManager::ReportEvent("new_session");
}

void AdsAnalytics::OnAdsInitialized(engine::ads::InitialConfiguration& config) {
    Zell::AdsManager::RemoveOnAdNetworkInitialized(Zell::AdsManager::InitListener(this, &AdsAnalytics::OnAdsInitialized));
    // A repeated call, or one without a manager, leaves the current state as it is.
    if (_manager || !config.manager) return;
    _manager = config.manager;
    // The framework's own banner view, so its loads are the ones counted.
    _adView = config.bannerView ? config.bannerView : _manager->GetBannerView(engine::ads::BannerSize::Banner);
    Attach(true);
    // The value 2 sets the interstitial interval to 25; with any other value the interval is not
    // touched here.
    if (RemoteConfigStore::GetValue(ConfigKey::AB_Inter_timeout) == 2)
        engine::ads::Settings::SetInterstitialInterval(25);
}

// Can be called repeatedly: without a manager, or when already in the wanted state, it does
// nothing, so no handler is added twice. An event added in the first half needs its removal in the
// second.
void AdsAnalytics::Attach(bool on) {
    if (!_manager || on == m_Attached) return;
    m_Attached = on;
    auto& inter = _manager->Events(AdType::Interstitial);
    auto& reward = _manager->Events(AdType::Rewarded);
    // Raised by the ads framework and not by a raw SDK object, so it is bound directly without
    // Hop. The object and method pair serves for both adding and removing.
    const auto bannerShown = engine::Action<>(this, &AdsAnalytics::OnBannerShown);
    if (on) {
        if (_adView) {
            _adView->Failed += Hop(this, "bannerFailed", &AdsAnalytics::OnBannerFailed);
            _adView->Loaded += Hop(this, "bannerLoaded", &AdsAnalytics::OnBannerLoaded);
            _adView->ImpressionEvent += Hop(this, "bannerImpression", &AdsAnalytics::OnBannerImpression);
        }
        inter.LoadFailed += Hop(this, "interFailed", &AdsAnalytics::OnInterstitialFailed);
        inter.Loaded += Hop(this, "interLoaded", &AdsAnalytics::OnInterstitialLoaded);
        inter.Shown += Hop(this, "interShown", &AdsAnalytics::OnInterstitialShown);
        inter.Closed += Hop(this, "interClosed", &AdsAnalytics::OnInterstitialClosed);
        inter.ImpressionEvent += Hop(this, "interImpression", &AdsAnalytics::OnIterstitialImpression);
        reward.LoadFailed += Hop(this, "rewardFailed", &AdsAnalytics::OnRewardedFailed);
        reward.Loaded += Hop(this, "rewardLoaded", &AdsAnalytics::OnRewardedLoaded);
        reward.Shown += Hop(this, "rewardShown", &AdsAnalytics::OnRewardedShown);
        reward.Closed += Hop(this, "rewardClosed", &AdsAnalytics::OnRewardedClosed);
        reward.ImpressionEvent += Hop(this, "rewardImpression", &AdsAnalytics::OnRewardImpression);
        Zell::AdsManager::OnBannerShown() += bannerShown;
        return;
    }
    // Each tag here must equal the one used when adding. With a different tag the old handler
    // would stay, and the next Attach(true) would put a second beside it and count each event
    // twice.
    if (_adView) {
        _adView->Failed -= Hop(this, "bannerFailed", &AdsAnalytics::OnBannerFailed);
        _adView->Loaded -= Hop(this, "bannerLoaded", &AdsAnalytics::OnBannerLoaded);
        _adView->ImpressionEvent -= Hop(this, "bannerImpression", &AdsAnalytics::OnBannerImpression);
    }
    inter.LoadFailed -= Hop(this, "interFailed", &AdsAnalytics::OnInterstitialFailed);
    inter.Loaded -= Hop(this, "interLoaded", &AdsAnalytics::OnInterstitialLoaded);
    inter.Shown -= Hop(this, "interShown", &AdsAnalytics::OnInterstitialShown);
    inter.Closed -= Hop(this, "interClosed", &AdsAnalytics::OnInterstitialClosed);
    inter.ImpressionEvent -= Hop(this, "interImpression", &AdsAnalytics::OnIterstitialImpression);
    reward.LoadFailed -= Hop(this, "rewardFailed", &AdsAnalytics::OnRewardedFailed);
    reward.Loaded -= Hop(this, "rewardLoaded", &AdsAnalytics::OnRewardedLoaded);
    reward.Shown -= Hop(this, "rewardShown", &AdsAnalytics::OnRewardedShown);
    reward.Closed -= Hop(this, "rewardClosed", &AdsAnalytics::OnRewardedClosed);
    reward.ImpressionEvent -= Hop(this, "rewardImpression", &AdsAnalytics::OnRewardImpression);
    Zell::AdsManager::OnBannerShown() -= bannerShown;
}

// Sends a single pair per event, for example show_banner with the value 2. Numbers travel as
// strings.
void AdsAnalytics::Report(const std::string& key, const std::string& value) {
    engine::json::Value parameters = engine::json::Value::object();
    parameters[key] = value;
    AnalyticsManager::ReportEvent("ads_counter", parameters);
}

void AdsAnalytics::OnBannerFailed(const engine::ads::AdError& error) {
    // Cleared on any error, not just on no fill, so OnBannerShown stays silent until the next
    // load.
    _isLoadedBanner = false;
    if (error.code == kNoFill) Report("no_fill", "Banner");
}

// Each load may be reported as shown once. The first load makes the number 1 and, if the banner is
// visible, sends show_banner 1; further shown events are dropped until the second load clears
// _isShowBanner and allows show_banner 2.
void AdsAnalytics::OnBannerLoaded() {
    _isShowBanner = false;
    _isLoadedBanner = true;
    ++_bannerNumber;
    // A banner that is already visible counts as shown as soon as its new content has loaded.
    if (Zell::AdsManager::GetBannerVisible()) OnBannerShown();
}

void AdsAnalytics::OnBannerShown() {
    // Reached both from the framework's event and from OnBannerLoaded, so the flag keeps one load
    // from being reported twice.
    if (!_isLoadedBanner || _isShowBanner) return;
    _isShowBanner = true;
    Report("show_banner", std::to_string(_bannerNumber));
}

void AdsAnalytics::OnInterstitialFailed(const engine::ads::AdError& error) {
    // Other errors leave the flag alone, so an interstitial loaded earlier still counts as loaded.
    if (error.code != kNoFill) return;
    _isLoadedInter = false;
    Report("no_fill", "Interstitial");
}

void AdsAnalytics::OnInterstitialLoaded() {
    _isLoadedInter = true;
    ++_interNumber;
}

void AdsAnalytics::OnInterstitialShown() {
    // Shown after one load, this sends before_inter 1; shown before any load, no_inter 0; after
    // one load and then a no fill, no_inter 1.
    Report(_isLoadedInter ? "before_inter" : "no_inter", std::to_string(_interNumber));
}

void AdsAnalytics::OnInterstitialClosed() {
    engine::Log::Info("Test_info inter  closed");
    // Uses the load count at closing, which is higher than the one sent at showing if another
    // interstitial has loaded meanwhile.
    Report("after_inter", std::to_string(_interNumber));
}

void AdsAnalytics::OnRewardedFailed(const engine::ads::AdError& error) {
    // Same rule as for interstitials: only no fill clears the flag and is reported.
    if (error.code != kNoFill) return;
    _isLoadedReward = false;
    Report("no_fill", "Rewarded");
}

void AdsAnalytics::OnRewardedLoaded() {
    _isLoadedReward = true;
    ++_rewardNumber;
}

void AdsAnalytics::OnRewardedShown() {
    // The flag picks the key and the load count is the value, as for interstitials, but with the
    // rewarded advert's own pair.
    Report(_isLoadedReward ? "before_reward" : "no_reward", std::to_string(_rewardNumber));
}

void AdsAnalytics::OnRewardedClosed() {
    Report("after_reward", std::to_string(_rewardNumber));
}

// The three impression handlers differ only in the advert kind they pass on, which the impression
// event itself does not supply here.
void AdsAnalytics::OnBannerImpression(const engine::ads::Impression& impression) {
    AnalyticsManager::ReportAdRevenue(impression, engine::analytics::AdKind::Banner, false);
}

void AdsAnalytics::OnIterstitialImpression(const engine::ads::Impression& impression) {
    AnalyticsManager::ReportAdRevenue(impression, engine::analytics::AdKind::Interstitial, false);
}

void AdsAnalytics::OnRewardImpression(const engine::ads::Impression& impression) {
    AnalyticsManager::ReportAdRevenue(impression, engine::analytics::AdKind::Rewarded, false);
}

}  // namespace Game::Scripts::Metrics
