// Physics materials as data files: "<path>.physicsMaterial2D.json" holds
// {"friction": f, "bounciness": b}; a missing member keeps its default.
#include "engine/physics2d/material.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/base/log.h"
#include "engine/formats/json_record.h"
#include "engine/resources/resources.h"

namespace engine::physics2d {
namespace {

// Returns null after logging when the file cannot be opened or parsed, so a half-filled material
// never reaches the caller.
std::shared_ptr<Object> LoadMaterialFile(const std::filesystem::path& file, const std::string& path) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("Physics material '" + path + "' cannot be read");
        return nullptr;
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto material = std::make_shared<Material>();
    // The name is the last part of the resource path: "props/ice" gives "ice".
    material->SetName(std::filesystem::path(path).filename().string());
    try {
        // Members absent from the text keep the values set at construction.
        json::FromJson(text, *material);
    } catch (const std::exception& e) {
        Log::Error("Physics material '" + path + "' refused: " + e.what());
        return nullptr;
    }
    return material;
}

}  // namespace

ENGINE_RESOURCE_LOADER(".physicsMaterial2D.json", &LoadMaterialFile);

}  // namespace engine::physics2d
