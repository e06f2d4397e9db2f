// Object paths in scene files: which object a path names when names repeat;
// records with more fields than a reader keeps at hand; transform members.
#include <gtest/gtest.h>

#include <fstream>

#include "data_fixture.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/scene_file.h"

namespace datatest {
namespace {

// Gives a record one object reference to fill, so a load has to turn a path string into a live
// object; Target reads the outcome back from the component.
struct Linker : engine::Behaviour {
    engine::Ref<engine::SceneObject> to;
    void Fields(engine::FieldVisitor& v) override { v("to", to); }
};
// The string is the type name that scene text must carry; the records below find this class
// through it and not through its C++ name.
ENGINE_COMPONENT(Linker, "loadtest::Linker");

// Forty declared fields f0 .. f39.
struct Wide : engine::Behaviour {
    // All zero before a load, so the nonzero numbers that the wide test looks for can only have
    // come from the record.
    int values[40] = {};
    void Fields(engine::FieldVisitor& v) override {
        // The lambda runs once, on the first call, and hands back a pointer to its array. The
        // array has to be static too: an ordinary local would be gone when the lambda returns and
        // leave names dangling.
        static const std::string* names = [] {
            static std::string n[40];
            for (int i = 0; i < 40; ++i) n[i] = "f" + std::to_string(i);
            return n;
        }();
        // Name and slot share the index, so f31 lands in values[31]. Changing the count means
        // changing it in the array, in the name table and in both loops.
        for (int i = 0; i < 40; ++i) v(names[i], values[i]);
    }
};
ENGINE_COMPONENT(Wide, "loadtest::Wide");

class SceneReferences : public DataTest {
protected:
    // Makes a scene, activates it and then loads the text into it. A failed load is recorded with
    // EXPECT_TRUE, and the scene is still returned, because the fatal ASSERT macros cannot be used
    // in a function that returns a value.
    engine::Scene Load(const std::string& text) {
        engine::Scene scene = engine::SceneManager::CreateScene("Refs" + std::to_string(m_Scenes++));
        engine::SceneManager::SetActiveScene(scene);
        EXPECT_TRUE(engine::data::LoadSceneText(text, "Refs", scene));
        return scene;
    }
    // The root's linker target, as the path of names it was found under ("" when unset).
    static std::string Target(engine::Scene& scene, const std::string& root) {
        // Takes the first root with the given name. A missing root yields "no root" and not an
        // empty string, so a link object that failed to load cannot pass for a reference that is
        // merely unset.
        for (auto& r : scene.GetRootObjects())
            if (r->Name() == root) {
                auto link = r->GetComponent<Linker>();
                if (!link->to.IsSet()) return "";
                std::string tag = link->to->Tag();
                // Objects that share a name also share a path, so the tag is what tells them
                // apart: the first Kid gives "/Twin/Kid#K1", the second would give "/Twin/Kid#K2".
                // An untagged object gets no suffix.
                return link->to->Path() + (tag == "Untagged" ? "" : "#" + tag);
            }
        return "no root";
    }

private:
    // GoogleTest builds a new fixture for each test, so the numbering restarts at Refs0 per test
    // and rises with each Load inside it.
    int m_Scenes = 0;
};

// The lookup settles on the first match at a level and does not go back to try a later twin. That
// is why "/Twin/Kid/Other" names nothing although the second Kid has a child called Other.
TEST_F(SceneReferences, PathsNameTheFirstOfEachNameAtEachLevel) {
    struct Case {
        const char* path;
        const char* expected;  // path of the target and its tag
    };
    const Case cases[] = {
        {"/Twin", "/Twin#First"},
        {"/Twin/Kid", "/Twin/Kid#K1"},
        {"/Twin/Kid/Leaf", "/Twin/Kid/Leaf#L1"},
        // Only the second root named Twin has a Spare: the path names nothing.
        {"/Twin/Spare", ""},
        {"/Twin/Kid/Other", ""},
        {"/", ""},
        {"/Twin/", ""},
    };
    // Every duplicate carries its own tag, so picking the wrong twin changes the string that
    // Target returns. Spare and Other sit only under the second of their twins.
    std::string objects = R"({"name":"Twin","tag":"First","children":[
        {"name":"Kid","tag":"K1","children":[{"name":"Leaf","tag":"L1"},{"name":"Leaf","tag":"L2"}]},
        {"name":"Kid","tag":"K2","children":[{"name":"Other"}]}]},
      {"name":"Twin","tag":"Second","children":[{"name":"Spare"}]})";
    // Appends one root per case, Link0 to Link6, each holding a reference to its path. The leading
    // comma is right even for the first one, since the two Twin objects are already in the list.
    for (size_t i = 0; i < std::size(cases); ++i)
        objects += R"(,{"name":"Link)" + std::to_string(i) +
                   R"(","components":[{"type":"loadtest::Linker","fields":{"to":")" + cases[i].path + R"("}}]})";
    engine::Scene scene = Load(R"({"objects":[)" + objects + "]}");
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Target(scene, "Link" + std::to_string(i)), cases[i].expected) << cases[i].path;
        // An unset reference is not enough: the load must also have left a warning that quotes the
        // path exactly as written.
        if (*cases[i].expected == 0)
            EXPECT_TRUE(log().Contains(engine::LogType::Warning, "reference '" + std::string(cases[i].path) +
                                                                      "' names no object"))
                << cases[i].path;
    }
}

