/*
 * Draws cameras, canvases and the immediate overlay into CPU images, in two hooks per frame.
 * RenderPhase runs the cameras by depth and the overlay canvases; OverlayPhase then adds the
 * immediate overlay and fills waiting captures. They share State, so their order matters. When the
 * screen is wanted but not requested, the same draw code first runs under a tally, which sums up
 * the draws without making them, and the image is redrawn only if the sum differs from the last
 * one. DrawInto does one camera: clear, collect, sort, draw.
 */
#include "engine/render/software_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/static_reset.h"
#include "engine/ui/canvas.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/core/object_lists.h"
#include "engine/overlay/overlay.h"
#include "engine/render/camera.h"
#include "engine/render/draw_context.h"
#include "engine/render/draw_order.h"
#include "engine/render/draw_tally.h"
#include "engine/render/raster_bands.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/screenshot.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/render/ui_drawing.h"
#include "engine/runtime/frame_order.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

struct PixelBox {
    int x0, y0, x1, y1;
};

struct State {
    // Standing switch from SetScreenWanted, unlike requested, which covers one frame and is
    // cleared by RenderPhase.
    bool wanted = false;
    bool requested = false;
    bool composing = false;  // this frame's step 11 draws the screen
    bool tallied = false;    // ... only if its tally differs from the last drawn one
    std::uint64_t tally = 0;  // of the cameras and canvases, this frame
    std::uint64_t lastTally = 0;
    bool lastTallyKnown = false;
    long composeCount = 0;
    Ref<RenderTexture> screen;
    // -1 until a first image is composed; CaptureScreen compares it with the frame count to reuse
    // a finished image.
    int composedFrame = -1;
    std::vector<Ref<Texture2D>> captures;
    // Sprite-mask stencil and its scratch image, target-sized.
    std::vector<Color32> maskStencil;
    std::vector<Color32> maskScratch;
    // Together with maskCamera this tells which masks the stencil was built from, so renderers
    // under the same masks share it.
    std::vector<const SpriteMask*> maskKey;
    std::vector<PixelBox> maskBoxes;  // where the stencil holds anything
    const Camera* maskCamera = nullptr;
};

State& S() {
    static State s;
    return s;
}

ENGINE_STATIC_RESET([] { S() = State{}; });

// Packs red into the lowest byte: (1, 2, 3, 4) gives 0x04030201. The casts come before the shifts
// because an alpha of 128 or more moved up 24 bits would not fit an int.
std::uint64_t Color32Word(Color32 c) {
    return static_cast<std::uint64_t>(c.r) | static_cast<std::uint64_t>(c.g) << 8 |
           static_cast<std::uint64_t>(c.b) << 16 | static_cast<std::uint64_t>(c.a) << 24;
}

float Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool InMask(const Camera& cam, const SceneObject& o) {
    return cam.CullingMask().Contains(o.Layer());
}

Ref<RenderTexture> EnsureScreen() {
    State& s = S();
    const int w = Screen::Width(), h = Screen::Height();
    if (!s.screen || s.screen->Width() != w || s.screen->Height() != h) {
        s.screen = Ref<RenderTexture>(std::make_shared<RenderTexture>(w, h, 24));
        s.screen->SetName("Screen");
        s.screen->Create();
        RenderTexture::SetScreenTarget(s.screen);
    }
    return s.screen;
}

void ClearRegion(const raster::Surface& t, const Rect& r, Color32 c) {
    // Under a tally the clear is recorded by target, rectangle and colour, and no pixel changes.
    if (raster::tally::Active()) {
        raster::tally::AddSurface(t);
        raster::tally::AddFloat(r.x), raster::tally::AddFloat(r.y), raster::tally::AddFloat(r.width);
        raster::tally::AddFloat(r.height), raster::tally::Add(Color32Word(c));
        return;
    }
    // Edges round to the nearest pixel and clamp to the target: 0.4 to 100.2 covers columns 0 to
    // 99.
    const int x0 = std::clamp(static_cast<int>(std::lround(r.XMin())), 0, t.width);
    const int x1 = std::clamp(static_cast<int>(std::lround(r.XMax())), 0, t.width);
    const int y0 = std::clamp(static_cast<int>(std::lround(r.YMin())), 0, t.height);
    const int y1 = std::clamp(static_cast<int>(std::lround(r.YMax())), 0, t.height);
    if (x0 == 0 && y0 == 0 && x1 == t.width && y1 == t.height) return raster::Clear(t, c);
    for (int y = y0; y < y1; ++y) std::fill(t.Row(y) + x0, t.Row(y) + x1, c);
}

