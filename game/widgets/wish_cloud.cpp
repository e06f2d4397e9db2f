/*
 * Shows and hides a cloud whose icons are scene objects, switched on and off by group and element
 * number. Icon is the shared range check: ShowElement and SetNewImageForElement turn its null into
 * an exception, ShowNextElement into a log entry or the end of the group. Picking an icon does not
 * open the cloud; Show does that, and popping up and hiding go through animator triggers.
 */
#include "game/widgets/wish_cloud.h"

#include "engine/anim/animator.h"
#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "framework/audio/audio_controller.h"

engine::Ref<WishCloud> WishCloud::instance;

ENGINE_COMPONENT(WishCloud, "WishCloud");
ENGINE_STATIC_RESET([] { WishCloud::instance.Reset(); });
ENGINE_METHOD(WishCloud, Show);
ENGINE_METHOD(WishCloud, Hide);
ENGINE_METHOD(WishCloud, SetShowHideSpeed);
ENGINE_METHOD(WishCloud, SetSpeed);

void WishCloud::GroupsContainer::Fields(engine::FieldVisitor& v) {
    v("items", items);
}

void WishCloud::Fields(engine::FieldVisitor& v) {
    v("groupsContainer", groupsContainer);
    v("m_Animator", m_Animator);
    v("m_SoundShowCloud", m_SoundShowCloud);
}

void WishCloud::Awake() {
    // Set before the object goes inactive, so code can reach the cloud through instance while it
    // is hidden.
    instance = engine::Ref<WishCloud>(this);
    GetSceneObject().SetActive(false);
}

void WishCloud::Trigger(const char* name) {
    if (m_Animator) m_Animator->SetTrigger(name);
}

void WishCloud::Show() {
    if (!m_SoundShowCloud.empty()) Zell::AudioController::PlaySound(m_SoundShowCloud, Zell::StreamGroup::FX, 1, false);
    GetSceneObject().SetActive(true);
    Trigger("PopUpCloud");
    m_IsActive = true;
}

void WishCloud::Hide() {
    // m_IsActive follows the triggers, not the scene object, which this method leaves active while
    // the animator hides the cloud. A second Hide does nothing.
    if (!m_IsActive) return;
    Trigger("HideCloudEmpty");
    m_IsActive = false;
}

engine::SceneObject* WishCloud::Icon(int group, int element) const {
    if (group < 0 || group >= static_cast<int>(groupsContainer.size())) return nullptr;
    const auto& items = groupsContainer[group].items;
    if (element < 0 || element >= static_cast<int>(items.size())) return nullptr;
    return items[element].Get();
}

void WishCloud::ShowElement(int groupIndex, int elementIndex) {
    engine::SceneObject* next = Icon(groupIndex, elementIndex);
    if (!next)
        throw engine::ArgumentOutOfRangeException("WishCloud: no icon " + std::to_string(elementIndex) +
                                                  " in group " + std::to_string(groupIndex));
    // Off before on: asking again for the icon already shown leaves it visible. The range check
    // above comes first, so a throw changes nothing.
    if (auto* shown = Icon(m_LastGroupIndex, m_IndexCurrentShowElement)) shown->SetActive(false);
    m_IndexCurrentShowElement = elementIndex;
    m_LastGroupIndex = groupIndex;
    next->SetActive(true);
}

void WishCloud::ShowNextElement(int groupIndex) {
    // The index is shared by all groups: after a longer group it may lie past this one.
    auto* current = Icon(groupIndex, m_IndexCurrentShowElement);
    if (!current) {
        engine::Log::Error("WishCloud: icon " + std::to_string(m_IndexCurrentShowElement) + " is not in group " +
                           std::to_string(groupIndex));
        return;
    }
    current->SetActive(false);
    m_LastGroupIndex = groupIndex;
    // In a group of three at index 1, icon 1 goes off and icon 2 on. The next call turns icon 2
    // off, finds no icon 3, sets the index back to 2 and hides the cloud.
    ++m_IndexCurrentShowElement;
    if (auto* next = Icon(groupIndex, m_IndexCurrentShowElement)) {
        next->SetActive(true);
        return;
    }
    m_IndexCurrentShowElement = static_cast<int>(groupsContainer[groupIndex].items.size()) - 1;
    Hide();
}

void WishCloud::SetNewImageForElement(engine::Ref<engine::Sprite> image, int groupIndex, int elementIndex) {
    engine::SceneObject* icon = Icon(groupIndex, elementIndex);
    if (!icon)
        throw engine::ArgumentOutOfRangeException("WishCloud: no icon " + std::to_string(elementIndex) +
                                                  " in group " + std::to_string(groupIndex));
    // An icon without a SpriteRenderer is left as it is, with no error.
    if (auto renderer = icon->GetComponent<engine::SpriteRenderer>()) renderer->SetSprite(image);
}

void WishCloud::SetShowHideSpeed(float Speed) {
    if (m_Animator) m_Animator->SetFloat("ShowHideSpeed", Speed);
}

void WishCloud::SetSpeed(float speed) {
    if (m_Animator) m_Animator->SetFloat("Speed", speed);
}
