/*
 * Gathers small components that mostly turn one call or event into one tween, trigger or event.
 * They are independent of each other except for the props: a prop's Action puts a record of itself
 * on the event bus, and the enabled controller answers by calling InteractableAction on that same
 * prop. The font component follows the localization manager's language event while it is enabled.
 * Many references are optional, and a missing one usually makes the call do nothing.
 */
#include "game/widgets/small_widgets.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/ui_tweens.h"
#include "framework/localization/localization_manager.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/widgets/particle_burst.h"

namespace tw = engine::tween;
using engine::Vector3;

ENGINE_COMPONENT(InGameIndication, "InGameIndication");
ENGINE_COMPONENT(PointerEvents, "PointerEvents");
ENGINE_COMPONENT(SleepFrameCanvas, "SleepFrameCanvas");
ENGINE_COMPONENT(LampLightControl, "LampLightControl");
ENGINE_COMPONENT(LangugeFont, "LangugeFont");
ENGINE_COMPONENT(InteractableObject, "InteractableObject");
ENGINE_COMPONENT(InteractableObjectsController, "InteractableObjectsController");
ENGINE_DATA_ASSET(LocalizationFontsAsset, "LocalizationFontsAsset");
// Indication is overloaded, so both forms are registered with their signatures; the bare member
// name would be ambiguous.
ENGINE_METHOD_OF(InGameIndication, Indication, void());
ENGINE_METHOD_OF(InGameIndication, Indication, void(int));
ENGINE_METHOD(LampLightControl, DisableLight);
ENGINE_METHOD(LampLightControl, EnableLight);
ENGINE_METHOD(InteractableObject, InteractableAction);
ENGINE_METHOD(InteractableObject, PlayPlarticles);
ENGINE_METHOD(InteractableObject, SetClickalable);
ENGINE_METHOD(InteractableObject, SetOrderLayout);

engine::Ref<LampLightControl> LampLightControl::instance;
ENGINE_STATIC_RESET([] { LampLightControl::instance.Reset(); });

// ---- points label ----

void InGameIndication::Fields(engine::FieldVisitor& v) {
    v("m_Image", m_Image);
    v("m_PointsText", m_PointsText);
    v("m_ScaleMultiplier", m_ScaleMultiplier);
    v("m_ScaleDuration", m_ScaleDuration);
}

void InGameIndication::Awake() {
    m_IndicationSequence = {};
    // Taken before a punch can change it, so punches return to the size set in the scene. Without
    // an image the scale stays at (1, 1, 1).
    if (m_Image) m_StartScale = m_Image->LocalScale();
}

// The image's present scale becomes the one punches return to, so call this while the image is at
// its resting size.
void InGameIndication::SetImage(engine::Transform& Image) {
    m_Image = engine::Ref<engine::Transform>(&Image);
    m_StartScale = Image.LocalScale();
}

// The number is stored and shown even when the punch itself is dropped because one is still
// running.
void InGameIndication::Indication(int points) {
    m_Points = points;
    if (m_PointsText) m_PointsText->SetText(std::to_string(points));
    Indication();
}

void InGameIndication::Indication() {
    // A punch asked for while one runs is dropped.
    if (m_IndicationSequence.IsActive() && m_IndicationSequence.IsPlaying()) return;
    // m_Image must be set by now, either from the scene data or through SetImage.
    engine::Transform& icon = *m_Image;
    // Both steps aim at absolute scales, so repeated punches don't drift. With the defaults and a
    // start scale of 1, the icon grows to 1.05 in 0.5 s and returns to 1 in 0.25 s.
    m_IndicationSequence =
        tw::NewSequence()
            .SetEase(tw::Ease::Linear)
            .Append(tw::Scale(icon, m_StartScale * m_ScaleMultiplier, m_ScaleDuration)
                        .SetEase(tw::Ease::InOutBack))
            .Append(tw::Scale(icon, m_StartScale, m_ScaleDuration / 2).SetEase(tw::Ease::Linear));
}

// ---- pointer leaving through a border ----

void PointerEvents::OnPointerExitContainer::Fields(engine::FieldVisitor& v) {
    v("OnBorderExitTracking", OnBorderExitTracking);
    v("Border", Border);
    v("OnBorderExit", OnBorderExit);
}

void PointerEvents::Fields(engine::FieldVisitor& v) {
    v("m_Image", m_Image);
    v("m_OnPointerExitContainer", m_OnPointerExitContainer);
}