// The stencil of the masks that act on a renderer; null when none shows anything.
const Color32* MaskStencil(const Camera& cam, const DrawContext& ctx, const Renderer& r) {
    State& s = S();
    std::vector<const SpriteMask*> key;
    for (const SpriteMask* m : SpriteMask::Active())
        if (m->Sprite() && m->SceneObjectOrNull() && InMask(cam, m->GetSceneObject()) && m->Affects(r))
            key.push_back(m);
    const std::size_t n = static_cast<std::size_t>(ctx.target.width) * ctx.target.height;
    if (raster::tally::Active()) {
        // The masks' own draws and cut-offs stand for the stencil; nothing is kept for the real pass.
        for (const SpriteMask* m : key) {
            const Sprite& sprite = *m->Sprite();
            raster::Paint paint;
            paint.blend = raster::Blend::Replace;
            if (sprite.GetTexture()) paint.texture = sprite.GetTexture()->View();
            DrawWorldRect(ctx, m->GetTransform().LocalToWorld(), m->LocalRect(), sprite.UvRect(), Color::White(),
                          paint);
            raster::tally::AddFloat(m->AlphaCutoff());
        }
        // One static pixel serves as a non-null result that stays valid after the return; it must
        // not be indexed like a full stencil.
        static const Color32 stand{};
        return &stand;
    }
    // DrawInto empties the key and camera at its start, so a stencil is reused between the
    // renderers of one camera draw and rebuilt for the next, when masks may have moved.
    if (key == s.maskKey && s.maskCamera == &cam && s.maskStencil.size() == n) return s.maskStencil.data();
    raster::bands::Flush();  // kept draws may read the stencil about to change
    s.maskKey = key;
    s.maskCamera = &cam;
    const int w = ctx.target.width, h = ctx.target.height;
    // Only the masks' own pixel boxes are cleared and written: a small mask on a large target
    // costs its size, not the target's.
    auto clearBox = [&](std::vector<Color32>& v, const PixelBox& b) {
        for (int y = b.y0; y < b.y1; ++y)
            std::fill(v.begin() + static_cast<long>(y) * w + b.x0, v.begin() + static_cast<long>(y) * w + b.x1, Color32{});
    };
    if (s.maskStencil.size() != n) {
        s.maskStencil.assign(n, Color32{});
        s.maskScratch.assign(n, Color32{});
    } else {
        for (const PixelBox& b : s.maskBoxes) clearBox(s.maskStencil, b);
    }
    s.maskBoxes.clear();
    raster::Surface scratch{s.maskScratch.data(), w, h};
    for (const SpriteMask* m : key) {
        const Sprite& sprite = *m->Sprite();
        const Matrix4x4 toWorld = m->GetTransform().LocalToWorld();
        const Rect r = m->LocalRect();
        PixelBox box{w, h, 0, 0};
        for (Vector2 c : {Vector2{r.x, r.y}, Vector2{r.x, r.YMax()}, Vector2{r.XMax(), r.y}, Vector2{r.XMax(), r.YMax()}}) {
            const Vector2 p = ctx.ToPixels(toWorld.MultiplyPoint3x4({c.x, c.y, 0}));
            // Converting a NaN or infinite float to int is undefined, so such a corner makes the
            // box the whole target.
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
                box = PixelBox{0, 0, w, h};
                break;
            }
            // One pixel of margin on each side, clamped while still a float: corners from 10.3 to
            // 20.6 on a target 100 wide give 9 to 22, with the end excluded.
            box.x0 = std::min(box.x0, static_cast<int>(std::clamp(std::floor(p.x) - 1, 0.0f, float(w))));
            box.y0 = std::min(box.y0, static_cast<int>(std::clamp(std::floor(p.y) - 1, 0.0f, float(h))));
            box.x1 = std::max(box.x1, static_cast<int>(std::clamp(std::ceil(p.x) + 1, 0.0f, float(w))));
            box.y1 = std::max(box.y1, static_cast<int>(std::clamp(std::ceil(p.y) + 1, 0.0f, float(h))));
        }
        if (box.x0 >= box.x1 || box.y0 >= box.y1) continue;
        clearBox(s.maskScratch, box);
        // The mask is drawn to the scratch image with no stencil of its own, so masks do not cut
        // each other; the stencil becomes their union.
        DrawContext mc = ctx;
        mc.target = scratch;
        mc.stencil = nullptr;
        raster::Paint paint;
        paint.blend = raster::Blend::Replace;
        if (sprite.GetTexture()) paint.texture = sprite.GetTexture()->View();
        DrawWorldRect(mc, toWorld, r, sprite.UvRect(), Color::White(), paint);
        // A cutoff of 0.5 becomes 127, so alpha 128 and up passes. At 1 the bound is 255 and
        // nothing passes; at 0 a pixel still needs an alpha of 1.
        const int cutoff = static_cast<int>(std::clamp(m->AlphaCutoff(), 0.0f, 1.0f) * 255.0f);
        for (int y = box.y0; y < box.y1; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * w;
            for (int x = box.x0; x < box.x1; ++x)
                if (s.maskScratch[row + x].a > cutoff) s.maskStencil[row + x].a = 255;
        }
        s.maskBoxes.push_back(box);
    }
    return s.maskStencil.data();
}

