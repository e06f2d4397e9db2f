/*
 * Takes a screenshot, adds it to a stored album and lets the player scroll, snap to and delete the
 * pictures. Mission subscribes to the screenshot event and asks for the shot; OnScreenshot then
 * saves the album and builds the strip. From there SelectImageFromAlbum does the main work: it
 * picks the picture, starts the snap and sets the sizes. m_AlbumImages, m_ImagesRect and
 * m_PhotoOfPicture are parallel lists and must change together, while m_Photos may also hold
 * entries that have no picture. PhotoScroll joins scroll values with the finger state in the form
 * ScrollOnValueChanged takes.
 */
#include "game/dreams/family/photo_album.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/formats/base64.h"
#include "engine/formats/json_record.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "engine/tween/ease.h"
#include "engine/tween/shortcuts.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "framework/core/next_frame_call.h"
#include "game/frame/sprite_utils.h"
#include "game/widgets/screenshots.h"

ENGINE_COMPONENT(Dreams::Mother::Photos, "Dreams::Mother::Photos");
ENGINE_COMPONENT(Dreams::Mother::PolaroidPhoto, "Dreams::Mother::PolaroidPhoto");
ENGINE_COMPONENT(Dreams::Mother::PhotoScroll, "Dreams::Mother::PhotoScroll");
ENGINE_METHOD(Dreams::Mother::Photos, ScrollOnValueChanged);
ENGINE_METHOD(Dreams::Mother::Photos, SelectImageFromAlbum);
ENGINE_METHOD(Dreams::Mother::Photos, DeleteImage);
ENGINE_METHOD(Dreams::Mother::Photos, CompleteMission);

namespace Dreams::Mother {

namespace tw = engine::tween;

namespace {

using ScreenshotAction = engine::Action<const std::vector<std::uint8_t>&>;

// The new photo flies off to this position, and the album panel starts its entry from it.
const engine::Vector3 kAbove{0, 10, 0};

void SetSide(engine::RectTransform& rect, float side) {
    rect.SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, side);
    rect.SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, side);
}

float MainCameraX() {
    auto main = engine::Camera::Main();
    return main ? main->GetTransform().Position().x : 0.0f;
}

}  // namespace

// ---- a picture of the album ----

void PolaroidPhoto::Fields(engine::FieldVisitor& v) {
    v("m_Image", m_Image);
    v("m_Frame", m_Frame);
    v("m_ImageMinSize", m_ImageMinSize);
    v("m_ImageMaxSize", m_ImageMaxSize);
    v("m_FrameMinSize", m_FrameMinSize);
    v("m_FrameMaxSize", m_FrameMaxSize);
}

// With the default sizes, a multiplier of 0.5 gives a photo side of 112.5 and a frame side of 200;
// 0.1 would give 22.5 and 40, so both are raised to 50.
void PolaroidPhoto::ChangeSize(float multiplier) {
    if (m_Image) SetSide(*m_Image, std::clamp(m_ImageMaxSize * multiplier, m_ImageMinSize, m_ImageMaxSize));
    if (m_Frame) SetSide(*m_Frame, std::clamp(m_FrameMaxSize * multiplier, m_FrameMinSize, m_FrameMaxSize));
}

// ---- the stored album ----

void Photos::Photo::Fields(engine::FieldVisitor& v) {
    v("base64String", base64String);
}

void Photos::SerializedList::Fields(engine::FieldVisitor& v) {
    v("Photos", Photos);
}

Photos::SerializedList Photos::Load(const std::string& key) {
    SerializedList album;
    auto& store = engine::Store();
    if (!store.HasKey(key)) return album;
    try {
        engine::json::FromJson(store.GetString(key, ""), album);
    } catch (const std::exception& e) {
        engine::Log::Warning("Photos: the album under '" + key + "' is unreadable and starts empty: " + e.what());
        // Parsing may have filled part of the album before it threw, so the partial result is
        // dropped. The next Save under this key replaces the unreadable record.
        album = {};
    }
    return album;
}

void Photos::Save(const std::string& key, const SerializedList& album) {
    engine::Store().SetString(key, engine::json::ToJson(album));
    Zell::NextFrameCall::SavePrefs();
}

// ---- the step ----

