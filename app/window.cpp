/*
 * Shows the engine's composed screen in an SDL window and passes SDL's events to the game. Open
 * chooses one of two routes: a streaming texture drawn by an SDL renderer, or, where GL itself
 * draws on the processor, the window's own surface. Present copies the newest composition by that
 * route, flipping the rows, and its result tells the frame pacer whether anything was shown.
 * PumpEvents runs before it in the loop and sets the exposed flag that makes Present draw an
 * unchanged screen again. The handles live in Impl and are released by the destructor, also when
 * Open gives up halfway.
 */
#include "app/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/app.h"
#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/input/input.h"
#include "engine/input/key_code.h"
#include "engine/render/render_texture.h"
#include "engine/render/software_renderer.h"
#include "engine/services/ads.h"

// After a successful Open either texture or direct is set, not both.
struct GameWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    bool vsync = false;
    bool direct = false;  // no renderer: the screen goes straight into the window's surface
    double refreshPeriod = 1.0 / 60.0;
    // The composition the window shows now; a frame that composed nothing new presents nothing.
    long shownCompose = -1;
    bool exposed = true;  // the window needs its pixels again
    std::unique_ptr<InputEvents> input;
};

namespace {

// The GL renderer's own name ("" when the renderer is not a GL one).
std::string GlRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return "";
    if (std::strncmp(info.name, "opengl", 6) != 0) return "";
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    // glGetString needs a current GL context; without one the empty name makes IsSoftwareGl answer
    // false and the renderer is kept.
    if (!getString || !SDL_GL_GetCurrentContext()) return "";
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString(kGlRenderer);
    return name ? reinterpret_cast<const char*>(name) : "";
}

bool IsSoftwareGl(const std::string& name) {
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "Software Renderer", "SWR"})
        if (name.find(software) != std::string::npos) return true;
    return false;
}

// The screen into the window's own surface (no renderer).
bool PresentDirect(SDL_Window* window, const engine::raster::TextureView& view, int w, int h) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return false;
    // The copy is cut to the surface, so a smaller one is not written past its end.
    w = std::min(w, surface->w);
    h = std::min(h, surface->h);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    const Uint32 format = surface->format->format;
    // X11 surfaces are blue-first words: red and blue swap, in a loop the compiler vectorises.
    const bool swapRedBlue = format == SDL_PIXELFORMAT_XRGB8888 || format == SDL_PIXELFORMAT_ARGB8888;
    // Engine rows run bottom first; the window's top first.
    for (int y = 0; y < h; ++y) {
        // With 720 rows, y 0 reads row 719 and y 719 reads row 0.
        const engine::Color32* src = view.pixels + static_cast<size_t>(view.height - 1 - y) * view.width;
        // The pitch is in bytes and may exceed four times the width, so rows are stepped by it.
        auto* dst = static_cast<std::uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
        if (format == SDL_PIXELFORMAT_RGBA32) {
            std::memcpy(dst, src, static_cast<size_t>(w) * 4);
        } else if (swapRedBlue) {
            // A fixed buffer on the stack takes the row in pieces: a width of 1280 is done as 1024
            // and then 256 pixels.
            std::uint32_t row[1024];
            for (int x0 = 0; x0 < w; x0 += 1024) {
                const int n = std::min(1024, w - x0);
                std::memcpy(row, src + x0, static_cast<size_t>(n) * 4);
                for (int x = 0; x < n; ++x) {
                    const std::uint32_t p = row[x];
                    // Alpha and green stay while the other two swap: on a little-endian machine
                    // 0x44332211 becomes 0x44112233.
                    row[x] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
                }
                std::memcpy(dst + static_cast<size_t>(x0) * 4, row, static_cast<size_t>(n) * 4);
            }
        } else {
            // Any other surface format is left to SDL's general conversion, one row at a time.
            SDL_ConvertPixels(w, 1, SDL_PIXELFORMAT_RGBA32, src, w * 4, format, dst, surface->pitch);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return SDL_UpdateWindowSurface(window) == 0;
}

}  // namespace

