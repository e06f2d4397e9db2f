#pragma once
// Materials: a shader name and named properties. The built-in shaders are
// those the software renderer knows; any other name is kept and drawn as
// "Sprites/Default". Unknown property names are stored and readable but
// change nothing.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/raster.h"

namespace engine {

class Texture;

namespace shaders {
inline constexpr std::string_view kSpritesDefault = "Sprites/Default";
inline constexpr std::string_view kSpritesMasked = "Sprites/Masked";
inline constexpr std::string_view kSpritesBrush = "Sprites/Brush";
inline constexpr std::string_view kUiDefault = "UI/Default";
inline constexpr std::string_view kParticlesDefault = "Particles/Default";
inline constexpr std::string_view kVectorDefault = "Vector/Default";
}  // namespace shaders

class Material : public Object {
public:
    explicit Material(std::string shader = std::string(shaders::kSpritesDefault));
    // An independent copy: shader, name and every property.
    Material(const Material& source);

    const std::string& Shader() const { return m_Shader; }
    void SetShader(std::string shader);
    static const std::vector<std::string>& BuiltInShaders();
    static bool IsBuiltInShader(std::string_view shader);

    // "_Color" and "_MainTex".
    engine::Color Color() const { return GetColor("_Color"); }
    void SetColor(const engine::Color& color) { SetColor("_Color", color); }
    Ref<Texture> MainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(Ref<Texture> texture) { SetTexture("_MainTex", std::move(texture)); }

    void SetColor(const std::string& name, const engine::Color& color);
    // Clear (0, 0, 0, 0) when absent; likewise 0 and an unset texture below.
    engine::Color GetColor(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetInt(const std::string& name, int value) { SetFloat(name, static_cast<float>(value)); }
    int GetInt(const std::string& name) const { return static_cast<int>(GetFloat(name)); }
    void SetVector(const std::string& name, const Vector4& value);
    Vector4 GetVector(const std::string& name) const;
    void SetTexture(const std::string& name, Ref<Texture> texture);
    Ref<Texture> GetTexture(const std::string& name) const;
    // Declared by the shader, or set on this material.
    bool HasProperty(const std::string& name) const;

    int PassCount() const { return 1; }
    // Makes this material (as it is now) the one gl:: draws with. False and an
    // error for a pass that does not exist.
    bool SetPass(int pass) const;

private:
    std::string m_Shader;
    std::map<std::string, engine::Color, std::less<>> m_Colors;
    std::map<std::string, float, std::less<>> m_Floats;
    std::map<std::string, Vector4, std::less<>> m_Vectors;
    std::map<std::string, Ref<Texture>, std::less<>> m_Textures;
};

// A material's state as SetPass saw it; textures are resolved to pixels only
// when a draw starts, so later changes to a texture are drawn as they are.
struct MaterialPass {
    raster::Shade shade = raster::Shade::Tinted;
    engine::Color tint = engine::Color::White();  // multiplies the vertex colour
    Ref<Texture> mainTexture;
    Ref<Texture> maskTexture;
    bool maskErase = false;

    static MaterialPass From(const Material& material);
    raster::Paint Paint() const;
};

}  // namespace engine
