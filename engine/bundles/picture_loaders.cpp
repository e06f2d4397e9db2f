// Sprite and template assets of bundles. Sprites are PNG or JPEG bytes; the
// index entry may carry "pivot" [x, y] (0..1, default centre) and
// "pixelsPerUnit" (default 100). Templates are template files as under Resources.
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/bundles/asset_loader.h"
#include "engine/data/object_builder.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/resources/assets.h"

namespace engine::bundles {
namespace {

std::shared_ptr<Object> DecodeSprite(const AssetSource& source) {
    const std::string label = "Bundle sprite '" + source.name + "'";
    auto texture = std::make_shared<Texture2D>(1, 1);
    texture->SetName(source.name);
    if (!texture->LoadImage(source.bytes)) {
        Log::Error(label + ": " + source.path + " is no picture");
        return nullptr;
    }
    Vector2 pivot(0.5f, 0.5f);
    float ppu = 100.0f;
    // Parse exceptions are off, so an entry that is no JSON gives a discarded value. That is not
    // an object, and the defaults above stay.
    const auto entry = nlohmann::json::parse(source.entryJson, nullptr, false);
    if (entry.is_object()) {
        // The pivot counts only as an array of exactly two numbers; [0.5] or ["0", "1"] leaves the
        // centre.
        if (auto p = entry.find("pivot");
            p != entry.end() && p->is_array() && p->size() == 2 && (*p)[0].is_number() && (*p)[1].is_number())
            pivot = Vector2((*p)[0].get<float>(), (*p)[1].get<float>());
        // Only a number above zero replaces the default, so 0 or -5 still gives 100.
        if (auto u = entry.find("pixelsPerUnit"); u != entry.end() && u->is_number() && u->get<float>() > 0)
            ppu = u->get<float>();
    }
    texture->SetWrapMode(TextureWrapMode::Clamp);
    // Read after LoadImage, so the rect spans the texture as the picture left it, not the 1 by 1
    // it was created with.
    const Rect rect(0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height()));
    Ref<Sprite> sprite = Sprite::Create(Ref<Texture2D>(texture), rect, pivot, ppu);
    sprite->SetName(source.name);
    return sprite.Shared();
}

std::shared_ptr<Object> DecodeTemplate(const AssetSource& source) {
    const std::string label = "Bundle template '" + source.name + "'";
    // ordered_json keeps the members in file order, where the plain json type would sort them by
    // key.
    auto doc = nlohmann::ordered_json::parse(source.bytes.begin(), source.bytes.end(), nullptr, false);
    if (doc.is_discarded()) {
        Log::Error(label + ": " + source.path + " is no JSON");
        return nullptr;
    }
    return data::BuildTemplate(doc, label);
}

// Both registrations run during static initialisation; the constants exist only to trigger them.
const bool s_Sprites = AssetLoaders::Register<Sprite>("sprite", &DecodeSprite);
const bool s_Templates = AssetLoaders::Register<Template>("template", &DecodeTemplate);

}  // namespace
}  // namespace engine::bundles
