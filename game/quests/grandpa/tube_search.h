#pragma once
// GrandPa's tube search: hiding places of three kinds, the paint tubes that
// fly into the box once found, the room's doors and drawers that open and
// close on a tap, and the step that runs the search. GrandMa's photo search
// hides its photos at the same kind of places.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/reflect/enum_info.h"
#include "engine/routine/routine.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"
#include "game/frame/mission_base.h"

namespace engine {
class SceneObject;
class SpriteMask;
class Transform;
namespace physics2d {
class Collider;
}
namespace ui {
class Graphic;
}
}  // namespace engine

class InteractiveObjectPosition : public engine::Behaviour {
public:
    ENGINE_NESTED_ENUM(PositionType, (Standart, 0), (UnderObject, 1), (InNightstand, 2))

    PositionType Type() const { return m_Type; }
    void Fields(engine::FieldVisitor& v) override;

    PositionType m_Type = PositionType::Standart;
};

class Tube : public ActionItemBase {
public:
    void Action() override;
    // Shows the check mark and greys the icon.
    void ActivateOk();
    bool NeedCollect() const { return m_NeedCollect; }
    void SetNeedCollect(bool value) { m_NeedCollect = value; }
    // A tube given no place counts as lying in plain sight.
    InteractiveObjectPosition::PositionType TypePosition() const;
    void SetTypePosition(engine::Ref<InteractiveObjectPosition> position) { m_TubePosition = std::move(position); }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SceneObject> m_HelperSilhouette;
    engine::Ref<engine::ui::Graphic> m_TubeInUI;
    engine::Ref<engine::SceneObject> m_OKImage;
    bool m_NeedCollect = true;
    engine::Ref<InteractiveObjectPosition> m_TubePosition;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void HelperCall(const EventsContainer::OnHelperCall<Tube>& record);
    void HelperOff(const EventsContainer::OnHelperOff<Tube>& record);
};

class Locker : public ActionItemBase {
public:
    // Puts the door in the state m_IsOpen names.
    void SetActivateLocker();
    void Action() override;
    bool IsOpen() const { return m_IsOpen; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<engine::SceneObject> m_OpenLocker;
    engine::Ref<engine::SceneObject> m_SpriteMask;
    int m_OrderInLayerClosedLocker = -40;
    float m_ZOpenPosition = 5;
    engine::Ref<engine::physics2d::Collider> m_Collider;
    bool m_IsOpen = false;
};

class GranddadMissionSearchTube : public MissionBase {
public:
    void Mission() override;
    bool IsStartMission() const { return m_IsStartMission; }
    int ReactionCount() const { return m_ReactionCount; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<engine::Transform> m_StartTransform;
    std::vector<engine::Ref<Tube>> m_Tubes;
    std::vector<engine::Ref<InteractiveObjectPosition>> m_TubesPositions;
    engine::Ref<engine::Transform> m_Box;
    float m_TimeDelayForHelp = 4;
    std::vector<engine::Ref<engine::SpriteMask>> m_SpriteMasks;
    std::vector<engine::Ref<Locker>> m_Lockers;
    std::vector<std::string> m_VoiceHelp;
    bool m_IsStartMission = false;
    int m_ReactionCount = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void TapTube(const EventsContainer::OnTapTube& record);
    void Land(engine::Ref<Tube> tube);
    void SetMasks(bool active);
    engine::Routine Helper();
    engine::Routine EndInRealTime();

    engine::Vector2 m_StartPosition{};
    engine::Vector2 m_BoxPosition{};
    engine::Vector2 m_NearBoxPosition{};
};
