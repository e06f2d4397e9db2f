/*
 * Checks how assets are found by path, built as the requested type, cached and forgotten. Assets
 * come from the fixture folder set as the root or are added in memory, and Load hands back an
 * unset reference when the path or the type doesn't fit. The small types at the top are registered
 * with the engine so that data files and templates have something to fill. Their Fields methods
 * name the members that loading can write, and the tests then compare those members with the
 * fixtures' contents.
 */
#include "engine/resources/resources.h"

#include <gtest/gtest.h>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_test.h"

namespace {

// The defaults differ from the values in both fixture files, so an asset that was created but
// never filled can't pass.
struct GameData : engine::DataAsset {
    std::string title = "none";
    int lives = 3;
    void Fields(engine::FieldVisitor& v) override {
        v("title", title);
        v("lives", lives);
    }
};
ENGINE_DATA_ASSET(GameData, "test::GameData");

// Mixes plain values with references to an object, a component and an asset, so that loading a
// template has to resolve all three kinds.
struct Mover : engine::Behaviour {
    float speed = 1;
    std::string label;
    engine::Ref<engine::SceneObject> buddy;
    engine::Ref<Mover> other;
    engine::Ref<engine::TextAsset> text;
    void Fields(engine::FieldVisitor& v) override {
        v("speed", speed);
        v("label", label);
        v("buddy", buddy);
        v("other", other);
        v("text", text);
    }
};
ENGINE_COMPONENT(Mover, "test::Mover");

// A global, because the prototype's Ticker would otherwise be out of reach once its template is
// released. The test that uses it sets it back to zero first.
int g_Ticks = 0;
struct Ticker : engine::Behaviour {
    void Update() override { ++g_Ticks; }
};
ENGINE_COMPONENT(Ticker, "test::Ticker");

struct Palette : engine::Object {
    std::string source;
};
// Ties the extension to a function that builds the object from the file. The result is returned as
// the base type, so loaders for different types share one signature.
ENGINE_RESOURCE_LOADER(".pal", [](const std::filesystem::path& file, const std::string&) {
    auto p = std::make_shared<Palette>();
    p->source = file.filename().string();
    return std::shared_ptr<engine::Object>(p);
});

class ResourcesTest : public test::EngineTest {
protected:
    void SetUp() override {
        // The base set-up runs before the root is set, the same order ANewRunForgetsEverything
        // follows with its own runtime.
        test::EngineTest::SetUp();
        engine::Resources::SetRoot(TIBBY_TEST_FIXTURES "/resources");
    }
};

TEST_F(ResourcesTest, PathsMatchExactlyFirstThenIgnoringCase) {
    auto a = std::make_shared<engine::TextAsset>("lower");
    auto b = std::make_shared<engine::TextAsset>("upper");
    // The lower-case entry is added first on purpose: "items/COIN" matches neither name exactly
    // and must give this one. Sorting by byte value would have picked "Items/Coin" instead.
    engine::Resources::AddInMemory("Items/coin", a);
    engine::Resources::AddInMemory("Items/Coin", b);
    struct Case {
        const char* path;
        const char* text;  // nullptr: unset
    };
    const Case cases[] = {
        {"Items/Coin", "upper"},
        {"Items/coin", "lower"},
        {"items/COIN", "lower"},  // no exact match: the first one ignoring case
        {"Texts/Greeting", "Hello, world\n"},
        {"texts/GREETING", "Hello, world\n"},
        {"Texts/b", "b"},
        {"Texts/Greeting.txt", nullptr},  // paths carry no extension
        {"Texts/Missing", nullptr},
        {"Texts/Sub", nullptr},
        {"", nullptr},
        {"../resources/Texts/a", nullptr},
    };
    for (const Case& c : cases) {
        auto t = engine::Resources::Load<engine::TextAsset>(c.path);
        if (!c.text) {
            EXPECT_FALSE(t.IsSet()) << c.path;
        } else {
            ASSERT_TRUE(t) << c.path;
            EXPECT_EQ(t->Text(), c.text) << c.path;
        }
    }
}

TEST_F(ResourcesTest, OtherTypesGiveUnsetRefsAndLoadsAreCached) {
    // The file exists but can't become any of these types, which gives an unset reference rather
    // than an exception.
    EXPECT_FALSE(engine::Resources::Load<engine::Template>("Texts/Greeting").IsSet());
    EXPECT_FALSE(engine::Resources::Load<GameData>("Texts/Greeting").IsSet());
    EXPECT_FALSE(engine::Resources::Load<Mover>("Texts/Greeting").IsSet());
    EXPECT_FALSE(engine::Resources::Load<engine::SceneObject>("Missing/Thing").IsSet());
    auto first = engine::Resources::Load<engine::TextAsset>("Texts/Greeting");
    // The path differs in case and still yields the same object, so the cache isn't split by
    // spelling.
    EXPECT_EQ(first.Get(), engine::Resources::Load<engine::TextAsset>("texts/greeting").Get());
    auto coin = engine::Resources::Load<engine::Template>("Prefabs/Coin");
    EXPECT_EQ(coin.Get(), engine::Resources::Load<engine::Template>("Prefabs/Coin").Get());
}

TEST_F(ResourcesTest, LoadAllSortsByPathAndSkipsSubFolders) {
    auto texts = engine::Resources::LoadAll<engine::TextAsset>("Texts");
    std::vector<std::string> got;
    for (auto& t : texts) got.push_back(t->Text());
    // Texts don't show their paths, but "Hello, world\n" belongs to Greeting. It comes before a
    // and b because upper-case letters sort first by byte value.
    EXPECT_EQ(got, (std::vector<std::string>{"Hello, world\n", "a", "b"}));
    EXPECT_TRUE(engine::Resources::LoadAll<engine::TextAsset>("Nowhere").empty());
    EXPECT_TRUE(engine::Resources::LoadAll<engine::TextAsset>("Texts/..").empty());
    EXPECT_TRUE(engine::Resources::LoadAll<engine::Template>("Texts").empty());
}

TEST_F(ResourcesTest, DataAssetsFromTypedAndPlainFiles) {
    auto typed = engine::Resources::Load<GameData>("Settings/Game");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->title, "From asset");
    EXPECT_EQ(typed->lives, 5);
    auto plain = engine::Resources::Load<GameData>("Settings/Plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->title, "Plain");
    EXPECT_EQ(plain->lives, 2);
    // Loading again gives the same object, so a data asset is shared by those who load it and a
    // change made through one reference is seen by the others.
    EXPECT_EQ(plain.Get(), engine::Resources::Load<GameData>("Settings/Plain").Get());
    // The same file still reads as text.
    EXPECT_TRUE(engine::Resources::Load<engine::TextAsset>("Settings/Plain"));
}

TEST_F(ResourcesTest, TemplatesGiveTheirRootAndItsComponents) {
    auto tpl = engine::Resources::Load<engine::Template>("Prefabs/Coin");
    ASSERT_TRUE(tpl);
    EXPECT_EQ(tpl->Root().Name(), "Coin");
    EXPECT_TRUE(tpl->RootActive());
    // Asking for a component type at a template's path gives the component on the prototype's
    // root, not on a new copy.
    auto mover = engine::Resources::Load<Mover>("Prefabs/Coin");
    ASSERT_TRUE(mover);
    EXPECT_EQ(mover->label, "coin");
    // References inside the template point within the prototype itself: buddy to its first child
    // and other back to the same Mover. The text reference leads to the cached asset that a direct
    // Load returns.
    EXPECT_EQ(mover->buddy.Get(), tpl->Root().Children().at(0).get());
    EXPECT_EQ(mover->other.Get(), mover.Get());
    EXPECT_EQ(mover->text.Get(), engine::Resources::Load<engine::TextAsset>("Texts/Greeting").Get());
    // The prototype is in no scene and never woke.
    EXPECT_EQ(engine::SceneManager::ActiveScene().RootCount(), 0);
    EXPECT_FALSE(mover->HasAwoken());
}

TEST_F(ResourcesTest, LoadersRegisteredByExtensionAndDataFiles) {
    engine::Resources::AddInMemory("Colors/Warm", std::make_shared<Palette>());
    EXPECT_TRUE(engine::Resources::Load<Palette>("Colors/Warm"));
    // Unlike Load, this path keeps its extension and starts from the folder above the resource
    // root. A path that climbs out of that folder gives null.
    auto text = engine::Resources::LoadDataFile("resources/Texts/a.txt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<engine::TextAsset>(text)->Text(), "a");
    EXPECT_EQ(engine::Resources::LoadDataFile("../x.txt"), nullptr);
}

TEST_F(ResourcesTest, ANewRunForgetsEverything) {
    // Held across the restart so that the old prototype stays alive; otherwise the new one might
    // reuse its address and the last comparison would mean nothing.
    auto tpl = engine::Resources::Load<engine::Template>("Prefabs/Coin");
    engine::Resources::AddInMemory("Items/Coin", std::make_shared<engine::TextAsset>("x"));
    DestroyRuntime();
    engine::Runtime next{engine::RuntimeOptions{}};
    // Set again for the new run before anything is loaded from files.
    engine::Resources::SetRoot(TIBBY_TEST_FIXTURES "/resources");
    EXPECT_FALSE(engine::Resources::Load<engine::TextAsset>("Items/Coin").IsSet());
    EXPECT_NE(engine::Resources::Load<engine::Template>("Prefabs/Coin").Get(), tpl.Get());
}

TEST_F(ResourcesTest, DroppedTemplatesLeaveNoComponentInTheFrameLoop) {
    g_Ticks = 0;
    auto tpl = engine::Resources::Load<engine::Template>("Prefabs/Ticker");
    ASSERT_TRUE(tpl);
    auto copy = engine::Instantiate(*tpl);
    // Both holders have to let go, the test's reference here and the cache in the next line, or
    // the prototype would stay alive and the test would prove little.
    tpl.Reset();
    engine::Resources::Reset();
    StepFrames(2);
    // Two frames with one live Ticker make 2; a prototype still in the loop would bring it to 4.
    EXPECT_EQ(g_Ticks, 2);  // the copy ticks, the released prototype never did
}

}  // namespace