std::unique_ptr<GameWindow> GameWindow::Open(int width, int height) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        engine::Log::Warning(std::string("tibbystar: no display (") + SDL_GetError() + "); running headless");
        return nullptr;
    }
    // From here on an early return runs the destructor, which frees what was made and calls
    // SDL_Quit.
    std::unique_ptr<GameWindow> w(new GameWindow());
    w->m_Impl = std::make_unique<Impl>();
    auto& m = *w->m_Impl;
    m.width = width;
    m.height = height;
    m.input = std::make_unique<InputEvents>(width, height);
    m.window =
        SDL_CreateWindow("Tibby Star", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (m.window) {
        m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!m.renderer) m.renderer = SDL_CreateRenderer(m.window, -1, 0);
    }
    if (m.renderer) {
        // The screen is composed by the processor already: a GL that draws in software too
        // (no graphics card, a virtual display) only copies it twice more, at several times the
        // cost of composing it. The window's own surface then takes the screen directly.
        if (const std::string gl = GlRendererName(m.renderer); IsSoftwareGl(gl)) {
            // The renderer must go first: SDL does not allow a window surface beside a renderer on
            // the same window.
            SDL_DestroyRenderer(m.renderer);
            m.renderer = nullptr;
            // Set before the surface is first asked for, or SDL may back the surface with a GL
            // texture again.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            if (SDL_GetWindowSurface(m.window)) {
                m.direct = true;
                engine::Log::Info("tibbystar: the display's GL (" + gl +
                                  ") draws in software; the window shows the screen directly");
            } else {
                m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_PRESENTVSYNC);
            }
        }
    }
    SDL_RendererInfo info{};
    // Read back from the renderer, since the fallback may not wait for vsync. On the direct route
    // there is no renderer and vsync stays false, so the clock paces the frames.
    if (m.renderer && SDL_GetRendererInfo(m.renderer, &info) == 0)
        m.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_DisplayMode mode{};
    // A display that reports rate 0 keeps the default of 1/60 s; 144 Hz gives about 6.9 ms.
    if (m.window && SDL_GetWindowDisplayMode(m.window, &mode) == 0 && mode.refresh_rate > 0)
        m.refreshPeriod = 1.0 / mode.refresh_rate;
    if (m.renderer)
        m.texture =
            SDL_CreateTexture(m.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height);
    // The screen is opaque and covers the window: copied, not blended, so nothing needs clearing first.
    if (m.texture) SDL_SetTextureBlendMode(m.texture, SDL_BLENDMODE_NONE);
    if (!m.texture && !m.direct) {
        engine::Log::Warning(std::string("tibbystar: cannot open the window (") + SDL_GetError() +
                             "); running headless");
        return nullptr;
    }
    SDL_StartTextInput();
    return w;
}

GameWindow::~GameWindow() {
    if (!m_Impl) {
        SDL_Quit();
        return;
    }
    // Texture before renderer before window, as each is made from the next.
    if (m_Impl->texture) SDL_DestroyTexture(m_Impl->texture);
    if (m_Impl->renderer) SDL_DestroyRenderer(m_Impl->renderer);
    if (m_Impl->window) SDL_DestroyWindow(m_Impl->window);
    // Closes every SDL subsystem, so the sound output must be gone by now; main declares it after
    // the window and so destroys it first.
    SDL_Quit();
}

void GameWindow::PumpEvents(const std::function<void(WindowSignal)>& onSignal) {
    // An advert on the screen takes the pointer: presses and moves are held back, releases
    // still end what began before it.
    const bool advert = engine::ads::TestScreen::IsVisible();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (advert && (e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN ||
                       e.type == SDL_FINGERDOWN || e.type == SDL_FINGERMOTION))
            continue;
        if (const WindowSignal signal = ToWindowSignal(e); signal != WindowSignal::None) onSignal(signal);
        // The window system may have discarded the pixels, so the next Present must draw even
        // without a new composition.
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
             e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            m_Impl->exposed = true;
        m_Impl->input->Forward(e);
    }
    m_Impl->input->EndPump();
}

void GameWindow::WaitForEvent(int ms) {
    // With a null event SDL leaves what arrived in the queue, so the next PumpEvents still gets
    // it.
    SDL_WaitEventTimeout(nullptr, ms);
}

bool GameWindow::VsyncOffered() const {
    return m_Impl->vsync;
}

double GameWindow::RefreshPeriod() const {
    return m_Impl->refreshPeriod;
}

void GameWindow::ConnectClipboard() {
    engine::App::SetClipboardBackend(
        [](const std::string& text) {
            if (SDL_SetClipboardText(text.c_str()) != 0)
                engine::Log::Warning(std::string("tibbystar: clipboard not set (") + SDL_GetError() + ")");
        },
        []() -> std::optional<std::string> {
            // An empty clipboard gives an empty string; a failed read gives nullopt.
            if (!SDL_HasClipboardText()) return std::string();
            char* text = SDL_GetClipboardText();
            if (!text) return std::nullopt;
            // The text is SDL's allocation: copied first, then released with SDL_free.
            std::string copy = text;
            SDL_free(text);
            return copy;
        });
}

bool GameWindow::Present() {
    auto screen = engine::SoftwareRenderer::ScreenImage();
    if (!screen) return false;
    auto view = screen->View();
    if (!view.Valid()) return false;
    auto& m = *m_Impl;
    const long compose = engine::SoftwareRenderer::ComposeCount();
    // False here means nothing was presented, so the pacer sleeps rather than expecting vsync to
    // have held the loop.
    if (!m.exposed && compose == m.shownCompose) return false;
    m.shownCompose = compose;
    m.exposed = false;
    const int w = std::min(view.width, m.width), h = std::min(view.height, m.height);
    if (m.direct) return PresentDirect(m.window, view, w, h);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(m.texture, nullptr, &pixels, &pitch) != 0) return false;
    // Engine rows run bottom first; the window's top first.
    for (int y = 0; y < h; ++y) {
        const engine::Color32* src = view.pixels + static_cast<size_t>(view.height - 1 - y) * view.width;
        std::memcpy(static_cast<std::uint8_t*>(pixels) + static_cast<size_t>(y) * pitch, src,
                    static_cast<size_t>(w) * 4);
    }
    SDL_UnlockTexture(m.texture);
    SDL_RenderCopy(m.renderer, m.texture, nullptr, nullptr);
    // With vsync on, this is the call meant to wait for the refresh.
    SDL_RenderPresent(m.renderer);
    return true;
}
