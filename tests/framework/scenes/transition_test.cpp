// Scene changes through the loader: order of notifications, refusals, fallbacks,
// unscaled time, activation permission, and the transitions that do not change scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/time/time.h"
#include "engine/scene/scene.h"
#include "framework/ads/ads_interop.h"
#include "framework/scenes/scene_loader_base.h"
#include "framework/scenes/service_fade.h"
#include "framework/scenes/transition_handler.h"
#include "framework/ui/warning_panel.h"
#include "tests/framework/scenes/scene_fixture.h"
#include "tests/framework/scenes/work_helpers.h"

namespace scenetest {
namespace {

using engine::LogType;
using Zell::OfferReply;
using Zell::SceneManagement::TransitionHandler;

// Looked up in the log as a fragment, so it has to match the loader's wording character for
// character.
constexpr const char* kBusy =
    "There is still a transition to the scene, so the next transition is impossible!";

class TransitionTest : public SceneLoaderTest {};

// Collects fader, loader, offer, work and engine notifications in one list, then checks their
// order and the progress values separately. The frame count of each phase may vary without
// breaking the order check.
TEST_F(TransitionTest, SceneChangeNotifiesInOrder) {
    StartScenes();

    // Only "p" entries use the value; the other kinds leave it at 0.
    struct Event {
        std::string what;
        float value = 0;
    };
    std::vector<std::string> fadeEvents;
    std::vector<Event> events;
    auto push = [&](std::string what, float value = 0) { events.push_back({std::move(what), value}); };

    // The fader's receivers write into a list of their own; merge it in as it grows.
    size_t seenFade = 0;
    // seenFade counts the entries already copied, so calling this repeatedly adds only new ones.
    // It runs after each step and also inside the obscured callback: if the fader reports "dark"
    // and the loader reports "obscured" within one step, merging only after the step would put
    // them in the wrong order.
    auto mergeFade = [&] {
        for (; seenFade < fadeEvents.size(); ++seenFade) push(fadeEvents[seenFade]);
    };
    Zell::ServiceFade::AddReceiver(std::make_shared<FadeRecorder>(fadeEvents));
    SceneLoaderBase::AddOnScreenObscured(engine::Action<>([&] {
        mergeFade();
        push("obscured");
    }));
    // The offer keeps its default reply, Skipped, so showing it records an event without making
    // the transition wait for an advert.
    auto offer = std::make_shared<ScriptedOffer>(10, nullptr, "offer");
    offer->onShow = [&] { push("offer"); };
    SceneLoaderBase::AddOffer(offer);
    SceneLoaderBase::AddOnLoadProgressChange(engine::Action<float>([&](float p) { push("p", p); }));
    // Three steps give the work the progress values 1/3, 2/3 and 1; "work-end" is pushed when the
    // routine resumes after the third.
    auto work = std::make_shared<StepWork>("work", 3, [&] { push("work-end"); });
    work->LoadForNextScene();
    engine::SceneManager::ActiveSceneChanged().Add(engine::Action<engine::Scene, engine::Scene>(
        [&](engine::Scene, engine::Scene next) { push("active:" + next.Name()); }));

    SceneLoaderBase::SwitchToScene("B", 0.25f);
    bool idleSeen = false;
    // Runs past the idle moment until the fader's last event is something other than "dark", which
    // is the return to a visible screen. The cap of 600 frames turns a stuck transition into
    // failed expectations below instead of an endless loop.
    for (int frame = 0; frame < 600 && !(idleSeen && !fadeEvents.empty() && fadeEvents.back() != "dark");
         ++frame) {
        Step();
        mergeFade();
        if (!idleSeen && !SceneLoaderBase::IsLoadingLevel()) {
            idleSeen = true;
            // The loader is free while the fade back still runs.
            EXPECT_NE(Zell::ServiceFade::fadeJob(), nullptr);
            push("idle");
        }
    }

    std::vector<std::string> kinds;
    std::vector<float> progress;
    for (auto& e : events) {
        if (e.what == "p") {
            progress.push_back(e.value);
            // Neighbouring progress reports collapse into one "p". For example p, p, work-end, p,
            // p becomes p, work-end, p, so only the phase in which progress was reported matters.
            if (kinds.empty() || kinds.back() != "p") kinds.push_back("p");
        } else {
            kinds.push_back(e.what);
        }
    }
    // The engine ends the load when it activates the scene, so the final 1 comes right after.
    EXPECT_EQ(kinds, (std::vector<std::string>{"dark", "obscured", "offer", "p", "work-end", "p", "active:B",
                                               "p", "idle", "visible"}));
    ASSERT_GE(progress.size(), 4u);
    EXPECT_FLOAT_EQ(progress.front(), 0.01f);
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    // The work's values climb from 0; the load's start again at 0.05.
    auto workEnd = std::find_if(events.begin(), events.end(), [](auto& e) { return e.what == "work-end"; });
    std::vector<float> workValues, loadValues;
    bool afterWork = false;
    for (auto it = events.begin(); it != events.end(); ++it) {
        // The marker itself is not a "p" entry and lands in neither list. If it were absent,
        // loadValues would stay empty and the size check below would fail.
        if (it == workEnd) afterWork = true;
        if (it->what == "p") (afterWork ? loadValues : workValues).push_back(it->value);
    }
    ASSERT_GE(workValues.size(), 3u);
    // The first value is skipped because it is the opening 0.01, while the work's own values start
    // from 0: a run such as 0.01, 0, 0.33 is correct but not sorted as a whole.
    EXPECT_TRUE(std::is_sorted(workValues.begin() + 1, workValues.end()));
    EXPECT_GT(workValues.back(), 0.0f);
    ASSERT_GE(loadValues.size(), 2u);
    EXPECT_FLOAT_EQ(loadValues.front(), 0.05f);
    // A full bar is reported exactly once, by the end of the load. The work also reaches a
    // progress of 1 internally, and that must not show as a second full bar.
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 1.0f), 1);
    EXPECT_EQ(Active(), "B");
    EXPECT_EQ(work->runs, 1);
    EXPECT_TRUE(work->isDone());
}