void Photos::Fields(engine::FieldVisitor& v) {
    v("m_AnimDuration", m_AnimDuration);
    v("m_PhotoImage", m_PhotoImage);
    v("m_ScrollView", m_ScrollView);
    v("m_ScrollContainer", m_ScrollContainer);
    v("m_AlbumImage", m_AlbumImage);
    v("m_ClampSwipeMultiplier", m_ClampSwipeMultiplier);
    v("m_DeleteButton", m_DeleteButton);
    v("m_Canvas", m_Canvas);
    v("m_Camera", m_Camera);
    v("m_OnScreenshot", m_OnScreenshot);
}

void Photos::Mission() {
    m_SaveKey = engine::SceneManager::ActiveScene().Name() + "PhotoAlbum";
    // For the shot the canvas is put into world space and given the screenshot camera, which is
    // moved to where the main camera stands. OnScreenshot switches the canvas back.
    if (m_Camera && m_Canvas) {
        if (auto main = engine::Camera::Main()) m_Camera->GetTransform().SetPosition(main->GetTransform().Position());
        m_Canvas->SetWorldCamera(engine::Ref<engine::Component>(m_Camera.Get()));
        m_Canvas->SetRenderMode(engine::ui::RenderMode::WorldSpace);
    }
    // The flag prevents a second subscription if Mission runs again before a shot has arrived.
    // Subscribing comes before the request, so the event is caught even if it is raised during the
    // call.
    if (!m_Subscribed) ScreenshotHandler::OnScreenshot.Add(ScreenshotAction(this, &Photos::OnScreenshot));
    m_Subscribed = true;
    ScreenshotHandler::MakeScreenshot(512, 512);
}

// Called from both OnScreenshot and OnDisable; the flag makes the second call do nothing. The
// Action is built from the same object and method as the one that was added, which is how the
// handler is matched.
void Photos::Unsubscribe() {
    if (m_Subscribed) ScreenshotHandler::OnScreenshot.Remove(ScreenshotAction(this, &Photos::OnScreenshot));
    m_Subscribed = false;
}

void Photos::OnDisable() {
    Unsubscribe();
    m_ScrollTween.Kill();
}

// The sequence is only set up here and plays over the next seconds. Loading, saving and building
// the strip happen right away, while the new photo is still on show.
void Photos::OnScreenshot(const std::vector<std::uint8_t>& png) {
    // One photo per run: later shots of the scene are not ours.
    Unsubscribe();
    if (m_PhotoImage) {
        m_PhotoImage->GetSceneObject().SetActive(true);
        m_PhotoImage->SetSprite(SpriteUtils::GenerateSprite(png));
    }
    // Without a photo image there is neither a wait nor a flight, and the panel comes in as soon
    // as the sequence runs.
    auto seq = tw::NewSequence();
    if (m_PhotoImage) seq.AppendInterval(3).Append(tw::Move(m_PhotoImage->GetTransform(), kAbove, m_AnimDuration));
    engine::Ref<Photos> self(this);
    seq.AppendCallback([self] {
        if (!self || !self->m_ScrollContainer) return;
        auto& panel = *self->m_ScrollContainer;
        panel.GetSceneObject().SetActive(true);
        panel.SetPosition(kAbove);
        tw::AnchorPos(panel, {0, 0}, self->m_AnimDuration);
    });

    // The stored album is read anew and the photo goes on its end, which keeps the oldest first.
    m_Photos = Load(m_SaveKey);
    m_Photos.Photos.push_back({engine::base64::Encode(png)});
    Save(m_SaveKey, m_Photos);
    BuildPictures();

    if (m_Camera && m_Canvas) {
        if (auto main = engine::Camera::Main()) m_Canvas->SetWorldCamera(engine::Ref<engine::Component>(main.Get()));
        m_Canvas->SetRenderMode(engine::ui::RenderMode::ScreenSpaceCamera);
    }
    m_OnScreenshot.Invoke();
}

