#pragma once
// Mom's sticker step: two seconds in, the scene is photographed and the
// photo shown with a flash; stickers dragged from the list onto the photo
// stay where they are dropped inside the zone and go back to their button
// elsewhere. The complete button freezes them, points the screenshot camera
// at the photo (layer "UI" only) for the album's shot and ends the step.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/events/scene_event.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "game/frame/items.h"
#include "game/frame/mission_base.h"

namespace engine {
class Camera;
class RectTransform;
class SceneObject;
class SpriteRenderer;
class Transform;
namespace ui {
class Button;
}
}  // namespace engine
class PhotoEffect;

namespace Dreams::Mother {

class StickersCustomize : public MissionBase {
public:
    struct ScreenshotCameraSettings {
        engine::Ref<engine::Camera> ScreenshotCamera;
        engine::Vector3 Position{};
        float Size = 3.3f;
        void SetSettings();
        void Fields(engine::FieldVisitor& v);
    };

    // Raised when the decoration is finished: the stickers stop moving.
    static engine::Event<> OnMissionComplete;

    void Mission() override;
    void OnCompleteButtonPress();
    void OnScreenshot(const std::vector<std::uint8_t>& png);

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SpriteRenderer> m_PhotoImage;
    engine::Ref<engine::RectTransform> m_StickersScroll;
    engine::Ref<engine::ui::Button> m_CompleteButton;
    engine::Ref<engine::Transform> m_CompleteButtonPos;
    engine::Ref<PhotoEffect> m_PhotoEffect;
    ScreenshotCameraSettings m_ScreenshotCameraSettings;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool m_Subscribed = false;
    bool m_Finished = false;
    engine::tween::Tween m_Pulse;
};

class StickerZone : public engine::Behaviour {
public:
    // Edges count inside.
    bool InZone(engine::Vector3 point) const;
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> LeftTop;
    engine::Ref<engine::Transform> RightBot;
};

class StickersDrag : public DragItemBase {
public:
    void Awake() override;
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_Parent;
    engine::Ref<engine::SceneObject> m_StickerButton;
    engine::Ref<StickerZone> m_Zone;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStartDrag(engine::SceneObject* obj) override;
    void OnDrag(engine::SceneObject* obj) override;
    void OnEndDrag(engine::SceneObject* obj) override;

private:
    void Freeze() { m_CanDrag = false; }
    bool InZone() const;

    engine::Ref<engine::SpriteRenderer> m_Sprite;
    engine::Transform* m_InitialParent = nullptr;
    bool m_Awoken = false;
};

// A sticker's button in the list: the finger going down on it starts the
// sticker's drag (wired), so the same touch carries the sticker away.
class StickerButton : public engine::Behaviour, public engine::ui::IPointerDown {
public:
    void OnPointerDown(engine::ui::PointerEvent& e) override;
    void Fields(engine::FieldVisitor& v) override;

    engine::SceneEvent<> m_OnPress;
};

}  // namespace Dreams::Mother
