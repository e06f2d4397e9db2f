/*
 * Builds scenes and templates from JSON text and checks the resulting objects, fields, references
 * and log lines. Panel and Mover are the components that the texts name; their Awake hooks log to
 * a shared list, which reveals the order of waking. Problems inside a well-formed scene are logged
 * and the rest is still built, whereas malformed text builds nothing. Some tests load the fixture
 * files, others write templates to a temporary folder and move the resource root there. The last
 * test starts a runtime with default options and looks at its first scene.
 */
#include "engine/data/scene_file.h"

#include <fstream>

#include "data_fixture.h"
#include "engine/core/component_registry.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/camera.h"

namespace datatest {
namespace {

// Outlives the single tests, so a test that compares it has to clear it first.
std::vector<std::string> g_Awoken;

struct Panel : engine::Behaviour {
    int level = 0;
    void Awake() override { g_Awoken.push_back(GetSceneObject().Name() + ":Panel"); }
    void Fields(engine::FieldVisitor& v) override { v("level", level); }
};

// Has references to objects, components, a transform and a resource, plus a list of them, since
// the loader must turn a path into the right kind of target for each.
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

// The scene and template texts refer to the components by these strings, so a changed name turns
// them into unknown types.
ENGINE_COMPONENT(Panel, "test::Panel");
ENGINE_COMPONENT(Mover, "test::Mover");

class SceneFileTest : public DataTest {
protected:
    // Searches the active scene and returns the first root of that name. A missing root throws,
    // which fails the test at once instead of handing back a null object.
    engine::SceneObject& Root(const std::string& name) {
        for (auto& r : engine::SceneManager::ActiveScene().GetRootObjects())
            if (r->Name() == name) return *r;
        throw std::runtime_error("no root " + name);
    }
    // The new scene is made active because Root looks only there.
    engine::Scene Scratch() {
        engine::Scene scene = engine::SceneManager::CreateScene("Scratch");
        engine::SceneManager::SetActiveScene(scene);
        return scene;
    }
    void WriteTemplate(const std::string& name, const std::string& json) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a template is loaded from it.
        std::ofstream(TempDir() / (name + ".template.json")) << json;
    }
};

// `levels` objects each holding the next: {"name":"L","children":[{...}]}.
std::string Nested(int levels) {
    // The outermost levels - 1 objects are opened, one leaf is added, then as many are closed.
    // Nested(3) gives two openings, the leaf and two closings; Nested(1) is the leaf alone.
    std::string open = R"({"name":"L","children":[)", text;
    // A level costs the opening text plus the two closing characters.
    text.reserve(size_t(levels) * (open.size() + 2));
    for (int i = 1; i < levels; ++i) text += open;
    text += R"({"name":"L"})";
    for (int i = 1; i < levels; ++i) text += "]}";
    return text;
}

// Counts the object itself as 1 and follows first children only, which is enough for the chains
// built here.
int Depth(const engine::SceneObject& o) {
    int d = 1;
    for (const engine::SceneObject* c = &o; !c->Children().empty(); c = c->Children()[0].get()) ++d;
    return d;
}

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
    // Two components of one type on the same object, told apart by their levels 7 and 8.
    auto panels = panel.GetComponents<Panel>();
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_FALSE(panels[0]->Enabled());
    EXPECT_EQ(panels[0]->level, 7);
    EXPECT_EQ(panels[1]->level, 8);

    engine::SceneObject& hero = Root("Hero");
    engine::Transform& t = hero.GetTransform();
    EXPECT_EQ(t.LocalPosition(), engine::Vector3(1, 2, 3));
    // Compared with a tolerance because the angle is derived from the stored rotation.
    EXPECT_NEAR(t.LocalEulerAngles().z, 90, 1e-3);
    EXPECT_EQ(t.LocalScale(), engine::Vector3(2, 2, 1));
    auto mover = hero.GetComponent<Mover>();
    ASSERT_TRUE(mover.IsSet());
    EXPECT_EQ(mover->speed, 2.5f);
    EXPECT_EQ(mover->label, "hero");
    EXPECT_EQ(mover->target, engine::Vector3(4, 5, 0));
    EXPECT_EQ(mover->buddy.Get(), &panel);
    EXPECT_EQ(mover->other.Get(), mover.Get());
    // The field's type picks the target: anchor receives the transform of the canvas, where a
    // SceneObject field would receive the object.
    EXPECT_EQ(mover->anchor.Get(), &canvas.GetTransform());
    // The second of the two Panels, so a reference can single out one of several components of the
    // same type.
    EXPECT_EQ(mover->panel.Get(), panels[1].Get());
    ASSERT_EQ(mover->chain.size(), 3u);
    EXPECT_EQ(mover->chain[0].Get(), &hero);
    // An empty entry keeps its place in the list; dropping it would move the panel from index 2 to
    // 1.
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
    // The refused value leaves the default of 1, and the label of the same component is still
    // read.
    EXPECT_EQ(broken->speed, 1.0f);
    EXPECT_EQ(broken->label, "broken");
    EXPECT_FALSE(broken->buddy.IsSet());
    EXPECT_EQ(Root("Hero").Components().size(), 2u);  // transform and mover; the unknown type is skipped

