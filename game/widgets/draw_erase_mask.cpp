/*
 * Lets the pointer paint a brush into one mask texture per sprite, and finishes a sprite once
 * enough of its mask is painted. ControllerMask::EnableAction gives each sprite its own material
 * and texture copy and switches its CameraMask on. From then on Update turns the pointer into a
 * mask position, and OnPostRender stamps the brush there and measures the painted share. At the
 * threshold the mask locks itself and reports to the controller, which starts the closing fade and
 * announces the set once no mask is left open. The hole position passes from Update to
 * OnPostRender, so a stamp needs both in the same frame.
 */
#include "game/widgets/draw_erase_mask.h"

#include <cmath>
#include <cstddef>
#include <numbers>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/input/input.h"
#include "engine/math/quat.h"
#include "engine/render/camera.h"
#include "engine/render/gl.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/render_tweens.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/resources/resources.h"

namespace DrawAndErase {

// Holds the controller whose Awake ran last; a second one simply takes the place of the first.
engine::Ref<ControllerMask> ControllerMask::instance;

namespace {

// Draws into `texture` for the scope, whatever the active target was.
class TargetScope {
public:
    // The previous target is read before the switch, so scopes can nest. LoadOrtho makes 0 to 1
    // span the whole target on both axes, which is why the callers pass shares of the texture, not
    // pixels.
    explicit TargetScope(const engine::Ref<engine::RenderTexture>& texture)
        : m_Previous(engine::RenderTexture::Active()) {
        engine::RenderTexture::SetActive(texture);
        engine::gl::PushMatrix();
        engine::gl::LoadOrtho();
    }
    // Undoes the constructor in reverse order: the matrix pushed for this target is popped before
    // the former target returns.
    ~TargetScope() {
        engine::gl::PopMatrix();
        engine::RenderTexture::SetActive(m_Previous);
    }
    TargetScope(const TargetScope&) = delete;
    TargetScope& operator=(const TargetScope&) = delete;

private:
    engine::Ref<engine::RenderTexture> m_Previous;
};

// Corners are in the unit square set up by TargetScope, so Quad(0, 0, 1, 1) covers the whole
// target. The texture coordinates run over the full picture whatever the size of the quad.
void Quad(float x0, float y0, float x1, float y1) {
    engine::gl::Begin(engine::gl::Quads);
    engine::gl::TexCoord2(0, 0);
    engine::gl::Vertex3(x0, y0, 0);
    engine::gl::TexCoord2(1, 0);
    engine::gl::Vertex3(x1, y0, 0);
    engine::gl::TexCoord2(1, 1);
    engine::gl::Vertex3(x1, y1, 0);
    engine::gl::TexCoord2(0, 1);
    engine::gl::Vertex3(x0, y1, 0);
    engine::gl::End();
}

// Prefers the shared material because SetUp has put a copy there that belongs to this sprite
// alone, so changing its floats leaves the other sprites as they are.
engine::Ref<engine::Material> MaterialOf(engine::SpriteRenderer& r) {
    if (auto m = r.SharedMaterial()) return m;
    return r.GetMaterial();
}

}  // namespace

// ---- one mask ----

void CameraMask::Fields(engine::FieldVisitor& v) {
    v("camera", camera);
    v("OnErase", OnErase);
    v("m_OnEraseDist", m_OnEraseDist);
    v("eraseMaterial", eraseMaterial);
    v("renderTexture", renderTexture);
    v("scale", scale);
    v("m_PointerOffset", m_PointerOffset);
}

engine::Ref<engine::SpriteRenderer> CameraMask::Renderer() const {
    return m_Sprite ? m_Sprite->GetComponent<engine::SpriteRenderer>() : engine::Ref<engine::SpriteRenderer>{};
}

// Stores the brush size, then leaves the rest to the overload without it, which keeps the current
// scale.
CameraMask& CameraMask::SetMainParameters(engine::Ref<engine::SceneObject> sprite,
                                          engine::Ref<engine::Material> brush,
                                          engine::Ref<engine::RenderTexture> texture, float brushScale) {
    scale = brushScale;
    return SetMainParameters(std::move(sprite), std::move(brush), std::move(texture));
}

CameraMask& CameraMask::SetMainParameters(engine::Ref<engine::SceneObject> sprite,
                                          engine::Ref<engine::Material> brush,
                                          engine::Ref<engine::RenderTexture> texture) {
    m_Sprite = std::move(sprite);
    eraseMaterial = std::move(brush);
    renderTexture = std::move(texture);
    // A camera set in the scene data wins; otherwise the one on the mask's own object is used. It
    // then renders into the mask texture.
    if (!camera) camera = GetSceneObject().GetComponent<engine::Camera>();
    if (camera) camera->SetTargetTexture(renderTexture);
    return *this;
}

CameraMask& CameraMask::SetPercent(float target) {
    m_PercentToShow = target;
    return *this;
}

CameraMask& CameraMask::SetSpriteTarget(SpriteTarget target) {
    m_SpriteTarget = target;
    return *this;
}

CameraMask& CameraMask::SetPointerOffset(engine::Vector2 offset) {
    m_PointerOffset = offset;
    return *this;
}

// Completion is a lock: once m_OnComplete is set, calls in either direction are ignored until
// Begin clears it.
CameraMask& CameraMask::SetActive(bool value) {
    if (!m_OnComplete) m_Active = value;
    return *this;
}

// Needs the sprite and the sprite target set beforehand, since it reads both. It leaves the mask
// inactive but unlocked, so a SetActive(true) must follow before anything is painted.
CameraMask& CameraMask::Begin() {
    // A fade left from an earlier completion has to stop here. In Draw mode it fills whatever
    // renderTexture is current, so it would go on painting the new mask.
    m_Fade.Kill(false);
    auto r = Renderer();
    if (r && r->Sprite()) {
        // The mask's pixels must match the sprite's own texture one to one.
        const auto& original = r->Sprite();
        const auto& source = original->GetTexture();
        // Only a readable texture can be copied. The sprite's rectangle is cut out into a texture
        // of its own, so that its coordinates run from 0 to 1 like the mask's even when it came
        // from a larger sheet. With an unreadable texture the sprite stays as it is.
        if (source && source->IsReadable()) {
            const engine::Rect rect = original->GetRect();
            const int w = static_cast<int>(rect.width);
            const int h = static_cast<int>(rect.height);
            auto copy = engine::Ref<engine::Texture2D>(std::make_shared<engine::Texture2D>(w, h));
            copy->SetPixels32(source->GetPixels32(static_cast<int>(rect.x), static_cast<int>(rect.y), w, h));
            copy->Apply();
            r->SetSprite(engine::Sprite::Create(copy, engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)),
                                                {0.5f, 0.5f}, 100.0f));
        }
    }
    m_Holes.clear();
    if (r) {
        // Bounds are aligned to the world axes and grow when the sprite is turned, so the rotation
        // is taken off while measuring and put back at once. This comes after the sprite swap so
        // that screenRect fits the sprite actually shown.
        auto& t = r->GetTransform();
        const engine::Quat rotation = t.Rotation();
        t.SetRotation(engine::Quat::Identity());
        const engine::Bounds b = r->Bounds();
        t.SetRotation(rotation);
        screenRect = engine::Rect(b.center.x - b.extents.x, b.center.y - b.extents.y, b.extents.x * 2, b.extents.y * 2);
        auto m = MaterialOf(*r);
        m->SetFloat("_Alpha", 1);
        if (m_SpriteTarget == SpriteTarget::Draw) m->SetFloat("_Mode", 0);
    }
    newHolePosition.reset();
    // The texture is not wiped here but by the first OnPostRender after the mask becomes active.
    clearGL = true;
    m_Active = false;
    m_OnComplete = false;
    m_Share = 0;
    return *this;
}

