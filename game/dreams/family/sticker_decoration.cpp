/*
 * Turns a screenshot into a board for stickers and lets the player drag them onto it. Mission
 * requests the shot, and OnScreenshot receives it and brings in the photo, the list and the
 * complete button. Each sticker decides for itself on release, by asking its zone, whether it
 * stays or returns to its button. The step and the stickers are tied together only by the static
 * OnMissionComplete event, which the enabled stickers listen to and which the complete button
 * raises. m_Finished marks the end of the step: after it, further shots and presses are ignored.
 */
#include "game/dreams/family/sticker_decoration.h"

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/physics2d/layers.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/routine/routine.h"
#include "engine/tween/ease.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "framework/ads/ads_manager.h"
#include "game/frame/coroutine_extensions.h"
#include "game/frame/sprite_utils.h"
#include "game/frame/tween_extensions.h"
#include "game/widgets/scene_components.h"
#include "game/widgets/screenshots.h"

ENGINE_COMPONENT(Dreams::Mother::StickersCustomize, "Dreams::Mother::StickersCustomize");
ENGINE_COMPONENT(Dreams::Mother::StickerZone, "Dreams::Mother::StickerZone");
ENGINE_COMPONENT(Dreams::Mother::StickersDrag, "Dreams::Mother::StickersDrag");
ENGINE_COMPONENT(Dreams::Mother::StickerButton, "Dreams::Mother::StickerButton");
ENGINE_METHOD(Dreams::Mother::StickersCustomize, OnCompleteButtonPress);