TEST_F(TransitionTest, SecondRequestDuringTransitionChangesNothing) {
    StartScenes();
    auto first = SceneLoaderBase::SwitchToScene("A");
    ASSERT_NE(first, nullptr);
    // A refused request returns the handler already running, not null, so a non-null result does
    // not prove that the new target was accepted.
    EXPECT_EQ(SceneLoaderBase::SwitchToScene("B"), first);  // same frame
    StepFrames(10);
    EXPECT_EQ(SceneLoaderBase::SwitchViaEmpty("B"), first);  // mid-way
    // One error for each of the two refusals, whichever method made the request.
    EXPECT_EQ(log().Count(LogType::Error), 2);
    EXPECT_TRUE(Logged(LogType::Error, kBusy));
    ASSERT_TRUE(SettleOn("A"));
    // The extra frames would expose a refused request that had been queued: "B" would then load
    // once "A" was finished.
    StepFrames(60);
    EXPECT_EQ(Active(), "A");
    EXPECT_FALSE(SceneLoaderBase::IsLoadingLevel());
}

// Scenes "B" (a garbled file) and "C" (no file at all) cannot be read: the
// game goes back where it came from, or to the map from the start-up scene.
class BrokenSceneTest : public SceneLoaderTest {
protected:
    BrokenSceneTest() { buildList = {"Start", "A", "B", "C", "Map"}; }
    // Used in place of StartScenes, which would register a builder for every name in the build
    // list and so make "B" and "C" loadable. Here they are in the build list but have no builder,
    // which leaves the loader to look for their files.
    void StartWithBrokenScenes() {
        std::filesystem::create_directories(root / "scenes");
        // The JSON breaks off inside an object. The temporary stream closes at the end of this
        // statement, so the text is on disk before the runtime starts.
        std::ofstream(root / "scenes" / "B.scene.json") << "{\"objects\": [{";
        for (const char* name : {"Start", "A", "Map"}) engine::SceneRegistry::Register(name, [](engine::Scene&) {});
        runtime().Start();
    }
};

