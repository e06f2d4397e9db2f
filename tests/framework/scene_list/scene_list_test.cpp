/*
 * Checks the scene list against the shipped build list and then drives the scene loader through
 * real transitions. The first tests compare enum values, names and files without a running engine.
 * The RealDataTest ones start the runtime on the real data folder, wait until MainMenu is active
 * and the loader is idle, and then switch scenes by value, button, back key or simulated
 * transition. They step frames until the loader is idle again and read the outcome from the active
 * scene, the log and the recorded callbacks. The splash tests use a temporary root and their own
 * settings instead.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/formats/json_record.h"
#include "engine/scene/scene.h"
#include "engine/services/movie.h"
#include "engine/ui/selectable.h"
#include "framework/ads/ads_interop.h"
#include "framework/ads/ads_manager.h"
#include "framework/ads/banner_lifecycle.h"
#include "framework/analytics/analytics_manager.h"
#include "framework/scenes/scene_loader.h"
#include "framework/scenes/scene_switch.h"
#include "framework/scenes/scenes.h"
#include "framework/scenes/service_fade.h"
#include "framework/scenes/transition_handler.h"
#include "tests/framework/core/runtime_fixture.h"
#include "tests/support/fake_ads.h"
#include "tests/support/input.h"
#include "engine/runtime/runtime.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Zell::SceneLoader;
using Zell::SceneName;
using Zell::Scenes;

std::filesystem::path RealDataDir() {
    // A variable that is set but empty counts as not set and leads to the default folder too.
    if (const char* dir = std::getenv("TIBBY_DATA_DIR"); dir && *dir) return dir;
    return engine::DefaultDataRoot();
}

struct BuildEntry {
    std::string name;
    std::string file;
};

// Entries are names, or {"name", "file"} where the file is named otherwise.
std::vector<BuildEntry> BuildList() {
    std::ifstream in(RealDataDir() / "scenes" / "build.json");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<BuildEntry> entries;
    for (const auto& e : engine::json::Parse(text.str())) {
        // A plain entry "Map" stands for the file "Map.scene.json"; an object entry gives its file
        // name in full.
        if (e.is_string())
            entries.push_back({e.get<std::string>(), e.get<std::string>() + ".scene.json"});
        else
            entries.push_back({e.at("name").get<std::string>(), e.at("file").get<std::string>()});
    }
    return entries;
}

// ---- the list itself ----

TEST(SceneList, ValuesAndNamesConvertBothWays) {
    struct Case {
        Scenes value;
        int number;
        const char* name;
    };
    // The numbers are written out so that a scene inserted or removed in the middle of the enum
    // shows up as a shift. RateMeScene is 2 and HomeADSBox is 4, one on each side of the reserved
    // 3.
    const Case cases[] = {
        {Scenes::None, 0, "None"},
        {Scenes::MainMenu, 1, "MainMenu"},
        {Scenes::RateMeScene, 2, "RateMeScene"},
        {Scenes::HomeADSBox, 4, "HomeADSBox"},
        {Scenes::TibbySleep, 7, "TibbySleep"},
        {Scenes::GranddadSleep, 12, "GranddadSleep"},
        {Scenes::GranddadQuest, 23, "GranddadQuest"},
        {Scenes::Map, 51, "Map"},
        {Scenes::TapWash, 63, "TapWash"},
        {Scenes::GrandDadFireworks, 66, "GrandDadFireworks"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(c.value), c.number) << c.name;
        EXPECT_EQ(SceneName(c.value), c.name);
        EXPECT_EQ(SceneLoader::ToScene(c.name), c.value);
    }
    // The lookup from text ignores case, while SceneName gives back the one exact spelling.
    EXPECT_EQ(SceneLoader::ToScene("map"), Scenes::Map);
    EXPECT_EQ(SceneLoader::ToScene("TAPWASH"), Scenes::TapWash);
    for (const char* none : {"InitScene", "", "Simulation-Scene", "Nowhere"})
        EXPECT_EQ(SceneLoader::ToScene(none), Scenes::None) << none;
}

TEST(SceneList, SleepScenesFollowTheFamilyOrder) {
    const char* sleepScenes[] = {"TibbySleep", "ZinnieSleep",  "MomSleep",
                                 "DadSleep",   "GrandmaSleep", "GranddadSleep"};
    // A family member's index plus 7 is the sleep scene: member 0 gives 7, TibbySleep, and member
    // 5 gives 12, GranddadSleep. Code that computes the scene this way depends on the six values
    // staying adjacent and in this order.
    for (int member = 0; member < 6; ++member)
        EXPECT_EQ(SceneName(static_cast<Scenes>(member + 7)), sleepScenes[member]);
}

TEST(SceneList, BuildListIsInitSceneThenEveryValueInOrderWithItsFile) {
    // InitScene has no enum value, so it is put in front by hand. The remaining entries must
    // follow the enum's own order, since ElementsAreArray compares position by position.
    std::vector<std::string> expected{"InitScene"};
    for (Scenes value : engine::EnumInfo<Scenes>::Values())
        if (value != Scenes::None) expected.push_back(SceneName(value));
    const auto build = BuildList();
    std::vector<std::string> names;
    for (const auto& entry : build) names.push_back(entry.name);
    EXPECT_THAT(names, ElementsAreArray(expected));
    EXPECT_EQ(build.size(), 66u);  // 1..66 without the reserved 3, plus InitScene
    for (const auto& entry : build)
        EXPECT_TRUE(std::filesystem::is_regular_file(RealDataDir() / "scenes" / entry.file)) << entry.name;
}

// ---- with the real data folder ----

class RealDataTest : public test::EngineTest {
protected:
    void Configure(engine::RuntimeOptions& options) override {
        // The shipped folder replaces the temporary root, so these tests see the same scenes and
        // resources as the program does.
        options.dataRoot = RealDataDir();
        options.buildList.reset();  // read build.json
    }

    void SetUp() override {
        EngineTest::SetUp();
        // Every test of this fixture begins in MainMenu with no transition running. Without the
        // wait, a first SwitchToScene would be refused because the start-up one still runs.
        runtime().Start();
        // Start-up leaves InitScene for the first scene.
        ASSERT_TRUE(RunUntil([] { return Idle() && SceneLoader::GetCurrentScene() == Scenes::MainMenu; }, 5))
            << "stuck in " << Active();
    }

    static bool Idle() { return !SceneLoader::IsLoadingLevel(); }
    static std::string Active() { return engine::SceneManager::ActiveScene().Name(); }
    // Both conditions are needed: the name alone could match while the loader is still finishing,
    // and a switch requested then would be refused.
    bool ArriveAt(const std::string& name) {
        return RunUntil([&] { return Idle() && Active() == name; }, 5);
    }
    std::vector<std::string> Messages(engine::LogType type) { return zelltest::Messages(log(), type); }
};

TEST_F(RealDataTest, EveryBuildSceneLoadsCleanlyWithItsCamera) {
    for (const auto& entry : BuildList()) {
        const std::string& name = entry.name;
        // The engine loads the scene directly, without the loader's fades, and the Step completes
        // the change before the active scene is checked.
        engine::SceneManager::LoadScene(name);
        Step();
        EXPECT_EQ(Active(), name);
        bool camera = false;
        // Only root objects are searched, so a camera placed deeper in the hierarchy does not
        // count.
        for (auto& root : engine::SceneManager::ActiveScene().GetRootObjects())
            camera = camera || root->Name() == "Main Camera";
        EXPECT_TRUE(camera) << name;
    }
    EXPECT_THAT(Messages(engine::LogType::Error), IsEmpty());
    EXPECT_THAT(Messages(engine::LogType::Exception), IsEmpty());
    // This program links no game: scenes naming the game's types and art the build
    // does not carry yet are checked with the game linked (ShippedScenesTest).
    auto gameType = [](const std::string& w) {
        // The type name is cut out of the message. For "unknown component type 'Foo'" the search
        // starts behind the opening quote and ends at the next one, giving Foo.
        std::string type;
        for (const char* lead : {"unknown component type '", "unknown state behaviour '"})
            if (auto at = w.find(lead); at != std::string::npos) {
                const auto from = at + std::string(lead).size();
                type = w.substr(from, w.find('\'', from) - from);
            }
        // This message has the type between a '#' and the phrase. The last '#' before the phrase
        // is taken, so "#Foo' names no such component" gives Foo.
        if (auto at = w.find("' names no such component"); at != std::string::npos) {
            const auto hash = w.rfind('#', at);
            if (hash != std::string::npos) type = w.substr(hash + 1, at - hash - 1);
        }
        // A type in engine:: or Zell:: is linked here, so a warning about it stays in the list and
        // fails the test. A message without a type name gives an empty string and is kept as well.
        return !type.empty() && type.rfind("engine::", 0) != 0 && type.rfind("Zell::", 0) != 0;
    };
    std::vector<std::string> warnings;
    for (const auto& w : Messages(engine::LogType::Warning))
        if (!gameType(w) && w.find("a placeholder stands in") == std::string::npos) warnings.push_back(w);
    EXPECT_THAT(warnings, IsEmpty());
}

TEST_F(RealDataTest, SwitchByValueRefusesASecondRequestWhileRunning) {
    auto first = SceneLoader::SwitchToScene(Scenes::Map);
    ASSERT_TRUE(first);
    // The second call returns the transition already running, and its own target is dropped, not
    // queued. The extra second at the end of the test would reveal a late switch to TapWash.
    EXPECT_EQ(SceneLoader::SwitchToScene(Scenes::TapWash), first);
    EXPECT_THAT(Messages(engine::LogType::Error),
                Contains(HasSubstr(
                    "There is still a transition to the scene, so the next transition is impossible!")));
    ASSERT_TRUE(ArriveAt("Map"));
    EXPECT_EQ(SceneLoader::GetCurrentScene(), Scenes::Map);
    RunFor(1);
    EXPECT_EQ(Active(), "Map");
}

struct OrderReceiver : Zell::IFadeCallbackReceiver {
    explicit OrderReceiver(std::vector<std::string>& log_) : log(log_) {}
    void OnScreenBeganToGetDark() override { log.push_back("dark"); }
    void OnScreenBecameFullyVisible() override { log.push_back("visible"); }
    std::vector<std::string>& log;
};

TEST_F(RealDataTest, PausedGameStillFadesThroughAFullTransition) {
    RunFor(1);  // the start-up fade back has ended
    std::vector<std::string> order;
    // The receiver joins only after the start-up fade has ended, so the "visible" of that fade
    // does not get into the recorded order.
    Zell::ServiceFade::AddReceiver(std::make_shared<OrderReceiver>(order));
    SceneLoader::AddOnScreenObscured([&] { order.push_back("obscured"); });
    SceneLoader::AddOnSceneLoaded([&](Scenes, Scenes to) { order.push_back("entered " + SceneName(to)); });
    // With a time scale of 0 scaled time stands still, so the transition can end only if its fades
    // run on real time.
    engine::Time::SetTimeScale(0);
    SceneLoader::SwitchToScene(Scenes::Map, 0.5f);
    ASSERT_TRUE(ArriveAt("Map"));
    // The loader can be idle before the screen has fully opened, so the fourth entry is waited for
    // separately.
    EXPECT_TRUE(RunUntil([&] { return order.size() == 4; }, 2));
    EXPECT_THAT(order, ElementsAre("dark", "obscured", "entered Map", "visible"));
    EXPECT_FALSE(Zell::ServiceFade::Instance()->GetSceneObject().ActiveSelf());
}

TEST_F(RealDataTest, SwitchToNoneIsRefused) {
    // The refusal is a null result and a logged error, with no exception and no transition
    // started.
    EXPECT_EQ(SceneLoader::SwitchToScene(Scenes::None), nullptr);
    EXPECT_THAT(Messages(engine::LogType::Error), Contains(HasSubstr("Switch to Null scene is impossible!")));
    EXPECT_FALSE(SceneLoader::IsLoadingLevel());
}

TEST_F(RealDataTest, SceneLoadedEventHooksTheEngineOnlyWhileHandled) {
    std::vector<Scenes> a, b;
    // The delegates are kept in variables because removal is given the same delegate that was
    // added.
    SceneLoader::OnSceneLoadedDelegate ha = [&](Scenes, Scenes to) { a.push_back(to); };
    SceneLoader::OnSceneLoadedDelegate hb = [&](Scenes, Scenes to) { b.push_back(to); };
    EXPECT_FALSE(SceneLoader::IsSceneLoadedHooked());
    SceneLoader::AddOnSceneLoaded(ha);
    SceneLoader::AddOnSceneLoaded(hb);
    EXPECT_TRUE(SceneLoader::IsSceneLoadedHooked());
    SceneLoader::SwitchToScene(Scenes::Map);
    ASSERT_TRUE(ArriveAt("Map"));
    EXPECT_THAT(a, ElementsAre(Scenes::Map));
    EXPECT_THAT(b, ElementsAre(Scenes::Map));

    SceneLoader::RemoveOnSceneLoaded(ha);
    // The engine hook belongs to the whole list: removing one handler leaves it in place, and
    // removing the last one takes it away.
    EXPECT_TRUE(SceneLoader::IsSceneLoadedHooked());
    SceneLoader::RemoveOnSceneLoaded(hb);
    EXPECT_FALSE(SceneLoader::IsSceneLoadedHooked());
    SceneLoader::AddOnSceneLoaded(ha);
    // Any change of the active scene raises it, not only the loader's.
    engine::SceneManager::LoadScene("InitScene");
    Step();
    // InitScene has no enum value, so the loader reports it as None. Handler b was removed and not
    // added again, so its list still ends with Map.
    EXPECT_EQ(SceneLoader::GetCurrentScene(), Scenes::None);
    EXPECT_THAT(a, ElementsAre(Scenes::Map, Scenes::None));
    EXPECT_THAT(b, ElementsAre(Scenes::Map));
}

TEST_F(RealDataTest, ButtonSwitchesToItsTextTargetFirst) {
    // Any value other than 0 would do here; it makes the reset by the click visible.
    Zell::AnalyticsManager::game_mode = 3;
    auto object = engine::SceneObject::Create("Play");
    auto button = object->AddComponent<Zell::SceneManagement::GoToSceneButton>();
    // Both targets are set to different scenes, so arriving in TapWash proves that the text wins
    // over the enum value.
    button->safeTarget = "TapWash";
    button->target = Scenes::Map;
    button->resetGameMode = true;
    button->Click();
    // The mode is already reset when Click returns, before the new scene is loaded.
    EXPECT_EQ(Zell::AnalyticsManager::game_mode, 0);
    ASSERT_TRUE(ArriveAt("TapWash"));
}

TEST_F(RealDataTest, ButtonRefusalsAndSwallowedClicks) {
    auto object = engine::SceneObject::Create("Play");
    auto selectable = object->AddComponent<engine::ui::Button>();
    auto button = object->AddComponent<Zell::SceneManagement::GoToSceneButton>();
    button->target = Scenes::Map;
    // The component respects the Button on the same object: while that is not interactable, the
    // click ends before the loader is asked, so no target is tried.
    selectable->SetInteractable(false);
    engine::ui::PointerEvent click;
    button->OnPointerClick(click);
    EXPECT_FALSE(SceneLoader::IsLoadingLevel());

    // With the button interactable again the click does reach the loader, which refuses None and
    // logs the error. The valid target afterwards shows that neither refusal leaves the component
    // or the loader blocked.
    button->target = Scenes::None;
    selectable->SetInteractable(true);
    button->OnPointerClick(click);
    EXPECT_FALSE(SceneLoader::IsLoadingLevel());
    EXPECT_THAT(Messages(engine::LogType::Error), Contains(HasSubstr("Switch to Null scene is impossible!")));

    button->target = Scenes::Map;
    button->OnPointerClick(click);
    EXPECT_TRUE(ArriveAt("Map"));
}

// The shipped scenes answer the back key themselves; only the one made here may.
void OnlyThisBack(const Zell::SceneManagement::SwitchBackToScene& mine) {
    for (auto& other : engine::FindObjectsOfType<Zell::SceneManagement::SwitchBackToScene>())
        if (other.Get() != &mine) other->SetEnabled(false);
}

TEST_F(RealDataTest, BackKeySwitchesOnlyWhileEnabled) {
    struct Case {
        const char* sceneName;
        Scenes target;
        const char* arrives;
    };
    // An empty sceneName falls back to target_scene, giving Map. A filled one wins over it, so the
    // second case arrives in TapWash although the target is Map.
    const Case cases[] = {{"", Scenes::Map, "Map"}, {"TapWash", Scenes::Map, "TapWash"}};
    for (const auto& c : cases) {
        auto object = engine::SceneObject::Create("Back");
        auto back = object->AddComponent<Zell::SceneManagement::SwitchBackToScene>();
        back->sceneName = c.sceneName;
        back->target_scene = c.target;
        // This is repeated for each case because every arrival brings in a new scene that may have
        // a back handler of its own.
        OnlyThisBack(*back);
        test::Input::Back();
        EXPECT_TRUE(ArriveAt(c.arrives));
    }

    auto object = engine::SceneObject::Create("Back");
    auto back = object->AddComponent<Zell::SceneManagement::SwitchBackToScene>();
    back->target_scene = Scenes::MainMenu;
    OnlyThisBack(*back);
    back->SetEnabled(false);
    test::Input::Back();
    // A few frames give the press time to be handled, so that an unwanted switch would have begun
    // by the check.
    StepFrames(3);
    EXPECT_FALSE(SceneLoader::IsLoadingLevel());
    back->SetEnabled(true);
    test::Input::Back();
    EXPECT_TRUE(ArriveAt("MainMenu"));
}

TEST_F(RealDataTest, SimulatedTransitionShowsAReadyInterstitialOnly) {
    using engine::ads::AdType;
    int shown = 0;
    // The counter is attached before the first transition, so an interstitial shown too early
    // would be counted.
    Zell::AdsManager::OnInterstitialShown() += engine::Action<>([&] { ++shown; });
    Zell::AdsManager::CreateManager();
    int obscured = 0;
    ASSERT_TRUE(SceneLoader::SimulateTransition([&] { ++obscured; }));
    // No interstitial is ready yet, and the transition must end without waiting for one.
    ASSERT_TRUE(RunUntil(Idle, 5));
    EXPECT_EQ(shown, 0);

    test::FakeAds::SetReady(AdType::Interstitial, true);
    // The second argument false keeps the ad away although one is ready now. The call after this
    // leaves it at its default, and the ad appears.
    SceneLoader::SimulateTransition([&] { ++obscured; }, false);
    ASSERT_TRUE(RunUntil(Idle, 5));
    EXPECT_EQ(shown, 0);

    SceneLoader::SimulateTransition([&] { ++obscured; });
    ASSERT_TRUE(RunUntil([&] { return shown == 1; }, 5));
    // The open ad holds the transition: half a second later the loader is still busy, and it
    // becomes idle only after Close.
    RunFor(0.5f);
    EXPECT_TRUE(SceneLoader::IsLoadingLevel());
    test::FakeAds::Close(AdType::Interstitial);
    EXPECT_TRUE(RunUntil(Idle, 5));
    EXPECT_FALSE(Zell::ADS::Core::AdsInterop::isFullscreenAdVisible());
    // A simulated transition runs the fades and the callback but leaves the active scene as it
    // was.
    EXPECT_EQ(Active(), "MainMenu");
}

TEST_F(RealDataTest, BannerOverrideSetsPositionThenVisibilityWhenGiven) {
    auto lifecycle = Zell::AdsManager::bannerLifecycle();
    ASSERT_TRUE(lifecycle);
    using engine::ads::BannerPosition;
    // visibleByAPI has three states: 0 when no visibility was given, 1 for true and 2 for false.
    // Each call replaces both settings, so the last one, which names no position, puts it back to
    // Undefined.
    SceneLoader::OverrideBannerSettings();
    EXPECT_EQ(lifecycle->positionByAPI, BannerPosition::Undefined);
    EXPECT_EQ(lifecycle->visibleByAPI, 0);
    SceneLoader::OverrideBannerSettings(true, BannerPosition::TopCenter);
    EXPECT_EQ(lifecycle->positionByAPI, BannerPosition::TopCenter);
    EXPECT_EQ(lifecycle->visibleByAPI, 1);
    SceneLoader::OverrideBannerSettings(false);
    EXPECT_EQ(lifecycle->positionByAPI, BannerPosition::Undefined);
    EXPECT_EQ(lifecycle->visibleByAPI, 2);
}

// ---- the splash movie ----

class SplashTest : public zelltest::RuntimeTest {};

TEST_F(SplashTest, PlaysTheSettingsMovieOnlyWhenNamed) {
    const auto movie = root / "splash.mp4";
    // Any content will do, because the test looks at what the player was asked to play and not at
    // a picture.
    std::ofstream(movie) << "movie";
    WriteSettings(R"({"static_awake_initialization": false, "splash_video_path": ")" + movie.string() +
                  R"("})");
    Start();
    const auto played = engine::MoviePlayer::Played();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].path, movie.string());
    // The settings name only the path, so the white background, the hidden controls and the
    // cropping scale are the values the framework itself passes on.
    EXPECT_EQ(played[0].background, engine::Color(1, 1, 1, 1));
    EXPECT_FALSE(played[0].showControls);
    EXPECT_EQ(played[0].scaling, engine::MovieScaling::FillCrop);
}

TEST_F(SplashTest, EmptyPathPlaysNothing) {
    WriteSettings(R"({"static_awake_initialization": false})");
    Start();
    EXPECT_TRUE(engine::MoviePlayer::Played().empty());
    // A missing splash path is a normal setting, so it must not leave a warning either.
    EXPECT_THAT(Messages(engine::LogType::Warning), IsEmpty());
}

}  // namespace
