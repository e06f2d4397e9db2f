#pragma once
// Advert mediation SDK stand-in. It never shows real adverts: by default
// nothing is ready, and a Show answers "failed to show" on the next frame.
// Tests (tests/support/fake_ads.h) script readiness, shows, closes, rewards.
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/math/rect.h"
#include "engine/resources/assets.h"

namespace engine::ads {

enum class AdType { Banner, Interstitial, Rewarded, AppOpen };

// Format flags of a preset or builder.
enum AdFormat : int { None = 0, Banner = 1, Interstitial = 2, Rewarded = 4, AppOpen = 8 };

enum class ConsentStatus { Accepted, Denied, Undefined };

enum class BannerSize {
    Banner = 1,
    AdaptiveBanner = 2,
    SmartBanner = 3,
    Leaderboard = 4,
    MediumRectangle = 5,
    AdaptiveFullWidth = 6,
    ThinBanner = 7
};

enum class BannerPosition {
    TopCenter = 0,
    TopLeft = 1,
    TopRight = 2,
    BottomCenter = 3,
    BottomLeft = 4,
    BottomRight = 5,
    MiddleCenter = 6,
    MiddleLeft = 7,
    MiddleRight = 8,
    Undefined = 9
};

struct AdError {
    int code = 0;  // 3 = no fill
    std::string message;
};

struct Impression {
    std::string network;
    std::string creativeId;
    double cpm = 0;
    std::string identifier;
    std::string adUnitId;
    std::string adUnitName;
};

struct Preset {
    int formats = Banner | Interstitial | Rewarded;
    // 0 is "not chosen": a builder made from such a preset keeps its own size.
    BannerSize bannerSize = BannerSize::AdaptiveBanner;
    float interstitialInterval = 0;
    std::vector<std::string> managerIds;
    bool debugMode = false;
    bool childrenAudience = false;
    ConsentStatus consent = ConsentStatus::Undefined;

    // The run's preset: the data asset "Resources/AdsPreset" when there is one,
    // else the defaults above; read on first use, writable for the run.
    static Preset& Current();
};

// The preset's data form ("AdsPreset.json"): formats as flags, banner size and
// consent as numbers (Accepted 0, Denied 1, Undefined 2).
class PresetAsset : public DataAsset {
public:
    void Fields(FieldVisitor& v) override;
    Preset ToPreset() const;

    int formats = Banner | Interstitial | Rewarded;
    int bannerSize = static_cast<int>(BannerSize::AdaptiveBanner);
    float interstitialInterval = 0;
    std::vector<std::string> managerIds;
    bool debugMode = false;
    bool childrenAudience = false;
    int consent = static_cast<int>(ConsentStatus::Undefined);
};

// The SDK's own banner object placed in a scene; at most one counts.
class BannerComponent : public Behaviour {
public:
    // The one in a scene, or none.
    static BannerComponent* Instance();
    void Awake() override;
    void OnDestroy() override;
};

// The events one advert format raises.
struct FormatEvents {
    Event<> Loaded;
    Event<const AdError&> LoadFailed;
    Event<> Shown;
    Event<const std::string&> FailedToShow;
    Event<> Closed;
    Event<const Impression&> ImpressionEvent;
    Event<> Clicked;
    Event<> Completed;  // rewarded only
};

class BannerView {
public:
    explicit BannerView(BannerSize size) : m_Size(size) {}
    bool IsReady() const { return m_Ready; }
    BannerSize Size() const { return m_Size; }
    BannerPosition Position() const { return m_Position; }
    void SetPosition(BannerPosition position);
    // The banner's size scaled by dpi / 160, anchored at its position; y up from the bottom.
    Rect RectInPixels() const;
    void SetActive(bool active);
    bool IsActive() const { return m_Active; }

    Event<> Loaded;
    Event<const AdError&> Failed;
    Event<const Impression&> ImpressionEvent;
    Event<> Clicked;

    // Stand-in state, changed by the fake.
    void SetReadyState(bool ready) { m_Ready = ready; }

private:
    BannerSize m_Size;
    BannerPosition m_Position = BannerPosition::BottomCenter;
    bool m_Active = false;
    bool m_Ready = false;
};

class Manager {
public:
    bool IsReady(AdType type) const;
    void Show(AdType type);
    std::shared_ptr<BannerView> GetBannerView(BannerSize size);
    FormatEvents& Events(AdType type);
    int Formats() const { return m_Formats; }