void Photos::BuildPictures() {
    m_AlbumImages.clear();
    m_ImagesRect.clear();
    m_PhotoOfPicture.clear();
    if (!m_AlbumImage) return;
    auto* parent = m_AlbumImage->GetTransform().Parent();
    for (size_t i = 0; i < m_Photos.Photos.size(); ++i) {
        auto sprite = SpriteUtils::GenerateSprite(std::string_view(m_Photos.Photos[i].base64String));
        // The entry stays in m_Photos and in the store; only its picture is missing. From here on,
        // picture and photo indices can differ.
        if (!sprite) {
            engine::Log::Warning("Photos: album photo " + std::to_string(i) + " of '" + m_SaveKey +
                                 "' does not decode and is left out of the strip");
            continue;
        }
        engine::Ref<engine::ui::Image> image = m_AlbumImage;
        // The test is for the first picture made, not for i == 0: if photo 0 does not decode,
        // photo 1 takes the template.
        if (!m_AlbumImages.empty()) {
            auto copy = engine::Instantiate(m_AlbumImage->GetSceneObject(), parent, false);
            image = copy ? copy->GetComponent<engine::ui::Image>() : engine::Ref<engine::ui::Image>{};
        }
        if (!image) continue;
        image->SetSprite(sprite);
        m_AlbumImages.push_back(image);
        // This reference is added even when the component is missing, to keep the three lists the
        // same length. That is why users of m_ImagesRect check each entry for null.
        m_ImagesRect.push_back(image->GetSceneObject().GetComponent<PolaroidPhoto>());
        // With three photos of which the middle one does not decode, this list becomes 0, 2.
        m_PhotoOfPicture.push_back(static_cast<int>(i));
    }
    // Only undecodable photos: the template shows nothing rather than a stale picture.
    if (m_AlbumImages.empty()) m_AlbumImage->GetSceneObject().SetActive(false);
}

// A request to switch the button on is refused while fewer than two pictures are left, so the last
// one cannot be deleted.
void Photos::SetDeleteInteractable(bool on) {
    if (m_DeleteButton) m_DeleteButton->SetInteractable(on && m_ImagesRect.size() > 1);
}

// The clamp comes first because the selection below measures where the pictures stand. A
// multiplier of 200 with 4 pictures lets the content move between -400 and 400, and y is always
// set back to 0.
void Photos::ScrollOnValueChanged(engine::Vector2, bool pointerDown) {
    if (m_ScrollView && m_ScrollView->Content()) {
        auto& content = *m_ScrollView->Content();
        const float limit = m_ClampSwipeMultiplier * static_cast<float>(m_ImagesRect.size()) * 0.5f;
        content.SetAnchoredPosition({std::clamp(content.AnchoredPosition().x, -limit, limit), 0});
    }
    SelectImageFromAlbum(pointerDown);
}

// Gives the content position that brings the selected picture to the view's origin: with the
// content at x -100 and the picture at 150, the result is -250, a shift of -150. The layout is
// rebuilt first so that the positions are current. If a needed part is missing, the result is
// zero.
engine::Vector2 Photos::SnapPosition() const {
    if (!m_ScrollView || !m_ScrollView->Content() || !m_SelectedImage || !m_SelectedImage->GetMainRect()) return {};
    auto& view = m_ScrollView->GetTransform();
    auto& content = *m_ScrollView->Content();
    engine::ui::Layout::ForceRebuild(content);
    const auto c = view.InverseTransformPoint(content.Position());
    const auto p = view.InverseTransformPoint(m_SelectedImage->GetMainRect()->Position());
    return {c.x - p.x, c.y - p.y};
}

void Photos::SelectImageFromAlbum(bool pointerDown) {
    const size_t count = m_ImagesRect.size();
    if (count == 0) return;
    if (count == 1 || pointerDown) SetDeleteInteractable(false);
    const float cameraX = MainCameraX();
    auto distance = [&](const engine::Ref<PolaroidPhoto>& p) {
        return p ? std::abs(p->GetTransform().Position().x - cameraX) : std::numeric_limits<float>::max();
    };
    // When the active pictures all share one x, distance cannot tell them apart and the first
    // would win. The middle entry is taken instead, index 2 of 5.
    bool allTogether = true;
    const float firstX = m_ImagesRect[0] ? m_ImagesRect[0]->GetTransform().Position().x : 0;
    float nearest = std::numeric_limits<float>::max();
    engine::Ref<PolaroidPhoto> selected;
    for (auto& p : m_ImagesRect) {
        if (!p || !p->GetSceneObject().ActiveInHierarchy()) continue;
        if (p->GetTransform().Position().x != firstX) allTogether = false;
        const float d = distance(p);
        if (d < nearest) {
            nearest = d;
            selected = p;
        }
    }
    if (allTogether) selected = m_ImagesRect[count / 2];
    m_SelectedImage = selected;

    // A finger on the strip ends a running snap and allows a new one after release. m_SnapHeld
    // then limits each release to one snap; otherwise the value changes caused by the slide itself
    // could start it over and over.
    if (pointerDown) {
        m_ScrollTween.Kill();
        m_SnapHeld = false;
    } else if (!m_SnapHeld && m_ScrollView && m_ScrollView->Content()) {
        SetDeleteInteractable(false);
        engine::Ref<Photos> self(this);
        auto slide = tw::AnchorPos(*m_ScrollView->Content(), SnapPosition(), 0.5f).SetEase(tw::Ease::Linear);
        // Delete comes back on in one of two ways: here, once the picture is within 0.05 of x 0
        // and the slide is cut short, or in OnComplete when the slide runs its full half second.
        slide.OnUpdate([self, slide] {
            if (!self || !self->m_SelectedImage) return;
            if (std::abs(self->m_SelectedImage->GetTransform().Position().x) <= 0.05f) {
                self->SetDeleteInteractable(true);
                slide.Kill();
            }
        });
        slide.OnComplete([self] {
            if (self) self->SetDeleteInteractable(true);
        });
        m_ScrollTween = slide;
        m_SnapHeld = true;
    }

    // The size falls with distance from the camera: 0 gives the multiplier 1, a distance of 1
    // gives 0.5 and 3 gives 0.25, before ChangeSize clamps the result.
    for (auto& p : m_ImagesRect) {
        if (!p) continue;
        p->ChangeSize(1 / ((p == m_SelectedImage ? nearest : distance(p)) + 1));
    }
}