void CameraMask::Update() {
    if (!m_Active) return;
    // Forgets the last frame's position, so that a frame with the pointer released or outside the
    // sprite cuts nothing.
    newHolePosition.reset();
    const auto& pointer = engine::Input::PrimaryPointer();
    if (!pointer.held && !pointer.down) return;
    auto main = engine::Camera::Main();
    if (!main || !renderTexture || !m_Sprite) return;
    const engine::Vector3 world = main->ScreenToWorldPoint({pointer.position.x, pointer.position.y, 0});
    const float x = world.x + m_PointerOffset.x;
    const float y = world.y + m_PointerOffset.y;
    const engine::Rect& r = screenRect;
    // Left and bottom edges count as inside, right and top edges as outside, which keeps u below W
    // and v below H.
    if (!(x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height)) return;
    const float W = static_cast<float>(renderTexture->Width());
    const float H = static_cast<float>(renderTexture->Height());
    // World distance from the corner becomes mask pixels: on a sprite 4 units wide with a 256
    // pixel mask, a point 1 unit from the left gives u = 1 * 256 / 4 = 64.
    const float u = (x - r.x) * W / r.width;
    const float v = (y - r.y) * H / r.height;
    // Into the sprite's own axes: turned back by its rotation about the centre.
    const float cx = static_cast<float>(renderTexture->Width() / 2);
    const float cy = static_cast<float>(renderTexture->Height() / 2);
    // The minus sign undoes the sprite's turn. For a sprite turned by 90 degrees, a pointer 10
    // pixels right of the centre (du = 10, dv = 0) lands 10 pixels below it in the mask, at (cx,
    // cy - 10).
    const float a = -m_Sprite->GetTransform().EulerAngles().z * std::numbers::pi_v<float> / 180.0f;
    const float du = u - cx;
    const float dv = v - cy;
    const engine::Vector2 p{std::cos(a) * du - std::sin(a) * dv + cx, std::sin(a) * du + std::cos(a) * dv + cy};
    // Set before the distance check below, so a spot close to an older hole is still painted; the
    // check only decides whether it counts as a new hole.
    newHolePosition = p;
    for (const auto& h : m_Holes)
        if (engine::Vector2::Distance(h, p) <= m_OnEraseDist) return;
    m_Holes.push_back(p);
    OnErase.Invoke();
}