// One thing to draw: either renderer or canvas is set, and the key lets both kinds sort in one
// list.
struct Item {
    Renderer* renderer = nullptr;
    ui::Canvas* canvas = nullptr;
    DrawKey key;
};

// Per-frame vectors kept across frames so a steady frame allocates nothing; one per
// nesting level, since a camera's OnPostRender may draw another camera.
template <class T>
class Scratch {
public:
    // Takes the current depth as its level; clear() keeps the capacity from earlier frames. In
    // DrawInto the items take one level and the sort's spare the next, so the two never share a
    // vector.
    Scratch() : m_Level(Depth()++) {
        if (Pool().size() <= m_Level) Pool().resize(m_Level + 1);
        Pool()[m_Level].clear();
    }
    ~Scratch() { --Depth(); }
    // A copy would lower the depth a second time on destruction. Instances must also end in
    // reverse order of creation, which plain scopes give.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::vector<T>& operator*() { return Pool()[m_Level]; }
    std::vector<T>* operator->() { return &Pool()[m_Level]; }

private:
    // A deque: growing it leaves the vectors of outer levels where they are.
    static std::deque<std::vector<T>>& Pool() {
        static std::deque<std::vector<T>> pool;
        return pool;
    }
    static std::size_t& Depth() {
        static std::size_t depth = 0;
        return depth;
    }
    std::size_t m_Level;
};

// True for an enabled canvas that is its own batch; one batched under another canvas is not listed
// separately.
bool IsBatch(ui::Canvas& c) {
    return c.IsHookEnabled() && &ui::CanvasSpace::BatchOf(c) == &c;
}

// std::stable_sort's order without its temporary buffer: a bottom-up merge through `spare`.
template <class T, class Less>
void StableSortKept(std::vector<T>& v, std::vector<T>& spare, Less less) {
    // Each pass merges neighbouring sorted runs and doubles their length: five elements take
    // widths 1, 2 and 4. On a tie std::merge takes from the left run first, which makes the sort
    // stable. Each pass is swapped back into v, so the result ends there whatever the number of
    // passes.
    const std::size_t n = v.size();
    spare.resize(n);
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t i = 0; i < n; i += 2 * width) {
            const auto mid = v.begin() + static_cast<std::ptrdiff_t>(std::min(i + width, n));
            const auto end = v.begin() + static_cast<std::ptrdiff_t>(std::min(i + 2 * width, n));
            std::merge(v.begin() + static_cast<std::ptrdiff_t>(i), mid, mid, end,
                       spare.begin() + static_cast<std::ptrdiff_t>(i), less);
        }
        v.swap(spare);
    }
}

