/*
 * Walks a character to its target and back, and dresses it with the item or clock it carries.
 * Awake and Start record the resting poses of the items and of the walking object; SetSortItem and
 * ShiftBack restore them later. SetSortItem or, with a wish cloud, ShiftToTarget sets the current
 * index, which CurrentSortedItem reads. One tween serves both directions, so starting a walk kills
 * the one before it.
 */
#include "game/dreams/sorter/shift_character.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/audio/audio_handler.h"
#include "game/dreams/sorter/sorter.h"
#include "game/frame/animation_events.h"
#include "game/widgets/wish_cloud.h"

ENGINE_COMPONENT(Dreams::Sorter::ShiftCharacter, "Dreams::Sorter::ShiftCharacter");

namespace Dreams::Sorter {

namespace tw = engine::tween;

namespace {
// Brings an angle into the range from 0 to 360: -90 becomes 270 and 725 becomes 5. fmod keeps the
// sign of its input, hence the correction for negatives.
float Unwrapped(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    return d < 0 ? d + 360 : d;
}
}  // namespace

void ShiftCharacter::Fields(engine::FieldVisitor& v) {
    v("m_ShiftObject", m_ShiftObject);
    v("m_Target", m_Target);
    v("m_SortItemParent", m_SortItemParent);
    v("m_WishCloud", m_WishCloud);
    v("m_SortItems", m_SortItems);
    v("m_Timer", m_Timer);
    v("m_Character", m_Character);
    v("m_EventHandler", m_EventHandler);
    v("m_ThrowHand", m_ThrowHand);
}

void ShiftCharacter::Awake() {
    m_SortItemsStartPositions.clear();
    m_SortItemsStartRotations.clear();
    // An empty slot still pushes zero values, so the two pose lists keep the same indices as
    // m_SortItems. Only x and y are kept; SetSortItem puts z back to 0.
    for (auto& o : m_SortItems) {
        engine::Vector3 p = o ? o->GetTransform().LocalPosition() : engine::Vector3{};
        engine::Vector3 r = o ? o->GetTransform().LocalEulerAngles() : engine::Vector3{};
        m_SortItemsStartPositions.push_back({p.x, p.y});
        m_SortItemsStartRotations.push_back({Unwrapped(r.x), Unwrapped(r.y)});
    }
}

void ShiftCharacter::Start() {
    // ShiftBack returns to this point, so it has to be taken before the first walk moves the
    // object.
    if (m_ShiftObject) m_StartPosition = m_ShiftObject->Position();
}

engine::Transform* ShiftCharacter::SortItemsParent() const {
    return m_SortItemParent ? m_SortItemParent.Get() : nullptr;
}

engine::Transform* ShiftCharacter::CurrentSortedItem() const {
    if (m_Index < 0 || m_Index >= static_cast<int>(m_SortItems.size())) return nullptr;
    const auto& o = m_SortItems[static_cast<size_t>(m_Index)];
    return o ? &o->GetTransform() : nullptr;
}

engine::anim::Animator* ShiftCharacter::Character() const {
    return m_Character ? m_Character.Get() : nullptr;
}

AnimationEventHandler* ShiftCharacter::EventHandler() const {
    return m_EventHandler ? m_EventHandler.Get() : nullptr;
}

void ShiftCharacter::Trigger(const char* name) {
    if (m_Character) m_Character->SetTrigger(name);
}

engine::tween::Tween ShiftCharacter::ShiftToTarget(float duration, int wishIndex) {
    // Without a cloud the index set by SetSortItem stays in force and wishIndex does not touch it.
    if (m_WishCloud) m_Index = wishIndex;
    m_Active = true;
    m_ShiftTween.Kill();
    if (!m_ShiftObject) return {};
    // With no target the object is tweened to where it stands, so the arrival step still runs
    // after the duration.
    const engine::Vector3 to = m_Target ? m_Target->Position() : m_ShiftObject->Position();
    engine::Ref<ShiftCharacter> self(this);
    m_ShiftTween = tw::Move(*m_ShiftObject, to, duration).OnComplete([self, wishIndex] {
        if (!self) return;
        self->m_InPosition = true;
        // A wishIndex of -1 means arriving without a wish; the cloud is left alone.
        if (wishIndex == -1 || !self->m_WishCloud) return;
        self->m_WishCloud->Show();
        self->m_WishCloud->SetShowHideSpeed(2);
        self->m_WishCloud->ShowElement(0, wishIndex);
    });
    return m_ShiftTween;
}

engine::tween::Tween ShiftCharacter::ShiftBack(float duration, std::function<void()> back) {
    // InPosition drops at once while Active holds until the walk ends, so Active without
    // InPosition means the character is on its way.
    m_InPosition = false;
    m_ShiftTween.Kill();
    if (m_WishCloud) m_WishCloud->Hide();
    if (!m_ShiftObject) {
        m_Active = false;
        // With nothing to move, the callback runs before this method returns, so callers must be
        // ready for it at once.
        if (back) back();
        return {};
    }
    engine::Ref<ShiftCharacter> self(this);
    m_ShiftTween = tw::Move(*m_ShiftObject, m_StartPosition, duration).OnComplete([self, back] {
        // Active is cleared first, so the callback already sees the character as free. The
        // callback runs even if the character is gone, and must check whatever it captured itself.
        if (self) self->m_Active = false;
        if (back) back();
    });
    return m_ShiftTween;
}

void ShiftCharacter::SetSortItem(const SortItem& item) {
    m_Index = item.Index;
    if (m_Timer) m_Timer->SetActive(false);
    for (size_t i = 0; i < m_SortItems.size(); ++i) {
        auto& o = m_SortItems[i];
        if (!o) continue;
        o->SetActive(false);
        auto& t = o->GetTransform();
        // An item without a parent has been detached from the hand. It is hung back before its
        // pose is set, because the stored values are local to that parent.
        if (!t.Parent() && m_SortItemParent) t.SetParent(m_SortItemParent.Get(), false);
        const engine::Vector2 p =
            i < m_SortItemsStartPositions.size() ? m_SortItemsStartPositions[i] : engine::Vector2{};
        const engine::Vector2 r =
            i < m_SortItemsStartRotations.size() ? m_SortItemsStartRotations[i] : engine::Vector2{};
        t.SetLocalPosition({p.x, p.y, 0});
        t.SetLocalEulerAngles({r.x, r.y, 0});
    }
    // A clock shows the timer object instead of a list item, though its Index is stored all the
    // same. An index outside the list shows nothing.
    if (item.IsClock()) {
        if (m_Timer) m_Timer->SetActive(true);
    } else if (auto* shown = CurrentSortedItem()) {
        shown->GetSceneObject().SetActive(true);
    }
}

engine::Vector3 ShiftCharacter::GetTimerPosition() const {
    return m_Timer ? m_Timer->GetTransform().Position() : GetTransform().Position();
}

void ShiftCharacter::ShowTimer() {
    Trigger("ShowTimer");
    PlayFx("budilnik");
}

void ShiftCharacter::ShowObj() {
    Trigger(m_ThrowHand == Hand::Right ? "ShowObj_Rt" : "ShowObj_Lf");
}

void ShiftCharacter::Throw() {
    // The first active item in list order chooses the sound: slot 0 tomato, slot 1 carrot, and
    // everything else, including no active item, pumpkin. Reordering m_SortItems therefore changes
    // the sounds.
    int shown = -1;
    for (size_t i = 0; i < m_SortItems.size(); ++i)
        if (m_SortItems[i] && m_SortItems[i]->ActiveSelf()) {
            shown = static_cast<int>(i);
            break;
        }
    const char* clip = shown == 0 ? "swipe tomato" : shown == 1 ? "swipe carrot" : "swipe pumpkin";
    PlayVoices({clip}, {0.5f}, Zell::StreamGroup::FX);
    Trigger(m_ThrowHand == Hand::Right ? "ThrowRight" : "ThrowLeft");
}

}  // namespace Dreams::Sorter
