#pragma once
// CPU render targets. Pixels are allocated on Create (or on first use) and
// start transparent black; there is no depth buffer, the depth bit count is
// only recorded.
#include <vector>

#include "engine/core/object.h"
#include "engine/reflect/enum_info.h"
#include "engine/render/texture.h"

namespace engine {

ENGINE_ENUM(RenderTextureFormat, (ARGB32, 0), (Default, 7))

class RenderTexture : public Texture {
public:
    // Sizes 1..Texture2D::kMaxSize, else ArgumentOutOfRangeException.
    RenderTexture(int width, int height, int depthBits,
                  RenderTextureFormat format = RenderTextureFormat::Default);
    // Same size, depth and format; pixels are not copied.
    RenderTexture(const RenderTexture& source);

    int Width() const override { return m_Width; }
    int Height() const override { return m_Height; }
    int Depth() const { return m_Depth; }
    RenderTextureFormat Format() const { return m_Format; }

    bool Create();
    void Release();
    bool IsCreated() const { return !m_Pixels.empty(); }

    raster::TextureView View() const override;
    // Creates the pixels when needed. Taking it counts as a change of the pixels.
    raster::Surface Surface();

    // A pooled texture of that description, reused after ReleaseTemporary.
    static Ref<RenderTexture> GetTemporary(int width, int height, int depthBits = 0,
                                           RenderTextureFormat format = RenderTextureFormat::Default);
    static void ReleaseTemporary(const Ref<RenderTexture>& texture);

    // The target of gl:: drawing and ReadPixels; unset means the screen.
    static Ref<RenderTexture> Active();
    static void SetActive(Ref<RenderTexture> texture);
    // The screen image, set by whoever composes the screen (none headless).
    static Ref<RenderTexture> ScreenTarget();
    static void SetScreenTarget(Ref<RenderTexture> texture);
    // Active(), or the screen target when no render texture is active.
    static Ref<RenderTexture> CurrentTarget();

private:
    int m_Width;
    int m_Height;
    int m_Depth;
    RenderTextureFormat m_Format;
    std::vector<Color32> m_Pixels;
    std::uint64_t m_Content = NextContentStamp();
};

}  // namespace engine
