/*
 * Plays the part of an advert SDK: it records what the game asks for, which Record reads back, and
 * reports results to listeners through Record::Deliver. ManagerBuilder::Build makes one shared
 * Manager and returns the same one from then on. Show uses up a format's ready flag and delivers
 * Shown or FailedToShow. When TestScreen has a duration above 0, full-screen formats are filled by
 * themselves, and a drawn screen counts down from frame to frame until Closed is delivered. The
 * shared state sits behind one recursive mutex, and events are handed on after it is released.
 */
#include "engine/services/ads.h"

#include <cmath>
#include <mutex>
#include <optional>

#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/base/static_reset.h"
#include "engine/base/workers.h"
#include "engine/time/time.h"
#include "engine/runtime/frame_order.h"
#include "engine/overlay/overlay.h"
#include "engine/render/screen.h"
#include "engine/resources/resources.h"
#include "engine/core/component_registry.h"
#include "engine/data/field_visitor.h"
#include "engine/runtime/runtime.h"

namespace engine::ads {
namespace {

struct Data {
    std::shared_ptr<Manager> manager;
    std::vector<Record::Build> builds;
    std::vector<AdType> shows;
    std::vector<BannerPosition> positions;
    std::vector<float> intervals;
    std::vector<std::string> calls;
    int restarts = 0;
    std::optional<float> interval;  // unset: the preset's
    float interstitialWaitFrom = -1;  // unscaled time of the last close or restart; -1: none yet
    bool muted = false;
    Delivery delivery = Delivery::Main;
    int screenWidth = 1280, screenHeight = 720;
    float dpi = 160;
    // Indexed by the value of AdType, like the manager's own ready flags.
    bool readyAtBuild[4] = {false, false, false, false};
    float screenSeconds = 0;  // 0: no test screen
    bool screenUp = false;
    AdType screenType = AdType::Interstitial;
    float screenRemaining = 0;
    BuildFailure buildFailure = BuildFailure::None;
    std::optional<Preset> preset;
    // Not owned. The component enters itself in Awake and takes itself out in OnDestroy.
    BannerComponent* bannerComponent = nullptr;
};

// The mutex stands apart from Data because it cannot be assigned, which lets a reset replace all
// the values while holding it. It is recursive because locked code calls functions that lock
// again, as EffectiveInterval does with Preset::Current.
struct State : Data {
    std::recursive_mutex lock;
};

State& S() {
    static State state;
    return state;
}

ENGINE_STATIC_RESET([] {
    auto& s = S();
    std::lock_guard guard(s.lock);
    static_cast<Data&>(s) = Data{};
});

void Called(const std::string& name) {
    std::lock_guard guard(S().lock);
    S().calls.push_back(name);
}

// The enum value is the array index, so the four formats must keep the values 0 to 3.
int Index(AdType type) {
    return static_cast<int>(type);
}

// Banners are left out, since showing one does not use it up.
constexpr AdType kFullScreen[] = {AdType::Interstitial, AdType::Rewarded, AdType::AppOpen};

int FormatFlag(AdType type) {
    switch (type) {
        case AdType::Banner:
            return Banner;
        case AdType::Interstitial:
            return Interstitial;
        case AdType::Rewarded:
            return Rewarded;
        case AdType::AppOpen:
            return AppOpen;
    }
    return None;
}

// A value set in code wins even when it is 0, which switches the wait off although the preset has
// an interval. Just an unset value falls back to the preset.
float EffectiveInterval() {
    std::lock_guard guard(S().lock);
    return S().interval ? *S().interval : Preset::Current().interstitialInterval;
}

// As a mediation service, no interstitial is offered until the interval has
// passed since the last one closed (or the interval was restarted).
bool InterstitialWaiting() {
    const float interval = EffectiveInterval();
    std::lock_guard guard(S().lock);
    const float from = S().interstitialWaitFrom;
    // With an interval of 30 and a close at 100, an interstitial waits at 120 (20 is below 30) and
    // is free at 130. Before the first close or restart the start is -1, so nothing waits.
    return interval > 0 && from >= 0 && Time::UnscaledElapsed() - from < interval;
}

// Test screen mode: the SDK "fills" every full-screen format it was built with.
void LoadTestAdverts(const std::shared_ptr<Manager>& manager) {
    if (!manager) return;
    for (AdType type : kFullScreen) {
        // A format that is already ready is skipped, so repeated calls do not send a second Loaded
        // event.
        if (!(manager->Formats() & FormatFlag(type)) || manager->IsReady(type)) continue;
        // IsReady also answers false for an interstitial that is loaded but still waiting. Without
        // this check it would be filled, and Loaded sent, in every frame of the wait.
        if (type == AdType::Interstitial && InterstitialWaiting()) continue;
        manager->SetReadyState(type, true);
        // The callback holds the shared pointer, so the manager lives until the event has run.
        Record::Deliver([manager, type] { manager->Events(type).Loaded.Invoke(); });
    }
}

// Runs at each frame start: first it refills when no screen is up, then it counts down the one
// that is. The lock is released before the manager is called or events are delivered.
void CountDownTestScreen() {
    AdType type;
    std::shared_ptr<Manager> refill;
    {
        auto& s = S();
        std::lock_guard guard(s.lock);
        if (!s.screenUp && s.screenSeconds > 0) refill = s.manager;
    }
    // An interstitial whose interval has run out is filled again.
    if (refill) LoadTestAdverts(refill);
    {
        auto& s = S();
        std::lock_guard guard(s.lock);
        if (!s.screenUp) return;
        s.screenRemaining -= Time::UnscaledDelta();
        // Repeated float subtraction can leave a sliver above 0 where exact arithmetic gives 0.
        // The tolerance keeps that from costing an extra frame.
        if (s.screenRemaining > 1e-5f) return;
        s.screenUp = false;
        s.screenRemaining = 0;
        type = s.screenType;
        // The wait begins before the refill at the end of this function, so the interstitial that
        // just closed is not filled again until its interval has passed.
        if (type == AdType::Interstitial) s.interstitialWaitFrom = Time::UnscaledElapsed();
    }
    auto manager = Record::CurrentManager();
    if (!manager) return;
    Record::Deliver([manager, type] {
        // Completed and Closed share one callback, so the reward comes before the close even when
        // callbacks run on a worker.
        if (type == AdType::Rewarded) manager->Events(type).Completed.Invoke();
        manager->Events(type).Closed.Invoke();
    });
    // Asked again because the test mode may have been switched off while the screen was up.
    if (TestScreen::Seconds() > 0) LoadTestAdverts(manager);
}

// After every OnOverlayGUI control, so nothing of the game shows through.
void DrawTestScreen() {
    float remaining;
    {
        // The time is copied under the lock and the drawing done without it.
        std::lock_guard guard(S().lock);
        if (!S().screenUp) return;
        remaining = S().screenRemaining;
    }
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    overlay::Style screen;
    screen.background = Color(0.08f, 0.08f, 0.12f, 1);
    screen.fontSize = 48;
    screen.alignment = ui::TextAnchor::MiddleCenter;
    overlay::Label(Rect(0, 0, w, h), "test advert", &screen);
    overlay::Style corner;
    corner.fontSize = 20;
    corner.alignment = ui::TextAnchor::UpperRight;
    // Rounded up, so 2.3 seconds show as 3, and the last second shows 1 instead of 0.
    overlay::Label(Rect(0, 10, w - 10, 30), std::to_string(static_cast<int>(std::ceil(remaining))), &corner);
}

// The registrations run during static initialisation; the constants exist just to trigger them.
[[maybe_unused]] const int g_CountDown = FrameHooks::Register(FramePhase::FrameStart, &CountDownTestScreen);
[[maybe_unused]] const int g_Draw = FrameHooks::Register(FramePhase::Overlay, &DrawTestScreen, frame_order::kOverlayAdsTestScreen);

// Banner sizes in density-independent pixels; full-width sizes follow the screen.
Vector2 BannerDp(BannerSize size, float screenWidthDp) {
    switch (size) {
        case BannerSize::Banner:
            return {320, 50};
        case BannerSize::AdaptiveBanner:
            return {320, 50};
        case BannerSize::SmartBanner:
            return {screenWidthDp, 50};
        case BannerSize::Leaderboard:
            return {728, 90};
        case BannerSize::MediumRectangle:
            return {300, 250};
        case BannerSize::AdaptiveFullWidth:
            return {screenWidthDp, 50};
        case BannerSize::ThinBanner:
            return {320, 32};
    }
    // Sizes without a case of their own measure 320 by 50.
    return {320, 50};
}

}  // namespace

void BannerView::SetPosition(BannerPosition position) {
    m_Position = position;
    std::lock_guard guard(S().lock);
    S().positions.push_back(position);
}

// Uses the size given to Record::SetScreen, not the real window, and y counts up from the bottom
// edge. On the default 1280 by 720 at 160 dpi the scale is 1, so a 320 by 50 banner in the bottom
// centre has x = (1280 - 320) / 2 = 480 and y = 0. At 320 dpi it measures 640 by 100 and x is 320.
Rect BannerView::RectInPixels() const {
    int w, h;
    float dpi;
    {
        std::lock_guard guard(S().lock);
        w = S().screenWidth;
        h = S().screenHeight;
        dpi = S().dpi;
    }
    float scale = dpi / 160.0f;
    // The width is turned into dp for the full-width sizes and back by the scale: 1280 pixels at
    // scale 2 are 640 dp, then 1280 pixels again.
    Vector2 size = BannerDp(m_Size, w / scale) * scale;
    float x = 0, y = 0;
    switch (m_Position) {
        case BannerPosition::TopLeft:
        case BannerPosition::MiddleLeft:
        case BannerPosition::BottomLeft:
            x = 0;
            break;
        case BannerPosition::TopRight:
        case BannerPosition::MiddleRight:
        case BannerPosition::BottomRight:
            x = w - size.x;
            break;
        default:
            x = (w - size.x) / 2;
            break;
    }
    switch (m_Position) {
        case BannerPosition::TopCenter:
        case BannerPosition::TopLeft:
        case BannerPosition::TopRight:
            y = h - size.y;
            break;
        case BannerPosition::MiddleCenter:
        case BannerPosition::MiddleLeft:
        case BannerPosition::MiddleRight:
            y = (h - size.y) / 2;
            break;
        default:
            y = 0;
            break;
    }
    return {x, y, size.x, size.y};
}

void BannerView::SetActive(bool active) {
    m_Active = active;
}

// The test screen's interstitial waits out its interval even once loaded.
static bool HeldByInterval(AdType type) {
    // Without a test screen the interval holds nothing back, and the ready flag alone decides.
    return type == AdType::Interstitial && TestScreen::Seconds() > 0 && InterstitialWaiting();
}

bool Manager::IsReady(AdType type) const {
    if (HeldByInterval(type)) return false;
    std::lock_guard guard(S().lock);
    return m_Ready[Index(type)];
}

// Each request is recorded, also one that then fails. Without a test screen, a successful show
// ends with Shown, and no Closed follows from here.
void Manager::Show(AdType type) {
    bool ready;
    const bool held = HeldByInterval(type);
    {
        std::lock_guard guard(S().lock);
        S().shows.push_back(type);
        ready = m_Ready[Index(type)] && !held;
        // A full-screen advert is used up by showing it; the fake loads the next.
        if (ready && type != AdType::Banner) {
            m_Ready[Index(type)] = false;
            // A screen that is already up keeps its type and its countdown.
            if (S().screenSeconds > 0 && !S().screenUp) {
                S().screenUp = true;
                S().screenType = type;
                S().screenRemaining = S().screenSeconds;
            }
        }
    }
    // Taken from the shared state instead of using this, so the callback can keep the manager
    // alive. After a static reset there is no manager, and nothing is delivered.
    auto self = Record::CurrentManager();
    if (!self) return;
    Record::Deliver([self, type, ready] {
        if (ready)
            self->Events(type).Shown.Invoke();
        else
            self->Events(type).FailedToShow.Invoke("Not ready");
    });
}

// One view per size: asking again for a size returns the same view, with the position and active
// state it was given earlier.
std::shared_ptr<BannerView> Manager::GetBannerView(BannerSize size) {
    for (auto& b : m_Banners)
        if (b->Size() == size) return b;
    m_Banners.push_back(std::make_shared<BannerView>(size));
    return m_Banners.back();
}

FormatEvents& Manager::Events(AdType type) {
    return m_Events[Index(type)];
}

void Manager::SetReadyState(AdType type, bool ready) {
    std::lock_guard guard(S().lock);
    m_Ready[Index(type)] = ready;
}

// The size and formats are copied as starting values, which SetBannerSize and SetFormats may then
// replace.
ManagerBuilder ManagerBuilder::FromPreset(const Preset& preset) {
    ManagerBuilder b;
    b.m_Preset = preset;
    b.m_BannerSize = preset.bannerSize;
    b.m_Formats = preset.formats;
    return b;
}

ManagerBuilder& ManagerBuilder::SetBannerSize(BannerSize size) {
    m_BannerSize = size;
    return *this;
}

ManagerBuilder& ManagerBuilder::SetFormats(int formats) {
    m_Formats = formats;
    return *this;
}

ManagerBuilder& ManagerBuilder::AddMediationExtra(const std::string& network, const std::string& key,
                                                  const std::string& value) {
    m_Extras.emplace_back(network, key, value);
    return *this;
}

ManagerBuilder& ManagerBuilder::AddCompletionListener(std::function<void(InitialConfiguration&)> listener) {
    if (listener) m_Listeners.push_back(std::move(listener));
    return *this;
}

// The first successful build fixes the formats. If it asks for banners and a later one adds
// rewarded adverts, the later call is recorded but the manager still has banners alone, and the
// test mode does not fill rewarded.
std::shared_ptr<Manager> ManagerBuilder::Build() {
    std::shared_ptr<Manager> manager;
    {
        auto& s = S();
        std::lock_guard guard(s.lock);
        if (s.buildFailure == BuildFailure::NotSupported)
            throw NotSupportedException("The advert SDK is not supported on this platform");
        if (s.buildFailure == BuildFailure::Other) throw Exception("The advert SDK failed to start");
        // Reached after the failure checks, so a build that throws leaves no record.
        s.builds.push_back({m_Formats, m_BannerSize, m_Extras});
        if (!s.manager) {
            s.manager = std::make_shared<Manager>();
            s.manager->m_Formats = m_Formats;
            for (int i = 0; i < 4; ++i) s.manager->m_Ready[i] = s.readyAtBuild[i];
        }
        manager = s.manager;
    }
    if (TestScreen::Seconds() > 0) LoadTestAdverts(manager);
    auto banner = manager->GetBannerView(m_BannerSize);
    for (auto& listener : m_Listeners) {
        // Each listener gets a configuration of its own, which it may change without affecting the
        // next. The listeners stay in the builder, so building twice from it calls them twice.
        Record::Deliver([listener, manager, banner] {
            InitialConfiguration config{manager, banner};
            listener(config);
        });
    }
    return manager;
}

void Settings::SetInterstitialWhenVideoCheaper(bool) {
    Called("SetInterstitialWhenVideoCheaper");
}
void Settings::SetMutedAdSounds(bool muted) {
    Called("SetMutedAdSounds");
    std::lock_guard guard(S().lock);
    S().muted = muted;
}
bool Settings::MutedAdSounds() {
    std::lock_guard guard(S().lock);
    return S().muted;
}
float Settings::InterstitialInterval() {
    return EffectiveInterval();
}
// The start of the current wait is kept, so a new interval applies to it at once. After a close at
// 100, going from 30 to 10 seconds frees the interstitial at 110.
void Settings::SetInterstitialInterval(float seconds) {
    Called("SetInterstitialInterval");
    std::lock_guard guard(S().lock);
    S().interval = seconds;
    S().intervals.push_back(seconds);
}
// Starts a wait from now even when no interstitial has been shown yet.
void Settings::RestartInterstitialInterval() {
    Called("RestartInterstitialInterval");
    std::lock_guard guard(S().lock);
    ++S().restarts;
    S().interstitialWaitFrom = Time::UnscaledElapsed();
}
void Settings::EnableAppReturnAds() {
    Called("EnableAppReturnAds");
}
std::string Settings::SdkVersion() {
    return "0.0.0-standin";
}
std::string Settings::ShortName() {
    return "standin";
}
float Settings::BannerRefreshInterval() {
    return 30.0f;
}
int Settings::ManagerCount() {
    std::lock_guard guard(S().lock);
    return S().manager ? 1 : 0;
}
bool Settings::OpenMediationDebugger(int managerIndex) {
    Called("OpenMediationDebugger");
    // There is at most one manager, so 0 is the one valid index, and just after a build.
    return managerIndex == 0 && ManagerCount() == 1;
}
void Settings::ValidateIntegration() {
    Called("ValidateIntegration");
}

// Returns a copy, as do the other lists here, so the caller can read it after the lock is released
// while new calls are being recorded.
std::vector<Record::Build> Record::Builds() {
    std::lock_guard guard(S().lock);
    return S().builds;
}
std::vector<AdType> Record::Shows() {
    std::lock_guard guard(S().lock);
    return S().shows;
}
std::vector<BannerPosition> Record::Positions() {
    std::lock_guard guard(S().lock);
    return S().positions;
}
std::vector<float> Record::Intervals() {
    std::lock_guard guard(S().lock);
    return S().intervals;
}
int Record::IntervalRestarts() {
    std::lock_guard guard(S().lock);
    return S().restarts;
}
std::vector<std::string> Record::Calls() {
    std::lock_guard guard(S().lock);
    return S().calls;
}
std::shared_ptr<Manager> Record::CurrentManager() {
    std::lock_guard guard(S().lock);
    return S().manager;
}
void Record::SetDelivery(Delivery delivery) {
    std::lock_guard guard(S().lock);
    S().delivery = delivery;
}
// The mode is read at the moment of delivery, so SetDelivery affects later events and not those
// already handed on.
void Record::Deliver(std::function<void()> fn) {
    Delivery delivery;
    {
        std::lock_guard guard(S().lock);
        delivery = S().delivery;
    }
    if (delivery == Delivery::Worker)
        Workers::Run(std::move(fn));
    else
        MainThread::Post(std::move(fn));
}
// Copied into the manager when it is created. For one that already exists, SetReadyState is the
// way to change a flag.
void Record::SetReadyAtBuild(AdType type, bool ready) {
    std::lock_guard guard(S().lock);
    S().readyAtBuild[Index(type)] = ready;
}
void Record::SetBuildFailure(BuildFailure failure) {
    std::lock_guard guard(S().lock);
    S().buildFailure = failure;
}
// Feeds the banner rectangle; the test screen is drawn to the size reported by Screen.
void Record::SetScreen(int width, int height, float dpi) {
    std::lock_guard guard(S().lock);
    S().screenWidth = width;
    S().screenHeight = height;
    S().dpi = dpi;
}

// The asset is read on first use and kept, and a missing asset gives the defaults. The reference
// leads to the shared copy, so changes made through it last until a static reset. The lock covers
// the lookup and not the later use of the reference.
Preset& Preset::Current() {
    auto& s = S();
    std::lock_guard guard(s.lock);
    if (!s.preset) {
        auto asset = Resources::Load<PresetAsset>("AdsPreset");
        s.preset = asset ? asset->ToPreset() : Preset{};
    }
    return *s.preset;
}

void PresetAsset::Fields(FieldVisitor& v) {
    v("formats", formats);
    v("bannerSize", bannerSize);
    v("interstitialInterval", interstitialInterval);
    v("managerIds", managerIds);
    v("debugMode", debugMode);
    v("childrenAudience", childrenAudience);
    v("consent", consent);
}

Preset PresetAsset::ToPreset() const {
    Preset p;
    // Masks off bits that belong to no known format.
    p.formats = formats & (Banner | Interstitial | Rewarded | AppOpen);
    // Checked before the cast, because the asset holds a plain number: -1 or 9 becomes
    // AdaptiveBanner. The consent value below is treated the same way and falls back to Undefined.
    p.bannerSize = bannerSize >= 0 && bannerSize <= 7 ? static_cast<BannerSize>(bannerSize) : BannerSize::AdaptiveBanner;
    p.interstitialInterval = interstitialInterval;
    p.managerIds = managerIds;
    p.debugMode = debugMode;
    p.childrenAudience = childrenAudience;
    p.consent = consent >= 0 && consent <= 2 ? static_cast<ConsentStatus>(consent) : ConsentStatus::Undefined;
    return p;
}

ENGINE_DATA_ASSET(PresetAsset, "engine::ads::Preset");

BannerComponent* BannerComponent::Instance() {
    std::lock_guard guard(S().lock);
    return S().bannerComponent;
}

// The component that wakes last becomes the instance.
void BannerComponent::Awake() {
    std::lock_guard guard(S().lock);
    S().bannerComponent = this;
}

void BannerComponent::OnDestroy() {
    std::lock_guard guard(S().lock);
    // If A wakes, then B, and A is destroyed afterwards, B must remain the instance, so a
    // component clears just its own entry.
    if (S().bannerComponent == this) S().bannerComponent = nullptr;
}

ENGINE_COMPONENT(BannerComponent, "engine::ads::BannerComponent");

void TestScreen::SetSeconds(float seconds) {
    // Written as a negated comparison so that NaN is rejected too; seconds < 0 would let it
    // through.
    if (!(seconds >= 0)) throw ArgumentException("TestScreen::SetSeconds needs a duration of 0 or more");
    {
        std::lock_guard guard(S().lock);
        S().screenSeconds = seconds;
    }
    // Switching on fills an existing manager at once. A screen already up keeps its own countdown,
    // also when the duration is set to 0.
    if (seconds > 0) LoadTestAdverts(Record::CurrentManager());
}
float TestScreen::Seconds() {
    std::lock_guard guard(S().lock);
    return S().screenSeconds;
}
bool TestScreen::IsVisible() {
    std::lock_guard guard(S().lock);
    return S().screenUp;
}
float TestScreen::Remaining() {
    std::lock_guard guard(S().lock);
    return S().screenUp ? S().screenRemaining : 0;
}

}  // namespace engine::ads