bool Drawable(const ui::Canvas& c) {
    return !c.IsDestroyed() && c.SceneObjectOrNull();
}

// Canvases drawn by the screen after the cameras, in draw order.
void OverlayCanvases(std::vector<Item>& out) {
    for (ui::Canvas* c : ui::Canvas::ActiveList())
        if (Drawable(*c) && IsBatch(*c) && ui::CanvasSpace::IsScreenOverlay(*c))
            out.push_back({nullptr, c, CanvasDrawKey(*c, nullptr)});
    Scratch<Item> spare;
    StableSortKept(out, *spare, [](const Item& a, const Item& b) { return DrawsBefore(a.key, b.key); });
}

// Renderers and canvases the camera sees are gathered into one list, sorted by key and drawn in
// that order. Tally passes run this same path, so anything that alters the image must also reach
// the tally, or a changed frame would be skipped.
void DrawInto(Camera& cam, const raster::Surface& target) {
    State& s = S();
    s.maskKey.clear();
    s.maskCamera = nullptr;
    const Rect pr = cam.PixelRect();
    switch (cam.ClearMode()) {
        case CameraClearMode::Color:
            // A whole-target clear is kept and done in bands with the draws.
            raster::bands::Begin(target);
            ClearRegion(target, pr, Color32(cam.BackgroundColor()));
            break;
        case CameraClearMode::DepthOnly:
        case CameraClearMode::None:
            break;
    }
    // Leaves before canvases are gathered, so a ScreenSpaceCamera canvas tied to this camera is
    // not drawn either. End() finishes a clear that was kept.
    if (cam.CullingMask().Value() == 0) return raster::bands::End();
    DrawContext ctx;
    ctx.target = target;
    ctx.worldToPixels = cam.WorldToPixelMatrix();
    ctx.camera = &cam;
    const Vector3 camPos = cam.GetTransform().Position();
    const Vector3 forward = cam.GetTransform().Forward();

    Scratch<Item> scratch;
    std::vector<Item>& items = *scratch;
    for (Renderer* r : Renderer::Active()) {
        SceneObject* o = r->SceneObjectOrNull();
        if (!o || !InMask(cam, *o)) continue;
        // Distance along the view direction, taken from the object's position and not its bounds:
        // a camera at z = -10 looking along +z and an object at 0 give 10. Outside the clip range
        // the renderer is left out whole; inside, the distance goes into the sort key.
        const float d = Dot(o->GetTransform().Position() - camPos, forward);
        if (d < cam.NearClip() || d > cam.FarClip()) continue;
        items.push_back(
            {r,
             nullptr,
             {SortingLayers::OrderOf(r->SortingLayerId()), r->SortingOrder(), d, r->CreationIndex()}});
    }
    for (ui::Canvas* c : ui::Canvas::ActiveList()) {
        if (!Drawable(*c) || !IsBatch(*c) || ui::CanvasSpace::IsScreenOverlay(*c)) continue;
        SceneObject& o = c->GetSceneObject();
        // These canvases follow their own camera and ignore the culling mask; the rest are
        // filtered by layer.
        if (c->RenderMode() == ui::RenderMode::ScreenSpaceCamera) {
            if (c->WorldCamera().Get() != &cam) continue;
        } else if (!InMask(cam, o)) {
            continue;
        }
        items.push_back({nullptr, c, CanvasDrawKey(*c, &cam)});
    }
    Scratch<Item> spare;
    StableSortKept(items, *spare, [](const Item& a, const Item& b) { return DrawsBefore(a.key, b.key); });
    // Renderers' draws are kept and drawn in bands on worker threads; canvases draw on this thread.
    raster::bands::Begin(target);
    for (const Item& it : items) {
        if (it.renderer) {
            // A copy per item, so one sprite's stencil does not carry over to the next renderer.
            DrawContext rc = ctx;
            if (auto* sr = dynamic_cast<SpriteRenderer*>(it.renderer);
                sr && sr->MaskMode() != SpriteMaskMode::None) {
                rc.stencil = MaskStencil(cam, ctx, *sr);
                rc.stencilOutside = sr->MaskMode() == SpriteMaskMode::Outside;
            }
            Guarded([&] { it.renderer->Draw(rc); });
        } else {
            // Kept draws must reach the target before the canvas covers them; Begin() afterwards
            // starts a new batch that lands on top of it.
            raster::bands::End();
            DrawContext cc = ctx;
            cc.worldToPixels = CanvasToPixels(*it.canvas, ctx.worldToPixels, false);
            Guarded([&] { DrawCanvasBatch(*it.canvas, cc); });
            raster::bands::Begin(target);
        }
    }
    raster::bands::End();
}

