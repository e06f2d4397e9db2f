/*
 * Copies a small object tree and checks where the copy's references end up. The fixture builds
 * Root > Child > Sleeper plus a separate Outside object, and a Spinner on Root points at itself,
 * into the tree and out of it. After Instantiate, references into the tree must lead to the
 * matching part of the copy, while those to Outside stay as they are. Awake and OnEnable log to a
 * shared list, which shows what was woken during the call.
 */
#include "engine/data/instantiate.h"

#include <map>

#include "data_fixture.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"

namespace datatest {
namespace {

// Shared by all Spinners, originals and copies alike, so it must be emptied before the call under
// test.
std::vector<std::string> g_Hooks;

// Puts a reference inside a record inside a list, so remapping has to descend through both to find
// it.
struct Link {
    engine::Ref<engine::SceneObject> target;
    int weight = 0;
    void Fields(engine::FieldVisitor& v) {
        v("target", target);
        v("weight", weight);
    }
};

struct Spinner : engine::Behaviour {
    float speed = 1;
    engine::Ref<engine::SceneObject> child;
    engine::Ref<Spinner> self;
    engine::Ref<engine::Transform> childTransform;
    engine::Ref<engine::SceneObject> outside;
    std::vector<Link> links;
    void Awake() override { g_Hooks.push_back(GetSceneObject().Name() + ":Awake"); }
    void OnEnable() override { g_Hooks.push_back(GetSceneObject().Name() + ":OnEnable"); }
    void Fields(engine::FieldVisitor& v) override {
        v("speed", speed);
        v("child", child);
        v("self", self);
        v("childTransform", childTransform);
        v("outside", outside);
        v("links", links);
    }
};
// The registration is what makes Spinner copyable; Unlisted below goes without it on purpose.
ENGINE_COMPONENT(Spinner, "test::Spinner");

// Not registered: cannot be copied.
struct Unlisted : engine::Behaviour {};

class InstantiateTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        outside = engine::SceneObject::Create("Outside");
        root = engine::SceneObject::Create("Root");
        child = engine::SceneObject::Create("Child");
        child->GetTransform().SetParent(&root->GetTransform(), false);
        child->GetTransform().SetLocalPosition({0, 2, 0});
        sleeper = engine::SceneObject::Create("Sleeper");
        sleeper->GetTransform().SetParent(&child->GetTransform(), false);
        sleeper->SetActive(false);
        root->GetTransform().SetLocalPosition({5, 0, 0});
        root->SetLayer(3);
        spinner = root->AddComponent<Spinner>();
        spinner->speed = 4;
        spinner->child = child;
        spinner->self = spinner;
        spinner->childTransform = engine::Ref<engine::Transform>(&child->GetTransform());
        spinner->outside = outside;
        spinner->links = {{child, 1}, {outside, 2}};
        // The component is enabled but its object is inactive, so neither this Spinner nor its
        // copy may log a hook.
        sleeper->AddComponent<Spinner>()->SetEnabled(true);
        // Comes last so that hooks run while building the originals don't count as hooks of the
        // copy.
        g_Hooks.clear();
    }

    engine::Ref<engine::SceneObject> outside, root, child, sleeper;
    engine::Ref<Spinner> spinner;
};

TEST_F(InstantiateTest, RemapsReferencesInsideAndKeepsOutsideOnes) {
    engine::Ref<engine::SceneObject> copy = engine::Instantiate(*root);
    ASSERT_TRUE(copy);
    ASSERT_NE(copy.Get(), root.Get());
    auto s = copy->GetComponent<Spinner>();
    ASSERT_TRUE(s);
    // Children keep their order in the copy, so index 0 is the counterpart of Child.
    engine::SceneObject& copyChild = *copy->Children().at(0);
    EXPECT_EQ(s->speed, 4.0f);
    EXPECT_EQ(s->child.Get(), &copyChild);
    EXPECT_EQ(s->self.Get(), s.Get());
    EXPECT_EQ(s->childTransform.Get(), &copyChild.GetTransform());
    EXPECT_EQ(s->outside.Get(), outside.Get());
    ASSERT_EQ(s->links.size(), 2u);
    EXPECT_EQ(s->links[0].target.Get(), &copyChild);
    EXPECT_EQ(s->links[1].target.Get(), outside.Get());
    EXPECT_EQ(s->links[1].weight, 2);
    // The original is untouched.
    EXPECT_EQ(spinner->child.Get(), child.Get());

    EXPECT_EQ(copy->Layer(), 3);
    EXPECT_EQ(copy->GetTransform().LocalPosition(), engine::Vector3(5, 0, 0));
    EXPECT_EQ(copyChild.GetTransform().LocalPosition(), engine::Vector3(0, 2, 0));
    // Reached by position again; the inactive flag belongs to the object itself and is copied with
    // it.
    engine::SceneObject& copySleeper = *copyChild.Children().at(0);
    EXPECT_FALSE(copySleeper.ActiveSelf());
    // Hooks inside the call, only for the active part.
    EXPECT_EQ(g_Hooks, (std::vector<std::string>{"Root:Awake", "Root:OnEnable"}));
    EXPECT_EQ(copy->GetScene(), engine::SceneManager::ActiveScene());
}