TEST_F(BrokenSceneTest, AFailedLoadIsLoggedWithItsFileAndGoesBack) {
    StartWithBrokenScenes();
    // Only the first case leaves from the start-up scene, so it alone ends on "Map"; the other two
    // return to "A". The text for "C" includes part of the message, to tell an unreadable file
    // from a garbled one.
    const struct {
        const char* from;
        const char* target;
        const char* back;
        std::string file;
    } cases[] = {
        {"Start", "B", "Map", "B.scene.json"},
        {"A", "B", "A", "B.scene.json"},
        {"A", "C", "A", "C.scene.json' cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.target);
        // The cases share one run. The first already stands on "Start", the second has to move
        // from "Map" to "A", and the third finds itself on "A" because the second went back there.
        if (Active() != c.from) {
            SceneLoaderBase::SwitchToScene(c.from);
            ASSERT_TRUE(SettleOn(c.from));
        }
        // Clearing here keeps the errors of earlier cases from satisfying the search below.
        log().Clear();
        SceneLoaderBase::SwitchToScene(c.target);
        // In the last two cases the scene to return to is the one already active, so it is the
        // idle half of SettleOn that makes this wait for the failure to be handled.
        ASSERT_TRUE(SettleOn(c.back));
        bool named = false;
        // One single line must carry all three parts: it starts with the target's failure, names
        // the file and says where the game goes back to. Parts spread over several lines do not
        // count.
        for (const auto& line : Messages(LogType::Error))
            named = named || (line.find(std::string("Scene '") + c.target + "' failed to load") == 0 &&
                              line.find(c.file) != std::string::npos &&
                              line.find(std::string("Going back to '") + c.back + "'") != std::string::npos);
        EXPECT_TRUE(named);
    }
}

TEST_F(TransitionTest, NoSceneIsRefused) {
    StartScenes();
    for (const std::string target : {"", "None"}) {
        SCOPED_TRACE(target);
        log().Clear();
        EXPECT_EQ(SceneLoaderBase::SwitchToScene(target), nullptr);
        EXPECT_FALSE(SceneLoaderBase::IsLoadingLevel());
        EXPECT_TRUE(Logged(LogType::Error, "Switch to Null scene is impossible!"));
    }
    // A few frames more confirm that the refusal left nothing pending that could change the scene
    // later.
    StepFrames(5);
    EXPECT_EQ(Active(), "Start");
}

TEST_F(TransitionTest, FinishedHandlerCannotBeReused) {
    StartScenes();
    auto handler = SceneLoaderBase::SwitchToScene("A", 0);
    ASSERT_TRUE(SettleOn("A"));
    handler->ContinueLoad();
    EXPECT_TRUE(Logged(LogType::Log, "was ignored since the load already started."));
    // A new target does not revive a completed handler: what counts is that it has finished, so a
    // further change needs a new SwitchToScene call.
    handler->target_scene = "B";
    EXPECT_EQ(SceneLoaderBase::ApplyTransition(handler), nullptr);
    EXPECT_TRUE(
        Logged(LogType::Error, "The current transition is considered completed and cannot be reused."));
}

// The name becomes the suffix of the generated test, so it may hold only letters, digits and
// underscores.
struct MissingCase {
    const char* name;
    const char* firstScene;
    const char* lands;  // null: nothing loads
};

// WithParamInterface adds only the parameter, because the fixture already descends from the test
// base class; TestWithParam would bring that base in twice.
class MissingTargetTest : public TransitionTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingTargetTest, FallsBackToFirstSceneOrFreesTheLoader) {
    // Written before StartScenes so that the setting is in place when the runtime starts.
    WriteSettings(std::string(R"({"first_scene_name": ")") + GetParam().firstScene + R"("})");
    StartScenes();
    SceneLoaderBase::SwitchToScene("Nowhere", 0.1f);
    if (GetParam().lands) {
        ASSERT_TRUE(SettleOn(GetParam().lands));
        EXPECT_EQ(Zell::WarningPanel::NoConnectionShownCount(), 0);
        // Falling back to a first scene that exists is not logged as an error; only the case where
        // that scene is missing too is.
        EXPECT_EQ(log().Count(LogType::Error), 0);
        return;
    }
    // Waits for the loader alone, since no scene change is coming that could mark the end.
    ASSERT_TRUE(RunUntil([] { return !SceneLoaderBase::IsLoadingLevel(); }, 5));
    EXPECT_TRUE(
        Logged(LogType::Error, std::string("First scene ") + GetParam().firstScene + " are not found."));
    EXPECT_EQ(Zell::WarningPanel::NoConnectionShownCount(), 1);
    EXPECT_EQ(Active(), "Start");
    // A later request goes through.
    ASSERT_NE(SceneLoaderBase::SwitchToScene("B", 0.1f), nullptr);
    EXPECT_TRUE(SettleOn("B"));
}

INSTANTIATE_TEST_SUITE_P(Targets, MissingTargetTest,
                         ::testing::Values(MissingCase{"first_scene_loads", "A", "A"},
                                           MissingCase{"neither_loads", "Gone", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransitionTest, RunsOnUnscaledTimeWhilePaused) {
    StartScenes();
    // With a scale of 0 scaled time stands still, so a fade counted in it would never finish and
    // SettleOn would run into its limit.
    engine::Time::SetTimeScale(0);
    SceneLoaderBase::SwitchToScene("A", 0.5f);
    EXPECT_TRUE(SettleOn("A", 5));
}

TEST_F(TransitionTest, WithheldActivationHoldsTheTransition) {
    StartScenes();
    auto handler = SceneLoaderBase::SwitchToScene("A", 0.1f);
    // Permission is withdrawn before the first frame is stepped, so the load cannot have activated
    // the scene yet.
    handler->AllowSceneActivation(false);
    float last = 0;
    SceneLoaderBase::AddOnLoadProgressChange(engine::Action<float>([&](float p) { last = p; }));
    // Two seconds go far beyond the 0.1 second fade, so what still holds the transition is the
    // missing permission.
    RunFor(2);
    EXPECT_TRUE(SceneLoaderBase::IsLoadingLevel());
    EXPECT_EQ(Active(), "Start");
    EXPECT_FLOAT_EQ(last, 0.95f);  // the held load's 0.9 + 0.05
    handler->AllowSceneActivation();
    EXPECT_TRUE(SettleOn("A", 2));
}

TEST_F(TransitionTest, LeastAnimationTimeDelaysTheLoad) {
    StartScenes();
    auto handler = SceneLoaderBase::SwitchToScene("A", 0);
    handler->AnimationDuration(3);
    // Checks at 2.5 of the 3 seconds, while the least time still holds. The remaining half second
    // fits well within the 2 second limit below.
    RunFor(2.5f);
    // The engine activates the scene on its own; the transition does not watch it yet.
    EXPECT_TRUE(SceneLoaderBase::IsLoadingLevel());
    EXPECT_TRUE(SettleOn("A", 2));
}

TEST_F(TransitionTest, StopBrightensAndFreesTheLoader) {
    StartScenes();
    auto handler = SceneLoaderBase::SwitchToScene("A", 0.1f);
    // Without this the load could complete within the second that follows, leaving Stop nothing to
    // interrupt.
    handler->AllowSceneActivation(false);
    RunFor(1);
    ASSERT_TRUE(SceneLoaderBase::IsLoadingLevel());
    TransitionHandler::Stop();
    // Checked with no frame in between: the loader must be free as soon as Stop returns.
    EXPECT_FALSE(SceneLoaderBase::IsLoadingLevel());
    EXPECT_TRUE(Logged(LogType::Log, "Stop transition action"));
}

TEST_F(TransitionTest, StopBeforeTheDarkMomentLoadsNothing) {
    StartScenes();
    std::vector<std::string> asked;
    int obscured = 0;
    SceneLoaderBase::AddOnScreenObscured(engine::Action<>([&] { ++obscured; }));
    SceneLoaderBase::AddOffer(std::make_shared<ScriptedOffer>(10, &asked, "offer"));
    auto handler = SceneLoaderBase::SwitchToScene("A", 1.0f);
    // Stops at 0.3 of a 1 second fade, before the screen is dark and so before the load would be
    // started.
    RunFor(0.3f);
    TransitionHandler::Stop();
    EXPECT_FALSE(SceneLoaderBase::IsLoadingLevel());
    // Longer than the 0.7 seconds the fade had left, so a leftover dark-moment callback would have
    // fired by now.
    RunFor(2);
    EXPECT_EQ(Active(), "Start");
    EXPECT_FALSE(SceneLoaderBase::IsLoadingLevel());
    // No dark moment: sounds are not stopped and no offer shows.
    EXPECT_EQ(obscured, 0);
    EXPECT_TRUE(asked.empty());
    // Applied again it would wait for ever: refused, and the loader stays free.
    EXPECT_EQ(SceneLoaderBase::ApplyTransition(handler), nullptr);
    EXPECT_TRUE(
        Logged(LogType::Error, "The current transition is considered completed and cannot be reused."));
    EXPECT_NE(SceneLoaderBase::SwitchToScene("A", 0), nullptr);
    EXPECT_TRUE(SettleOn("A"));
}

TEST_F(TransitionTest, HiddenScreenObscuredStillLoads) {
    StartScenes();
    int obscured = 0;
    SceneLoaderBase::AddOnScreenObscured(engine::Action<>([&] { ++obscured; }));
    // Chained onto the returned handler before any frame runs, so the event is off by the time the
    // screen darkens. Only the notification is suppressed; the load behind it goes on.
    SceneLoaderBase::SwitchToScene("A", 0.1f)->AllowScreenObscuredEvent(false);
    ASSERT_TRUE(SettleOn("A"));
    EXPECT_EQ(obscured, 0);
}

TEST_F(TransitionTest, ViaEmptySceneReachesTheTarget) {
    StartScenes();
    std::vector<std::string> scenes;
    engine::SceneManager::ActiveSceneChanged().Add(engine::Action<engine::Scene, engine::Scene>(
        [&](engine::Scene, engine::Scene next) { scenes.push_back(next.Name()); }));
    ASSERT_NE(SceneLoaderBase::SwitchViaEmpty("B"), nullptr);
    ASSERT_TRUE(SettleOn("B"));
    // The empty scene shows up as "None", a name that SwitchToScene refuses as a target; here it
    // is only passed through on the way to "B".
    EXPECT_EQ(scenes, (std::vector<std::string>{"None", "B"}));
}

TEST_F(TransitionTest, SimulatedTransitionWaitsForTheAdvertAndKeepsTheScene) {
    StartScenes();
    int shown = 0, changed = 0;
    // The first action is the change itself, the second runs at the dark moment and raises the
    // advert flag. The change must wait until that flag drops, hence one show and no change after
    // the first second.
    SceneLoaderBase::SimulateTransition(engine::Action<>([&] { ++changed; }), engine::Action<>([&] {
                                            ++shown;
                                            Zell::ADS::Core::AdsInterop::SetIsFullscreenAdVisible(true);
                                        }),
                                        0.1f);
    RunFor(1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(SceneLoaderBase::IsLoadingLevel());
    Zell::ADS::Core::AdsInterop::SetIsFullscreenAdVisible(false);
    // "Start" is active throughout, so this really waits for the loader to become idle.
    ASSERT_TRUE(SettleOn("Start", 2));
    EXPECT_EQ(changed, 1);
}

TEST_F(TransitionTest, AdvertAtTheDarkMomentHoldsTheLoad) {
    // This offer replies that it shows adverts but does not raise the visibility flag itself, so
    // the test can check that the reply alone holds the load and that only the flag's later drop
    // releases it.
    StartScenes();
    auto advert = std::make_shared<ScriptedOffer>(-300, nullptr, "ads");
    advert->advert = true;
    advert->canBeShown = true;
    advert->reply = OfferReply::ShowWithAds;
    SceneLoaderBase::AddOffer(advert);
    SceneLoaderBase::SwitchToScene("A", 0.1f);
    RunFor(1);
    EXPECT_EQ(Active(), "Start");
    Zell::ADS::Core::AdsInterop::SetIsFullscreenAdVisible(true);  // changes nothing
    RunFor(0.5f);
    EXPECT_EQ(Active(), "Start");
    Zell::ADS::Core::AdsInterop::SetIsFullscreenAdVisible(false);
    EXPECT_TRUE(SettleOn("A", 2));
    EXPECT_TRUE(Logged(LogType::Log, "Continue transition after all offers done"));
}

// While an advert shows at the dark moment the fader must cover the screen the
// way the transition chose: a full wipe in children-audience mode, dark for a
// simulated change, and clear (the advert is the picture) when passing through
// the empty scene. Afterwards each lands where it should with the screen clear.
TEST_F(TransitionTest, AdvertInTheDarkKeepsTheChosenCover) {
    enum class Kind { Main, ViaEmpty, SimulatedWithOffers };
    struct Case {
        const char* name;
        Kind kind;
        bool children;
        const char* lands;
    };
    // The cases run in sequence within one run: "Start" to "A", then through the empty scene to
    // "B", then a simulated change that stays on "B". Reordering them would change where the last
    // one lands.
    const Case cases[] = {{"children_fill_wipe", Kind::Main, true, "A"},
                          {"via_empty", Kind::ViaEmpty, false, "B"},
                          {"simulated_with_offers", Kind::SimulatedWithOffers, false, "B"}};
    StartScenes();
    auto advert = std::make_shared<ScriptedOffer>(-300, nullptr, "ads");
    advert->advert = true;
    advert->canBeShown = true;
    advert->reply = OfferReply::ShowWithAds;
    advert->onShow = [] { Zell::ADS::Core::AdsInterop::SetIsFullscreenAdVisible(true); };
    SceneLoaderBase::AddOffer(advert);
    int changed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in every case, so the children's mode of the first does not carry over into the
        // next; the fade type is already fixed on the handler the loader returns.
        Zell::ADS::Core::AdsInterop::SetIsChildrenAudience(c.children);
        SceneLoaderBase::TransitionPtr handler;
        switch (c.kind) {
            case Kind::Main:
                handler = SceneLoaderBase::SwitchToScene(c.lands, 0.2f);
                break;
            case Kind::ViaEmpty:
                handler = SceneLoaderBase::SwitchViaEmpty(c.lands);
                break;
            case Kind::SimulatedWithOffers:
                handler =
                    SceneLoaderBase::SimulateTransition("Shop", engine::Action<>([&] { ++changed; }), 0.2f);
                break;
        }
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->fade_type, c.children ? Zell::FadeType::FillAmount : Zell::FadeType::Standard);
        ASSERT_TRUE(RunUntil([] { return Zell::ADS::Core::AdsInterop::isFullscreenAdVisible(); }, 5));
        // Lets the cover settle after the advert appears, so the values below are those that hold,
        // not a moment of the fade.
        RunFor(0.5f);
        auto& fader = *Zell::ServiceFade::Instance();
        ASSERT_TRUE(fader.GetSceneObject().ActiveSelf());
        // The wipe covers the screen by fill amount with the fade group switched off, so alpha is
        // checked only in the other cases: 0 via the empty scene, 1 for the simulated change.
        if (c.children) {
            EXPECT_FALSE(fader.FadeGroup()->Enabled());
            EXPECT_EQ(fader.ImageFillAmount()->FillAmount(), 1.0f);
        } else {
            EXPECT_EQ(fader.FadeGroup()->Alpha(), c.kind == Kind::ViaEmpty ? 0.0f : 1.0f);
        }
        EXPECT_TRUE(SceneLoaderBase::IsLoadingLevel());
        // Must be lowered in each case: besides releasing the transition, a flag left up would
        // satisfy the next case's wait before its own advert had shown.
        Zell::ADS::Core::AdsInterop::SetIsFullscreenAdVisible(false);
        ASSERT_TRUE(SettleOn(c.lands, 5));
        // The loader is idle before the fade back ends, so the next case waits for the fader
        // object to switch off and starts from a clear screen.
        ASSERT_TRUE(RunUntil([&] { return !fader.GetSceneObject().ActiveSelf(); }, 5));
    }
    // Only the simulated case passes an action that counts, so one is the total for all three.
    EXPECT_EQ(changed, 1);
}

}  // namespace
}  // namespace scenetest
