// The shipped house map played headless by taps on the fake clock: the
// first-run lock on everyone but Tibby Star, quests while awake, sleep scenes
// while resting, one scene per burst of taps, the coin label and the way back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/store/key_value_store.h"
#include "engine/time/date_time.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "framework/scenes/scene_loader.h"
#include "game/frame/data_manager.h"
#include "game/progress/calendar_reward.h"
#include "game/progress/daily_reward_controller.h"
#include "game/progress/house_map.h"
#include "game/tutorials/finger.h"
#include "game/tutorials/finger_tutorial.h"
#include "tests/support/input.h"
#include "tests/support/shipped_game.h"

namespace {

using Game::Scripts::DataManager::DataManager;
using Zell::SceneManagement::SceneLoaderBase;

// Plays the map from the outside, mostly by taps at the places where members and controls stand. A
// tap travels through the input system to a member, which punches briefly and then starts a scene
// change; the helpers wait for that change and report the scene reached. What a tap may do depends
// on the store, where the first quest, the two reward guides and each member's rest are kept, so
// tests write those values before entering the map. After each scene change the covering picture
// must fade before the next tap can land.
class MapTest : public test::ShippedGameTest {
protected:
    void EnterMap() {
        runtime().Start();
        ASSERT_TRUE(ReachScene("MainMenu", 5));
        Zell::SceneLoader::SwitchToScene(Zell::Scenes::Map);
        ASSERT_TRUE(ReachScene("Map", 5));
        // The scene change's cover takes the pointer until it has faded away.
        ASSERT_TRUE(RunUntil([] { return engine::ui::EventSystem::RaycastGraphics({640, 200}).empty(); }, 2));
    }
    // Taps the member's world position, so the test follows the member if the map's layout moves.
    void TapMember(const std::string& member) {
        const engine::Vector3 p = Find("/Members/" + member).GetTransform().Position();
        ASSERT_TRUE(test::Input::TapWorld({p.x, p.y}));
    }
    // The scene the tap led to, or "" when the map stayed.
    std::string AfterTap(const std::string& member) {
        TapMember(member);
        if (!RunUntil([] { return SceneLoaderBase::IsLoadingLevel(); }, 1)) return "";
        RunUntil([] { return !SceneLoaderBase::IsLoadingLevel(); }, 5);
        return Active();
    }
    // The member whose button the hint finger points at, or "" before it shows.
    std::string FingerOn() {
        auto* controller = Find("/CharacterButtonController").GetComponent<CharacterButtonController>().Get();
        if (!controller->m_TutorialFinger) return "";
        auto finger = controller->m_TutorialFinger->GetFinger();
        if (!finger) return "";
        const engine::Vector3 at = finger->SelfTransform().Position();
        std::string best;
        float distance = 1e9f;
        for (auto& member : controller->m_Characters) {
            const float d = std::abs(member->GetTransform().Position().x - at.x);
            if (d < distance) distance = d, best = member->GetSceneObject().Name();
        }
        return best;
    }
    // Both reward guides done, so the map is usable at once.
    static void RewardGuidesDone() {
        engine::Store().SetInt("DailyRewardTutorial", 1);
        engine::Store().SetString("CalendarReward", engine::DateTime::Now().ToRoundTrip());
    }
    // A tap on a control of the map's canvas, which a camera draws.
    static void TapUi(const std::string& path) {
        const engine::Vector3 p = Find(path).GetTransform().Position();
        ASSERT_TRUE(test::Input::TapWorld({p.x, p.y}));
    }
    // The hint finger of a reward guide is over this control.
    static bool FingerOver(const std::shared_ptr<Zell_Tutorials::FingerTutorial>& tutorial,
                           const std::string& path) {
        if (!tutorial || !tutorial->IsPlaying() || !tutorial->GetFinger()) return false;
        const engine::Vector3 at = tutorial->GetFinger()->SelfTransform().Position();
        const engine::Vector3 p = Find(path).GetTransform().Position();
        return std::abs(at.x - p.x) < 0.6f && std::abs(at.y - p.y) < 0.6f;
    }
    void BackToMap() {
        Zell::SceneLoader::SwitchToScene(Zell::Scenes::Map);
        ASSERT_TRUE(ReachScene("Map", 5));
        // The scene change's cover takes the pointer until it has faded away.
        ASSERT_TRUE(RunUntil([] { return engine::ui::EventSystem::RaycastGraphics({640, 200}).empty(); }, 2));
    }
};

TEST_F(MapTest, FirstRun_OnlyTibbyStarOpensHerQuest) {
    log().ExpectNoErrors();
    EnterMap();
    // Logged once on a first run; once the quest is done the same line must not appear.
    EXPECT_EQ(Lines("LastClickedCharacter Characters.None"), 1);
    for (const char* other : {"Zinnie", "Mom", "Dad", "Grandma", "Grandpa"}) {
        EXPECT_EQ(AfterTap(other), "") << other << " is locked until Tibby Star's quest is done";
        EXPECT_EQ(Active(), "Map");
    }
    // Taps on locked members must not be remembered as the last one clicked, since the hint finger
    // later steers by that value.
    EXPECT_EQ(MapCharacter::LastClickedCharacter(), Enums::Characters::None);
    EXPECT_EQ(AfterTap("TibbyStar"), "TibbyStarQuest");
    EXPECT_EQ(MapCharacter::LastClickedCharacter(), Enums::Characters::TibbyStar);
}

TEST_F(MapTest, AnUnbuiltQuestSceneLeadsBackToTheMap) {
    engine::Store().SetInt("TibbyQuestCompleted", 1);
    RewardGuidesDone();
    EnterMap();
    // Grandma has no rest time stored here, so she opens her quest and not her sleep scene.
    ASSERT_EQ(AfterTap("Grandma"), "GrandmotherQuest");
    // The scene change's cover takes the pointer until it has faded away.
    RunFor(1.5f);
    // The point (90, 630) is also where the map has its back control.
    test::Input::Tap({90, 720 - 90});
    EXPECT_TRUE(ReachScene("Map", 5));
}

TEST_F(MapTest, TheTapPunchesForAThirdOfASecondBeforeTheSceneChanges) {
    EnterMap();
    auto& handler = Find("/Members/TibbyStar/Handler").GetTransform();
    TapMember("TibbyStar");
    // Three frames in, the handler is already being scaled but loading has not begun; the two must
    // follow one another.
    StepFrames(3);
    EXPECT_NE(handler.LocalScale().x, 1.0f) << "punching";
    EXPECT_FALSE(SceneLoaderBase::IsLoadingLevel());
    ASSERT_TRUE(RunUntil([] { return SceneLoaderBase::IsLoadingLevel(); }, 1));
    // Checked at the moment loading starts, so a punch cut short would leave the scale away from
    // 1.
    EXPECT_NEAR(handler.LocalScale().x, 1.0f, 1e-4f) << "the punch ends where it began";
}

TEST_F(MapTest, ARestingMemberShowsItsSignAndOpensItsSleepScene) {
    // A rest is stored in UTC under the member's name, unlike the reward stamps, which use local
    // time.
    DataManager::SaveDateTime("TibbyStar", engine::DateTime::UtcNow());
    EnterMap();
    EXPECT_TRUE(Find("/Members/TibbyStar/Handler/Zzz").ActiveSelf());
    EXPECT_FALSE(Find("/Members/Zinnie/Handler/Zzz").ActiveSelf());
    EXPECT_FALSE(Find("/Windows/TibbyStar").GetComponent<engine::SpriteRenderer>()->Sprite())
        << "her window is dark";
    EXPECT_TRUE(Find("/Windows/Zinnie").GetComponent<engine::SpriteRenderer>()->Sprite());
    EXPECT_EQ(AfterTap("TibbyStar"), "TibbySleep");
}

TEST_F(MapTest, AfterTibbyStarsQuest_EveryMemberOpensItsOwnScene) {
    engine::Store().SetInt("TibbyQuestCompleted", 1);
    RewardGuidesDone();
    // Grandma is the only one put to rest, so she alone leads to a sleep scene in the table below.
    DataManager::SaveDateTime("Grandma", engine::DateTime::UtcNow());
    EnterMap();
    EXPECT_EQ(Lines("LastClickedCharacter Characters.None"), 0);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Zinnie", "ZinnieQuest"},   {"Mom", "MotherWashingRoomQuest"}, {"Dad", "FatherHallway"},
        {"Grandma", "GrandmaSleep"}, {"Grandpa", "GranddadQuest"},      {"TibbyStar", "TibbyStarQuest"},
    };
    for (const auto& [member, scene] : cases) {
        EXPECT_EQ(AfterTap(member), scene) << member;
        // Each tap leaves the map, so it is loaded again before the next member is tried.
        BackToMap();
    }
}