void Photos::DeleteImage() {
    if (!m_SelectedImage || m_ImagesRect.size() <= 1) return;
    auto it = std::find(m_ImagesRect.begin(), m_ImagesRect.end(), m_SelectedImage);
    if (it == m_ImagesRect.end()) return;
    const auto i = static_cast<size_t>(it - m_ImagesRect.begin());
    // The photo index is read before the lists are shortened, since i no longer points to this
    // picture afterwards.
    const int photo = m_PhotoOfPicture[i];
    m_ImagesRect.erase(it);
    m_AlbumImages.erase(m_AlbumImages.begin() + static_cast<std::ptrdiff_t>(i));
    m_PhotoOfPicture.erase(m_PhotoOfPicture.begin() + static_cast<std::ptrdiff_t>(i));
    // Later photos move down by one in m_Photos, so their indices follow: with 0, 2, 3 and photo 2
    // deleted, the list becomes 0, 2.
    for (auto& other : m_PhotoOfPicture)
        if (other > photo) --other;
    m_Photos.Photos.erase(m_Photos.Photos.begin() + photo);
    // The picture is hidden rather than destroyed; it may be the template m_AlbumImage itself.
    m_SelectedImage->GetSceneObject().SetActive(false);
    m_SelectedImage = {};
    Save(m_SaveKey, m_Photos);
    m_ScrollTween.Kill();
    m_SnapHeld = false;
    engine::Ref<Photos> self(this);
    // The new selection waits for the next frame, because right after the hide the remaining
    // pictures may still stand at their old positions. With m_SnapHeld cleared, that call also
    // starts a snap to the new choice.
    Zell::NextFrameCall::AddOneTimeCall(engine::Action<>([self] {
        if (self) self->SelectImageFromAlbum(false);
    }));
}

// ---- the scroll watcher ----

void PhotoScroll::Fields(engine::FieldVisitor& v) {
    v("m_ScrollRect", m_ScrollRect);
    v("m_ScrollEvent", m_ScrollEvent);
}

void PhotoScroll::OnEnable() {
    if (m_ScrollRect) m_ScrollRect->OnValueChanged().AddListener(engine::Action<engine::Vector2>(this, &PhotoScroll::Changed));
}

void PhotoScroll::OnDisable() {
    if (m_ScrollRect)
        m_ScrollRect->OnValueChanged().RemoveListener(engine::Action<engine::Vector2>(this, &PhotoScroll::Changed));
}

// The value is kept because the release event carries none and OnPointerUp has to send it again.
void PhotoScroll::Changed(engine::Vector2 value) {
    m_ScrollValue = value;
    m_ScrollEvent.Invoke(value, m_PointerDown);
}

void PhotoScroll::OnPointerDown(engine::ui::PointerEvent&) {
    m_PointerDown = true;
}

// A finger can lift without any further scroll change, so the release sends the last value itself
// with the finger marked as up. A listener that waits for the release, as the snap does, would
// otherwise hear nothing.
void PhotoScroll::OnPointerUp(engine::ui::PointerEvent&) {
    m_PointerDown = false;
    m_ScrollEvent.Invoke(m_ScrollValue, false);
}

}  // namespace Dreams::Mother