// Runs the OnPostRender hooks of the camera's object. A camera with a target texture has it active
// during the hooks, and the earlier active texture is put back after; with no target the active
// texture is left alone.
void PostRender(Camera& cam) {
    SceneObject* o = cam.SceneObjectOrNull();
    if (!o) return;
    Ref<RenderTexture> previous = RenderTexture::Active();
    const bool target = static_cast<bool>(cam.TargetTexture());
    if (target) RenderTexture::SetActive(cam.TargetTexture());
    detail::WalkScope walk;  // keeps components destroyed by a hook alive while the copy is read
    // A hook may add or remove components, so the walk goes over a copy and checks each for
    // destruction just before its call.
    Scratch<Component*> components;
    for (auto& c : o->Components()) components->push_back(c.get());
    for (Component* c : *components)
        if (!c->IsDestroyed()) Guarded([&] { c->OnPostRender(); });
    if (target) RenderTexture::SetActive(previous);
}

void CamerasByDepth(std::vector<Camera*>& cams) {
    // Works on a copy, so a change to the active list during the draws does not disturb the loops
    // over it; they check IsHookEnabled again.
    cams.assign(Camera::ActiveList().begin(), Camera::ActiveList().end());
    Scratch<Camera*> spare;
    StableSortKept(cams, *spare, [](const Camera* a, const Camera* b) { return CameraDrawsBefore(*a, *b); });
}

void DrawOverlayCanvases(const raster::Surface& target) {
    DrawContext ctx;
    ctx.target = target;
    Scratch<Item> canvases;
    OverlayCanvases(*canvases);
    for (const Item& it : *canvases) Guarded([&] { DrawCanvasBatch(*it.canvas, ctx); });
}

void DrawImmediateOverlay(const raster::Surface& target) {
    DrawContext ctx;
    ctx.target = target;
    const float h = static_cast<float>(target.height);
    // Overlay rectangles count y from the top and the target from the bottom: on a height of 720,
    // y = 10 with height 30 becomes 680.
    auto flip = [h](const Rect& r) { return Rect(r.x, h - r.y - r.height, r.width, r.height); };
    for (const overlay::DrawCommand& cmd : overlay::LastFrame()) {
        const Rect r = flip(cmd.rect);
        switch (cmd.kind) {
            case overlay::CommandKind::Slider: {
                FillPixelRect(ctx, Rect(r.x, r.y + r.height * 0.4f, r.width, r.height * 0.2f),
                              Color(0.3f, 0.3f, 0.3f, 0.9f));
                const float t = std::clamp(cmd.value, 0.0f, 1.0f);
                // The knob is 10 pixels wide and travels over the remaining width: with width 110
                // and t = 0.5 it starts 50 in, and at t = 1 it still ends at the right edge.
                FillPixelRect(ctx, Rect(r.x + t * (r.width - 10), r.y, 10, r.height),
                              Color(0.8f, 0.8f, 0.8f, 1));
                break;
            }
            case overlay::CommandKind::ScrollBegin:
            case overlay::CommandKind::ScrollEnd:
                break;
            case overlay::CommandKind::Label:
            case overlay::CommandKind::Button: {
                Color bg = cmd.style.background;
                if (cmd.pressed) bg = bg * Color(0.7f, 0.7f, 0.7f, 1);
                if (bg.a > 0) FillPixelRect(ctx, r, bg);
                const ui::TextLayout layout = ui::Text::LayoutText(
                    cmd.text, cmd.style.richText, static_cast<float>(cmd.style.fontSize), r,
                    cmd.style.alignment, 1.0f,
                    cmd.style.wordWrap ? ui::HorizontalWrap::Wrap : ui::HorizontalWrap::Overflow,
                    ui::VerticalWrap::Overflow);
                DrawTextLayout(ctx, layout, Matrix4x4::Identity(), cmd.style.textColor);
                break;
            }
        }
    }
}

