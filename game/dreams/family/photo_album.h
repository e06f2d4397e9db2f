#pragma once
// Mom's photo album: the screenshot camera takes a 512 x 512 photo, shown for
// 3 s before it flies up and the album slides in. The album is a strip of
// framed photos, oldest first, kept per scene as compact JSON under the
// scene's name + "PhotoAlbum" ({"Photos":[{"base64String":"..."}]}), one
// photo added per run, no limit. The photo nearest the view's middle is the
// selected and largest one; the strip snaps to it when the finger lets go,
// and the delete button (off with a single photo, while the finger is down
// and while the strip moves) removes it. The step never ends by itself.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/scene_event.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "game/frame/mission_base.h"

namespace engine {
class Camera;
class FieldVisitor;
class RectTransform;
namespace ui {
class Button;
class Canvas;
class Image;
class ScrollView;
}  // namespace ui
}  // namespace engine

namespace Dreams::Mother {

class PolaroidPhoto : public engine::Behaviour {
public:
    // Side = max size x multiplier, clamped to min..max (photo and frame).
    void ChangeSize(float multiplier);
    engine::Ref<engine::RectTransform> GetMainRect() const { return m_Image; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::RectTransform> m_Image;
    engine::Ref<engine::RectTransform> m_Frame;
    float m_ImageMinSize = 50;
    float m_ImageMaxSize = 225;
    float m_FrameMinSize = 50;
    float m_FrameMaxSize = 400;
};

class Photos : public MissionBase {
public:
    struct Photo {
        std::string base64String;
        void Fields(engine::FieldVisitor& v);
    };
    struct SerializedList {
        std::vector<Photo> Photos;
        void Fields(engine::FieldVisitor& v);
    };

    // The stored album; a missing or malformed record reads as empty.
    static SerializedList Load(const std::string& key);
    static void Save(const std::string& key, const SerializedList& album);

    void Mission() override;
    void OnScreenshot(const std::vector<std::uint8_t>& png);
    void ScrollOnValueChanged(engine::Vector2 value, bool pointerDown);
    void SelectImageFromAlbum(bool pointerDown);
    void DeleteImage();
    void CompleteMission() {}

    const SerializedList& Album() const { return m_Photos; }
    const std::vector<engine::Ref<PolaroidPhoto>>& Pictures() const { return m_ImagesRect; }
    engine::Ref<PolaroidPhoto> Selected() const { return m_SelectedImage; }
    bool Snapping() const { return m_SnapHeld && m_ScrollTween.IsActive(); }

    void Fields(engine::FieldVisitor& v) override;

    float m_AnimDuration = 1;
    engine::Ref<engine::ui::Image> m_PhotoImage;
    engine::Ref<engine::ui::ScrollView> m_ScrollView;
    engine::Ref<engine::RectTransform> m_ScrollContainer;
    engine::Ref<engine::ui::Image> m_AlbumImage;
    float m_ClampSwipeMultiplier = 1;
    engine::Ref<engine::ui::Button> m_DeleteButton;
    engine::Ref<engine::ui::Canvas> m_Canvas;
    engine::Ref<engine::Camera> m_Camera;
    engine::SceneEvent<> m_OnScreenshot;

protected:
    void OnDisable() override;

private:
    void BuildPictures();
    void SetDeleteInteractable(bool on);
    engine::Vector2 SnapPosition() const;
    void Unsubscribe();

    std::string m_SaveKey;
    SerializedList m_Photos;
    std::vector<engine::Ref<engine::ui::Image>> m_AlbumImages;
    std::vector<engine::Ref<PolaroidPhoto>> m_ImagesRect;
    // The album entry each picture shows (photos that do not decode have none).
    std::vector<int> m_PhotoOfPicture;
    engine::Ref<PolaroidPhoto> m_SelectedImage;
    engine::tween::Tween m_ScrollTween;
    // A snap was started and no finger or delete has come since.
    bool m_SnapHeld = false;
    bool m_Subscribed = false;
};

// Watches the album's scroll view and tells whether the finger is down.
class PhotoScroll : public engine::Behaviour, public engine::ui::IPointerDown, public engine::ui::IPointerUp {
public:
    using ScrollEvent = engine::SceneEvent<engine::Vector2, bool>;

    void OnPointerDown(engine::ui::PointerEvent& e) override;
    void OnPointerUp(engine::ui::PointerEvent& e) override;
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::ui::ScrollView> m_ScrollRect;
    ScrollEvent m_ScrollEvent;
    bool m_PointerDown = false;
    engine::Vector2 m_ScrollValue{};

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Changed(engine::Vector2 value);
};

}  // namespace Dreams::Mother