void CameraMask::OnPostRender() {
    if (!m_Active || !renderTexture) return;
    // Wipes the colour to fully transparent once per Begin, ahead of the first cut, because
    // MeasureShare counts every pixel with any alpha as painted.
    if (clearGL) {
        clearGL = false;
        TargetScope scope(renderTexture);
        engine::gl::Clear(false, true, engine::Color(0, 0, 0, 0));
    }
    if (!newHolePosition) return;
    CutHole(*newHolePosition);
    m_Share = MeasureShare();
    if (m_Share >= m_PercentToShow) {
        // Both flags change before the event goes out, since the controller's handler asks each
        // mask, this one included, whether it is complete. m_Active is written directly because
        // SetActive has no effect after completion.
        m_Active = false;
        m_OnComplete = true;
        OnComplete.Invoke(engine::Ref<CameraMask>(this));
    }
}

// Stamps the brush picture centred on p, which is in mask pixels. Without a brush texture or with
// an empty screenRect nothing is drawn, which also keeps the divisions below away from zero.
void CameraMask::CutHole(engine::Vector2 p) {
    if (!eraseMaterial) return;
    auto brush = eraseMaterial->MainTexture();
    if (!brush || screenRect.width <= 0 || screenRect.height <= 0) return;
    const float w = static_cast<float>(brush->Width());
    const float h = static_cast<float>(brush->Height());
    const float W = static_cast<float>(renderTexture->Width());
    const float H = static_cast<float>(renderTexture->Height());
    const float rw = screenRect.width;
    const float rh = screenRect.height;
    // Dividing by the sprite's size keeps the brush equally large in the world on any sprite. With
    // p.x = 128, scale 1, a 64 pixel brush, a sprite 4 units wide and a 256 pixel mask, half the
    // brush is 8 mask pixels, so x0 = 120 / 256 = 0.46875 and x1 = x0 + 64 / 1024 = 0.53125.
    const float x0 = (p.x - 0.5f * scale * w / rw) / W;
    const float y0 = (p.y - 0.5f * scale * h / rh) / H;
    const float x1 = x0 + scale * w / (rw * W);
    const float y1 = y0 + scale * h / (rh * H);
    TargetScope scope(renderTexture);
    engine::gl::Color(engine::Color::White());
    for (int pass = 0; pass < eraseMaterial->PassCount(); ++pass) {
        if (!eraseMaterial->SetPass(pass)) continue;
        Quad(x0, y0, x1, y1);
    }
}