namespace Dreams::Mother {

namespace tw = engine::tween;

engine::Event<> StickersCustomize::OnMissionComplete;

// The event is static and so outlives the objects of a scene; clearing it on reset drops listeners
// left from before.
ENGINE_STATIC_RESET([] { StickersCustomize::OnMissionComplete.Clear(); });

namespace {

using ScreenshotAction = engine::Action<const std::vector<std::uint8_t>&>;

}  // namespace

// ---- the step ----

void StickersCustomize::ScreenshotCameraSettings::Fields(engine::FieldVisitor& v) {
    v("ScreenshotCamera", ScreenshotCamera);
    v("Position", Position);
    v("Size", Size);
}

// Does nothing when no camera is set, leaving the event and End to go ahead in
// OnCompleteButtonPress.
void StickersCustomize::ScreenshotCameraSettings::SetSettings() {
    if (!ScreenshotCamera) return;
    ScreenshotCamera->SetCullingMask(engine::Layers::Mask("UI"));
    ScreenshotCamera->SetOrthographicSize(Size);
    ScreenshotCamera->GetTransform().SetPosition(Position);
}

void StickersCustomize::Fields(engine::FieldVisitor& v) {
    v("m_PhotoImage", m_PhotoImage);
    v("m_StickersScroll", m_StickersScroll);
    v("m_CompleteButton", m_CompleteButton);
    v("m_CompleteButtonPos", m_CompleteButtonPos);
    v("m_PhotoEffect", m_PhotoEffect);
    v("m_ScreenshotCameraSettings", m_ScreenshotCameraSettings);
}

// m_Subscribed keeps a repeated enable from adding the handler twice, which would run OnScreenshot
// twice for one shot.
void StickersCustomize::OnEnable() {
    MissionBase::OnEnable();
    if (!m_Subscribed) ScreenshotHandler::OnScreenshot.Add(ScreenshotAction(this, &StickersCustomize::OnScreenshot));
    m_Subscribed = true;
    Zell::AdsManager::HideSmallBanner();
}

void StickersCustomize::OnDisable() {
    if (m_Subscribed) ScreenshotHandler::OnScreenshot.Remove(ScreenshotAction(this, &StickersCustomize::OnScreenshot));
    m_Subscribed = false;
    // The pulse loops without end, so it has to be stopped by hand.
    m_Pulse.Kill();
}

// Only asks for the picture; the rest of the setup waits in OnScreenshot until the PNG data
// arrives.
void StickersCustomize::Mission() {
    CoroutineExtensions::DelayedCall(*this, 2, [] { ScreenshotHandler::MakeScreenshot(512, 512); });
}

void StickersCustomize::OnScreenshot(const std::vector<std::uint8_t>& png) {
    // The screenshot event is shared, so a shot taken after completion arrives here too and must
    // not bring the photo and the button back.
    if (m_Finished) return;
    if (m_PhotoEffect) m_PhotoEffect->Play(0.3f);
    if (m_PhotoImage) {
        m_PhotoImage->GetSceneObject().SetActive(true);
        m_PhotoImage->SetSprite(SpriteUtils::GenerateSprite(png));
    }
    if (m_CompleteButton) {
        auto& button = m_CompleteButton->GetSceneObject();
        // Placed before it is activated, so the button does not appear at its old position.
        if (m_CompleteButtonPos) button.GetTransform().SetPosition(m_CompleteButtonPos->Position());
        button.SetActive(true);
    }
    if (m_StickersScroll) {
        auto& list = *m_StickersScroll;
        engine::Ref<engine::ui::ScrollView> view = list.GetSceneObject().GetComponent<engine::ui::ScrollView>();
        // Slides the list to x 340 at its current height and then plays the content animation,
        // provided the scroll view still exists.
        tw::AnchorPos(list, {340, list.Position().y}, 0.5f).OnComplete([view] {
            if (view) TweenExtensions::DoShowContent(*view, engine::Vector2{0, 200}, 1);
        });
    }
    engine::Ref<StickersCustomize> self(this);
    // The step is passed as a parameter, not captured: a coroutine keeps its parameters in its own
    // frame, while captures live in the lambda object, which is gone once this statement ends and
    // long before the wait is over.
    ReloadCoroutine([](engine::Ref<StickersCustomize> step) -> engine::Routine {
        co_yield engine::WaitForSeconds{15};
        // Within the 15 seconds the step may have been destroyed or completed, in which case the
        // button must not start to pulse.
        if (!step || !step->m_CompleteButton || step->m_Finished) co_return;
        auto& t = step->m_CompleteButton->GetTransform();
        // Swings between the current scale and 1.1 times it until OnCompleteButtonPress or
        // OnDisable kills the tween.
        step->m_Pulse = tw::Scale(t, t.LocalScale() * 1.1f, 0.5f).SetEase(tw::Ease::OutCirc).SetLoops(-1, tw::LoopType::Yoyo);
    }(self));
}

// m_Finished is set first, so a second press returns at once. The controls are hidden and the
// camera set up before the event freezes the stickers, and End comes last.
void StickersCustomize::OnCompleteButtonPress() {
    if (m_Finished) return;
    m_Finished = true;
    m_Pulse.Kill();
    if (m_StickersScroll) m_StickersScroll->GetSceneObject().SetActive(false);
    if (m_CompleteButton) m_CompleteButton->GetSceneObject().SetActive(false);
    m_ScreenshotCameraSettings.SetSettings();
    OnMissionComplete.Invoke();
    End();
}

// ---- the drop area ----

void StickerZone::Fields(engine::FieldVisitor& v) {
    v("LeftTop", LeftTop);
    v("RightBot", RightBot);
}

// Compares x and y and ignores z. It expects LeftTop to have the smaller x and the larger y: with
// corners (-2, 3) and (2, -1), the point (2, 0) is inside and (2.1, 0) is not. With a corner
// missing, no point is inside.
bool StickerZone::InZone(engine::Vector3 point) const {
    if (!LeftTop || !RightBot) return false;
    const auto lt = LeftTop->Position();
    const auto rb = RightBot->Position();
    return lt.x <= point.x && point.x <= rb.x && rb.y <= point.y && point.y <= lt.y;
}

// ---- a sticker ----

void StickersDrag::Fields(engine::FieldVisitor& v) {
    DragItemBase::Fields(v);
    v("m_Parent", m_Parent);
    v("m_StickerButton", m_StickerButton);
    v("m_Zone", m_Zone);
}

// Remembers the parent the sticker starts under, so that OnEndDrag can put it back there after it
// has been on the photo.
void StickersDrag::Awake() {
    m_Awoken = true;
    DragItemBase::Awake();
    m_InitialParent = GetTransform().Parent();
    m_Sprite = GetSceneObject().GetComponent<engine::SpriteRenderer>();
}

// Stickers listen while enabled; those still waiting behind their button are inactive and are not
// told.
void StickersDrag::OnEnable() {
    StickersCustomize::OnMissionComplete.Add(engine::Action<>(this, &StickersDrag::Freeze));
}

void StickersDrag::OnDisable() {
    DragItemBase::OnDisable();
    StickersCustomize::OnMissionComplete.Remove(engine::Action<>(this, &StickersDrag::Freeze));
}

bool StickersDrag::InZone() const {
    return m_Zone && m_Zone->InZone(GetTransform().Position());
}

void StickersDrag::OnStartDrag(engine::SceneObject*) {
    GetTransform().SetPosition({500, 500, 500});
    // Read before SetActive, because activating a sticker for the first time runs Awake, which
    // sets m_Awoken.
    const bool first = !m_Awoken;
    GetSceneObject().SetActive(true);
    // Showing a sticker for the first time wakes it, and waking forgets the drag.
    if (first) m_DraggedItem = engine::Ref<DragItemBase>(this);
    if (m_StickerButton) m_StickerButton->SetActive(false);
}

void StickersDrag::OnDrag(engine::SceneObject*) {
    // Half transparent outside the zone, which shows during the drag that letting go there will
    // send the sticker back.
    if (m_Sprite) m_Sprite->SetColor({1, 1, 1, InZone() ? 1.0f : 0.5f});
}

// A sticker dropped in the zone moves under m_Parent and its button stays hidden. It can be
// dragged again from there, so a drop outside also has to restore the first parent before hiding
// the sticker and showing the button that OnStartDrag hid.
void StickersDrag::OnEndDrag(engine::SceneObject*) {
    if (InZone()) {
        if (m_Parent) GetTransform().SetParent(m_Parent.Get(), true);
        return;
    }
    GetTransform().SetParent(m_InitialParent, true);
    GetSceneObject().SetActive(false);
    if (m_StickerButton) m_StickerButton->SetActive(true);
}

// ---- a sticker's button ----

void StickerButton::Fields(engine::FieldVisitor& v) {
    v("m_OnPress", m_OnPress);
}

void StickerButton::OnPointerDown(engine::ui::PointerEvent&) {
    m_OnPress.Invoke();
}

}  // namespace Dreams::Mother
