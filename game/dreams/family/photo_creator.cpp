/*
 * Takes a picture of the scene, stores it under a content-book key and flies the photo into the
 * book; a second, small component slides an object to a target when acted on. Mission picks the
 * key, prepares the canvas and subscribes before asking for the shot. The screenshot event then
 * brings the PNG bytes to OnScreenshot, which undoes the canvas set-up, saves the picture and
 * starts FlyIntoBook. m_LastIndex carries the chosen key from Mission to OnScreenshot, so the two
 * must run in that order.
 */
#include "game/dreams/family/photo_creator.h"

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/formats/base64.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "engine/tween/ease.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "framework/core/next_frame_call.h"
#include "game/dreams/stickers/fairy_book.h"
#include "game/frame/sprite_utils.h"
#include "game/progress/content_book.h"
#include "game/widgets/end_panels.h"
#include "game/widgets/scene_components.h"
#include "game/widgets/screenshots.h"

ENGINE_COMPONENT(Dreams::GrandMa::PhotoCreator, "Dreams::GrandMa::PhotoCreator");
ENGINE_COMPONENT(Dreams::GrandMa::ShiftObject, "Dreams::GrandMa::ShiftObject");

namespace Dreams::GrandMa {

namespace tw = engine::tween;

void PhotoCreator::CameraSize::Fields(engine::FieldVisitor& v) {
    v("IsSetCameraSize", IsSetCameraSize);
    v("Canvas", Canvas);
    v("CanvasInitialSize", CanvasInitialSize);
}

// Scales the orthographic size by how far the canvas's x scale has moved from its initial value:
// with 0.01666 initially and 0.03332 now, a size of 5 becomes 10. An initial size of zero leaves
// the camera alone, which keeps the division defined.
void PhotoCreator::CameraSize::SetCameraSize(engine::Camera& camera) const {
    if (!Canvas || CanvasInitialSize == 0) return;
    camera.SetOrthographicSize(camera.OrthographicSize() * Canvas->GetTransform().LocalScale().x / CanvasInitialSize);
}

void PhotoCreator::Fields(engine::FieldVisitor& v) {
    v("m_ContentBookKeys", m_ContentBookKeys);
    v("m_PhotoImage", m_PhotoImage);
    v("m_Canvas", m_Canvas);
    v("m_Camera", m_Camera);
    v("m_OnScreenshot", m_OnScreenshot);
    v("m_Photo", m_Photo);
    v("m_Target", m_Target);
    v("m_Scale", m_Scale);
    v("m_Rotation", m_Rotation);
    v("m_ContentBook", m_ContentBook);
    v("m_PhotoEffect", m_PhotoEffect);
    v("m_CameraSize", m_CameraSize);
    v("m_IdleTime", m_IdleTime);
}

std::string PhotoCreator::IndexKey() const {
    return engine::SceneManager::ActiveScene().Name() + "Photo";
}

void PhotoCreator::Mission() {
    m_LastIndex = engine::Store().GetInt(IndexKey(), 0);
    // The stored value can be one past the last key, or beyond a list that has become shorter.
    // With three keys, using index 2 stores 3; the next visit reads 3 and starts again at 0.
    if (m_LastIndex < 0 || m_LastIndex >= static_cast<int>(m_ContentBookKeys.size())) m_LastIndex = 0;
    auto main = engine::Camera::Main();
    if (m_Camera && m_Canvas) {
        if (main) m_Camera->GetTransform().SetPosition(main->GetTransform().Position());
        // These canvas settings last only until the shot arrives; OnScreenshot then returns the
        // canvas to the main camera.
        m_Canvas->SetRenderMode(engine::ui::RenderMode::WorldSpace);
        m_Canvas->SetWorldCamera(engine::Ref<engine::Component>(m_Camera.Get()));
    }
    if (m_CameraSize.IsSetCameraSize && m_Camera) m_CameraSize.SetCameraSize(*m_Camera);
    // Subscribing comes before the request so that the shot cannot arrive unheard. m_Subscribed
    // makes the removal happen once, whether the shot or a disable comes first.
    ScreenshotHandler::OnScreenshot.Add(
        engine::Action<const std::vector<std::uint8_t>&>(this, &PhotoCreator::OnScreenshot));
    m_Subscribed = true;
    ScreenshotHandler::MakeScreenshot(512, 512);
}

void PhotoCreator::OnDisable() {
    if (!m_Subscribed) return;
    ScreenshotHandler::OnScreenshot.Remove(
        engine::Action<const std::vector<std::uint8_t>&>(this, &PhotoCreator::OnScreenshot));
    m_Subscribed = false;
}

void PhotoCreator::OnScreenshot(const std::vector<std::uint8_t>& png) {
    // One photo per visit: later shots of the scene belong to someone else.
    OnDisable();
    if (m_PhotoEffect) m_PhotoEffect->Play(0.3f);
    if (m_PhotoImage) {
        m_PhotoImage->GetSceneObject().SetActive(true);
        m_PhotoImage->SetSprite(SpriteUtils::GenerateSprite(png));
        auto& t = m_PhotoImage->GetTransform();
        // Read before the enlargement, so that the tween has a value to return to: 0.5 jumps to
        // 0.65 and shrinks back to 0.5 in one second. Only x is read, so the image is taken to be
        // scaled evenly.
        const float scale = t.LocalScale().x;
        t.SetLocalScale(t.LocalScale() * 1.3f);
        const float r = static_cast<float>(engine::Random::Range(-15, 5));
        tw::LocalRotate(t, {0, 0, r}, 1).SetEase(tw::Ease::Linear);
        tw::Scale(t, scale, 1).SetEase(tw::Ease::Linear);
    }
    if (m_Camera && m_Canvas) {
        if (auto main = engine::Camera::Main()) m_Canvas->SetWorldCamera(engine::Ref<engine::Component>(main.Get()));
        m_Canvas->SetRenderMode(engine::ui::RenderMode::ScreenSpaceCamera);
    }
    if (m_ContentBookKeys.empty()) {
        engine::Log::Warning("PhotoCreator '" + Name() + "': no content-book key, the photo is not kept");
    } else {
        // Mission brought the index into range, and the unsubscribing above keeps a second shot
        // from using it after it has moved on.
        const std::string& key = m_ContentBookKeys[m_LastIndex];
        ScreenshotImage(engine::base64::Encode(png)).JSONWrite(key);
        ContentBook::ContentBook::UnlockContent(key);
        engine::Store().SetInt(IndexKey(), m_LastIndex + 1);
        Zell::NextFrameCall::SavePrefs();
        ++m_LastIndex;
    }
    m_OnScreenshot.Invoke();
    FlyIntoBook();
}

// With m_IdleTime 0 the book opens at 0 s, the photo flies from 1 s to 2 s, the book closes at 2
// s, the photo is hidden at 2.5 s and the panel shows at 4.5 s. The sequence is not kept in a
// member, so its callbacks check self before they use the component.
void PhotoCreator::FlyIntoBook() {
    engine::Ref<PhotoCreator> self(this);
    auto seq = tw::NewSequence().AppendInterval(m_IdleTime).AppendCallback([self] {
        if (self && self->m_ContentBook) self->m_ContentBook->Open();
    });
    seq.AppendInterval(1);
    if (m_Photo) {
        auto& photo = *m_Photo;
        const auto target = m_Target ? m_Target->Position() : photo.Position();
        seq.Append(tw::Move(photo, target, 1))
            .Join(tw::Scale(photo, m_Scale, 1))
            .Join(tw::Rotate(photo, m_Rotation, 1));
    } else {
        // Stands in for the one-second flight, so the later steps keep their times without a
        // photo.
        seq.AppendInterval(1);
    }
    seq.AppendCallback([self] {
           if (self && self->m_ContentBook) self->m_ContentBook->Close();
       })
        .AppendInterval(0.5f)
        .AppendCallback([self] {
            if (self && self->m_Photo) self->m_Photo->GetSceneObject().SetActive(false);
        })
        .AppendInterval(2)
        .AppendCallback([] { CongratulationsPanel::Show(0); });
}

// ---- the shift object ----

void ShiftObject::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_ShiftTarget", m_ShiftTarget);
    v("m_ShiftDuration", m_ShiftDuration);
}

void ShiftObject::OnEnable() {
    ClearClick();
    if (m_ShiftTarget) m_TargetVector = m_ShiftTarget->Position();
    // The home position is taken on the first enable only; OnDisable puts the object back there,
    // in local space.
    if (m_Once) {
        m_LocalPos = GetTransform().LocalPosition();
        m_Once = false;
    }
}

void ShiftObject::OnDisable() {
    GetTransform().SetLocalPosition(m_LocalPos);
}

void ShiftObject::Action() {
    tw::Move(GetTransform(), m_TargetVector, m_ShiftDuration);
}

}  // namespace Dreams::GrandMa
