/*
 * Holds images drawn on the CPU, a pool of temporary ones, and the references to the active and
 * screen targets. Pool and references sit in one static that the reset hook replaces with an empty
 * one. Writers go through Surface(), which allocates the pixels when needed and takes a new
 * content stamp; readers go through View(), which carries that stamp so a change can be noticed.
 */
#include "engine/render/render_texture.h"

#include <algorithm>
#include <string>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"

namespace engine {
namespace {

struct PoolEntry {
    std::shared_ptr<RenderTexture> texture;
    bool inUse = false;
};

struct RenderTargets {
    Ref<RenderTexture> active;
    Ref<RenderTexture> screen;
    std::vector<PoolEntry> pool;
};

// A function-local static is built on first call, so static initialisers in other files can use it
// in any order.
RenderTargets& Targets() {
    static RenderTargets targets;
    return targets;
}

ENGINE_STATIC_RESET([] { Targets() = RenderTargets{}; });

void CheckSize(int width, int height) {
    if (width < 1 || height < 1 || width > Texture2D::kMaxSize || height > Texture2D::kMaxSize)
        throw ArgumentOutOfRangeException("RenderTexture size " + std::to_string(width) + "x" +
                                          std::to_string(height) + " is out of range");
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : m_Width(width), m_Height(height), m_Depth(depthBits), m_Format(format) {
    CheckSize(width, height);
}

// m_Pixels starts empty and m_Content takes a fresh stamp from its initialiser, so the copy does
// not pass for the source's content.
RenderTexture::RenderTexture(const RenderTexture& source)
    : Texture(),
      m_Width(source.m_Width),
      m_Height(source.m_Height),
      m_Depth(source.m_Depth),
      m_Format(source.m_Format) {
    m_FilterMode = source.m_FilterMode;
    m_WrapMode = source.m_WrapMode;
}

bool RenderTexture::Create() {
    // Widening before the multiply keeps the count from being computed in int. A second call keeps
    // the existing pixels.
    if (m_Pixels.empty()) m_Pixels.assign(static_cast<std::size_t>(m_Width) * m_Height, Color32{});
    return true;
}

void RenderTexture::Release() {
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<Color32>().swap(m_Pixels);
    m_Content = NextContentStamp();
}

raster::TextureView RenderTexture::View() const {
    if (m_Pixels.empty()) return {};
    raster::TextureView view{m_Pixels.data(), m_Width, m_Height, SamplingOf(m_FilterMode), WrapOf(m_WrapMode)};
    view.stamp = m_Content;
    return view;
}

raster::Surface RenderTexture::Surface() {
    Create();
    m_Content = NextContentStamp();
    return raster::Surface{m_Pixels.data(), m_Width, m_Height};
}

Ref<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBits,
                                               RenderTextureFormat format) {
    CheckSize(width, height);
    for (PoolEntry& entry : Targets().pool) {
        const RenderTexture& t = *entry.texture;
        // Only an exact match is reused: a free 256x256 entry with depth 0 does not serve a
        // request for depth 24. The pixels are not cleared on reuse.
        if (!entry.inUse && !t.IsDestroyed() && t.m_Width == width && t.m_Height == height &&
            t.m_Depth == depthBits && t.m_Format == format) {
            entry.inUse = true;
            return Ref<RenderTexture>(entry.texture);
        }
    }
    auto texture = std::make_shared<RenderTexture>(width, height, depthBits, format);
    texture->SetName("TempBuffer " + std::to_string(Targets().pool.size() + 1));
    texture->Create();
    Targets().pool.push_back(PoolEntry{texture, true});
    return Ref<RenderTexture>(texture);
}

void RenderTexture::ReleaseTemporary(const Ref<RenderTexture>& texture) {
    if (!texture.IsSet()) return;
    for (PoolEntry& entry : Targets().pool) {
        // Matched by address; the entry stays in the pool and only its flag changes.
        if (entry.texture.get() == texture.Get()) {
            entry.inUse = false;
            return;
        }
    }
    Log::Error("RenderTexture.ReleaseTemporary: '" + texture.Get()->Name() +
               "' is not a temporary render texture");
}

Ref<RenderTexture> RenderTexture::Active() {
    // Set yet testing false means the object was destroyed; dropping it gives callers an unset
    // reference, which stands for the screen.
    if (Targets().active.IsSet() && !Targets().active) Targets().active.Reset();
    return Targets().active;
}

void RenderTexture::SetActive(Ref<RenderTexture> texture) {
    Targets().active = std::move(texture);
}

Ref<RenderTexture> RenderTexture::ScreenTarget() {
    return Targets().screen;
}

void RenderTexture::SetScreenTarget(Ref<RenderTexture> texture) {
    Targets().screen = std::move(texture);
}

Ref<RenderTexture> RenderTexture::CurrentTarget() {
    Ref<RenderTexture> active = Active();
    if (active) return active;
    return Targets().screen ? Targets().screen : Ref<RenderTexture>();
}

}  // namespace engine