TEST_F(MapTest, TwoTapsInQuickSuccession_OpenOnlyTheFirstMembersScene) {
    engine::Store().SetInt("TibbyQuestCompleted", 1);
    RewardGuidesDone();
    EnterMap();
    TapMember("Dad");
    // Two frames are well within the punch, so the second tap arrives before Dad's scene has begun
    // to load. It must neither ask for another scene nor replace Dad as the last one clicked.
    StepFrames(2);
    TapMember("Zinnie");
    ASSERT_TRUE(RunUntil([] { return SceneLoaderBase::IsLoadingLevel(); }, 1));
    RunUntil([] { return !SceneLoaderBase::IsLoadingLevel(); }, 5);
    EXPECT_EQ(Active(), "FatherHallway");
    EXPECT_EQ(Lines("There is still a transition"), 0);
    EXPECT_EQ(MapCharacter::LastClickedCharacter(), Enums::Characters::Dad);
}

TEST_F(MapTest, TheCoinLabelCountsToTheWalletAndTheBackControlOpensTheMenu) {
    // Coins owned before the map opens show at once as 7; those added while it is open are counted
    // up, which is why the wait comes before the check for 10.
    DataManager::AddCoins(7);
    EnterMap();
    auto text = Find("/Canvas/Coins/Value").GetComponent<engine::ui::Text>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetText(), "7");
    DataManager::AddCoins(3);
    RunFor(0.6f);
    EXPECT_EQ(text->GetText(), "10");
    test::Input::Tap({90, 720 - 90});
    ASSERT_TRUE(ReachScene("MainMenu", 5));
}