// Visits every pixel of the mask, so its cost grows with the texture size and is paid on each
// frame that cuts. Any alpha above zero counts fully, soft brush edges included. On a 256 by 256
// mask a threshold of 0.9 is met at 58983 of 65536 pixels. An invalid view counts as nothing
// painted.
float CameraMask::MeasureShare() const {
    const engine::raster::TextureView view = renderTexture->View();
    if (!view.Valid()) return 0;
    const std::size_t n = static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height);
    std::size_t painted = 0;
    for (std::size_t i = 0; i < n; ++i) painted += view.pixels[i].a != 0;
    return static_cast<float>(painted) / static_cast<float>(n);
}

void CameraMask::FillMask(float alpha) {
    if (!renderTexture) return;
    TargetScope scope(renderTexture);
    engine::gl::SetPass(engine::MaterialPass{});
    engine::gl::Color(engine::Color(0, 0, 0, alpha));
    Quad(0, 0, 1, 1);
}

// Finishes the sprite by one of two ways. Erase fades the material's _Alpha from 1 to 0 and leaves
// the mask alone; Draw paints the whole mask with an alpha rising from 0 to 1, which covers the
// spots the brush missed.
void CameraMask::SetShowHideAnimation(float duration) {
    m_Fade.Kill(false);
    if (m_SpriteTarget == SpriteTarget::Erase) {
        auto r = Renderer();
        if (!r) return;
        auto m = MaterialOf(*r);
        m->SetFloat("_Alpha", 1);
        m_Fade = engine::tween::Float(*m, 0, "_Alpha", duration);
        return;
    }
    // The value lives on the heap because both callbacks use it after this method has returned.
    auto fill = std::make_shared<float>(0.0f);
    engine::Ref<CameraMask> self(this);
    m_Fade = engine::tween::To<float>([fill] { return *fill; },
                                      [fill, self](float a) {
                                          *fill = a;
                                          if (self) self->FillMask(a);
                                      },
                                      1.0f, duration);
}

// ---- the set ----

void ControllerMask::Fields(engine::FieldVisitor& v) {
    v("spriteTarget", spriteTarget);
    v("percentToRdy", percentToRdy);
    v("m_BrushSize", m_BrushSize);
    v("spriteMaterial", spriteMaterial);
    v("eraseMaterial", eraseMaterial);
    v("renderTexture", renderTexture);
    v("cameraMask", cameraMask);
    v("sprites", sprites);
    v("m_Offset", m_Offset);
}

void ControllerMask::Awake() { instance = engine::Ref<ControllerMask>(this); }

// Built anew on each call from the same object and method, so that Remove can be given the equal
// of what Add received.
CameraMask::DOnComplete ControllerMask::Handler() { return {this, &ControllerMask::OnMaskComplete}; }

void ControllerMask::SetSprites(std::vector<engine::Ref<engine::SceneObject>> list) {
    if (!cameraMasks.empty()) {
        engine::Log::Warning("ControllerMask: the sprite list is fixed once the masks are made");
        return;
    }
    sprites = std::move(list);
}

void ControllerMask::ReplaceSprites(std::vector<engine::Ref<engine::SceneObject>> list) {
    const auto handler = Handler();
    // Drops masks from the end: with five masks and a list of three, the fifth and then the fourth
    // go. The template sits first in the list and is kept alive even for an empty list, because
    // CreateMasks copies it later.
    while (cameraMasks.size() > list.size()) {
        auto extra = cameraMasks.back();
        cameraMasks.pop_back();
        if (!extra) continue;
        extra->OnComplete.Remove(handler);
        extra->SetActive(false);
        if (extra != cameraMask) engine::Destroy(extra->GetSceneObject());
    }
    sprites = std::move(list);
}

// The template itself serves the first sprite and copies of it serve the rest, so four sprites
// need three copies. Masks from an earlier call are reused.
void ControllerMask::CreateMasks() {
    if (cameraMasks.size() == sprites.size() || !cameraMask) return;
    if (cameraMasks.empty()) cameraMasks.push_back(cameraMask);
    while (cameraMasks.size() < sprites.size())
        cameraMasks.push_back(engine::Instantiate(*cameraMask, &GetTransform()));
}

