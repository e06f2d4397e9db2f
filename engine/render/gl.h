#pragma once
// Immediate-mode drawing into the current render target (the active render
// texture, else the screen target). Vertices go through the modelview and
// projection matrices to clip space (-1..1), then to target pixels; primitives
// are drawn at End with the material pass set by Material::SetPass (plain
// vertex colour when none was set).
#include "engine/math/color.h"
#include "engine/math/matrix.h"
#include "engine/math/vector.h"

namespace engine {
struct MaterialPass;
}

namespace engine::gl {

enum class Mode { Quads, Triangles, Lines };
inline constexpr Mode Quads = Mode::Quads;
inline constexpr Mode Triangles = Mode::Triangles;
inline constexpr Mode Lines = Mode::Lines;

// Saves / restores both matrices.
void PushMatrix();
void PopMatrix();
// Projection 0..1 in x and y, modelview identity.
void LoadOrtho();
// Projection in pixels of the current target, modelview identity.
void LoadPixelMatrix();
void LoadIdentity();
void MultMatrix(const Matrix4x4& matrix);
void LoadProjectionMatrix(const Matrix4x4& matrix);
Matrix4x4 Modelview();
Matrix4x4 Projection();

void Begin(Mode mode);
void Color(const engine::Color& color);
void TexCoord2(float u, float v);
void TexCoord(const Vector3& uv);
void Vertex3(float x, float y, float z);
void Vertex(const Vector3& position);
void End();

// Depth is not kept, so only the colour part does anything.
void Clear(bool clearDepth, bool clearColor, const engine::Color& background, float depth = 1.0f);

// Engine-internal: Material::SetPass.
void SetPass(const MaterialPass& pass);

}  // namespace engine::gl
