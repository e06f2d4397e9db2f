// Object paths in scene files: which object a path names when names repeat,
// and records with more fields than a reader keeps at hand.
#include <gtest/gtest.h>

#include "data_fixture.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/data/scene_file.h"

namespace datatest {
namespace {

struct Linker : engine::Behaviour {
    engine::Ref<engine::SceneObject> to;
    void Fields(engine::FieldVisitor& v) override { v("to", to); }
};
ENGINE_COMPONENT(Linker, "loadtest::Linker");

// Forty declared fields f0 .. f39.
struct Wide : engine::Behaviour {
    int values[40] = {};
    void Fields(engine::FieldVisitor& v) override {
        static const std::string* names = [] {
            static std::string n[40];
            for (int i = 0; i < 40; ++i) n[i] = "f" + std::to_string(i);
            return n;
        }();
        for (int i = 0; i < 40; ++i) v(names[i], values[i]);
    }
};
ENGINE_COMPONENT(Wide, "loadtest::Wide");

class SceneReferences : public DataTest {
protected:
    engine::Scene Load(const std::string& text) {
        engine::Scene scene = engine::SceneManager::CreateScene("Refs");
        engine::SceneManager::SetActiveScene(scene);
        EXPECT_TRUE(engine::data::LoadSceneText(text, "Refs", scene));
        return scene;
    }
    // The root's linker target, as the path of names it was found under ("" when unset).
    static std::string Target(engine::Scene& scene, const std::string& root) {
        for (auto& r : scene.GetRootObjects())
            if (r->Name() == root) {
                auto link = r->GetComponent<Linker>();
                if (!link->to.IsSet()) return "";
                std::string tag = link->to->Tag();
                return link->to->Path() + (tag == "Untagged" ? "" : "#" + tag);
            }
        return "no root";
    }
};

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
    std::string objects = R"({"name":"Twin","tag":"First","children":[
        {"name":"Kid","tag":"K1","children":[{"name":"Leaf","tag":"L1"},{"name":"Leaf","tag":"L2"}]},
        {"name":"Kid","tag":"K2","children":[{"name":"Other"}]}]},
      {"name":"Twin","tag":"Second","children":[{"name":"Spare"}]})";
    for (size_t i = 0; i < std::size(cases); ++i)
        objects += R"(,{"name":"Link)" + std::to_string(i) +
                   R"(","components":[{"type":"loadtest::Linker","fields":{"to":")" + cases[i].path + R"("}}]})";
    engine::Scene scene = Load(R"({"objects":[)" + objects + "]}");
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Target(scene, "Link" + std::to_string(i)), cases[i].expected) << cases[i].path;
        if (*cases[i].expected == 0)
            EXPECT_TRUE(log().Contains(engine::LogType::Warning, "reference '" + std::string(cases[i].path) +
                                                                      "' names no object"))
                << cases[i].path;
    }
}

TEST_F(SceneReferences, WideRecordsReadEveryFieldAndReportOnlyUnknownOnes) {
    engine::Scene scene = Load(R"({"objects":[{"name":"W","components":[{"type":"loadtest::Wide",
        "fields":{"f0":1,"f31":2,"f32":3,"f39":4,"f40":5}}]}]})");
    auto wide = scene.GetRootObjects().at(0)->GetComponent<Wide>();
    EXPECT_EQ(wide->values[0], 1);
    EXPECT_EQ(wide->values[31], 2);
    EXPECT_EQ(wide->values[32], 3);
    EXPECT_EQ(wide->values[39], 4);
    EXPECT_TRUE(log().Contains(engine::LogType::Warning, "field 'f40': unknown field"));
    for (const char* known : {"'f0'", "'f31'", "'f32'", "'f39'"})
        EXPECT_FALSE(log().Contains(engine::LogType::Warning, std::string("field ") + known)) << known;
}

}  // namespace
}  // namespace datatest
