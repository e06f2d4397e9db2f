/*
 * Turns a scene's JSON text into objects: the file is read whole, parsed and reduced to one array,
 * whose entries go in order through a single ObjectBuilder. References are resolved in a second
 * pass, once every entry has been built. Input rejected before building starts gives false and
 * creates nothing; after that the result is true, whatever the builder met.
 */
#include "engine/data/scene_file.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/data/object_builder.h"
#include "engine/scene/scene.h"

namespace engine::data {

using Json = nlohmann::ordered_json;

namespace {

// One read into a string of the file's size (no growing copies through a string stream).
bool ReadFile(const std::string& path, std::string& out) {
    // Opening at the end makes tellg return the byte size, and binary mode keeps that equal to the
    // bytes read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    // An empty file succeeds here with empty text, which ParseJson then rejects.
    if (size > 0 && !in.read(out.data(), size)) return false;
    return true;
}

bool ParseJson(const std::string& text, const std::string& label, Json& out) {
    try {
        out = Json::parse(text);
        return true;
    } catch (const nlohmann::json::exception& e) {
        Log::Error(label + ": " + e.what());
        return false;
    }
}

}  // namespace

bool LoadSceneText(const std::string& text, const std::string& label, Scene& scene) {
    Json doc;
    if (!ParseJson(text, label, doc)) return false;
    const Json* objects = nullptr;
    if (doc.is_array()) {
        objects = &doc;
    } else if (doc.is_object()) {
        for (const auto& item : doc.items()) {
            if (item.key() == "objects")
                objects = &item.value();
            else
                Log::Warning(label + ": unknown key '" + item.key() + "'");
        }
    }
    // Catches a scalar document, an object without "objects", and "objects" holding something
    // other than an array.
    if (!objects || !objects->is_array()) {
        Log::Error(label + ": a scene file is a JSON object with an \"objects\" array");
        return false;
    }
    // Declared before the first object is created and alive until return, so it also spans
    // ResolveReferences.
    HookDeferral defer;
    bool checkedScene = false;
    ObjectBuilder builder(label, [&](const std::string& name) -> std::shared_ptr<SceneObject> {
        Ref<SceneObject> o = SceneObject::Create(name);
        if (!checkedScene) {
            checkedScene = true;
            // Create is not told the scene, so the first object is compared with it; a mismatch is
            // logged and building goes on.
            if (!(o->GetScene() == scene))
                Log::Error(label + ": objects are not created in scene '" + scene.Name() + "'");
        }
        return o.Shared();
    });
    for (const Json& object : *objects) builder.Build(object);
    builder.ResolveReferences();
    return true;
}

bool LoadSceneFile(const std::string& filePath, Scene& scene) {
    std::string text;
    if (!ReadFile(filePath, text)) {
        Log::Error("Scene file '" + filePath + "' cannot be read");
        return false;
    }
    return LoadSceneText(text, "Scene file '" + filePath + "'", scene);
}

}  // namespace engine::data
