// The desktop program's "test advert" screen, stepped on the runtime's frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/time/time.h"
#include "engine/overlay/overlay.h"
#include "engine/render/screenshot.h"
#include "engine/render/texture.h"
#include "engine/services/ads.h"
#include "tests/support/engine_test.h"

namespace {

using namespace engine;
using namespace engine::ads;

// Looks for the screen's title among the overlay commands of the last frame, so the answer
// reflects what was drawn, not just what the screen's state claims.
bool ScreenDrawn() {
    for (const auto& c : overlay::LastFrame())
        if (c.kind == overlay::CommandKind::Label && c.text == "test advert") return true;
    return false;
}

class AdsTestScreen : public test::EngineTest {
protected:
    // Builds the manager and logs four events of the interstitial and rewarded formats as tagged
    // strings in one list, which keeps the order across formats. The tag is captured by value
    // because it is gone after each pass of the loop. FailedToShow is not logged, so a refused
    // show leaves no entry.
    std::shared_ptr<Manager> Build() {
        auto manager = ManagerBuilder::FromPreset({}).Build();
        for (AdType type : {AdType::Interstitial, AdType::Rewarded}) {
            auto& ev = manager->Events(type);
            std::string tag = type == AdType::Rewarded ? "rewarded " : "interstitial ";
            ev.Loaded +=
                Action<>(ActionKey{nullptr, tag + "l"}, [this, tag] { events.push_back(tag + "loaded"); });
            ev.Shown +=
                Action<>(ActionKey{nullptr, tag + "s"}, [this, tag] { events.push_back(tag + "shown"); });
            ev.Completed +=
                Action<>(ActionKey{nullptr, tag + "c"}, [this, tag] { events.push_back(tag + "completed"); });
            ev.Closed +=
                Action<>(ActionKey{nullptr, tag + "x"}, [this, tag] { events.push_back(tag + "closed"); });
        }
        return manager;
    }
    std::vector<std::string> events;
};

TEST_F(AdsTestScreen, ShowsForItsUnscaledSecondsThenClosesAndLoadsAgain) {
    // Set before the build, so the preset's formats start loading as soon as the manager exists;
    // their loaded events arrive with the next step.
    TestScreen::SetSeconds(1.0f);
    auto manager = Build();
    EXPECT_FALSE(manager->IsReady(AdType::AppOpen));  // not among the preset's formats
    Step(0.1f);
    EXPECT_EQ(events, (std::vector<std::string>{"interstitial loaded", "rewarded loaded"}));
    events.clear();

    Time::SetTimeScale(0);  // the game pauses under an advert; the screen still counts down
    manager->Show(AdType::Rewarded);
    EXPECT_TRUE(TestScreen::IsVisible());
    Step(0.1f);
    EXPECT_TRUE(ScreenDrawn());
    EXPECT_EQ(events, std::vector<std::string>{"rewarded shown"});
    // It reaches the composed screen: a corner is the screen's colour, not the cleared black.
    auto shot = Screenshot::CaptureScreen();
    ASSERT_TRUE(shot);
    EXPECT_NEAR(shot->GetPixel(5, 5).b, 0.12f, 0.01f);
    manager->Show(AdType::Rewarded);  // used up while on screen
    // One step has already run since the show, so eight more make 0.9 of the 1.0 seconds and leave
    // 0.1. The following step closes the screen.
    StepFrames(8, 0.1f);
    EXPECT_TRUE(TestScreen::IsVisible());
    EXPECT_NEAR(TestScreen::Remaining(), 0.1f, 1e-4);
    Step(0.1f);
    EXPECT_FALSE(TestScreen::IsVisible());
    EXPECT_FALSE(ScreenDrawn());
    EXPECT_TRUE(manager->IsReady(AdType::Rewarded));
    // The advert is ready again as soon as the screen closes; one more frame is run before the
    // event list is compared. That list has a single "shown", so the second show had no effect.
    Step(0.1f);
    EXPECT_EQ(events, (std::vector<std::string>{"rewarded shown", "rewarded completed", "rewarded closed",
                                                "rewarded loaded"}));
}

TEST_F(AdsTestScreen, OffByDefaultAndRefusesNegativeDurations) {
    auto manager = Build();
    Step(0.1f);
    EXPECT_TRUE(events.empty());
    // Readiness is forced by hand, so the missing screen is due to it being switched off and not
    // to an advert that never loaded.
    manager->SetReadyState(AdType::Interstitial, true);
    manager->Show(AdType::Interstitial);
    EXPECT_FALSE(TestScreen::IsVisible());
    Step(0.1f);
    EXPECT_FALSE(ScreenDrawn());
    EXPECT_THROW(TestScreen::SetSeconds(-1), ArgumentException);

    // Switched on after the build: the manager's formats load then.
    TestScreen::SetSeconds(2.0f);
    // No step lies between switching on and this check, so readiness does not wait for a frame.
    EXPECT_TRUE(manager->IsReady(AdType::Interstitial));
    EXPECT_TRUE(manager->IsReady(AdType::Rewarded));
}

TEST_F(AdsTestScreen, AnInterstitialWaitsOutItsIntervalSinceTheLastOneClosed) {
    // The interval is changed on the shared preset before the build, so that the manager works
    // with 60 seconds from its start.
    Preset::Current().interstitialInterval = 60;
    TestScreen::SetSeconds(1.0f);
    auto manager = Build();
    Step(0.1f);
    ASSERT_TRUE(manager->IsReady(AdType::Interstitial)) << "none has closed yet";
    manager->Show(AdType::Interstitial);
    // The screen closes after 1.0 second, so this run ends about 0.1 seconds into the interval.
    RunFor(1.1f, 0.1f);
    ASSERT_FALSE(TestScreen::IsVisible());
    EXPECT_TRUE(manager->IsReady(AdType::Rewarded)) << "rewarded videos have no interval";
    events.clear();
    // Brings the time since the close to about 58.6 seconds, still short of 60. The 2 seconds run
    // further down make it about 60.6.
    RunFor(58.5f, 0.25f);
    EXPECT_FALSE(manager->IsReady(AdType::Interstitial));
    manager->Show(AdType::Interstitial);
    EXPECT_FALSE(TestScreen::IsVisible()) << "refused while the interval runs";
    RunFor(2.0f, 0.25f);
    EXPECT_TRUE(manager->IsReady(AdType::Interstitial)) << "a minute after it closed";
    // The log was cleared after the close, so this entry shows that the new interstitial was
    // reported as loaded only later in the wait. The refused show added nothing.
    EXPECT_EQ(events, std::vector<std::string>{"interstitial loaded"});

    // A restart counts the interval from now, also for one already loaded.
    Settings::RestartInterstitialInterval();
    EXPECT_FALSE(manager->IsReady(AdType::Interstitial));
    // The shorter interval applies to the wait already running: 5.5 seconds are enough, where the
    // old value would have needed 60.
    Settings::SetInterstitialInterval(5);
    RunFor(5.5f, 0.25f);
    EXPECT_TRUE(manager->IsReady(AdType::Interstitial));
}

}  // namespace