    // Warnings carry the path of the object and, where it applies, component and field, so an
    // error in a file can be found from the log.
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
    // Cut-off text, an "objects" that is no list, and a top level that is no object. They are
    // reported by the return value, not by an exception.
    const char* texts[] = {"{", R"({"objects": 3})", "[1", R"("text")"};
    for (const char* text : texts) {
        EXPECT_FALSE(engine::data::LoadSceneText(text, "scratch", scene)) << text;
    }
    // A file that doesn't exist is reported in the same way.
    EXPECT_FALSE(engine::data::LoadSceneFile(TIBBY_TEST_FIXTURES "/scenes/Absent.scene.json", scene));
    EXPECT_EQ(scene.RootCount(), 0);
}

TEST_F(SceneFileTest, PlacedTemplatesTakeTheObjectsOwnKeys) {
    g_Awoken.clear();
    engine::Scene scene = Scratch();
    // Gold refers to Silver, which comes later in the text, and Hero to a child that exists only
    // because a template was placed. Both work only if references are resolved after the objects
    // are there. Lost names a missing template and Unmarked lacks the "res:" prefix.
    const char* text = R"({"objects": [
      {"name": "Room", "children": [
        {"template": "res:Prefabs/Coin", "name": "Gold", "active": false, "transform": {"position": [5, 0, 0]},
         "components": [{"type": "test::Mover", "fields": {"speed": 9, "buddy": "/Room/Silver"}},
                        {"type": "test::Panel", "fields": {"level": 4}}]},
        {"template": "res:Prefabs/Coin", "name": "Silver", "children": [{"name": "Extra"}]},
        {"template": "res:Prefabs/None", "name": "Lost"},
        {"template": "Prefabs/Coin", "name": "Unmarked"}]},
      {"name": "Hero", "components": [{"type": "test::Mover", "fields": {"buddy": "/Room/Gold/Shine"}}]}]})";
    ASSERT_TRUE(engine::data::LoadSceneText(text, "scratch", scene));
    // The loader is called directly, so the test wakes the roots itself once the whole text is
    // built.
    for (auto& r : scene.GetRootObjects()) engine::Lifecycle::Awaken(*r);
    ASSERT_EQ(scene.RootCount(), 2);

    engine::SceneObject& room = Root("Room");
    // The two failed placements count too: four entries in the text give four children.
    ASSERT_EQ(room.Children().size(), 4u);
    engine::SceneObject& gold = *room.Children()[0];
    engine::SceneObject& silver = *room.Children()[1];
    EXPECT_EQ(gold.Name(), "Gold");
    EXPECT_FALSE(gold.ActiveSelf());
    EXPECT_EQ(gold.Tag(), "Pickup");  // the template's, untouched
    // Replaces the template's own (0, 1, 0), which Silver keeps below.
    EXPECT_EQ(gold.GetTransform().LocalPosition(), engine::Vector3(5, 0, 0));
    auto movers = gold.GetComponents<Mover>();
    ASSERT_EQ(movers.size(), 1u);  // fields set on the template's own component
    EXPECT_EQ(movers[0]->speed, 9);
    // The scene gave no label, so the template's value stays next to the overridden speed of 9.
    EXPECT_EQ(movers[0]->label, "coin");
    EXPECT_EQ(movers[0]->buddy.Get(), &silver);
    EXPECT_EQ(movers[0]->other.Get(), movers[0].Get());  // remapped into this copy
    EXPECT_EQ(gold.GetComponent<Panel>()->level, 4);  // a type the template lacks is added

    EXPECT_EQ(silver.Name(), "Silver");
    EXPECT_TRUE(silver.ActiveInHierarchy());
    EXPECT_EQ(silver.GetTransform().LocalPosition(), engine::Vector3(0, 1, 0));
    // Children listed in the scene are added after those of the template, so the index of Shine
    // doesn't change.
    ASSERT_EQ(silver.Children().size(), 2u);
    EXPECT_EQ(silver.Children()[0]->Name(), "Shine");
    EXPECT_EQ(silver.Children()[1]->Name(), "Extra");
    // Silver doesn't override buddy, so it keeps the template's reference, remapped to its own
    // Shine and not to that of Gold.
    EXPECT_EQ(silver.GetComponent<Mover>()->buddy.Get(), silver.Children()[0].get());

    EXPECT_EQ(Root("Hero").GetComponent<Mover>()->buddy.Get(), gold.Children()[0].get());
    // Woken with the scene: the active copy, never the inactive one.
    EXPECT_EQ(g_Awoken, (std::vector<std::string>{"Silver:Mover", "Hero:Mover"}));

    // A template that cannot be placed leaves a plain object with the error.
    EXPECT_EQ(room.Children()[2]->Name(), "Lost");
    // Just the transform that an object has anyway.
    EXPECT_EQ(room.Children()[2]->Components().size(), 1u);
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "scratch: an object under '/Room': template 'res:Prefabs/None' not found"));
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "'template' is not a \"res:\" path"));
}

