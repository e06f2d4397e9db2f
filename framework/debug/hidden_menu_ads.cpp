/*
 * Adds an advertising block to the hidden menu: controls that show the three ad formats and place
 * the banner, with text lines fed by ad events. Static initialisation registers the entry points
 * with the menu; OnCreateMenu() then builds the single shared instance, which stacks its rows
 * along a running height, subscribes to the events and sets the interstitial interval to zero.
 * OnClosedMenu() restores the interval, removes the handlers and drops the instance. Those
 * handlers hold bare pointers into the instance, so they must be removed before it goes.
 */
#include "framework/debug/hidden_menu_ads.h"

#include <cstdio>

#include "engine/base/static_reset.h"
#include "engine/core/scene_object.h"
#include "engine/routine/routine.h"
#include "framework/ads/ads_manager.h"
#include "framework/core/coroutine_handler.h"
#include "framework/core/zell_debug.h"
#include "framework/debug/hidden_menu_extension.h"
#include "framework/debug/hidden_window.h"
#include "engine/formats/text.h"

namespace Zell::ADS {

// Set by OnCreateMenu(), cleared by OnClosedMenu() or the static reset; null means there is no
// block.
std::shared_ptr<HiddenMenuAdsExtension> HiddenMenuAdsExtension::instance;

namespace {

using engine::ads::AdType;
using engine::ads::BannerPosition;
using Utility::HiddenMenuExtension;
using Utility::HiddenMenuExtensions;

ENGINE_STATIC_RESET([] { HiddenMenuAdsExtension::instance.reset(); });

constexpr float kRow = 75;
constexpr float kLine = 32;

std::string Number(float value) {
    return engine::text::ToString(value);
}

std::string ConsentName(engine::ads::ConsentStatus status) {
    switch (status) {
        case engine::ads::ConsentStatus::Accepted:
            return "Accepted";
        case engine::ads::ConsentStatus::Denied:
            return "Denied";
        default:
            return "Undefined";
    }
}

// Relies on the order of the enum: whatever comes after TopRight counts as bottom.
bool IsBottom(BannerPosition position) {
    return static_cast<int>(position) > static_cast<int>(BannerPosition::TopRight);
}

// The labels are null until CreateFormatScope() has built the row, and a status for a missing
// label is dropped.
void SetText(const engine::Ref<engine::ui::Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}

// The array exists for its initialisers, which do the registering at static initialisation; the
// stored values are not read. If this is linked from a static library, something else must pull
// the object file in, or the block never reaches the menu.
[[maybe_unused]] const int s_Registered[] = {
    HiddenMenuExtensions::RegisterBuildInfo({HiddenMenuExtension::BuildInfo, 100},
                                            "Zell::ADS::HiddenMenuAdsExtension", "AddAdsInfo",
                                            &HiddenMenuAdsExtension::AddAdsInfo),
    HiddenMenuExtensions::RegisterRect({HiddenMenuExtension::Utility, 0}, "Zell::ADS::HiddenMenuAdsExtension",
                                       "AddDebugModeToggle", &HiddenMenuAdsExtension::AddDebugModeToggle),
    HiddenMenuExtensions::RegisterBlock("Zell::ADS::HiddenMenuAdsExtension", "OnCreateMenu", -100,
                                        &HiddenMenuAdsExtension::OnCreateMenu),
    HiddenMenuExtensions::RegisterClosed("Zell::ADS::HiddenMenuAdsExtension", "OnClosedMenu", 0,
                                         &HiddenMenuAdsExtension::OnClosedMenu),
};

}  // namespace

// ---- status texts ----

void HiddenMenuAdsExtension::AdFormat::OnLoaded() {
    SetText(adReadyInfo, "Ready");
}
void HiddenMenuAdsExtension::AdFormat::OnLoadFailed(const engine::ads::AdError& error) {
    SetText(adReadyInfo, "Failed: " + error.message);
}
void HiddenMenuAdsExtension::AdFormat::OnShown() {
    // Cleared for each new showing, so that a reward earned by an earlier ad is not credited to
    // this one.
    completeCalled = false;
    SetText(adStatus, "Visible");
}
// An impression also counts as being shown. Network "Net" with creative "c1" is displayed as
// "Net(c1)", and without a creative as "Net".
void HiddenMenuAdsExtension::AdFormat::OnBannerImpression(const engine::ads::Impression& impression) {
    OnShown();
    UpdateLastNetwork(impression.creativeId.empty() ? impression.network
                                                    : impression.network + "(" + impression.creativeId + ")");
}
void HiddenMenuAdsExtension::AdFormat::OnShowFailed(const std::string& error) {
    SetText(adStatus, "Show failed: " + error);
}
void HiddenMenuAdsExtension::AdFormat::OnClick() {
    SetText(adStatus, "Clicked");
}
void HiddenMenuAdsExtension::AdFormat::OnCompleted() {
    // OnClosed() reads this flag to tell an earned reward from an ad that was closed early.
    completeCalled = true;
    SetText(adStatus, "Completed");
}
// The text for a rewarded ad depends on the order of events: completed and then closed gives
// "Reward received", closed without completion gives "Reward failed". The other formats have no
// reward, and a hidden banner comes through here as well, so they end as "Completed".
void HiddenMenuAdsExtension::AdFormat::OnClosed() {
    if (type == AdType::Rewarded)
        SetText(adStatus, completeCalled ? "Reward received" : "Reward failed");
    else
        SetText(adStatus, "Completed");
}
void HiddenMenuAdsExtension::AdFormat::UpdateLastNetwork(const std::string& network) {
    if (!lastAdNetwork) return;
    const std::string name = AdsManager::TypeName(type);
    lastAdNetwork->SetText(network.empty() ? "Last " + name + " information not found"
                                           : "Last " + name + ": " + network);
}

// ---- providers ----

void HiddenMenuAdsExtension::AddAdsInfo(std::string& info) {
    const auto& preset = engine::ads::Preset::Current();
    info += engine::ads::Settings::ShortName() + ": <b>" + engine::ads::Settings::SdkVersion() +
            "</b>|Audience:<b>" + (preset.childrenAudience ? "Children" : "General") +
            "</b>|Inter delay:<b>" + Number(engine::ads::Settings::InterstitialInterval()) +
            "</b>|Banner refresh:<b>" + Number(engine::ads::Settings::BannerRefreshInterval()) +
            "</b>|Consent:<b>" + ConsentName(preset.consent) + "</b>\n";
}

void HiddenMenuAdsExtension::AddDebugModeToggle(const engine::Ref<engine::RectTransform>& parent) {
    AddToggle(
        parent, "Debug Ads", engine::ads::Preset::Current().debugMode,
        ChangeToggle::Handler(engine::ActionKey(nullptr, "Zell.ADS.DebugAds"), [](ChangeToggle&, bool on) {
            Utility::ZellDebugExtensions::SetEnabled(Utility::ZellDebug::ADS, on);
            engine::ads::Preset::Current().debugMode = on;
        }));
}

float HiddenMenuAdsExtension::OnCreateMenu(const engine::Ref<engine::RectTransform>& parent,
                                           float contentHeight) {
    // An old block must be closed before the assignment destroys it, or its handlers would point
    // at freed memory. Closing also restores the interstitial interval; otherwise the new block
    // would save the temporary zero as the value to restore.
    if (instance) instance->OnClosedInstance();
    instance = std::make_shared<HiddenMenuAdsExtension>(parent);
    return instance->OnCreateMenuInstance(parent, contentHeight);
}

void HiddenMenuAdsExtension::OnClosedMenu() {
    if (!instance) return;
    // Handlers come off first, while the instance they point into still exists.
    instance->OnClosedInstance();
    instance.reset();
}

// ---- the block ----

HiddenMenuAdsExtension::HiddenMenuAdsExtension(const engine::Ref<engine::RectTransform>& parent)
    : CanvasConstructor("ads", parent), contentRect(parent) {
    // The order has to match the numeric values of AdType, because CreateFormatScope() and
    // UpdateLastInfo() use the type as an index here.
    adFormats[0].type = AdType::Banner;
    adFormats[1].type = AdType::Interstitial;
    adFormats[2].type = AdType::Rewarded;
    // The block sits in the content at the heights it is given.
    baseTran->SetAnchorMin({0, 1});
    baseTran->SetAnchorMax({1, 1});
    baseTran->SetPivot({0.5f, 1});
}

// Returns the menu window only if its content is the very rectangle this block was built in. In
// any other case the result is null, and hiding or resizing the menu then does nothing.
engine::Ref<engine::RectTransform> HiddenMenuAdsExtension::MenuRoot() const {
    auto window = HiddenInformation::HiddenWindow::LastOpened();
    if (window && window->mainContentTran == contentRect) return window->baseTran;
    return {};
}

void HiddenMenuAdsExtension::ShowRoot(bool shown) {
    if (m_MenuRoot) m_MenuRoot->GetSceneObject().SetActive(shown);
}

float HiddenMenuAdsExtension::OnCreateMenuInstance(const engine::Ref<engine::RectTransform>& parent,
                                                   float y) {
    adManager = AdsManager::current();
    // Needed before the next line, which resizes this root and returns early when it is null.
    m_MenuRoot = MenuRoot();
    RefreshParentViewForBannerPosition(IsBottom(AdsManager::GetAdPos()));

    // From here y is the distance already used from the top. Starting at 0, the title takes it to
    // 32, the interstitial part to 149, the rewarded part to 266, the banner part to 458 and the
    // debugger row to 533, which is returned as the next free height.
    AddText("- - - ADS - - -", parent, kLine, y);
    y += kLine;
    CreateFormatScope(AdType::Interstitial, parent, y);
    CreateFormatScope(AdType::Rewarded, parent, y);
    CreateFormatScope(AdType::Banner, parent, y);

    auto row = AddHorizontal(parent, kRow, y);
    // Each button captures its own copy of i and gets a key with its number, so the actions stay
    // distinct after the loop has ended.
    for (int i = 0; i < engine::ads::Settings::ManagerCount(); ++i)
        AddButton(row, "Open Debugger " + std::to_string(i),
                  engine::Action<>(engine::ActionKey(this, "Debugger" + std::to_string(i)),
                                   [this, i] { OpenMediationDebugger(i); }));
    AddButton(row, "ValidateAd", engine::Action<>(&engine::ads::Settings::ValidateIntegration));
    y += kRow;

    // The interval has to be saved before it is set to zero; OnClosedInstance() puts this value
    // back.
    interstiitalInterval = engine::ads::Settings::InterstitialInterval();
    engine::ads::Settings::SetInterstitialInterval(0);
    Subscribe();
    return y;
}

// Builds the controls, status labels and last-network line of one format and moves y past them. An
// interstitial or rewarded format takes 75 + 42 = 117 units; the banner has a second row for its
// position and takes 75 + 75 + 42 = 192.
void HiddenMenuAdsExtension::CreateFormatScope(AdType type, const engine::Ref<engine::RectTransform>& parent,
                                               float& y) {
    auto& format = adFormats[static_cast<size_t>(type)];
    auto row = AddHorizontal(parent, kRow, y);
    switch (type) {
        case AdType::Banner:
            // The toggle starts from the real banner state, since the banner may already be
            // visible when the menu opens.
            AddToggle(row, "Banner", AdsManager::GetBannerVisible(),
                      ChangeToggle::Handler(engine::ActionKey(this, "Banner"),
                                            [this](ChangeToggle&, bool on) { OnToggledBanner(on); }));
            break;
        case AdType::Rewarded:
            AddButton(row, "Rewarded",
                      engine::Action<>(engine::ActionKey(this, "Rewarded"), [this] { OnShowRewarded(); }));
            break;
        default:
            AddButton(row, "Interstitial", engine::Action<>(engine::ActionKey(this, "Interstitial"), [this] {
                          OnShowInterstitial();
                      }));
            break;
    }
    format.adReadyInfo = AddText(row, engine::Vector4(0, 0, 1, 1), engine::Rect(0, 0, 0, 0));
    format.adReadyInfo->SetText("");
    format.adStatus = AddText(row, engine::Vector4(0, 0, 1, 1), engine::Rect(0, 0, 0, 0));
    format.adStatus->SetText("");
    y += kRow;
    if (type == AdType::Banner) {
        auto second = AddHorizontal(parent, kRow, y);
        bannerDownToggle =
            AddToggle(second, "Ad Bot|Top", IsBottom(AdsManager::GetAdPos()),
                      ChangeToggle::Handler(engine::ActionKey(this, "Side"),
                                            [this](ChangeToggle&, bool on) { ChangeBannerSide(on); }));
        AddButton(second, "Ad Left",
                  engine::Action<>(engine::ActionKey(this, "Left"), [this] { MoveBannerLeft(); }));
        AddButton(second, "Ad Center",
                  engine::Action<>(engine::ActionKey(this, "Center"), [this] { MoveBannerCenter(); }));
        AddButton(second, "Ad Right",
                  engine::Action<>(engine::ActionKey(this, "Right"), [this] { MoveBannerRight(); }));
        y += kRow;
    }
    engine::Ref<engine::RectTransform> fieldRow;
    // y counts downwards from the top edge, hence the minus sign in the rectangle.
    AddObject("LastNetwork", parent, fieldRow, engine::Vector4(0, 1, 1, 1), engine::Rect(0, -y, 0, kLine),
              0.5f, 1);
    format.lastAdNetwork = AddInputField(fieldRow);
    // Anchors at opposite corners and a zero size delta make the field fill its row.
    format.lastAdNetwork->GetSceneObject().GetRectTransform()->SetAnchorMin({0, 0});
    format.lastAdNetwork->GetSceneObject().GetRectTransform()->SetAnchorMax({1, 1});
    format.lastAdNetwork->GetSceneObject().GetRectTransform()->SetSizeDelta({0, 0});
    // The line is 32 high, which leaves a gap of 10 before whatever follows.
    y += 42;
    // An ad that finished loading before the menu was opened raises no new event, so its state is
    // asked for once here.
    if (adManager && adManager->IsReady(type)) format.OnLoaded();
    UpdateLastInfo(type);
}

// Connects the ad events to the status texts. Each handler gets a key made of this instance and a
// tag, by which Unsubscribe() finds it again; a new handler therefore needs a matching removal
// there. The flag keeps a second call from adding everything twice.
void HiddenMenuAdsExtension::Subscribe() {
    if (m_Subscribed) return;
    m_Subscribed = true;
    auto key = [this](const char* tag) { return engine::ActionKey(this, tag); };
    auto& banner = adFormats[0];
    auto& inter = adFormats[1];
    auto& rewarded = adFormats[2];
    AdsManager::OnBannerShown() += engine::Action<>(key("BannerShown"), [&banner] { banner.OnShown(); });
    AdsManager::OnBannerHidden() += engine::Action<>(key("BannerHidden"), [&banner] { banner.OnClosed(); });
    AdsManager::OnInterstitialShown() += engine::Action<>(key("InterShown"), [&inter] { inter.OnShown(); });
    AdsManager::OnInterstitialClosed() +=
        engine::Action<>(key("InterClosed"), [&inter] { inter.OnClosed(); });
    AdsManager::OnRewardedShown() +=
        engine::Action<>(key("RewardShown"), [&rewarded] { rewarded.OnShown(); });
    AdsManager::OnRewardedComplete() +=
        engine::Action<>(key("RewardDone"), [&rewarded] { rewarded.OnCompleted(); });
    AdsManager::OnRewardedClosed() +=
        engine::Action<>(key("RewardClosed"), [&rewarded] { rewarded.OnClosed(); });
    // The events above are static and work without a manager; those below belong to the manager or
    // the banner view.
    if (!adManager) return;
    if (auto view = AdsManager::bannerView()) {
        view->Loaded.Add(engine::Action<>(key("BannerLoaded"), [&banner] { banner.OnLoaded(); }));
        view->Failed.Add(engine::Action<const engine::ads::AdError&>(
            key("BannerFailed"), [&banner](const engine::ads::AdError& e) { banner.OnLoadFailed(e); }));
        view->ImpressionEvent.Add(engine::Action<const engine::ads::Impression&>(
            key("BannerImpression"),
            [&banner](const engine::ads::Impression& i) { banner.OnBannerImpression(i); }));
    }
    // Both full-screen formats have the same set of events, so one loop serves them. The lambdas
    // copy the pointer, not the loop variable, which is gone by the time an event arrives.
    for (AdFormat* format : {&inter, &rewarded}) {
        auto& events = adManager->Events(format->type);
        events.FailedToShow.Add(engine::Action<const std::string&>(
            key("ShowFailed"), [format](const std::string& e) { format->OnShowFailed(e); }));
        events.Clicked.Add(engine::Action<>(key("Clicked"), [format] { format->OnClick(); }));
        events.Loaded.Add(engine::Action<>(key("Loaded"), [format] { format->OnLoaded(); }));
        events.LoadFailed.Add(engine::Action<const engine::ads::AdError&>(
            key("LoadFailed"), [format](const engine::ads::AdError& e) { format->OnLoadFailed(e); }));
    }
}

void HiddenMenuAdsExtension::Unsubscribe() {
    if (!m_Subscribed) return;
    m_Subscribed = false;
    // Removal goes by key, so the empty lambdas below are only fillers. The owner and tag must be
    // the same as when the handler was added.
    auto key = [this](const char* tag) { return engine::ActionKey(this, tag); };
    AdsManager::OnBannerShown() -= engine::Action<>(key("BannerShown"), [] {});
    AdsManager::OnBannerHidden() -= engine::Action<>(key("BannerHidden"), [] {});
    AdsManager::OnInterstitialShown() -= engine::Action<>(key("InterShown"), [] {});
    AdsManager::OnInterstitialClosed() -= engine::Action<>(key("InterClosed"), [] {});
    AdsManager::OnRewardedShown() -= engine::Action<>(key("RewardShown"), [] {});
    AdsManager::OnRewardedComplete() -= engine::Action<>(key("RewardDone"), [] {});
    AdsManager::OnRewardedClosed() -= engine::Action<>(key("RewardClosed"), [] {});
    // This key is added by the show actions, not by Subscribe(). It is removed here in case the
    // menu closes while a full-screen ad is still open.
    AdsManager::OnInterstitialClosed() -= engine::Action<>(key("FullScreenClosed"), [] {});
    AdsManager::OnRewardedClosed() -= engine::Action<>(key("FullScreenClosed"), [] {});
    if (!adManager) return;
    if (auto view = AdsManager::bannerView()) {
        view->Loaded.Remove(engine::Action<>(key("BannerLoaded"), [] {}));
        view->Failed.Remove(
            engine::Action<const engine::ads::AdError&>(key("BannerFailed"), [](const auto&) {}));
        view->ImpressionEvent.Remove(
            engine::Action<const engine::ads::Impression&>(key("BannerImpression"), [](const auto&) {}));
    }
    // The banner is left out because its events sit on the view handled above.
    for (AdType type : {AdType::Interstitial, AdType::Rewarded}) {
        auto& events = adManager->Events(type);
        // Both formats used the same keys; each list holds its own copy.
        events.FailedToShow.Remove(engine::Action<const std::string&>(key("ShowFailed"), [](const auto&) {}));
        events.Clicked.Remove(engine::Action<>(key("Clicked"), [] {}));
        events.Loaded.Remove(engine::Action<>(key("Loaded"), [] {}));
        events.LoadFailed.Remove(
            engine::Action<const engine::ads::AdError&>(key("LoadFailed"), [](const auto&) {}));
    }
}

void HiddenMenuAdsExtension::OnClosedInstance() {
    // Undoes the zero set in OnCreateMenuInstance(), so normal play gets its usual pause between
    // interstitials back.
    engine::ads::Settings::SetInterstitialInterval(interstiitalInterval);
    Unsubscribe();
    AdsManager::ResetLastInterstitialTime();
    // The instance may be gone when the second has passed, so the delayed action is a plain static
    // function that does not refer to it.
    CoroutineHandler::Start(engine::WaitForSeconds{1},
                            engine::Action<>(&AdsManager::RefreshSmallBannerForCurrentScene), false);
}

// ---- actions ----

void HiddenMenuAdsExtension::OnShowInterstitial() {
    // The menu is hidden for the duration of the ad and comes back in OnFullScreenAdClosed(). The
    // handler is added before the ad is requested, so that even an immediate close is noticed.
    ShowRoot(false);
    AdsManager::OnInterstitialClosed() +=
        engine::Action<>(engine::ActionKey(this, "FullScreenClosed"), [this] { OnFullScreenAdClosed(); });
    AdsManager::ShowInterstitial();
}

// Serves both full-screen formats, so it removes its key from both events without asking which ad
// was open. It runs from inside one of these events and thus takes itself off during the call.
// Without the removal, later ads would keep calling it.
void HiddenMenuAdsExtension::OnFullScreenAdClosed() {
    ShowRoot(true);
    AdsManager::OnInterstitialClosed() -=
        engine::Action<>(engine::ActionKey(this, "FullScreenClosed"), [] {});
    AdsManager::OnRewardedClosed() -= engine::Action<>(engine::ActionKey(this, "FullScreenClosed"), [] {});
    // The ad just shown may have changed the last network, so both lines are read again.
    UpdateLastInfo(AdType::Interstitial);
    UpdateLastInfo(AdType::Rewarded);
}

void HiddenMenuAdsExtension::OnShowRewarded() {
    ShowRoot(false);
    // The menu comes back after the video, as after an interstitial.
    AdsManager::OnRewardedClosed() +=
        engine::Action<>(engine::ActionKey(this, "FullScreenClosed"), [this] { OnFullScreenAdClosed(); });
    AdsManager::ShowRewardedVideoAd();
}

void HiddenMenuAdsExtension::OnToggledBanner(bool on) {
    // Nothing is requested when the banner is already in the wanted state, so a toggle that merely
    // catches up with it has no side effect.
    if (on == AdsManager::GetBannerVisible()) return;
    if (on)
        AdsManager::ShowSmallBanner();
    else
        AdsManager::HideSmallBanner();
}

// Moves the banner to the other edge and keeps its column: value 1 becomes 4 on the way down, and
// 4 becomes 1 on the way up. A banner already on the wanted side stays put, but the menu area is
// refreshed in either case.
void HiddenMenuAdsExtension::ChangeBannerSide(bool toBotSide) {
    const auto position = AdsManager::GetAdPos();
    if (IsBottom(position) != toBotSide) {
        const int value = static_cast<int>(position);
        // Top and bottom swap; a middle position moves up by 3.
        const int moved = value <= 2 ? value + 3 : value - 3;
        AdsManager::SetBannerPosition(static_cast<BannerPosition>(moved));
    }
    RefreshParentViewForBannerPosition(toBotSide);
}

// The side comes from the toggle, not from the current banner position, and a missing toggle
// counts as top. The centre and right variants below follow the same rule.
void HiddenMenuAdsExtension::MoveBannerLeft() {
    const bool bottom = bannerDownToggle && bannerDownToggle->IsOn();
    AdsManager::SetBannerPosition(bottom ? BannerPosition::BottomLeft : BannerPosition::TopLeft);
}

void HiddenMenuAdsExtension::MoveBannerCenter() {
    const bool bottom = bannerDownToggle && bannerDownToggle->IsOn();
    AdsManager::SetBannerPosition(bottom ? BannerPosition::BottomCenter : BannerPosition::TopCenter);
}

void HiddenMenuAdsExtension::MoveBannerRight() {
    const bool bottom = bannerDownToggle && bannerDownToggle->IsOn();
    AdsManager::SetBannerPosition(bottom ? BannerPosition::BottomRight : BannerPosition::TopRight);
}

// Leaves 17% of the height free on the side of the banner: the menu spans 0.17 to 1 for a bottom
// banner and 0 to 0.83 for a top one. Only the vertical anchors change; the horizontal ones are
// read back and kept.
void HiddenMenuAdsExtension::RefreshParentViewForBannerPosition(bool onBot) {
    if (!m_MenuRoot) return;
    m_MenuRoot->SetAnchorMin({m_MenuRoot->AnchorMin().x, onBot ? 0.17f : 0.0f});
    m_MenuRoot->SetAnchorMax({m_MenuRoot->AnchorMax().x, onBot ? 1.0f : 0.83f});
}

void HiddenMenuAdsExtension::OpenMediationDebugger(int index) {
    // The manager count is read again at the click, as the button keeps the index from when the
    // row was built.
    if (index >= 0 && index < engine::ads::Settings::ManagerCount())
        engine::ads::Settings::OpenMediationDebugger(index);
}

void HiddenMenuAdsExtension::UpdateLastInfo(AdType type) {
    // An empty answer from the manager is turned into the "not found" text by UpdateLastNetwork().
    adFormats[static_cast<size_t>(type)].UpdateLastNetwork(AdsManager::GetInfoLastActiveAd(type));
}

}  // namespace Zell::ADS