TEST_F(MapTest, TheGreetingThenTheHintLineBringsTheFingerToTibbyStarOnTheFirstRun) {
    log().ExpectNoErrors();
    EnterMap();
    // The hint is due at 2 + 3 = 5 s. At 4.5 s there must be no finger, and the next wait reaches
    // to 6 s.
    RunFor(4.5f);
    EXPECT_EQ(FingerOn(), "") << "greeting of 2 s, then 3 s to the first hint";
    ASSERT_TRUE(RunUntil([this] { return !FingerOn().empty(); }, 1.5f));
    EXPECT_EQ(FingerOn(), "TibbyStar");
}

// With Dad played last and the grandparents left out, Zinnie, Mom and Tibby Star remain for the
// finger.
TEST_F(MapTest, LaterTheFingerAvoidsTheGrandparentsAndTheMemberPlayedLast) {
    engine::Store().SetInt("TibbyQuestCompleted", 1);
    RewardGuidesDone();
    EnterMap();
    ASSERT_EQ(AfterTap("Dad"), "FatherHallway");
    std::set<std::string> pointed;
    for (int visit = 0; visit < 12; ++visit) {
        // Returns without tapping anyone, so Dad stays the last one clicked on all twelve visits.
        BackToMap();
        ASSERT_TRUE(RunUntil([this] { return !FingerOn().empty(); }, 8)) << visit;
        pointed.insert(FingerOn());
    }
    for (const char* never : {"Dad", "Grandma", "Grandpa"}) EXPECT_FALSE(pointed.count(never)) << never;
    EXPECT_GE(pointed.size(), 2u) << "a shuffled choice among the others";
}

TEST_F(MapTest, APausedHintLineStartsAgainWithoutASecondFinger) {
    EnterMap();
    ASSERT_TRUE(RunUntil([this] { return !FingerOn().empty(); }, 8));
    auto voice = Find("/VoiceInMap").GetComponent<VoiceInMap>();
    auto* controller = Find("/CharacterButtonController").GetComponent<CharacterButtonController>().Get();
    // Kept only to compare identity at the end: the hint after the pause must reuse this finger
    // and not build another.
    const auto* first = controller->m_TutorialFinger.get();
    int hints = 0;
    voice->OnVoiceHelperStart.Add([&hints] { ++hints; });
    voice->VoiceHelpPause();
    // Longer than the 7 s the line needs, so a pause that failed to stop it would be noticed.
    RunFor(10);
    EXPECT_EQ(hints, 0);
    voice->VoiceHelpPlay();
    // The pause resets the count instead of resuming it: nothing at 6.9 s, one hint by 7.1 s.
    RunFor(6.9f);
    EXPECT_EQ(hints, 0);
    RunFor(0.2f);
    EXPECT_EQ(hints, 1) << "7 s after the line starts again";
    EXPECT_EQ(controller->m_TutorialFinger.get(), first);
}

