#pragma once
// GrandMa's photo: a 512 x 512 shot of the scene becomes the picture of the
// next content-book item of the step's key list (stored as key + "Json", the
// key unlocked), the index kept under the scene's name + "Photo" and wrapping
// to the first key. The photo flashes, flies into the sticker book and the
// congratulations panel follows. Without keys the photo still shows and flies
// but nothing is stored.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/scene_event.h"
#include "engine/math/vector.h"
#include "game/frame/items.h"
#include "game/frame/mission_base.h"

namespace engine {
class Camera;
class Transform;
namespace ui {
class Canvas;
class Image;
}
}  // namespace engine
class FairyBook;
class PhotoEffect;

namespace Dreams::GrandMa {

class PhotoCreator : public MissionBase {
public:
    struct CameraSize {
        bool IsSetCameraSize = false;
        engine::Ref<engine::ui::Canvas> Canvas;
        float CanvasInitialSize = 0.01666f;
        void SetCameraSize(engine::Camera& camera) const;
        void Fields(engine::FieldVisitor& v);
    };

    void Mission() override;
    void OnScreenshot(const std::vector<std::uint8_t>& png);

    void Fields(engine::FieldVisitor& v) override;

    std::vector<std::string> m_ContentBookKeys;
    engine::Ref<engine::ui::Image> m_PhotoImage;
    engine::Ref<engine::ui::Canvas> m_Canvas;
    engine::Ref<engine::Camera> m_Camera;
    engine::SceneEvent<> m_OnScreenshot;
    engine::Ref<engine::Transform> m_Photo;
    engine::Ref<engine::Transform> m_Target;
    engine::Vector3 m_Scale{1, 1, 1};
    engine::Vector3 m_Rotation{};
    engine::Ref<FairyBook> m_ContentBook;
    engine::Ref<PhotoEffect> m_PhotoEffect;
    CameraSize m_CameraSize;
    float m_IdleTime = 0;

protected:
    void OnDisable() override;

private:
    void FlyIntoBook();
    std::string IndexKey() const;

    int m_LastIndex = 0;
    bool m_Subscribed = false;
};

class ShiftObject : public ActionItemBase {
public:
    void Action() override;
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_ShiftTarget;
    float m_ShiftDuration = 0.5f;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Vector3 m_TargetVector{};
    bool m_Once = true;
    engine::Vector3 m_LocalPos{};
};

}  // namespace Dreams::GrandMa
