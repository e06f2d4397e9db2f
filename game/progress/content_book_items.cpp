/*
 * Draws collectables according to their saved unlock keys and turns tab toggles into selections in
 * the book. Items and photo items read their key whenever they are enabled, so a page refreshes by
 * switching its objects off and on. A tab's change event ends in ToggleValueChanged: off lowers
 * the tab, on raises it and then calls the book's static SelectCharacter or SelectCategory. Apart
 * from that path, the animator-state behaviour passes each entered state to the FSM on the
 * animator's object.
 */
#include "game/progress/content_book_items.h"

#include "engine/anim/animator.h"
#include "engine/anim/state_behaviour.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/render/sprite.h"
#include "engine/tween/shortcuts.h"
#include "game/frame/sprite_utils.h"

ENGINE_COMPONENT(ContentBook::ContentItem, "ContentBook::ContentItem");
ENGINE_COMPONENT(ContentBook::ContentScreenshot, "ContentBook::ContentScreenshot");
ENGINE_COMPONENT(ContentBook::ToggleCharacter, "ContentBook::ToggleCharacter");
ENGINE_COMPONENT(ContentBook::ToggleCategory, "ContentBook::ToggleCategory");
ENGINE_METHOD(ContentBook::ToggleCharacter, ToggleValueChanged);
ENGINE_METHOD(ContentBook::ToggleCategory, ToggleValueChanged);
ENGINE_STATE_BEHAVIOUR(ContentBookStateMachineBehavior, "ContentBookStateMachineBehavior");

namespace ContentBook {

namespace {
namespace tw = engine::tween;
constexpr float kTabSeconds = 0.25f;
constexpr float kSelectedScale = 1.2f;
}  // namespace

// ---- items ----

void ContentItem::Fields(engine::FieldVisitor& v) {
    v("m_SaveKey", m_SaveKey);
    v("m_Graphic", m_Graphic);
    v("m_Content", m_Content);
}

// One empty slot is enough to gather the whole list anew, which replaces the references that were
// set as well.
void ContentItem::Awake() {
    bool missing = m_Graphic.empty();
    for (auto& g : m_Graphic) missing = missing || !g;
    if (missing) CollectGraphics();
}

void ContentItem::CollectGraphics() {
    m_Graphic = GetSceneObject().GetComponentsInChildren<engine::ui::Graphic>(true);
}

// Opaque black hides an item's colours but keeps its outline, and white leaves the picture as
// drawn.
void ContentItem::OnEnable() {
    // Read at every showing: a key unlocked while the scene runs shows in colour.
    const engine::Color color =
        ContentBook::Locked(m_SaveKey) ? engine::Color{0, 0, 0, 1} : engine::Color{1, 1, 1, 1};
    for (auto& g : m_Graphic)
        if (g) g->SetColor(color);
}

void ContentScreenshot::Fields(engine::FieldVisitor& v) {
    v("m_ContentItem", m_ContentItem);
    v("m_Image", m_Image);
}

// The lock is tested before the load, so a locked item keeps the scene's picture and its record is
// not read.
void ContentScreenshot::OnEnable() {
    if (!m_ContentItem || !m_Image || ContentBook::Locked(m_ContentItem->SaveKey())) return;
    m_ScreenshotImage.JSONLoad(m_ContentItem->SaveKey());
    if (m_ScreenshotImage.Base64().empty()) return;
    // A record that does not decode keeps the scene's picture.
    if (auto sprite = SpriteUtils::GenerateSprite(m_ScreenshotImage.Base64()))
        m_Image->SetOverrideSprite(sprite);
}

// ---- tabs ----

void ContentToggle::Fields(engine::FieldVisitor& v) {
    v("m_Character", m_Character);
    v("m_Canvas", m_Canvas);
    v("m_Toggle", m_Toggle);
}

// Must run before the first Select, because Deselect returns to this order. With a start of 5 a
// tab goes to 6 when on and back to 5, however often it is selected.
void ContentToggle::Awake() {
    if (m_Canvas) m_StartOrderInLayer = m_Canvas->SortingOrder();
}

bool ContentToggle::ToggleIsOn() const {
    return m_Toggle && m_Toggle->IsOn();
}

void ContentToggle::SetToggleIsOn(bool on) {
    if (m_Toggle) m_Toggle->SetIsOn(on);
}

bool ContentToggle::ToggleInteractable() const {
    return m_Toggle && m_Toggle->Interactable();
}

void ContentToggle::SetToggleInteractable(bool on) {
    if (m_Toggle) m_Toggle->SetInteractable(on);
}

engine::tween::Tween ContentToggle::Select() {
    return Raise(m_StartOrderInLayer + 1, kSelectedScale);
}

engine::tween::Tween ContentToggle::Deselect() {
    return Raise(m_StartOrderInLayer, 1);
}

// The order changes at once while the scale takes kTabSeconds. The old tween is killed first,
// otherwise a quick on and off would leave two tweens writing the same scale.
engine::tween::Tween ContentToggle::Raise(int order, float scale) {
    if (m_Canvas) m_Canvas->SetSortingOrder(order);
    m_Tween.Kill();
    m_Tween = tw::Scale(GetTransform(), scale, kTabSeconds).SetUpdate(true);
    return m_Tween;
}

void ToggleCharacter::ToggleValueChanged(bool value) {
    if (!value) {
        Deselect();
        return;
    }
    Select();
    ContentBook::SelectCharacter(m_Character);
}

void ToggleCategory::Fields(engine::FieldVisitor& v) {
    ContentToggle::Fields(v);
    v("m_Content", m_Content);
    v("m_Position", m_Position);
}

void ToggleCategory::ToggleValueChanged(bool value) {
    if (!value) {
        Deselect();
        return;
    }
    Select();
    ContentBook::SelectCategory(m_Content);
}

}  // namespace ContentBook

// The FSM is looked up on the animator's own object; without one the state is dropped. The enum's
// type goes along with the number, so 2 arrives as BookState Idle.
template <>
void StateMachineBehaviorBase<ContentBook::ContentBook::BookState>::OnStateEnter(
    engine::anim::Animator& animator, const engine::anim::StateInfo&, int) {
    if (auto fsm = animator.GetSceneObject().GetComponent<FSM>(); fsm.IsSet())
        fsm->SetState(typeid(ContentBook::ContentBook::BookState), static_cast<int>(m_OnEnterState));
}