TEST_F(MapTest, AShootingStarCrossesEveryFifteenSecondsAndSkyStarsMatchTheirTwins) {
    EnterMap();
    auto& star = Find("/Sky/ShootingStar").GetTransform();
    const engine::Vector3 end = Find("/Sky/ShootingPath/P3").GetTransform().Position();
    auto atEnd = [&] { return (star.Position() - end).Magnitude() < 0.05f; };
    ASSERT_TRUE(RunUntil(atEnd, 8)) << "5 s, then a 2 s flight; the next sets off 15 s after the first";
    // The first star sets off at 5 s and lands at 7 s. Adding 12.4 s gives 19.4 s, just before the
    // second sets off at 5 + 15 = 20 s, so the star must still rest at the end of its path.
    RunFor(12.4f);
    EXPECT_TRUE(atEnd());
    ASSERT_TRUE(RunUntil([&] { return !atEnd(); }, 1.5f)) << "the next one sets off";
    ASSERT_TRUE(RunUntil(atEnd, 2.5f));

    for (int i = 0; i < 3; ++i) {
        const float s = Find("/Sky/Star" + std::to_string(i)).GetTransform().LocalScale().x;
        EXPECT_GE(s, 0.3f);
        EXPECT_LE(s, 0.5f);
    }
    // The fourth star copies the third one's scale, so the two are compared exactly and not by
    // range.
    EXPECT_EQ(Find("/Sky/Star3").GetTransform().LocalScale(), Find("/Sky/Star2").GetTransform().LocalScale());
}

// Follows the whole chain: daily gift, calendar, then the usable map. The coins add up as 5 from
// the gift, 5 from the calendar's first day and 1 from its second, 11 in all.
TEST_F(MapTest, AfterTibbyStarsQuest_BothRewardGuidesLeadToTheirFirstClaimsAndADayLaterOneCoinMore) {
    log().ExpectNoErrors();
    engine::Store().SetInt("TibbyQuestCompleted", 1);
    EnterMap();
    auto& view = *Find("/Canvas/DailyReward").GetComponent<DailyReward::DailyRewardView>();
    int opened = 0;
    Find("/Canvas/DailyReward")
        .GetComponent<DailyReward::DailyRewardController>()
        ->OnPanelShow()
        .AddListener([&opened] { ++opened; });
    EXPECT_TRUE(FingerOver(view.m_TutorialFinger, "/Canvas/DailyReward/Panel/OpenButton")) << "step 0";
    EXPECT_EQ(AfterTap("TibbyStar"), "") << "the map waits for the guide";

    TapUi("/Canvas/DailyReward/Panel/OpenButton");
    RunFor(1.2f);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(FingerOver(view.m_TutorialFinger, "/Canvas/DailyReward/Panel/Row/Day0")) << "step 1";
    // Pressed too early on purpose: until day 0 is claimed the guide keeps the panel open.
    TapUi("/Canvas/DailyReward/Panel/CloseButton");
    RunFor(1.2f);
    EXPECT_TRUE(view.IsShowed()) << "the close button waits for the first claim";
    TapUi("/Canvas/DailyReward/Panel/Row/Day0");
    StepFrames(2);
    EXPECT_EQ(DataManager::Coins(), 5);
    EXPECT_EQ(DataManager::Tickets(), 2);
    EXPECT_NE(DataManager::LastUnlockedSkin(), DailyReward::Enums::Skins::None)
        << "day 0 of the skin schedule";
    EXPECT_EQ(engine::Store().GetInt("DailyRewardTutorial"), 1);
    // The finger moves to the close button only after the reward preview has ended, so this waits
    // for the condition and not for a fixed time.
    ASSERT_TRUE(RunUntil(
        [&] { return FingerOver(view.m_TutorialFinger, "/Canvas/DailyReward/Panel/CloseButton"); }, 5))
        << "step 2 once the preview has gone";
    TapUi("/Canvas/DailyReward/Panel/CloseButton");
    RunFor(1.2f);
    EXPECT_FALSE(view.IsShowed());
    EXPECT_FALSE(view.m_TutorialFinger->IsPlaying());

    // The end of the gift's guide is what brings the calendar up; two frames let it become active.
    StepFrames(2);
    ASSERT_TRUE(Find("/Canvas/Calendar").ActiveSelf()) << "the calendar follows the daily gift";
    auto& calendar = *Find("/Canvas/Calendar").GetComponent<CalendarReward::CalendarReward>();
    ASSERT_TRUE(calendar.Tutorial());
    EXPECT_TRUE(FingerOver(calendar.m_TutorialFinger, "/Canvas/Calendar/OpenButton"));
    EXPECT_EQ(AfterTap("TibbyStar"), "") << "still waiting for the calendar's guide";
    TapUi("/Canvas/Calendar/OpenButton");
    RunFor(1.2f);
    EXPECT_TRUE(FingerOver(calendar.m_TutorialFinger, "/Canvas/Calendar/Panel/Scroll/Row/Day0/Get"));
    TapUi("/Canvas/Calendar/Panel/Scroll/Row/Day0/Get");
    StepFrames(2);
    EXPECT_EQ(DataManager::Coins(), 10) << "five from the calendar";
    EXPECT_EQ(engine::Store().GetInt("RewardsIndex"), 1);
    EXPECT_TRUE(FingerOver(calendar.m_TutorialFinger, "/Canvas/Calendar/Panel/Close"));
    TapUi("/Canvas/Calendar/Panel/Close");
    RunFor(1.5f);
    EXPECT_FALSE(calendar.Tutorial());
    ASSERT_EQ(AfterTap("TibbyStar"), "TibbyStarQuest") << "the map is usable once both guides are done";

    // Moves the clock while the quest scene is open, so the map finds a new day when it loads and
    // marks the calendar as ready.
    clock().SetLocal(engine::DateTime::Now().AddDays(1));
    BackToMap();
    StepFrames(3);
    EXPECT_TRUE(Find("/Canvas/Calendar/OpenButton/Ready").ActiveSelf());
    TapUi("/Canvas/Calendar/OpenButton");
    RunFor(1.2f);
    TapUi("/Canvas/Calendar/Panel/Scroll/Row/Day1/Get");
    StepFrames(2);
    EXPECT_EQ(engine::Store().GetInt("RewardsIndex"), 2);
    EXPECT_EQ(DataManager::Coins(), 11) << "one coin a day";
    EXPECT_EQ(opened, 1);
}

