// Sprite assets under Resources: PNG and JPEG pictures, with an optional
// "<file>.meta" JSON next to them ({"rect": [x, y, w, h], "pivot": [0.5, 0.5],
// "pixelsPerUnit": 100, "readable": true, "filterMode": "Bilinear"}), and
// vector sprites ("*.vector.json").
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/render/vector_sprite.h"
#include "engine/resources/resources.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// False only when the file cannot be opened. An empty file gives true and no bytes, which leaves
// the decision to the decoder.
bool ReadBytes(const fs::path& file, std::vector<std::uint8_t>& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Keeps what follows the last slash, so "ui/icons/star" gives "star"; a path without a slash comes
// back whole. An extension would not be removed.
std::string StemOf(const std::string& resourcePath) {
    const auto slash = resourcePath.rfind('/');
    return slash == std::string::npos ? resourcePath : resourcePath.substr(slash + 1);
}

// Missing art: a box in the name's colour; renderers write the name over it at screen
// resolution, so a screen of placeholders still says what is where.
std::shared_ptr<Object> Placeholder(const std::string& name) {
    return Sprite::CreatePlaceholder(name).Shared();
}

// The initial values are the defaults for keys the meta file leaves out. hasRect is separate
// because the default rect is the whole picture, whose size is not known here.
struct Meta {
    bool hasRect = false;
    Rect rect;
    Vector2 pivot{0.5f, 0.5f};
    float ppu = 100;
    bool readable = true;
    FilterMode filter = FilterMode::Bilinear;
};

// Each key is read on its own: one that is missing or has the wrong type keeps its default and
// does not affect the others.
Meta ReadMeta(const fs::path& image, const std::string& path) {
    Meta m;
    fs::path file = image;
    // Appends to the full file name, so "star.png" looks for "star.png.meta". Replacing the
    // extension would make star.png and star.jpg share one meta file.
    file += ".meta";
    std::ifstream in(file, std::ios::binary);
    // Having no meta file is normal, so this gives the defaults without a warning.
    if (!in) return m;
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::exception& e) {
        Log::Warning("Sprite '" + path + "': unreadable meta file, defaults used: " + e.what());
        return m;
    }
    if (!doc.is_object()) return m;
    // Demands exactly n numbers. A wrong element stops the copy partway and leaves out partly
    // filled, so the callers use the array only when this returns true.
    auto floats = [&](const char* key, std::size_t n, float* out) {
        if (!doc.contains(key) || !doc[key].is_array() || doc[key].size() != n) return false;
        for (std::size_t i = 0; i < n; ++i) {
            if (!doc[key][i].is_number()) return false;
            out[i] = doc[key][i].get<float>();
        }
        return true;
    };
    float r[4];
    if (floats("rect", 4, r)) {
        m.hasRect = true;
        m.rect = Rect(r[0], r[1], r[2], r[3]);
    }
    float p[2];
    if (floats("pivot", 2, p)) m.pivot = {p[0], p[1]};
    if (doc.contains("pixelsPerUnit") && doc["pixelsPerUnit"].is_number()) {
        const float v = doc["pixelsPerUnit"].get<float>();
        // Checked here because Sprite::Create throws for zero or a negative value, and a mistake
        // in a meta file should cost only the setting.
        if (v > 0)
            m.ppu = v;
        else
            Log::Warning("Sprite '" + path + "': pixelsPerUnit must be positive, 100 used");
    }
    if (doc.contains("readable") && doc["readable"].is_boolean()) m.readable = doc["readable"].get<bool>();
    if (doc.contains("filterMode") && doc["filterMode"].is_string()) {
        // The match is case-sensitive, and a name other than these two leaves the filter at
        // Bilinear.
        const std::string f = doc["filterMode"].get<std::string>();
        if (f == "Point")
            m.filter = FilterMode::Point;
        else if (f == "Trilinear")
            m.filter = FilterMode::Trilinear;
    }
    return m;
}

// An unreadable or undecodable file is logged and gives a placeholder instead of null, so the
// caller still gets a sprite to draw.
std::shared_ptr<Object> LoadPicture(const fs::path& file, const std::string& path) {
    const std::string name = StemOf(path);
    std::vector<std::uint8_t> bytes;
    if (!ReadBytes(file, bytes)) {
        Log::Error("Sprite '" + path + "' cannot be read from " + file.string());
        return Placeholder(name);
    }
    auto texture = std::make_shared<Texture2D>(1, 1);
    texture->SetName(name);
    if (!texture->LoadImage(bytes)) {
        Log::Error("Sprite '" + path + "': " + file.string() + " is no picture; a placeholder stands in");
        return Placeholder(name);
    }
    const Meta meta = ReadMeta(file, path);
    texture->SetFilterMode(meta.filter);
    texture->SetWrapMode(TextureWrapMode::Clamp);
    Rect rect(0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height()));
    if (meta.hasRect) {
        const Rect& r = meta.rect;
        // Tested before Sprite::Create, which would throw. There is no rounding slack here, so a
        // rect that passes also passes there. On a 64 by 64 picture, [32, 0, 40, 64] ends at 72
        // and is refused.
        if (r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && r.x + r.width <= rect.width &&
            r.y + r.height <= rect.height) {
            rect = r;
        } else {
            Log::Warning("Sprite '" + path +
                         "': the meta rect lies outside the picture; the whole picture is used");
        }
    }
    Ref<Sprite> sprite = Sprite::Create(Ref<Texture2D>(texture), rect, meta.pivot, meta.ppu);
    sprite->SetName(name);
    texture->SetReadable(meta.readable);
    return sprite.Shared();
}

// Unlike LoadPicture, this returns null when the file cannot be opened, with no placeholder.
std::shared_ptr<Object> LoadVector(const fs::path& file, const std::string& path) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("Vector sprite '" + path + "' cannot be read from " + file.string());
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    return VectorSprite::Parse(text.str(), StemOf(path), "'" + path + "'");
}

// Load<Texture2D> of a picture: the texture of its sprite. A placeholder stands
// for a picture that did not decode, which gives no texture.
std::shared_ptr<Object> TextureOfSprite(const std::shared_ptr<Object>& asset) {
    auto sprite = std::dynamic_pointer_cast<Sprite>(asset);
    // The cast gives null for an asset that is not a sprite. Vector sprites are turned away as
    // well, since they are filled shapes and not texture art.
    if (!sprite || sprite->IsPlaceholder() || sprite->IsVector()) return nullptr;
    return sprite->GetTexture().Shared();
}

// Missing sprite art referenced from data: a placeholder named after the file stem.
std::shared_ptr<Object> MissingSprite(const std::string& path) {
    // An empty path means that nothing was referenced, so no box is made for it; "art/hero" gives
    // a box named "hero".
    if (path.empty()) return nullptr;
    return Placeholder(StemOf(path));
}

// The value is of no interest: initialising it runs the registrations during static
// initialisation, so the Register functions must already work at that stage. In a static library,
// a linker may drop an object file that nothing refers to, and these registrations would go with
// it.
const int kLoaders = [] {
    for (const char* ext : {".png", ".jpg", ".jpeg"}) Resources::RegisterLoader(ext, &LoadPicture);
    Resources::RegisterLoader(".vector.json", &LoadVector);
    Resources::RegisterSubAsset(typeid(Texture2D), &TextureOfSprite);
    // typeid tells the base class from Texture2D, so a request for plain Texture has its own entry
    // with the same function.
    Resources::RegisterSubAsset(typeid(Texture), &TextureOfSprite);
    Resources::RegisterStandIn(&MissingSprite);
    return 0;
}();

}  // namespace
}  // namespace engine