void FillCaptures() {
    State& s = S();
    if (s.captures.empty() || !s.screen) return;
    const raster::TextureView v = s.screen->View();
    for (auto& t : s.captures) {
        if (!t) continue;
        if (t->Width() != v.width || t->Height() != v.height) t->Resize(v.width, v.height);
        t->SetPixels32(std::span<const Color32>(v.pixels, static_cast<std::size_t>(v.width) * v.height));
        t->Apply();
    }
    s.captures.clear();
}

// The screen cameras, the overlay canvases and (at the overlay pass) the immediate overlay, in
// draw order. Target cameras and post-render hooks are not part of it.
void DrawScreen(const raster::Surface& screen, const std::vector<Camera*>& cams) {
    for (Camera* cam : cams)
        if (cam->IsHookEnabled() && !cam->TargetTexture()) {
            Ref<Camera> keep(cam);
            DrawInto(*cam, screen);
        }
    DrawOverlayCanvases(screen);
}

// First half of the frame's drawing. Cameras with a target texture draw, and PostRender runs for
// each enabled camera, even when the screen itself is not composed.
void RenderPhase() {
    State& s = S();
    s.composing = s.wanted || s.requested;
    // A wanted screen nobody asked for this frame is tallied first and drawn at the overlay pass
    // only when the tally moved; a requested one (screenshots) is drawn as the frame goes.
    const bool fresh = !s.screen || s.screen->Width() != Screen::Width() || s.screen->Height() != Screen::Height();
    s.tallied = s.composing && !s.requested && !fresh;
    // Used up here, so a request made later in the frame counts for the next one.
    s.requested = false;
    raster::Surface screen{};
    if (s.composing) {
        screen = EnsureScreen()->Surface();
        // Not cleared when only tallying: the last image has to survive in case the tally turns
        // out equal.
        if (!s.tallied) raster::Clear(screen, Color32(0, 0, 0, 255));
    }
    Scratch<Camera*> cams;
    CamerasByDepth(*cams);
    std::optional<raster::tally::Scope> tally;
    if (s.tallied) tally.emplace();
    for (Camera* cam : *cams) {
        if (!cam->IsHookEnabled()) continue;
        Ref<Camera> keep(cam);
        if (Ref<RenderTexture> target = cam->TargetTexture()) {
            // Drawing to a texture is real work in every frame, so the screen's tally is suspended
            // for it; likewise for the hooks below.
            raster::tally::Pause drawn;
            DrawInto(*cam, target->Surface());
        } else if (s.composing) {
            DrawInto(*cam, screen);
        }
        raster::tally::Pause hooks;
        PostRender(*cam);
    }
    if (s.composing) DrawOverlayCanvases(screen);
    if (tally) {
        s.tally = tally->Value();
    } else if (s.composing && s.wanted) {
        // Drawn without a tally: tallied now, as it stands after the draws.
        raster::tally::Scope drawn;
        DrawScreen(screen, *cams);
        s.tally = drawn.Value();
    }
}

void OverlayPhase() {
    State& s = S();
    if (!s.composing) return;
    const raster::Surface screen = EnsureScreen()->Surface();
    if (s.tallied) {
        std::uint64_t value;
        {
            raster::tally::Scope tally;
            // Seeds the sum with RenderPhase's result, so the value covers cameras, canvases and
            // immediate overlay together.
            raster::tally::Add(s.tally);
            DrawImmediateOverlay(screen);
            value = tally.Value();
        }
        // An equal sum leaves pixels, composedFrame and composeCount as they were.
        if (!s.lastTallyKnown || value != s.lastTally) {
            raster::Clear(screen, Color32(0, 0, 0, 255));
            Scratch<Camera*> cams;
            CamerasByDepth(*cams);
            DrawScreen(screen, *cams);
            DrawImmediateOverlay(screen);
            s.composedFrame = Time::FrameCount();
            ++s.composeCount;
        }
        s.lastTally = value;
        s.lastTallyKnown = true;
    } else {
        DrawImmediateOverlay(screen);
        s.composedFrame = Time::FrameCount();
        ++s.composeCount;
        // Stays unknown after a frame that was requested but not wanted, so the next wanted frame
        // is drawn in full.
        s.lastTallyKnown = false;
        if (s.wanted) {
            // The tally of what was just drawn, so a still next frame is not drawn again.
            raster::tally::Scope overlay;
            // Same order as in the tallied branch, seed first and overlay second, or the two
            // values could not be compared.
            raster::tally::Add(s.tally);
            DrawImmediateOverlay(screen);
            s.lastTally = overlay.Value();
            s.lastTallyKnown = true;
        }
    }
    // From here on CaptureScreen no longer queues for this pass. The captures are filled last,
    // when the pixels are final.
    s.composing = false;
    s.tallied = false;
    FillCaptures();
}

