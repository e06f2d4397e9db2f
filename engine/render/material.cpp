/*
 * Stores a material's values in one map per value type and turns them into what the rasterizer
 * needs. Setters write straight into the maps, while getters fall back to a neutral value for a
 * missing name. At draw time MaterialPass::From reads the maps into a snapshot, and Paint then
 * asks its textures for their pixels. The constructor and SetShader both fill in defaults, because
 * the neutral zero of a missing "_Color" or "_Alpha" would make the tint transparent.
 */
#include "engine/render/material.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/render/gl.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

// Overwrites without checking, so it suits only a new material; SetShader adds just the missing
// entries instead.
void SetDefaults(std::string_view shader, Material& m) {
    m.SetColor("_Color", engine::Color::White());
    if (shader == shaders::kSpritesMasked) {
        m.SetFloat("_Alpha", 1.0f);
        m.SetFloat("_Mode", 0.0f);
    }
}

// Properties each built-in shader declares (beyond "_Color").
bool Declares(std::string_view shader, std::string_view name) {
    if (name == "_Color" || name == "_MainTex") return true;
    if (shader == shaders::kSpritesMasked) return name == "_Alpha" || name == "_Mode" || name == "_MaskTex";
    return false;
}

// Returns a pointer into the map, or null when the name is absent. The maps use std::less<>, so
// find takes the string_view without building a string.
template <class Map>
auto Lookup(const Map& map, std::string_view name) -> decltype(&map.begin()->second) {
    auto it = map.find(name);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace

Material::Material(std::string shader) : m_Shader(std::move(shader)) {
    SetDefaults(m_Shader, *this);
}

// The Object base is default-constructed, not copied, so the name has to be carried over in the
// body.
Material::Material(const Material& source)
    : Object(),
      m_Shader(source.m_Shader),
      m_Colors(source.m_Colors),
      m_Floats(source.m_Floats),
      m_Vectors(source.m_Vectors),
      m_Textures(source.m_Textures) {
    SetName(source.Name());
}

// Values already set survive the change, including those the new shader does not use. "_Alpha"
// must exist for the masked shader: a missing float reads as 0, and From would multiply the tint's
// alpha by it.
void Material::SetShader(std::string shader) {
    m_Shader = std::move(shader);
    if (!m_Colors.contains("_Color")) SetColor("_Color", engine::Color::White());
    if (m_Shader == shaders::kSpritesMasked) {
        if (!m_Floats.contains("_Alpha")) SetFloat("_Alpha", 1.0f);
        if (!m_Floats.contains("_Mode")) SetFloat("_Mode", 0.0f);
    }
}

const std::vector<std::string>& Material::BuiltInShaders() {
    static const std::vector<std::string> names = {
        std::string(shaders::kSpritesDefault),   std::string(shaders::kSpritesMasked),
        std::string(shaders::kSpritesBrush),     std::string(shaders::kUiDefault),
        std::string(shaders::kParticlesDefault), std::string(shaders::kVectorDefault)};
    return names;
}

bool Material::IsBuiltInShader(std::string_view shader) {
    const auto& names = BuiltInShaders();
    return std::find(names.begin(), names.end(), shader) != names.end();
}

void Material::SetColor(const std::string& name, const engine::Color& color) {
    m_Colors[name] = color;
}

engine::Color Material::GetColor(const std::string& name) const {
    const engine::Color* c = Lookup(m_Colors, name);
    return c ? *c : engine::Color::Clear();
}

void Material::SetFloat(const std::string& name, float value) {
    m_Floats[name] = value;
}

float Material::GetFloat(const std::string& name) const {
    const float* f = Lookup(m_Floats, name);
    return f ? *f : 0.0f;
}

void Material::SetVector(const std::string& name, const Vector4& value) {
    m_Vectors[name] = value;
}

Vector4 Material::GetVector(const std::string& name) const {
    const Vector4* v = Lookup(m_Vectors, name);
    return v ? *v : Vector4{};
}

void Material::SetTexture(const std::string& name, Ref<Texture> texture) {
    m_Textures[name] = std::move(texture);
}

Ref<Texture> Material::GetTexture(const std::string& name) const {
    const Ref<Texture>* t = Lookup(m_Textures, name);
    return t ? *t : Ref<Texture>();
}

// A declared name counts even if it was never set, so "_MainTex" is reported while GetTexture
// still returns an unset Ref.
bool Material::HasProperty(const std::string& name) const {
    return Declares(m_Shader, name) || m_Colors.contains(name) || m_Floats.contains(name) ||
           m_Vectors.contains(name) || m_Textures.contains(name);
}

bool Material::SetPass(int pass) const {
    if (pass < 0 || pass >= PassCount()) {
        Log::Error("Material.SetPass: '" + Name() + "' (" + m_Shader + ") has no pass " +
                   std::to_string(pass));
        return false;
    }
    gl::SetPass(MaterialPass::From(*this));
    return true;
}

MaterialPass MaterialPass::From(const Material& material) {
    MaterialPass pass;
    const std::string& shader = material.Shader();
    pass.tint = material.GetColor("_Color");
    pass.mainTexture = material.GetTexture("_MainTex");
    // Shader names not matched here keep the default Shade::Tinted.
    if (shader == shaders::kSpritesBrush) {
        pass.shade = raster::Shade::AlphaBrush;
    } else if (shader == shaders::kSpritesMasked) {
        pass.shade = raster::Shade::Masked;
        pass.maskTexture = material.GetTexture("_MaskTex");
        pass.maskErase = material.GetFloat("_Mode") >= 0.5f;
        // The two opacities multiply: a "_Color" alpha of 0.5 with "_Alpha" 0.5 gives 0.25.
        pass.tint.a *= material.GetFloat("_Alpha");
    }
    return pass;
}

// The tint is not part of the Paint, so the caller has to multiply it into the vertex colours
// itself.
raster::Paint MaterialPass::Paint() const {
    raster::Paint paint;
    paint.shade = shade;
    if (mainTexture) paint.texture = mainTexture->View();
    if (maskTexture) paint.mask = maskTexture->View();
    paint.maskErase = maskErase;
    return paint;
}

}  // namespace engine
