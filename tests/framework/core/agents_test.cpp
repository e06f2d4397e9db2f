/*
 * Covers the framework's startup gate and its agents, components with a single instance that live
 * on a shared service container. GateTest registers two startup routines, one of them gated, and
 * compares which ones ran under different settings. AgentTest starts a runtime and then creates
 * agents directly or from templates, looking at the container, the service canvas and the log. The
 * agents share the container, so several tests check what happens when it is asked for twice,
 * protected or destroyed.
 */
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"
#include "framework/core/awake_static.h"
#include "framework/core/next_frame_call.h"
#include "framework/core/service_container.h"
#include "tests/framework/core/runtime_fixture.h"

using engine::LogType;
using Zell::AgentObject;
using Zell::NextFrameCall;
using Zell::ServiceContainer;

namespace TestAgents {
class Panel : public AgentObject<Panel> {};
class Fade : public AgentObject<Fade> {};
// Registers the type under the name that the template file in the test below uses. Panel has no
// such entry because no template here names it.
ENGINE_COMPONENT(Fade, "TestAgents::Fade");
}  // namespace TestAgents

namespace {

// Kept at file level so that the startup routines can set them without capturing the fixture.
bool gatedRan = false;
bool ungatedRan = false;

class GateTest : public zelltest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        gatedRan = ungatedRan = false;
        // Registered before the tests call Start(), so both routines take part in its startup
        // wave. The registry belongs to the engine and not to the fixture, so the ids are kept for
        // TearDown to remove them.
        ids[0] = engine::Runtime::RegisterStartup(engine::StartupWave::AfterFirstScene, "Test.Gated", [] {
            // With the gate closed, control does not come back from this call, so the flag below
            // stays false.
            Zell::AwakeStatic::Done<GateTest>();
            gatedRan = true;
        });
        ids[1] = engine::Runtime::RegisterStartup(engine::StartupWave::AfterFirstScene, "Test.Ungated",
                                                  [] { ungatedRan = true; });
    }
    void TearDown() override {
        for (int id : ids) engine::Runtime::UnregisterStartup(id);
        RuntimeTest::TearDown();
    }
    int ids[2] = {};
};

TEST_F(GateTest, ClosedGateSkipsGatedRoutinesOnly) {
    // The settings have to be written before Start(), since the gate is consulted during startup.
    WriteSettings(R"({"static_awake_initialization": false})");
    Start();
    EXPECT_FALSE(gatedRan);
    EXPECT_TRUE(ungatedRan);
    // Every gated framework routine logs its own skip; nothing else goes wrong.
    auto lines = Messages(LogType::Exception);
    // Without this check an empty log would pass the loop below without testing anything.
    ASSERT_FALSE(lines.empty());
    for (auto& line : lines) EXPECT_NE(line.find("by Zell Settings."), std::string::npos) << line;
}

TEST_F(GateTest, OpenGateByDefault) {
    Start();
    EXPECT_TRUE(gatedRan);
    EXPECT_TRUE(ungatedRan);
    EXPECT_TRUE(Messages(LogType::Exception).empty());
}

class AgentTest : public zelltest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Start();
    }
};

TEST_F(AgentTest, CheckAgentMakesOneComponentOnTheKeptContainer) {
    NextFrameCall::CheckAgent();
    NextFrameCall::CheckAgent();
    auto container = ServiceContainer::container();
    ASSERT_TRUE(container);
    EXPECT_EQ(container->Name(), "ServiceContainer");
    // Two calls leave one component: the second finds the agent already registered.
    EXPECT_EQ(container->GetComponents<NextFrameCall>().size(), 1u);
    EXPECT_EQ(container->GetScene(), engine::SceneManager::KeptScene());
    EXPECT_TRUE(NextFrameCall::Instance());
}

TEST_F(AgentTest, SecondComponentRemovesItselfAndLeavesTheAgent) {
    NextFrameCall::CheckAgent();
    auto agent = NextFrameCall::Instance();
    // A separate object stands in for an agent placed by hand, so the effect on it can be told
    // from the effect on the container.
    auto other = engine::SceneObject::Create("HandPlaced");
    auto second = other->AddComponent<NextFrameCall>();
    EXPECT_FALSE(second);  // destroyed while being created
    // The handle already reads as destroyed; a frame is run before the object's component list is
    // inspected.
    Step();
    EXPECT_TRUE(other);  // only the component goes
    EXPECT_TRUE(other->GetComponents<NextFrameCall>().empty());
    EXPECT_EQ(NextFrameCall::Instance(), agent);
}