TEST_F(InstantiateTest, PlacementUnderAParent) {
    auto holder = engine::SceneObject::Create("Holder");
    holder->GetTransform().SetPosition({100, 0, 0});
    struct Case {
        bool worldPositionStays;
        engine::Vector3 expectedWorld;
    };
    // Root has local position (5, 0, 0) and the holder stands at x = 100. With false the local
    // position is kept, giving 100 + 5 = 105 in the world; with true the world position is kept,
    // so x stays 5.
    for (Case c : {Case{false, {105, 0, 0}}, Case{true, {5, 0, 0}}}) {
        auto copy = engine::Instantiate(*root, &holder->GetTransform(), c.worldPositionStays);
        EXPECT_EQ(copy->GetTransform().Parent(), &holder->GetTransform());
        EXPECT_EQ(copy->GetTransform().Position(), c.expectedWorld) << c.worldPositionStays;
    }
    // Position and rotation are world values here even with a parent: x = 1 under a holder at x =
    // 100 means a local x of -99.
    auto placed = engine::Instantiate(*root, engine::Vector3(1, 1, 0), engine::Quat::Euler(0, 0, 90),
                                      &holder->GetTransform());
    EXPECT_EQ(placed->GetTransform().Position(), engine::Vector3(1, 1, 0));
    EXPECT_NEAR(placed->GetTransform().EulerAngles().z, 90, 1e-3);
}

TEST_F(InstantiateTest, ComponentOverloadReturnsTheCopysComponent) {
    // Passing a component copies the object it sits on and returns the counterpart of that
    // component. Its self field must therefore equal the returned reference.
    auto copy = engine::Instantiate(*spinner);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), spinner.Get());
    EXPECT_EQ(copy->self.Get(), copy.Get());
}

TEST_F(InstantiateTest, UnregisteredComponentIsLeftOutWithAnError) {
    root->AddComponent<Unlisted>();
    auto copy = engine::Instantiate(*root);
    // An unregistered component doesn't stop the copy: the object still arrives with its other
    // components.
    EXPECT_FALSE(copy->GetComponent<Unlisted>().IsSet());
    EXPECT_TRUE(copy->GetComponent<Spinner>().IsSet());
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "has no registered type and is not copied"));
}

TEST_F(InstantiateTest, TemplateCopiesKeepTheFilesFlagsAndRemapIntoTheCopy) {
    auto coin = engine::Resources::Load<engine::Template>("Prefabs/Coin");
    ASSERT_TRUE(coin);
    auto copy = engine::Instantiate(*coin);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->ActiveSelf());
    EXPECT_TRUE(copy->ActiveInHierarchy());
    // The prototype itself stays inactive in the hierarchy, while the copy is active because the
    // file's own flag says so.
    EXPECT_FALSE(coin->Root().ActiveInHierarchy());
    EXPECT_EQ(copy->Tag(), "Pickup");
    EXPECT_EQ(copy->GetTransform().LocalPosition(), engine::Vector3(0, 1, 0));
    engine::SceneObject& shine = *copy->Children().at(0);
    EXPECT_FALSE(shine.ActiveSelf());
    // The template's component (test::Mover of the scene-file tests) points at the copy's own child.
    ASSERT_EQ(copy->Components().size(), 2u);
    // Mover lives in an unnamed namespace of another source file, so its type can't be named here.
    // The fields are read by name through the visitor instead.
    std::map<std::string, engine::Object*> refs;
    engine::ForEachField(*copy->Components()[1], [&](std::string_view name, const engine::FieldRef& f) {
        if (f.kind == engine::FieldKind::Ref) refs[std::string(name)] = f.RefGet().get();
    });
    EXPECT_EQ(refs["buddy"], &shine);
    EXPECT_EQ(refs["other"], copy->Components()[1].get());
    ASSERT_NE(refs["text"], nullptr);
    // A resource lies outside the template, so the copy shares it: the pointer equals the one a
    // fresh Load returns.
    EXPECT_EQ(refs["text"], engine::Resources::Load<engine::TextAsset>("Texts/Greeting").Get());
}

}  // namespace
}  // namespace datatest
