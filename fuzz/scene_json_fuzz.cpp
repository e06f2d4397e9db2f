// Scene and template files as the build ships them (or a broken disk leaves
// them): each input is built as a scene into a scratch scene and as a
// template; whatever is built is destroyed again before the next input.
#include <nlohmann/json.hpp>

#include "engine/core/scene_object.h"
#include "engine/data/object_builder.h"
#include "engine/data/scene_file.h"
#include "engine/resources/assets.h"
#include "engine/scene/scene.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Run();
    static engine::Scene scratch = [] {
        engine::Scene scene = engine::SceneManager::CreateScene("Fuzz");
        engine::SceneManager::SetActiveScene(scene);
        return scene;
    }();
    const std::string text(fuzz::Text(data, size));
    engine::data::LoadSceneText(text, "fuzz", scratch);
    for (auto& root : scratch.GetRootObjects()) engine::DestroyImmediate(*root);
    auto doc = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!doc.is_discarded()) engine::data::BuildTemplate(doc, "fuzz");
    return 0;
}
