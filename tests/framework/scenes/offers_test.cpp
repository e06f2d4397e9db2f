// The offer registry: asking order, replies, invalid and failing offers, advert
// offers and the pre-selection, offer scenes, and the offer base's own rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/source.h"
#include "engine/time/time.h"
#include "engine/render/screen.h"
#include "framework/ads/ads_interop.h"
#include "framework/scenes/scene_loader_base.h"
#include "framework/scenes/interstitial_ads_offer.h"
#include "framework/scenes/scene_offer.h"
#include "framework/scenes/sleepless_scene_offer.h"
#include "tests/framework/scenes/scene_fixture.h"
#include "tests/framework/scenes/work_helpers.h"
#include "tests/support/scene_builder.h"

namespace scenetest {
namespace {

using engine::LogType;
using Zell::OfferReply;
using Zell::ADS::Core::AdsInterop;
using Zell::SceneManagement::InitializeSceneOfferAttribute;
using Zell::SceneManagement::SceneOfferBase;

// Checks how the loader asks its registered offers before a scene change, and what their replies
// do to that change. Scripted offers write their names into a shared list when asked, so the tests
// can read the asking order from it. Offers can let the change go on, hold it for an advert, or
// send the player to a scene of their own, in which case the real target is kept until the offer
// completes. The last tests call offers directly to check the rules they apply themselves.
class OffersTest : public SceneLoaderTest {
protected:
    // The game's own advert offer stays out of the way of the scripted ones.
    void StartScenes() {
        SceneLoaderTest::StartScenes();
        // The offers are built before the removal below, so the advert offer is there to be taken
        // out. This method hides the base one, and tests of this fixture get it by the plain name.
        SceneLoaderBase::InitializeSceneOffers();
        SceneLoaderBase::RemoveOffers<Zell::SceneManagement::InterstitialAdsOffer>();
    }
    std::shared_ptr<ScriptedOffer> Add(int priority, const std::string& name) {
        auto offer = std::make_shared<ScriptedOffer>(priority, &asked, name);
        SceneLoaderBase::AddOffer(offer);
        return offer;
    }
    // The offers write here through the pointer given to them in Add. Names pile up over several
    // rounds, so a test that checks a second round must clear the list first.
    std::vector<std::string> asked;
};

TEST_F(OffersTest, AskedHighestFirstUntilOneAnswers) {
    StartScenes();
    // Added out of order on purpose, so the order seen below can only come from the priorities.
    Add(5, "5");
    Add(500, "500");
    Add(-10, "-10");
    auto forty = Add(40, "40");
    SceneLoaderBase::AddOffer(forty);  // registered once

    EXPECT_EQ(SceneLoaderBase::CheckAllOffers("Start", "A"), OfferReply::Skipped);
    EXPECT_EQ(asked, (std::vector<std::string>{"500", "40", "5", "-10"}));
    EXPECT_TRUE(Logged(LogType::Log, "Check Scene Offers found: 4"));
    EXPECT_TRUE(Logged(LogType::Log, "All Offers are checked and skipped"));
    EXPECT_EQ(SceneLoaderBase::GetPreviousSceneName(), "Start");

    asked.clear();
    // The first reply other than Skipped ends the round: 500 passes, 40 answers, and 5 and -10 are
    // not asked.
    forty->reply = OfferReply::ShowWithAds;
    EXPECT_EQ(SceneLoaderBase::CheckAllOffers("A", "B"), OfferReply::ShowWithAds);
    EXPECT_EQ(asked, (std::vector<std::string>{"500", "40"}));
    EXPECT_TRUE(Logged(LogType::Log, "Scene Offer Shown with Ads: ScriptedOffer:"));
    EXPECT_EQ(SceneLoaderBase::GetSuspendedSceneName(), "");
}

TEST_F(OffersTest, InvalidOffersLeaveAndFailingOnesArePassedOver) {
    StartScenes();
    Add(100, "invalid")->valid = false;
    Add(50, "throws")->throws = true;
    Add(10, "ok");
    EXPECT_EQ(SceneLoaderBase::CheckAllOffers("Start", "A"), OfferReply::Skipped);
    EXPECT_EQ(asked, (std::vector<std::string>{"throws", "ok"}));
    EXPECT_TRUE(Logged(LogType::Log, "Check Scene Offers removed invalid: ScriptedOffer:"));
    EXPECT_TRUE(Logged(LogType::Exception, "offer"));
    // Of three offers only the invalid one is gone. The one that threw stays registered and would
    // be asked again.
    EXPECT_EQ(SceneLoaderBase::OffersList()->size(), 2u);

    SceneLoaderBase::RemoveOffers<ScriptedOffer>();
    EXPECT_TRUE(SceneLoaderBase::OffersList()->empty());
    EXPECT_EQ(SceneLoaderBase::CheckAllOffers("Start", "A"), OfferReply::Skipped);
    EXPECT_TRUE(Logged(LogType::Log, "Check Scene Offers skipped, offers not found"));
}

// One advert situation, with readiness given separately for the moment the fade is chosen and for
// the dark moment, as an advert can come or go between the two.
struct AdvertCase {
    const char* name;
    bool children;
    bool canBeShownAtRequest;
    bool canBeShownInTheDark;
    Zell::FadeType fade;
    bool asked;
};

class AdvertOfferTest : public OffersTest, public ::testing::WithParamInterface<AdvertCase> {};

TEST_P(AdvertOfferTest, AskedWhenItCanShowOrWasPreselected) {
    const auto& c = GetParam();
    StartScenes();
    AdsInterop::SetIsChildrenAudience(c.children);
    auto advert = Add(-300, "advert");
    advert->advert = true;
    advert->canBeShown = c.canBeShownAtRequest;
    // This call does more than report the fade. For a children's audience it also settles whether
    // the advert will be asked, so it has to come before the flag changes below.
    EXPECT_EQ(SceneLoaderBase::GetFadeType(), c.fade);
    advert->canBeShown = c.canBeShownInTheDark;
    SceneLoaderBase::CheckAllOffers("Start", "A");
    // For children the earlier choice wins both ways: preselected is asked although it can no
    // longer show, and not ready is left out although it now could. For others only the later flag
    // counts.
    EXPECT_EQ(!asked.empty(), c.asked);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AdvertOfferTest,
    ::testing::Values(AdvertCase{"ready", false, true, true, Zell::FadeType::Standard, true},
                      AdvertCase{"not_ready", false, false, false, Zell::FadeType::Standard, false},
                      AdvertCase{"children_preselected", true, true, false, Zell::FadeType::FillAmount, true},
                      AdvertCase{"children_not_ready", true, false, true, Zell::FadeType::Standard, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Shows the scene "Offer" in place of the target when leaving "Start".
class DialogueOffer : public SceneOfferBase {
public:
    int32_t priority() override { return 60; }
    bool type() override { return false; }
    std::string OfferScene() override { return "Offer"; }
    Zell::SceneNames ScenesList() override { return {"Start"}; }
};

TEST_F(OffersTest, OfferSceneShowsFirstAndHandsOverToTheHeldTarget) {
    // Added before the scenes start, so that the offer's scene is known to the build by the time
    // the offer redirects to it.
    buildList.push_back("Offer");
    StartScenes();
    auto offer = std::make_shared<DialogueOffer>();
    SceneLoaderBase::AddOffer(offer);
    ASSERT_EQ(SceneLoaderBase::OffersList()->size(), 1u);

    // A is requested but Offer is where the move ends. A is held as the suspended scene until the
    // offer reports that it is complete.
    SceneLoaderBase::SwitchToScene("A", 0.1f);
    ASSERT_TRUE(SettleOn("Offer"));
    EXPECT_EQ(SceneLoaderBase::GetSuspendedSceneName(), "A");
    EXPECT_EQ(SceneLoaderBase::GetPreviousSceneName(), "Start");
    EXPECT_TRUE(Logged(LogType::Log, "Scene Offer redirect to Offer: DialogueOffer:Offer"));

    offer->OnComplete();
    EXPECT_TRUE(Logged(LogType::Log, "Complete Offer and continue load: A"));
    ASSERT_TRUE(SettleOn("A"));
    // Leaving the offer scene keeps the scene the player came from.
    EXPECT_EQ(SceneLoaderBase::GetPreviousSceneName(), "Start");
}

TEST_F(OffersTest, SimulatedTransitionShowsTheOfferSceneOnTopAndReturns) {
    buildList.push_back("Offer");
    StartScenes();
    test::SceneBuilder offerScene("Offer");
    // The offer scene gets its own listener so the test can see it being switched off while Start
    // is still loaded underneath.
    offerScene.Root("Camera").With<engine::audio::Listener>();
    offerScene.Register();
    auto offer = std::make_shared<DialogueOffer>();
    SceneLoaderBase::AddOffer(offer);
    int changed = 0;
    // No scene is replaced in a simulated transition: Start stays loaded, the offer scene is laid
    // over it, and the callback stands in for the change.
    SceneLoaderBase::SimulateTransition("Pause", engine::Action<>([&] { ++changed; }), 0.1f);
    ASSERT_TRUE(RunUntil([&] { return Active() == "Offer"; }, 3));
    RunFor(0.5f);
    EXPECT_TRUE(SceneLoaderBase::IsLoadingLevel());  // stays running while the offer scene shows
    auto listener = test::SceneBuilder::Find(engine::SceneManager::GetSceneByName("Offer"), "Camera")->GetComponent<engine::audio::Listener>();
    ASSERT_TRUE(listener);
    EXPECT_FALSE(listener->Enabled());  // the scene below keeps the only listener
    EXPECT_EQ(engine::SceneManager::GetSceneByName("Start").IsLoaded(), true);

    offer->OnComplete();
    ASSERT_TRUE(SettleOn("Start", 3));
    EXPECT_FALSE(engine::SceneManager::GetSceneByName("Offer").IsLoaded());
    // The callback runs once for the whole round trip, not again when the offer scene is taken
    // away.
    EXPECT_EQ(changed, 1);
}

// Counts how often the base class lets a show through. TryShow replies Skipped both when a rule
// holds the offer back and when OnShow runs here, so the reply alone could not tell them apart.
class RecordingOffer : public DialogueOffer {
public:
    int shows = 0;

protected:
    OfferReply OnShow(const std::string&) override {
        ++shows;
        return OfferReply::Skipped;
    }
};

TEST_F(OffersTest, OfferBaseHoldsBackByItsOwnRules) {
    StartScenes();
    struct Case {
        const char* current;
        const char* target;
        float age;  // seconds since the last show
        bool shows;
    };
    // The last two rows bracket the pause between shows: 64 seconds after the last one is too
    // soon, 65.5 is enough.
    const Case cases[] = {
        {"Start", "A", 1e9f, true},   {"Start", "Offer", 1e9f, false},  // offer scene as target: error
        {"Offer", "A", 1e9f, false},  {"Start", "Start", 1e9f, false},  // reload
        {"Start", "A", 64.0f, false}, {"Start", "A", 65.5f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.current) + "->" + c.target + " age " + std::to_string(c.age));
        // A fresh offer for each row, so a show in one row does not start the pause for the next.
        RecordingOffer offer;
        // An age of 1e9 stands for an offer that has not been shown and keeps the initial time.
        // Other ages are counted back from the current time.
        offer.last_show_time = c.age > 1e8f ? offer.last_show_time : engine::Time::Elapsed() - c.age;
        EXPECT_EQ(offer.TryShow(c.current, c.target), OfferReply::Skipped);
        EXPECT_EQ(offer.shows, c.shows ? 1 : 0);
    }
    EXPECT_TRUE(Logged(LogType::Error, "You can't call transition to Offer!"));
}

TEST_F(OffersTest, MarkedClassesAreCreatedOnceAndCheckedWhenTheListIsBuilt) {
    struct NotAnOffer {};
    class EmptyOffer : public DialogueOffer {
    public:
        Zell::SceneNames ScenesList() override { return {}; }
    };
    // Marked before StartScenes, because the offers are created from the marks when the list is
    // built. One class is no offer at all and one names no scenes; neither ends up in the list.
    const int ids[] = {InitializeSceneOfferAttribute::Mark<NotAnOffer>(),
                       InitializeSceneOfferAttribute::Mark<EmptyOffer>(),
                       InitializeSceneOfferAttribute::Mark<ScriptedOffer>()};
    StartScenes();
    // Set after StartScenes, which has already built the list once, so the change checked at the
    // end must come from the second build.
    engine::Screen::SetSleepTimeout(30);
    SceneLoaderBase::InitializeSceneOffers();
    // The marks are not tied to this fixture, so they are taken back to keep these classes out of
    // the lists other tests build.
    for (int id : ids) InitializeSceneOfferAttribute::Unregister(id);

    EXPECT_TRUE(Logged(LogType::Error, "are not ISceneOffer"));
    // The two left are the scripted offer and the game's advert offer, which the second build has
    // brought back after StartScenes removed it.
    ASSERT_EQ(SceneLoaderBase::OffersList()->size(), 2u);
    EXPECT_NE(SceneLoaderBase::FindOffer<ScriptedOffer>(), nullptr);
    EXPECT_NE(SceneLoaderBase::FindOffer<Zell::SceneManagement::InterstitialAdsOffer>(), nullptr);
    EXPECT_TRUE(Logged(LogType::Log, "Initialize Scene Offers count: 2"));
    // The game's sleepless offer only switches the screen's sleep off.
    EXPECT_EQ(engine::Screen::SleepTimeout(), engine::Screen::SleepNever);
}

TEST_F(OffersTest, SleeplessOfferKeepsTheScreenOnForItsScenes) {
    StartScenes();
    class RunnerAwake : public Zell::SceneManagement::SleeplessSceneBaseOffer {
    public:
        Zell::SceneNames ScenesList() override { return {"FunRunner"}; }
    };
    RunnerAwake offer;
    EXPECT_FALSE(offer.IsEmpty());
    struct Case {
        const char* current;
        const char* target;
        int timeout;
    };
    // The rows run in order on one offer and build on each other. Entering FunRunner turns sleep
    // off, leaving it sets 60, and a reload must keep whatever the row before has left.
    const Case cases[] = {{"Map", "FunRunner", engine::Screen::SleepNever},
                          {"FunRunner", "Map", 60},
                          {"Map", "Map", 60},  // a reload changes nothing
                          {"Map", "FunRunner", engine::Screen::SleepNever},
                          {"FunRunner", "FunRunner", engine::Screen::SleepNever}};
    for (const auto& c : cases) {
        // The reply is Skipped in every row, so changing the timeout does not hold up the
        // transition or keep other offers from being asked.
        EXPECT_EQ(offer.TryShow(c.current, c.target), OfferReply::Skipped);
        EXPECT_EQ(engine::Screen::SleepTimeout(), c.timeout) << c.current << "->" << c.target;
    }
}

TEST_F(OffersTest, ActiveSceneIgnoresCaseAndNoneMatchesTheFirstBuildScene) {
    StartScenes();
    EXPECT_TRUE(SceneLoaderBase::IsSceneActive("START"));
    EXPECT_TRUE(SceneLoaderBase::IsSceneActive("none"));
    EXPECT_FALSE(SceneLoaderBase::IsSceneActive("A"));
    // No transition is running here, so the call has nothing to redirect and is answered with a
    // logged error and not an exception.
    SceneLoaderBase::SetTargetScene("A");
    EXPECT_TRUE(
        Logged(LogType::Error, "You can set the target scene only when switching the scene transition."));
}

}  // namespace
}  // namespace scenetest