TEST_F(SceneFileTest, TemplatesPlacingTemplatesStopAtLoopsAndDepth) {
    // Has to come before the load, since "res:Bead" and the others are looked up under this root.
    engine::Resources::SetRoot(TempDir());
    WriteTemplate("Bead", R"({"name": "Bead", "components": [{"type": "test::Panel", "fields": {"level": 3}}]})");
    // Places the same template twice side by side. That is no loop, so a check that merely
    // remembered which templates were used would wrongly refuse the second Bead.
    WriteTemplate("Chain", R"({"name": "Chain", "children": [{"template": "res:Bead"}, {"template": "res:Bead"}]})");
    WriteTemplate("Loop", R"({"name": "Loop", "children": [{"template": "res:Loop"}]})");
    // Ping and Pong form a loop of two steps, which shows up only when Ping is reached again from
    // inside Pong.
    WriteTemplate("Ping", R"({"name": "Ping", "children": [{"template": "res:Pong"}]})");
    WriteTemplate("Pong", R"({"name": "Pong", "children": [{"template": "res:Ping"}]})");
    // Writes T0 to T11, each placing the next. The last one names a T12 that isn't written, which
    // doesn't matter because the chain is cut before that.
    for (int i = 0; i < 12; ++i)
        WriteTemplate("T" + std::to_string(i), R"({"name": "T", "children": [{"template": "res:T)" +
                                                   std::to_string(i + 1) + R"("}]})");
    engine::Scene scene = Scratch();
    ASSERT_TRUE(engine::data::LoadSceneText(
        R"({"objects": [{"template": "res:Chain"}, {"template": "res:Loop"}, {"template": "res:Ping"},
                        {"template": "res:T0"}]})",
        "scratch", scene));
    ASSERT_EQ(scene.RootCount(), 4);  // prototypes stay out of the scene
    engine::SceneObject& chain = Root("Chain");
    ASSERT_EQ(chain.Children().size(), 2u);
    EXPECT_EQ(chain.Children()[1]->Name(), "Bead");
    EXPECT_EQ(chain.Children()[1]->GetComponent<Panel>()->level, 3);
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "Template 'Loop': an object under '/Loop': template 'res:Loop' places itself"));
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "template 'res:Ping' places itself"));
    // T0 to T7 make up the eight permitted levels, so T8 is the first one refused.
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "templates nest deeper than 8 at 'res:T8'"));
    // Eight objects from T0 to T7, plus the plain object left in the place of T8.
    EXPECT_EQ(Depth(Root("T")), 9);
}

TEST_F(SceneFileTest, DeepNestingIsCutWithAnErrorNamingTheFile) {
    engine::Scene scene = Scratch();
    // 256 sits exactly on the limit and must load whole and without an error; the other two lie
    // far beyond it.
    for (int levels : {256, 8000, 10000}) {
        // Without this an error from an earlier round could pass for one from the current round.
        log().Clear();
        std::string text = R"({"objects": [)" + Nested(levels) + "]}";
        ASSERT_TRUE(engine::data::LoadSceneText(text, "deep.scene.json", scene));
        auto roots = scene.GetRootObjects();
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_EQ(Depth(*roots[0]), 256);
        // Comparing with levels > 256 checks both sides: the error has to appear when the tree was
        // cut and be absent when it wasn't.
        EXPECT_EQ(log().Contains(engine::LogType::Error, "deep.scene.json: objects nest deeper than 256 levels"),
                  levels > 256);
        // Empties the scene again, as the next round expects a single root.
        engine::DestroyImmediate(*roots[0]);
    }
    engine::Resources::SetRoot(TempDir());
    // The same limit applies to template files: of 300 levels 256 remain, and the error names the
    // template instead of a scene file.
    WriteTemplate("Deep", Nested(300));
    auto deep = engine::Resources::Load<engine::Template>("Deep");
    ASSERT_TRUE(deep);
    EXPECT_EQ(Depth(deep->Root()), 256);
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "Template 'Deep': objects nest deeper than 256 levels"));
}

// Works without the fixture, so neither its build list nor its folders apply, and the scene comes
// from the default options.
TEST(ShippedScenes, FirstBuildSceneHasTheMainCameraAtItsPlace) {
    engine::Runtime runtime{engine::RuntimeOptions{}};
    runtime.Start();
    engine::Scene scene = engine::SceneManager::ActiveScene();
    EXPECT_EQ(scene.Name(), "InitScene");
    // Index 0 is the first place in the build list, the scene that Start opens.
    EXPECT_EQ(scene.BuildIndex(), 0);
    auto roots = scene.GetRootObjects();
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots[0]->Name(), "Main Camera");
    EXPECT_EQ(roots[0]->GetTransform().Position(), engine::Vector3(0, 0, -10));
    EXPECT_EQ(engine::Camera::Main().Get(), roots[0]->GetComponent<engine::Camera>().Get());
    // The comparison above would also hold if both sides were empty; this rules that out.
    EXPECT_TRUE(engine::Camera::Main().IsSet());
}

}  // namespace
}  // namespace datatest