// Converts the pointer from screen to world space and leaves the decision to PointerLeftAt.
// Without a main camera the exit is ignored.
void PointerEvents::OnPointerExit(engine::ui::PointerEvent& e) {
    if (!m_OnPointerExitContainer.OnBorderExitTracking) return;
    auto cam = engine::Camera::Main();
    if (!cam) return;
    PointerLeftAt(cam->ScreenToWorldPoint({e.Position().x, e.Position().y, 0}));
}

void PointerEvents::PointerLeftAt(Vector3 world) {
    auto& c = m_OnPointerExitContainer;
    // Checked again because PointerLeftAt can be called directly, without OnPointerExit.
    if (!c.OnBorderExitTracking) return;
    if (!m_Image) m_Image = GetSceneObject().GetComponent<engine::ui::Image>();
    if (!m_Image || !m_Image->Sprite()) return;
    const Vector3 p = m_Image->GetTransform().Position();
    const Vector3 ext = m_Image->Sprite()->Bounds().extents;
    bool left = false;
    // Only the configured side counts, and the pointer must be strictly past it. For an image at x
    // = 2 with a half width of 1.5, the left border lies at 0.5: a pointer at 0.4 raises the
    // event, one at 0.5 doesn't.
    switch (c.Border) {
        case Border::Left:
            left = world.x < p.x - ext.x;
            break;
        case Border::Right:
            left = world.x > p.x + ext.x;
            break;
        case Border::Top:
            left = world.y > p.y + ext.y;
            break;
        case Border::Bot:
            left = world.y < p.y - ext.y;
            break;
    }
    if (left) c.OnBorderExit.Invoke();
}

// ---- sprite scale of an interface image ----

namespace {
// Divides the rectangle's world size by the sprite's size in units. A rectangle 200 wide at a
// world scale of 0.01 is 2 units wide; a sprite of 100 pixels is 1 unit, so x becomes 2. Without a
// RectTransform or a sprite the result is all zeros, and z is 0 in either case.
Vector3 ScaleOfRect(engine::Transform& t, const engine::Ref<engine::Sprite>& sprite) {
    auto* rect = dynamic_cast<engine::RectTransform*>(&t);
    if (!rect || !sprite) return {0, 0, 0};
    const Vector3 s = rect->LossyScale();
    const engine::Rect r = rect->GetRect();
    const engine::Rect px = sprite->GetRect();
    return {s.x * r.width / (px.width / 100), s.y * r.height / (px.height / 100), 0};
}
}  // namespace

Vector3 SpriteTransformation::GetVectorScaleOfRect(engine::ui::Image& image) {
    return ScaleOfRect(image.GetTransform(), image.Sprite());
}

Vector3 SpriteTransformation::GetVectorScaleOfRect(engine::ui::VectorImage& image) {
    return ScaleOfRect(image.GetTransform(), image.Sprite());
}

// ---- sleep frame ----

void SleepFrameCanvas::Fields(engine::FieldVisitor& v) {
    v("m_Animator", m_Animator);
}

void SleepFrameCanvas::Awake() {
    if (m_Animator) m_Animator->GetSceneObject().SetActive(true);
}

// ---- room light ----

void LampLightControl::Fields(engine::FieldVisitor& v) {
    v("m_Light", m_Light);
}

void LampLightControl::Awake() {
    // The lamp that woke last is the one reached through the static reference.
    instance = engine::Ref<LampLightControl>(this);
}

void LampLightControl::DisableLight() {
    // The image acts as a dark cover, so raising its alpha takes light away. The event waits for
    // the end of the fade, when the room is already dark.
    tw::Fade(*m_Light, 0.6f, 1).OnComplete([] { EventAggregator::Invoke(EventsContainer::OnLightOff{}); });
}

// Fades the same cover back to 0 in 1 s. Unlike DisableLight, it sends nothing on the bus.
void LampLightControl::EnableLight() {
    tw::Fade(*m_Light, 0, 1);
}

// ---- fonts ----

void LocalizationFontsAsset::Fields(engine::FieldVisitor& v) {
    v("m_EnglishFont", m_EnglishFont);
    v("m_RussianFont", m_RussianFont);
}

void LangugeFont::Fields(engine::FieldVisitor& v) {
    v("m_LocalizationFonts", m_LocalizationFonts);
    v("m_Text", m_Text);
}

void LangugeFont::OnEnable() {
    Zell::LocalizationManager::AddOnLanguageLoaded(
        Zell::LocalizationManager::LanguageHandler(this, &LangugeFont::SetFont));
}

void LangugeFont::OnDisable() {
    // The handler is built anew here, so removal depends on naming the same object and method as
    // in OnEnable.
    Zell::LocalizationManager::RemoveOnLanguageLoaded(
        Zell::LocalizationManager::LanguageHandler(this, &LangugeFont::SetFont));
}