// f0 and f39 are the two ends of the declared range and f40 lies one past it. The stray field must
// be reported without disturbing the values read before it.
TEST_F(SceneReferences, WideRecordsReadEveryFieldAndReportOnlyUnknownOnes) {
    engine::Scene scene = Load(R"({"objects":[{"name":"W","components":[{"type":"loadtest::Wide",
        "fields":{"f0":1,"f31":2,"f32":3,"f39":4,"f40":5}}]}]})");
    // at(0) throws when nothing was loaded, so a failed load ends the test here and not in an
    // invalid access.
    auto wide = scene.GetRootObjects().at(0)->GetComponent<Wide>();
    EXPECT_EQ(wide->values[0], 1);
    EXPECT_EQ(wide->values[31], 2);
    EXPECT_EQ(wide->values[32], 3);
    EXPECT_EQ(wide->values[39], 4);
    EXPECT_TRUE(log().Contains(engine::LogType::Warning, "field 'f40': unknown field"));
    // The names include both quotes, so a message about one field cannot match another whose name
    // merely starts the same way.
    for (const char* known : {"'f0'", "'f31'", "'f32'", "'f39'"})
        EXPECT_FALSE(log().Contains(engine::LogType::Warning, std::string("field ") + known)) << known;
}

// A member that cannot be used costs only itself: with "position":"here" the position stays at
// zero while the scale after it still becomes 3,3,3.
TEST_F(SceneReferences, TransformMembersApplyInOrderAndTheRestIsReported) {
    struct Case {
        const char* transform;
        engine::Vector3 position, euler, scale;
        const char* warning;  // "" for none
    };
    const Case cases[] = {
        {R"("transform":{"position":[1,2,3]})", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, ""},
        {R"("transform":{"scale":[2,2,1],"euler":[0,0,90]})", {0, 0, 0}, {0, 0, 90}, {2, 2, 1}, ""},
        // A rotation wins over euler angles given too.
        {R"("transform":{"euler":[0,0,45],"rotation":{"x":0,"y":0,"z":0,"w":1}})", {}, {0, 0, 0}, {1, 1, 1}, ""},
        {R"("transform":{"position":"here","scale":[3,3,3]})", {0, 0, 0}, {0, 0, 0}, {3, 3, 3},
         "field 'position': value of the wrong kind"},
        {R"("transform":{"pivot":[0,0],"position":[5,0,0]})", {5, 0, 0}, {0, 0, 0}, {1, 1, 1},
         "field 'pivot': unknown field"},
    };
    for (const Case& tc : cases) {
        // The last branch demands zero warnings, so messages from an earlier case must be gone
        // before the next one loads.
        log().Clear();
        // Each fragment brings its own key and braces. The first case becomes
        // {"objects":[{"name":"T","transform":{"position":[1,2,3]}}]}.
        engine::Scene scene = Load(std::string(R"({"objects":[{"name":"T",)") + tc.transform + "}]}");
        engine::Transform& t = scene.GetRootObjects().at(0)->GetTransform();
        EXPECT_EQ(t.LocalPosition(), tc.position) << tc.transform;
        // Only z is compared, with a tolerance, because z is the one axis the cases turn about.
        EXPECT_NEAR(t.LocalEulerAngles().z, tc.euler.z, 1e-3) << tc.transform;
        EXPECT_EQ(t.LocalScale(), tc.scale) << tc.transform;
        if (*tc.warning)
            EXPECT_TRUE(log().Contains(engine::LogType::Warning, tc.warning)) << tc.transform;
        else
            EXPECT_EQ(log().Count(engine::LogType::Warning), 0) << tc.transform;
    }
}

// The text gives the position and size ahead of the anchors and pivot, yet all five must read back
// as written, so the result may not hang on the order of members in the file.
TEST_F(SceneReferences, RectMembersSetAnchorsBeforeThePosition) {
    engine::Scene scene = Load(R"({"objects":[{"name":"R","rectTransform":{
        "anchoredPosition":[10,20],"sizeDelta":[30,40],"anchorMin":[0.5,0.5],"anchorMax":[0.5,0.5],"pivot":[0,1]}}]})");
    auto* r = scene.GetRootObjects().at(0)->GetRectTransform();
    // Fatal on purpose: the lines below dereference the pointer.
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->AnchorMin(), engine::Vector2(0.5f, 0.5f));
    EXPECT_EQ(r->AnchorMax(), engine::Vector2(0.5f, 0.5f));
    EXPECT_EQ(r->Pivot(), engine::Vector2(0, 1));
    EXPECT_EQ(r->AnchoredPosition(), engine::Vector2(10, 20));
    EXPECT_EQ(r->SizeDelta(), engine::Vector2(30, 40));
}

TEST_F(SceneReferences, FilesAreReadWhole) {
    const auto big = TempDir() / "Big.scene.json";
    std::string objects;
    // The comma goes before every object but the first, since i is 0 there, which keeps the list
    // valid JSON.
    for (int i = 0; i < 2000; ++i)
        objects += std::string(i ? "," : "") + R"({"name":"O)" + std::to_string(i) + R"("})";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before LoadSceneFile opens it.
    std::ofstream(big) << R"({"objects":[)" << objects << "]}";
    const auto empty = TempDir() / "Empty.scene.json";
    // Writing nothing still creates the file, so this case differs from the missing one below: the
    // file exists but has no content.
    std::ofstream(empty) << "";

    engine::Scene scene = engine::SceneManager::CreateScene("Files");
    engine::SceneManager::SetActiveScene(scene);
    EXPECT_TRUE(engine::data::LoadSceneFile(big.string(), scene));
    EXPECT_EQ(scene.RootCount(), 2000);
    // Both failures return false and log an error that names the file, and the caller sees no
    // exception. Only the missing file is checked for the words "cannot be read".
    EXPECT_FALSE(engine::data::LoadSceneFile(empty.string(), scene));
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "Empty.scene.json"));
    EXPECT_FALSE(engine::data::LoadSceneFile((TempDir() / "Missing.scene.json").string(), scene));
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "Missing.scene.json' cannot be read"));
}

}  // namespace
}  // namespace datatest