void ControllerMask::SetUp(engine::SceneObject& sprite, CameraMask& mask) {
    auto r = sprite.GetComponent<engine::SpriteRenderer>();
    if (!r) {
        engine::Log::Error("ControllerMask: \"" + sprite.Name() + "\" has no sprite renderer");
        return;
    }
    // The material and the texture are copied per sprite; shared ones would make a stroke on one
    // sprite show on all of them. FillDefaults must have run, as both sources are dereferenced
    // without a test.
    auto material = engine::Ref<engine::Material>(std::make_shared<engine::Material>(*spriteMaterial));
    auto texture = engine::Ref<engine::RenderTexture>(std::make_shared<engine::RenderTexture>(*renderTexture));
    texture->Create();
    material->SetTexture("_MaskTex", texture);
    material->SetColor("_Color", r->Color());
    r->SetSharedMaterial(material);
    // SetSpriteTarget has to stand before Begin, which reads the target to choose the material's
    // mode. The pointer offset may follow, since Begin does not touch it.
    mask.SetMainParameters(engine::Ref<engine::SceneObject>(&sprite), eraseMaterial, texture, m_BrushSize)
        .SetPercent(percentToRdy)
        .SetSpriteTarget(spriteTarget)
        .Begin()
        .SetPointerOffset(m_Offset);
}

// Scene data names no materials or textures of its own: the built-in masked
// and brush shaders, the shipped brush picture and a square mask stand in.
void ControllerMask::FillDefaults() {
    if (!spriteMaterial) {
        spriteMaterial = engine::Ref<engine::Material>(
            std::make_shared<engine::Material>(std::string(engine::shaders::kSpritesMasked)));
        spriteMaterial->SetFloat("_Mode", spriteTarget == SpriteTarget::Erase ? 1.0f : 0.0f);
    }
    if (!eraseMaterial) {
        eraseMaterial = engine::Ref<engine::Material>(
            std::make_shared<engine::Material>(std::string(engine::shaders::kSpritesBrush)));
        auto brush = engine::Resources::Load<engine::Texture2D>("Sprites/Brush");
        // A missing picture falls back to a white texture, as CutHole draws nothing without a
        // brush texture.
        eraseMaterial->SetMainTexture(brush ? brush : engine::Texture2D::WhiteTexture());
    }
    if (!renderTexture)
        renderTexture = engine::Ref<engine::RenderTexture>(std::make_shared<engine::RenderTexture>(256, 256, 0));
}

// Can be called again: every sprite with a mask is set up afresh through Begin, so earlier
// painting and completion are dropped.
void ControllerMask::EnableAction() {
    if (!cameraMask) {
        engine::Log::Error("ControllerMask: no template mask to copy");
        return;
    }
    FillDefaults();
    CreateMasks();
    for (std::size_t i = 0; i < sprites.size() && i < cameraMasks.size(); ++i)
        if (sprites[i] && cameraMasks[i]) SetUp(*sprites[i], *cameraMasks[i]);
    for (auto& m : cameraMasks)
        if (m && !m->onComplete()) m->SetActive(true);
    const auto handler = Handler();
    for (auto& m : cameraMasks) {
        if (!m) continue;
        // Removing first keeps a repeated call from registering the handler twice.
        m->OnComplete.Remove(handler);
        m->OnComplete.Add(handler);
    }
}

void ControllerMask::DisableCameras() {
    for (auto& m : cameraMasks)
        if (m && !m->onComplete()) m->SetActive(false);
}

// Only the handlers go; the masks keep their state. Enabling the component again does not bring
// the handlers back, EnableAction does.
void ControllerMask::OnDisable() {
    const auto handler = Handler();
    for (auto& m : cameraMasks)
        if (m) m->OnComplete.Remove(handler);
}

void ControllerMask::OnMaskComplete(engine::Ref<CameraMask> mask) {
    if (mask) mask->SetShowHideAnimation(1);
    // One open mask is enough to hold the announcement back. The last mask's one second fade has
    // only just begun when OnComplete is raised, so listeners must not take the sprites as fully
    // faded.
    for (auto& m : cameraMasks)
        if (m && !m->onComplete()) return;
    OnComplete.Invoke();
}

}  // namespace DrawAndErase

ENGINE_COMPONENT(DrawAndErase::CameraMask, "DrawAndErase::CameraMask");
ENGINE_COMPONENT(DrawAndErase::ControllerMask, "DrawAndErase::ControllerMask");
ENGINE_STATIC_RESET([] { DrawAndErase::ControllerMask::instance.Reset(); });