TEST_F(MapTest, TheSkyScrollsBehindTheHouseWhoseWindowsBlinkTillPausedAndATapOnTheHouseSwitchesThemOff) {
    engine::Store().SetInt("TibbyQuestCompleted", 1);
    RewardGuidesDone();
    EnterMap();
    auto& sky = Find("/SkyCamera").GetTransform();
    const float skyX = sky.Position().x;
    auto window = Find("/Windows/Zinnie").GetComponent<engine::anim::Animator>();
    auto picture = Find("/Windows/Zinnie").GetComponent<engine::SpriteRenderer>();
    ASSERT_TRUE(window && picture);
    // Lowest alpha of the window over one blink cycle of 1 + 6 x 0.2 + 5 s.
    auto dimmest = [&] {
        float low = 1;
        for (float t = 0; t < 7.4f; t += 0.05f) {
            RunFor(0.05f);
            low = std::min(low, picture->Color().a);
        }
        return low;
    };
    RunFor(1);
    EXPECT_TRUE(window->GetBool("Active")) << "the house lights up once the map is usable";
    EXPECT_LT(dimmest(), 0.5f) << "a blink";
    EXPECT_GT(sky.Position().x, skyX) << "the sky moves on";

    auto* controller = Find("/CharacterButtonController").GetComponent<CharacterButtonController>().Get();
    // Pausing keeps the lights on and only stops the blinking, so the lowest alpha over a full
    // cycle stays near 1.
    controller->SetPauseAnimation(true);
    EXPECT_TRUE(window->GetBool("Pause"));
    EXPECT_GT(dimmest(), 0.9f) << "no blink while paused";
    controller->SetPauseAnimation(false);

    // A point on the house itself, away from the members, so the tap toggles the lights and opens
    // no scene.
    ASSERT_TRUE(test::Input::TapWorld({0, 2.8f}));
    RunFor(0.5f);
    EXPECT_FALSE(window->GetBool("Active")) << "a tap on the house switches its lights off";
    // Unlit windows settle at an alpha of 0.45, below the 0.5 used above to recognise a blink.
    EXPECT_NEAR(picture->Color().a, 0.45f, 0.01f);
    EXPECT_EQ(Active(), "Map");
    ASSERT_TRUE(test::Input::TapWorld({0, 2.8f}));
    RunFor(0.5f);
    EXPECT_TRUE(window->GetBool("Active")) << "and on again";
}

}  // namespace
