#include "engine/data/scene_file.h"

#include "data_fixture.h"
#include "engine/core/component_registry.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/camera.h"

namespace datatest {
namespace {

std::vector<std::string> g_Awoken;

struct Panel : engine::Behaviour {
    int level = 0;
    void Awake() override { g_Awoken.push_back(GetSceneObject().Name() + ":Panel"); }
    void Fields(engine::FieldVisitor& v) override { v("level", level); }
};

struct Mover : engine::Behaviour {
    float speed = 1;
    std::string label;
    engine::Vector3 target;
    engine::Ref<engine::SceneObject> buddy;
    engine::Ref<Mover> other;
    engine::Ref<engine::Transform> anchor;
    engine::Ref<Panel> panel;
    std::vector<engine::Ref<engine::SceneObject>> chain;
    engine::Ref<engine::TextAsset> text;
    void Awake() override { g_Awoken.push_back(GetSceneObject().Name() + ":Mover"); }
    void Fields(engine::FieldVisitor& v) override {
        v("speed", speed);
        v("label", label);
        v("target", target);
        v("buddy", buddy);
        v("other", other);
        v("anchor", anchor);
        v("panel", panel);
        v("chain", chain);
        v("text", text);
    }
};

ENGINE_COMPONENT(Panel, "test::Panel");
ENGINE_COMPONENT(Mover, "test::Mover");

class SceneFileTest : public DataTest {
protected:
    engine::SceneObject& Root(const std::string& name) {
        for (auto& r : engine::SceneManager::ActiveScene().GetRootObjects())
            if (r->Name() == name) return *r;
        throw std::runtime_error("no root " + name);
    }
};

TEST_F(SceneFileTest, BuildsObjectsFieldsAndReferences) {
    g_Awoken.clear();
    engine::SceneManager::LoadScene("Loader");
    Step();
    ASSERT_EQ(engine::SceneManager::ActiveScene().Name(), "Loader");
    ASSERT_EQ(engine::SceneManager::ActiveScene().RootCount(), 3);

    engine::SceneObject& canvas = Root("Canvas");
    EXPECT_EQ(canvas.Layer(), 5);
    EXPECT_EQ(canvas.Tag(), "UI");
    ASSERT_NE(canvas.GetRectTransform(), nullptr);
    EXPECT_EQ(canvas.GetRectTransform()->AnchorMax(), engine::Vector2(1, 1));
    EXPECT_EQ(canvas.GetComponent<Panel>()->level, 2);

    engine::SceneObject& panel = *canvas.Children().at(0);
    EXPECT_FALSE(panel.ActiveSelf());
    EXPECT_EQ(panel.GetRectTransform()->AnchoredPosition(), engine::Vector2(10, 20));
    auto panels = panel.GetComponents<Panel>();
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_FALSE(panels[0]->Enabled());
    EXPECT_EQ(panels[0]->level, 7);
    EXPECT_EQ(panels[1]->level, 8);

    engine::SceneObject& hero = Root("Hero");
    engine::Transform& t = hero.GetTransform();
    EXPECT_EQ(t.LocalPosition(), engine::Vector3(1, 2, 3));
    EXPECT_NEAR(t.LocalEulerAngles().z, 90, 1e-3);
    EXPECT_EQ(t.LocalScale(), engine::Vector3(2, 2, 1));
    auto mover = hero.GetComponent<Mover>();
    ASSERT_TRUE(mover.IsSet());
    EXPECT_EQ(mover->speed, 2.5f);
    EXPECT_EQ(mover->label, "hero");
    EXPECT_EQ(mover->target, engine::Vector3(4, 5, 0));
    EXPECT_EQ(mover->buddy.Get(), &panel);
    EXPECT_EQ(mover->other.Get(), mover.Get());
    EXPECT_EQ(mover->anchor.Get(), &canvas.GetTransform());
    EXPECT_EQ(mover->panel.Get(), panels[1].Get());
    ASSERT_EQ(mover->chain.size(), 3u);
    EXPECT_EQ(mover->chain[0].Get(), &hero);
    EXPECT_FALSE(mover->chain[1].IsSet());
    EXPECT_EQ(mover->chain[2].Get(), &panel);
    ASSERT_TRUE(mover->text);
    EXPECT_EQ(mover->text->Text(), "Hello, world\n");

    // Hooks ran after the whole file was built, in file order; the inactive panel stayed asleep.
    EXPECT_EQ(g_Awoken, (std::vector<std::string>{"Canvas:Panel", "Hero:Mover", "Broken:Mover"}));
}

TEST_F(SceneFileTest, ProblemsAreWarningsAndTheRestIsBuilt) {
    engine::SceneManager::LoadScene("Loader");
    Step();
    auto broken = Root("Broken").GetComponent<Mover>();
    ASSERT_TRUE(broken.IsSet());
    EXPECT_EQ(broken->speed, 1.0f);
    EXPECT_EQ(broken->label, "broken");
    EXPECT_FALSE(broken->buddy.IsSet());
    EXPECT_EQ(Root("Hero").Components().size(), 2u);  // transform and mover; the unknown type is skipped

    const char* expected[] = {
        "object '/Hero', component 'test::Mover', field 'bogus': unknown field",
        "object '/Hero': unknown component type 'test::Missing'",
        "object '/Broken': unknown key 'colour'",
        "object '/Broken', component 'test::Mover', field 'speed': value of the wrong kind",
        "object '/Broken', component 'test::Mover', field 'buddy': reference '/Nowhere' names no object",
        "object '/Broken', component 'test::Mover', field 'text': reference 'res:Texts/None'",
    };
    for (const char* line : expected) EXPECT_TRUE(log().Contains(engine::LogType::Warning, line)) << line;
}

TEST_F(SceneFileTest, MalformedTextBuildsNothing) {
    engine::Scene scene = engine::SceneManager::CreateScene("Scratch");
    engine::SceneManager::SetActiveScene(scene);
    const char* texts[] = {"{", R"({"objects": 3})", "[1", R"("text")"};
    for (const char* text : texts) {
        EXPECT_FALSE(engine::data::LoadSceneText(text, "scratch", scene)) << text;
    }
    EXPECT_FALSE(engine::data::LoadSceneFile(TIBBY_TEST_FIXTURES "/scenes/Absent.scene.json", scene));
    EXPECT_EQ(scene.RootCount(), 0);
}

TEST(ShippedScenes, FirstBuildSceneHasTheMainCameraAtItsPlace) {
    engine::Runtime runtime{engine::RuntimeOptions{}};
    runtime.Start();
    engine::Scene scene = engine::SceneManager::ActiveScene();
    EXPECT_EQ(scene.Name(), "InitScene");
    EXPECT_EQ(scene.BuildIndex(), 0);
    auto roots = scene.GetRootObjects();
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots[0]->Name(), "Main Camera");
    EXPECT_EQ(roots[0]->GetTransform().Position(), engine::Vector3(0, 0, -10));
    EXPECT_EQ(engine::Camera::Main().Get(), roots[0]->GetComponent<engine::Camera>().Get());
    EXPECT_TRUE(engine::Camera::Main().IsSet());
}

}  // namespace
}  // namespace datatest
