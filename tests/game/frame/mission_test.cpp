/*
 * Runs chains of mission steps under the real runtime and checks how the controller moves from one
 * to the next. StartQuest builds a scene with a controller and inactive steps, starts the runtime
 * and waits until the controller has started. From then on a step's End logs a line, hides the
 * step and starts its successor before returning, and the last one opens the next scene. The tests
 * follow the chain through counters on the steps, the logged lines and the active scene.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <fstream>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/scene/scene.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/audio/playing_sound.h"
#include "framework/scenes/scene_loader_base.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/frame/mission_controller.h"
#include "tests/framework/core/runtime_fixture.h"
#include "tests/support/scene_builder.h"

namespace {

using engine::LogType;

// Records its body and ends on request.
class StepA : public MissionBase {
public:
    void Mission() override { ++bodies; }
    void Finish() { End(); }
    int bodies = 0;
};
// Adds nothing to StepA. It exists so that a lookup by base type can be told from a lookup by
// exact type.
class StepB : public StepA {};

// Ends itself when the light goes off.
class LightStep : public MissionBase {
public:
    int heard = 0;

protected:
    void OnEnable() override {
        MissionBase::OnEnable();
        // End hides the step, so OnDisable removes this listener while the event is still being
        // delivered. The key is the step itself, and OnDisable must use the same one.
        EventAggregator::AddListener<EventsContainer::OnLightOff>(this, [this](const EventsContainer::OnLightOff&) {
            ++heard;
            End();
        });
    }
    void OnDisable() override { EventAggregator::RemoveListener<EventsContainer::OnLightOff>(this); }
};

// Its hint fires 2 s after the last reload.
class HintStep : public MissionBase {
public:
    int hints = 0;
    void Mission() override { Reload(); }
    // A new routine replaces the one still waiting, so the full 2 s begin again instead of a
    // second hint being queued.
    void Reload() { ReloadCoroutine(Hint(this)); }
    void Finish() { End(); }

private:
    // Static, with the step passed as a pointer that is used again after the wait. The routine
    // must therefore not run on past the step, and ending the step stops it.
    static engine::Routine Hint(HintStep* self) {
        co_yield engine::WaitForSeconds{2};
        ++self->hints;
    }
};

// Speaks when it starts.
class VoiceStep : public MissionBase {
public:
    // The handle goes into the base class's m_Voice, which is how End finds the sound it has to
    // cut.
    void Mission() override { m_Voice = Zell::Audio::AudioControllerBase::PlayVoice("Hello"); }
    void Finish() { End(); }
    const std::shared_ptr<Zell::Audio::PlayingSound>& Voice() const { return m_Voice; }
};

class MissionTest : public zelltest::RuntimeTest {
protected:
    // Reads viaStartScene to choose the first scene, so a derived fixture has to set that flag
    // before the base SetUp runs.
    void Configure(engine::RuntimeOptions& options) override {
        RuntimeTest::Configure(options);
        options.buildList = viaStartScene ? std::vector<std::string>{"InitScene", "Quest", "MainMenu", "Map"}
                                          : std::vector<std::string>{"Quest", "MainMenu", "Map"};
        options.systemLanguage = engine::SystemLanguage::English;
        auto dir = root / "Resources" / "Sounds" / "MultiLanguage" / "English";
        std::filesystem::create_directories(dir);
        // A 5 s clip is long enough to be still playing when the voice test ends the step after 1
        // s.
        std::ofstream(dir / "Hello.clip.json") << R"({"name": "Hello", "length": 5})";
    }

    // A controller over inactive steps made by `add` (called once per step name).
    template <class Step>
    void StartQuest(std::vector<std::string> steps, Zell::Scenes next = Zell::Scenes::None) {
        test::SceneBuilder b("Quest");
        // Inside this function root is the controller's builder node and hides the fixture's
        // directory path of the same name.
        auto& root = b.Root("Controller");
        root.With<MissionController>([next](MissionController& c) { c.nextScene = next; });
        // Steps are created inactive so that none is enabled, or subscribes to events, before the
        // controller starts it.
        for (auto& name : steps) b.Root(name).Active(false).template With<Step>();
        // Fills the sequence by looking the steps up by name once the scene objects exist. The
        // order of names is the order of the chain.
        b.Then([steps](engine::Scene& s) {
            auto controller = test::SceneBuilder::Find(s, "/Controller")->GetComponent<MissionController>();
            for (auto& name : steps)
                controller->m_Sequence.push_back(test::SceneBuilder::Find(s, "/" + name)->GetComponent<MissionBase>());
        });
        b.Register();
        // The end of a chain loads one of these two, so both are registered as empty scenes before
        // the runtime starts.
        engine::SceneRegistry::Register("MainMenu", [](engine::Scene&) {});
        engine::SceneRegistry::Register("Map", [](engine::Scene&) {});
        if (viaStartScene) {
            // The start-up hand-over installs the sound storage.
            WriteSettings(R"({"first_scene_name": "Quest"})");
            engine::SceneRegistry::Register("InitScene", [](engine::Scene&) {});
        }
        runtime().Start();
        ASSERT_TRUE(RunUntil(
            [] { return MissionController::Instance && MissionController::Instance->HasStarted(); }, 10));
    }

    template <class Step>
    static engine::Ref<Step> StepOf(const std::string& name) {
        // The lookup also finds inactive objects, so a test can hold a step before its turn. An
        // unknown name gives an empty reference.
        auto* o = test::SceneBuilder::Find(engine::SceneManager::ActiveScene(), "/" + name);
        return o ? o->GetComponent<Step>() : engine::Ref<Step>();
    }
    static std::string Active() { return engine::SceneManager::ActiveScene().Name(); }
    bool SettleOn(const std::string& scene) {
        return RunUntil(
            [&] { return !Zell::SceneManagement::SceneLoaderBase::IsLoadingLevel() && Active() == scene; }, 10);
    }
    bool viaStartScene = false;

    // Keeps the log lines that begin with one of the two chain messages; rfind with position 0 is
    // a prefix test.
    std::vector<std::string> ChainLines() {
        std::vector<std::string> out;
        for (auto& line : Messages(LogType::Log))
            if (line.rfind("Миссия", 0) == 0 || line.rfind("Все миссии", 0) == 0) out.push_back(line);
        return out;
    }
};

TEST_F(MissionTest, ThreeStepsRunInOrderThenTheMainMenuOpens) {
    StartQuest<StepA>({"S0", "S1", "S2"});
    auto s0 = StepOf<StepA>("S0"), s1 = StepOf<StepA>("S1"), s2 = StepOf<StepA>("S2");
    EXPECT_TRUE(s0->GetSceneObject().ActiveSelf());
    EXPECT_EQ(s0->bodies, 1);
    EXPECT_FALSE(s1->GetSceneObject().ActiveSelf());

    s0->Finish();
    EXPECT_TRUE(s0->IsEnd());
    EXPECT_FALSE(s0->GetSceneObject().ActiveSelf());
    EXPECT_EQ(s1->bodies, 1);  // started inside End
    s1->Finish();
    s2->Finish();
    // The last step logs the closing line in place of one with its own index, so three steps give
    // three lines and no index 2.
    EXPECT_EQ(ChainLines(), (std::vector<std::string>{"Миссия с индексом 0 завершена.",
                                                      "Миссия с индексом 1 завершена.", "Все миссии завершены."}));
    EXPECT_TRUE(SettleOn("MainMenu"));
}

// A single step is also the last, so no index line appears. The chosen next scene replaces the
// main menu, which opens when none is set.
TEST_F(MissionTest, OneStepGoesStraightToTheNextScene) {
    StartQuest<StepA>({"Only"}, Zell::Scenes::Map);
    StepOf<StepA>("Only")->Finish();
    EXPECT_EQ(ChainLines(), (std::vector<std::string>{"Все миссии завершены."}));
    EXPECT_TRUE(SettleOn("Map"));
}

// The controller advances on an end without checking which step sent it. The three ends, from S2,
// S1 and S1 again, therefore use up a chain of three.
TEST_F(MissionTest, AStrayEndStillAdvancesTheChain) {
    StartQuest<StepA>({"S0", "S1", "S2"});
    auto s1 = StepOf<StepA>("S1"), s2 = StepOf<StepA>("S2");
    s2->Finish();  // inactive, not its turn
    EXPECT_EQ(s1->bodies, 1);
    EXPECT_TRUE(s2->IsEnd());
    s1->Finish();
    s1->Finish();  // a second end: the last step's end
    EXPECT_EQ(ChainLines().back(), "Все миссии завершены.");
}

// L1 subscribes while the first event is being delivered and must not hear it. Otherwise one event
// would run through the whole chain.
TEST_F(MissionTest, AStepEnabledInsideAnEventMissesThatEvent) {
    StartQuest<LightStep>({"L0", "L1"});
    auto l0 = StepOf<LightStep>("L0"), l1 = StepOf<LightStep>("L1");
    EventAggregator::Invoke<EventsContainer::OnLightOff>();
    EXPECT_EQ(l0->heard, 1);
    EXPECT_EQ(l1->heard, 0);
    EXPECT_TRUE(l1->GetSceneObject().ActiveSelf());
    EventAggregator::Invoke<EventsContainer::OnLightOff>();
    EXPECT_EQ(l0->heard, 1);  // unsubscribed when hidden
    EXPECT_EQ(l1->heard, 1);
    EXPECT_TRUE(SettleOn("MainMenu"));
}

TEST_F(MissionTest, HintTimerRestartsOnReloadAndEndsWithTheStep) {
    StartQuest<HintStep>({"H0", "H1"});
    auto h0 = StepOf<HintStep>("H0");
    RunFor(1.5f);
    // Reloading at 1.5 s moves the hint from 2.0 s to 3.5 s. At 2.5 s there is still none, and at
    // 3.6 s there is one.
    h0->Reload();
    RunFor(1.0f);
    EXPECT_EQ(h0->hints, 0);
    RunFor(1.1f);
    EXPECT_EQ(h0->hints, 1);

    h0->Reload();
    h0->Finish();
    RunFor(3.0f);
    EXPECT_EQ(h0->hints, 1);
}

class MissionVoiceTest : public MissionTest {
protected:
    void SetUp() override {
        // Set before the base SetUp, where the scene list is put together.
        viaStartScene = true;
        MissionTest::SetUp();
    }
};

TEST_F(MissionVoiceTest, EndCutsTheVoiceMidSentence) {
    StartQuest<VoiceStep>({"V0", "V1"});
    auto v0 = StepOf<VoiceStep>("V0");
    ASSERT_TRUE(v0);
    RunFor(1);
    ASSERT_TRUE(v0->Voice() && v0->Voice()->IsPlaying());
    v0->Finish();
    EXPECT_FALSE(v0->Voice()->IsPlaying());
    EXPECT_TRUE(v0->Voice());  // the handle is kept
    auto v1 = StepOf<VoiceStep>("V1");
    // V1 began inside V0's Finish, so its own voice handle already exists here.
    ASSERT_TRUE(v1->Voice());
}

// StepB derives from StepA, yet asking for StepA finds nothing, because the match is on the
// object's own type.
TEST_F(MissionTest, GetMissionMatchesTheExactType) {
    StartQuest<StepB>({"B0"});
    auto controller = MissionController::Instance;
    ASSERT_TRUE(controller);
    EXPECT_TRUE(controller->GetMission<StepB>());
    EXPECT_FALSE(controller->GetMission<StepA>());
    EXPECT_TRUE(controller->GetCurrentMissionType() == typeid(StepB));
}

// With no steps the controller logs an error and stays in the scene, instead of treating the empty
// chain as finished.
TEST_F(MissionTest, AnEmptyListIsReported) {
    StartQuest<StepA>({});
    EXPECT_TRUE(log().Contains(LogType::Error, "has no missions"));
    EXPECT_EQ(Active(), "Quest");
}

}  // namespace