// Static initialisers register both phases; the ints exist just to hold the results. RenderPhase
// has to run first, as it sets composing, tallied and tally for OverlayPhase.
[[maybe_unused]] const int g_Render =
    FrameHooks::Register(FramePhase::Render, &RenderPhase, frame_order::kRenderScene);
[[maybe_unused]] const int g_Overlay =
    FrameHooks::Register(FramePhase::Overlay, &OverlayPhase, frame_order::kOverlayCompose);

}  // namespace

void SoftwareRenderer::SetScreenWanted(bool always) {
    S().wanted = always;
}
bool SoftwareRenderer::ScreenWanted() {
    return S().wanted;
}
void SoftwareRenderer::RequestScreen() {
    S().requested = true;
}
Ref<RenderTexture> SoftwareRenderer::ScreenImage() {
    return S().screen;
}
int SoftwareRenderer::ComposedFrame() {
    return S().composedFrame;
}
void SoftwareRenderer::SetThreadCount(int threads) {
    raster::bands::SetThreadCount(threads);
}
int SoftwareRenderer::ThreadCount() {
    return raster::bands::ThreadCount();
}

// Draws at once, outside the frame's order. The screen is not cleared beforehand, so what the
// camera's clear mode leaves alone stays, and composedFrame is not touched.
void SoftwareRenderer::DrawCamera(Camera& camera) {
    if (Ref<RenderTexture> target = camera.TargetTexture()) {
        DrawInto(camera, target->Surface());
    } else {
        DrawInto(camera, EnsureScreen()->Surface());
    }
    PostRender(camera);
}

void SoftwareRenderer::ComposeScreenNow() {
    const raster::Surface screen = EnsureScreen()->Surface();
    raster::Clear(screen, Color32(0, 0, 0, 255));
    Scratch<Camera*> cams;
    CamerasByDepth(*cams);
    DrawScreen(screen, *cams);
    DrawImmediateOverlay(screen);
    S().composedFrame = Time::FrameCount();
    ++S().composeCount;
    // No tally was taken of this image, so the next wanted frame cannot be skipped by comparison.
    S().lastTallyKnown = false;
}

long SoftwareRenderer::ComposeCount() {
    return S().composeCount;
}

Ref<Texture2D> Screenshot::CaptureScreen() {
    State& s = S();
    auto texture = std::make_shared<Texture2D>(Screen::Width(), Screen::Height());
    texture->SetName("Screenshot");
    Ref<Texture2D> ref(texture);
    Runtime* rt = Runtime::CurrentOrNull();
    const bool beforeRender = rt && rt->InFrame() && rt->CurrentStep() < 11;
    if (beforeRender) {
        s.requested = true;
        s.captures.push_back(ref);
        return ref;
    }
    const bool composing = rt && rt->InFrame() && rt->CurrentStep() == 11 && s.composing;
    if (composing) {
        s.captures.push_back(ref);  // filled when the overlay pass ends
        return ref;
    }
    // Composed anew unless this frame already produced the image. A frame whose tally matched did
    // not update composedFrame, so a capture after it composes again.
    if (s.composedFrame != Time::FrameCount() || !s.screen) SoftwareRenderer::ComposeScreenNow();
    s.captures.push_back(ref);
    FillCaptures();
    return ref;
}

}  // namespace engine
