/*
 * Declares one walking helper and the state its sender polls. Active covers the whole trip from
 * ShiftToTarget until the way back is finished, while InPosition turns true on arrival and false
 * as soon as ShiftBack is called. The start poses and m_StartPosition are filled in at run time
 * and are not passed to the field visitor.
 */
#pragma once
// A helper who walks in holding an item (or wishing one in its cloud) and
// walks back out; GrandMa's and Dad's sorters send them one at a time.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/reflect/enum_info.h"
#include "engine/tween/tween.h"

class AnimationEventHandler;
class WishCloud;

namespace engine {
class SceneObject;
class Transform;
namespace anim {
class Animator;
}
}  // namespace engine

namespace Dreams::Sorter {

class SortItem;

class ShiftCharacter : public engine::Behaviour {
public:
    ENGINE_NESTED_ENUM(Hand, (Left, 0), (Right, 1))

    bool InPosition() const { return m_InPosition; }
    bool Active() const { return m_Active; }
    int Index() const { return m_Index; }
    engine::Transform* SortItemsParent() const;
    // Null when the index is outside m_SortItems or its slot is empty, so callers must check.
    engine::Transform* CurrentSortedItem() const;
    engine::anim::Animator* Character() const;
    AnimationEventHandler* EventHandler() const;

    engine::tween::Tween ShiftToTarget(float duration, int wishIndex);
    // `back` runs once it has walked back.
    engine::tween::Tween ShiftBack(float duration, std::function<void()> back = {});
    // Resets every item to its starting pose before showing the one asked for.
    void SetSortItem(const SortItem& item);
    engine::Vector3 GetTimerPosition() const;
    void ShowTimer();
    void ShowObj();
    void Throw();

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;

    engine::Ref<engine::Transform> m_ShiftObject;
    engine::Ref<engine::Transform> m_Target;
    engine::Ref<engine::Transform> m_SortItemParent;
    engine::Ref<WishCloud> m_WishCloud;
    // The position here is the item's Index, and Throw also picks its sound by it.
    std::vector<engine::Ref<engine::SceneObject>> m_SortItems;
    std::vector<engine::Vector2> m_SortItemsStartPositions;
    std::vector<engine::Vector2> m_SortItemsStartRotations;
    engine::Ref<engine::SceneObject> m_Timer;
    engine::Vector3 m_StartPosition{1, 1, 1};
    engine::tween::Tween m_ShiftTween;
    engine::Ref<engine::anim::Animator> m_Character;
    engine::Ref<AnimationEventHandler> m_EventHandler;
    // Selects the left or right animation trigger in ShowObj and Throw.
    Hand m_ThrowHand = Hand::Right;

private:
    void Trigger(const char* name);
    bool m_InPosition = false;
    bool m_Active = false;
    int m_Index = -1;
};

}  // namespace Dreams::Sorter