TEST_F(AgentTest, MissingTemplateWarns) {
    EXPECT_FALSE(TestAgents::Panel::CheckAgent("Nope/FadeScreen"));
    EXPECT_FALSE(TestAgents::Panel::CheckUIAgent("Nope/FadeScreen", true));
    EXPECT_FALSE(TestAgents::Panel::Instance().IsSet());
    // Both failed calls must warn with the same text. Filtering by "Prefab" keeps unrelated
    // warnings from the runtime out of the comparison.
    std::vector<std::string> prefabWarnings;
    for (const auto& m : Messages(LogType::Warning))
        if (m.find("Prefab") != std::string::npos) prefabWarnings.push_back(m);
    EXPECT_EQ(prefabWarnings, std::vector<std::string>(2, "TestAgents.Panel: Prefab not found to path Nope/FadeScreen"));
}

TEST_F(AgentTest, TemplateAgentGoesFirstUnderTheCanvasAtItsAnchoredPosition) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the template is loaded.
    std::ofstream(root / "Resources" / "FadeScreen.template.json") << R"({
        "name": "FadeScreen",
        "rectTransform": {"anchoredPosition": [5, 7]},
        "components": [{"type": "TestAgents::Fade"}]
    })";
    // Gives the canvas a child beforehand. Without one, the agent would be at index 0 whether or
    // not it had been moved to the front.
    auto existing = engine::SceneObject::Create("Existing");
    existing->GetTransform().SetParent(ServiceContainer::canvas().Get(), false);

    EXPECT_TRUE(TestAgents::Fade::CheckUIAgent("FadeScreen", true));
    auto agent = TestAgents::Fade::Instance();
    ASSERT_TRUE(agent);
    auto& canvas = *ServiceContainer::canvas();
    ASSERT_EQ(canvas.ChildCount(), 2);
    EXPECT_EQ(&canvas.GetChild(0).GetSceneObject(), &agent->GetSceneObject());
    auto* rect = agent->GetSceneObject().GetRectTransform();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->AnchoredPosition().x, 5);
    EXPECT_EQ(rect->AnchoredPosition().y, 7);

    // Registered already: true at once, no second copy.
    EXPECT_TRUE(TestAgents::Fade::CheckUIAgent("FadeScreen"));
    // The path does not exist, so true shows that no template is looked up once the agent is
    // registered.
    EXPECT_TRUE(TestAgents::Fade::CheckAgent("Nope"));
    EXPECT_EQ(canvas.ChildCount(), 2);
}

TEST_F(AgentTest, ContainerCannotBeDestroyedOtherObjectsCan) {
    auto container = ServiceContainer::container();
    // The refusal has to hold for delayed destruction too, so the test later runs 3 seconds,
    // beyond the 2 asked for here.
    TestAgents::Panel::Destroy(*container, 2.0f);
    auto other = engine::SceneObject::Create("Other");
    TestAgents::Panel::Destroy(*other);
    EXPECT_EQ(Messages(LogType::Error),
              std::vector<std::string>{"It is impossible to destroy a service container!"});
    EXPECT_FALSE(other);
    runtime().RunFor(3.0f);
    EXPECT_TRUE(container);
    EXPECT_EQ(ServiceContainer::container(), container);
}

TEST_F(AgentTest, DestroyedContainerIsReplacedAndAgentsComeBack) {
    NextFrameCall::CheckAgent();
    auto first = ServiceContainer::container();
    // The engine's own Destroy goes past the guard tested above, which sits in the agent's
    // Destroy.
    engine::Destroy(*first);
    Step();
    EXPECT_FALSE(NextFrameCall::Instance().IsSet());
    // Asking for the agent again builds a new container first, since the old one is gone.
    NextFrameCall::CheckAgent();
    EXPECT_TRUE(NextFrameCall::Instance());
    EXPECT_FALSE(ServiceContainer::container() == first);
}

TEST_F(AgentTest, ServiceCanvasDrawsAboveSceneCanvases) {
    auto canvasRect = ServiceContainer::canvas();
    ASSERT_TRUE(canvasRect);
    auto& obj = canvasRect->GetSceneObject();
    EXPECT_EQ(obj.Name(), "ServiceCanvas");
    auto canvas = obj.GetComponent<engine::ui::Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->RenderMode(), engine::ui::RenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(canvas->SortingOrder(), 32766);
    EXPECT_EQ(obj.Parent(), ServiceContainer::container().Get());
    // Asking again returns the same canvas and does not build another.
    EXPECT_EQ(ServiceContainer::canvas(), canvasRect);
}

}  // namespace