void LangugeFont::Start() {
    // The subscription reports languages loaded from now on; one that was loaded earlier has to be
    // asked for once.
    SetFont(Zell::LocalizationManager::GetLanguage());
}

void LangugeFont::SetFont(Languages::Language language) {
    // An asset set in the scene wins over the resource. A loaded asset is kept in the field for
    // later calls, while a failed load is tried again on the next one.
    if (!m_LocalizationFonts) {
        m_LocalizationFonts = engine::Resources::Load<LocalizationFontsAsset>(FONTS_RESOURCE);
        engine::Log::Info(std::string("LangugeFont: fonts loaded from \"") + FONTS_RESOURCE + "\"");
        if (!m_LocalizationFonts) {
            engine::Log::Error(std::string("LangugeFont: no fonts asset \"") + FONTS_RESOURCE + "\"");
            return;
        }
    }
    if (!m_Text) m_Text = GetSceneObject().GetComponent<engine::ui::Text>();
    if (!m_Text) return;
    auto font = language == Languages::Language::Russian ? m_LocalizationFonts->RussianFont()
                                                         : m_LocalizationFonts->EnglishFont();
    m_Text->SetFont(font ? font : engine::ui::Font::GetBuiltin("LegacyRuntime.ttf"));
}

// ---- interactive props ----

void InteractableObject::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("interactableType", interactableType);
    v("action", action);
    v("flowers", flowers);
    v("flowerSize", flowerSize);
    v("waterTap", waterTap);
    v("particles", particles);
    v("flowerPosition", flowerPosition);
    v("flowerPrefab", flowerPrefab);
}

void InteractableObject::Start() {
    ActionItemBase::Start();
    spriteRenderer = GetSceneObject().GetComponent<engine::SpriteRenderer>();
    // Flowers start at zero scale, which hides them until InteractableAction grows them to
    // flowerSize.
    if (interactableType != InteractableType::Flower) return;
    engine::Log::Info(std::to_string(flowers.size()));
    for (auto& f : flowers)
        if (f) f->GetTransform().SetLocalScale({0, 0, 0});
}

// The prop doesn't act by itself: without an enabled InteractableObjectsController listening, this
// record has no effect.
void InteractableObject::Action() {
    EventAggregator::Invoke(InteractableRecord{engine::Ref<InteractableObject>(this)});
}

void InteractableObject::InteractableAction() {
    if (IsPlaying) return;
    switch (interactableType) {
        case InteractableType::QuestObject:
            action.Invoke();
            break;
        case InteractableType::Flower:
            // The target size is absolute, so another tap doesn't make the flowers larger than
            // flowerSize.
            for (auto& f : flowers)
                if (f) tw::Scale(f->GetTransform(), flowerSize, 1.2f);
            break;
        case InteractableType::WaterTap: {
            // Leaves before clickAllowed is cleared; otherwise a prop without a water object would
            // switch its clicks off with nothing to switch them on again.
            if (!waterTap) break;
            clickAllowed = false;
            waterTap->SetActive(true);
            // The callback runs 2.5 s later, when the prop may be gone, so it holds a Ref and
            // tests it instead of using a bare this.
            engine::Ref<InteractableObject> self(this);
            tw::DelayedCall(
                2.5f,
                [self] {
                    if (!self) return;
                    if (self->waterTap) self->waterTap->SetActive(false);
                    self->clickAllowed = true;
                },
                true);
            break;
        }
        case InteractableType::Box:
            // A box without an animator ignores the tap. The trigger name has to match a parameter
            // in the animator's setup.
            if (auto anim = GetSceneObject().GetComponent<engine::anim::Animator>())
                anim->SetTrigger("Action");
            break;
    }
}

void InteractableObject::PlayPlarticles() {
    if (particles) particles->Play();
}

void InteractableObject::SetOrderLayout(int index) {
    // The renderer is looked up in Start, so a call before that, or on a prop without one, changes
    // nothing.
    if (spriteRenderer) spriteRenderer->SetSortingOrder(index);
}

void InteractableObjectsController::OnEnable() {
    // The record carries the prop to act on, so one controller serves all the props and keeps no
    // list of them. The listener is registered under this, which is also what OnDisable removes it
    // by.
    EventAggregator::AddListener<InteractableRecord>(this, [](const InteractableRecord& r) {
        if (r.Value) r.Value->InteractableAction();
    });
}

void InteractableObjectsController::OnDisable() {
    EventAggregator::RemoveListener<InteractableRecord>(this);
}