    // Stand-in state, changed by the fake.
    void SetReadyState(AdType type, bool ready);
    const std::vector<std::shared_ptr<BannerView>>& BannerViews() const { return m_Banners; }

private:
    friend class ManagerBuilder;
    int m_Formats = 0;
    bool m_Ready[4] = {false, false, false, false};
    FormatEvents m_Events[4];
    std::vector<std::shared_ptr<BannerView>> m_Banners;
};

struct InitialConfiguration {
    std::shared_ptr<Manager> manager;
    std::shared_ptr<BannerView> bannerView;
};

class ManagerBuilder {
public:
    static ManagerBuilder FromPreset(const Preset& preset);
    BannerSize GetBannerSize() const { return m_BannerSize; }
    ManagerBuilder& SetBannerSize(BannerSize size);
    ManagerBuilder& SetFormats(int formats);
    ManagerBuilder& AddMediationExtra(const std::string& network, const std::string& key,
                                      const std::string& value);
    ManagerBuilder& AddCompletionListener(std::function<void(InitialConfiguration&)> listener);
    // Building again once a manager exists returns that manager and calls the new listeners.
    std::shared_ptr<Manager> Build();

private:
    Preset m_Preset;
    BannerSize m_BannerSize = BannerSize::AdaptiveBanner;
    int m_Formats = 0;
    std::vector<std::tuple<std::string, std::string, std::string>> m_Extras;
    std::vector<std::function<void(InitialConfiguration&)>> m_Listeners;
};

class Settings {
public:
    static void SetInterstitialWhenVideoCheaper(bool value);
    static void SetMutedAdSounds(bool muted);
    static bool MutedAdSounds();
    static float InterstitialInterval();
    static void SetInterstitialInterval(float seconds);
    static void RestartInterstitialInterval();
    static void EnableAppReturnAds();
    static std::string SdkVersion();
    static std::string ShortName();
    static float BannerRefreshInterval();
    static int ManagerCount();
    static bool OpenMediationDebugger(int managerIndex);
    static void ValidateIntegration();
};

// The desktop program's stand-in for full-screen adverts. With a positive
// duration, every full-screen format of the manager is loaded (ready, Loaded
// raised) when the manager is built or the switch is set, and again after each
// close. A Show of a ready advert raises Shown and puts a "test advert" screen
// over everything for that many unscaled seconds; then Completed (rewarded
// only) and Closed are raised. 0, the default, turns it off (tests script
// adverts through the fake). A new Runtime resets it, so set it after one.
class TestScreen {
public:
    static void SetSeconds(float seconds);
    static float Seconds();
    // True while the screen is up; the program holds back pointer input then,
    // as a real advert would take it.
    static bool IsVisible();
    // Seconds left on the screen; 0 when none is up.
    static float Remaining();
};

enum class Delivery { Main, Worker };

// What the next ManagerBuilder::Build() throws, for tests of a failing SDK start.
enum class BuildFailure { None, NotSupported, Other };

// What the stand-in has been asked, for tests; and the knobs the fake turns.
class Record {
public:
    struct Build {
        int formats = 0;
        BannerSize bannerSize = BannerSize::AdaptiveBanner;
        std::vector<std::tuple<std::string, std::string, std::string>> extras;
    };
    static std::vector<Build> Builds();
    static std::vector<AdType> Shows();
    static std::vector<BannerPosition> Positions();
    static std::vector<float> Intervals();
    static int IntervalRestarts();
    static std::vector<std::string> Calls();  // every Settings call by name, in order
    static std::shared_ptr<Manager> CurrentManager();
    static void SetDelivery(Delivery delivery);
    // Runs `fn` where SDK callbacks run: the next frame start, or a worker thread.
    static void Deliver(std::function<void()> fn);
    static void SetScreen(int width, int height, float dpi);
    // Readiness a manager starts with when it is built later.
    static void SetReadyAtBuild(AdType type, bool ready);
    // Every Build() from now on throws (NotSupportedException or a plain engine exception).
    static void SetBuildFailure(BuildFailure failure);
};

}  // namespace engine::ads
