/*
 * Runs the oven door and the tray as a pair. A tap on the Stove flips the door, passes the tap to
 * its Proton, and then calls the door callback. The Proton finds its Stove among its parents and
 * switches the oven's clickAllowed off as it slides out and on again once it is back. Its
 * m_isSelected flag tells whether it is out, and changes only when a slide ends.
 */
#include "game/quests/kitchen/oven.h"

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/core/next_frame_call.h"
#include "game/frame/layer_controller.h"
#include "game/progress/content_book.h"
#include "game/quests/kitchen/kitchen_common.h"

namespace tw = engine::tween;
using engine::Ref;

ENGINE_COMPONENT(Stove, "Stove");
ENGINE_COMPONENT(Proton, "Proton");
ENGINE_METHOD(Stove, CloseStoveWithOutProtonMove);
ENGINE_METHOD(Proton, EnableDough);
ENGINE_METHOD(Proton, EnableBakingProduct);
ENGINE_METHOD(Proton, DisableProton);

void Stove::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_openStove", m_openStove);
    v("m_proton", m_proton);
    v("IsOpen", m_IsOpen);
}

void Stove::Toggle() {
    m_IsOpen = !m_IsOpen;
    if (m_openStove) m_openStove->SetActive(m_IsOpen);
}

void Stove::Action() {
    Toggle();
    OpenProton();
    // The callback is copied before the call, so a handler that clears or replaces OnStoveOpen
    // does not destroy the function being run. It runs on closing as well as on opening.
    if (auto action = OnStoveOpen) action();
    Zell::AudioController::PlaySound(m_IsOpen ? "oven 2" : "oven 1", Zell::StreamGroup::FX, 1, false);
}

// The door flips and the callback runs as in Action, but the tray stays put and no sound plays.
void Stove::CloseStoveWithOutProtonMove() {
    Toggle();
    if (auto action = OnStoveOpen) action();
}

void Stove::OpenProton() {
    if (m_proton) m_proton->Action();
}

void Proton::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_protonPosition", m_protonPosition);
    v("m_dough", m_dough);
}

void Proton::Awake() {
    m_spriteRenderer = GetSceneObject().GetComponent<engine::SpriteRenderer>();
    // This place and scale are what the tray returns to, so it must start in its pushed-in pose.
    m_startPosition = GetTransform().Position();
    m_startScale = GetTransform().LocalScale();
    m_SceneName = GetSceneObject().GetScene().Name();
}

void Proton::Slide(engine::Vector3 position, engine::Vector3 scale, bool out) {
    auto& t = GetTransform();
    tw::Move(t, position, 0.3f).SetTarget(*this);
    Ref<Proton> self(this);
    // Both tweens last 0.3 s, so the end of the scaling stands for the end of the whole slide.
    // Only a slide back in reopens the oven to taps and then calls OnProtonSelected; a slide out
    // just sets the flag.
    tw::Scale(t, scale, 0.3f).SetTarget(*this).OnComplete([self, out] {
        if (!self) return;
        self->m_isSelected = out;
        if (out) return;
        if (auto stove = self->GetSceneObject().GetComponentInParent<Stove>()) stove->clickAllowed = true;
        if (auto action = self->OnProtonSelected) action();
    });
}

void Proton::Action() {
    auto stove = GetSceneObject().GetComponentInParent<Stove>();
    // This comes before the dough check so that a tray already out can slide back in with dough on
    // it.
    if (m_isSelected) {
        Slide(m_startPosition, m_startScale, false);
        clickAllowed = false;
        return;
    }
    if (m_dough && m_dough->ActiveSelf()) return;
    if (!m_protonPosition) {
        engine::Log::Error("Proton " + Name() + " has no pulled-out place.");
        return;
    }
    Slide(m_protonPosition->Position(), m_protonPosition->LocalScale(), true);
    if (stove) stove->clickAllowed = false;
    // On the way out the callback runs at once, while on the way in Slide calls it 0.3 s later.
    if (auto action = OnProtonSelected) action();
    clickAllowed = false;
}

// With the tray out and empty, this shows the dough and slides the tray back in. The callback is
// cleared while that slide is still running, so its end calls nothing.
void Proton::EnableDough() {
    if (m_dough) m_dough->SetActive(!m_dough->ActiveSelf());
    Kitchen::CloudShow(1, 1);
    Action();
    OnProtonSelected = nullptr;
}

void Proton::EnableBakingProduct(int index) {
    // Child 0 is not a baked good, so 0 and below are ignored without a log. With four children, 1
    // to 3 are valid and 4 is logged.
    if (index <= 0) return;
    auto& t = GetTransform();
    if (index >= t.ChildCount()) {
        engine::Log::Error("Proton " + Name() + " has no baked good " + std::to_string(index) + ".");
        return;
    }
    auto& good = t.GetChild(index).GetSceneObject();
    good.SetActive(true);
    // The key joins scene name and child name with nothing between them; renaming either one
    // changes which content-book entry is unlocked.
    const std::string key = m_SceneName + good.Name();
    if (ContentBook::ContentBook::Locked(key)) {
        ContentBook::ContentBook::UnlockContent(key);
        // A kill right after the reward must not lose it.
        Zell::NextFrameCall::SavePrefs();
    }
    LayerController::SetOrderInLayer(good, 300, LayerController::LayerDirection::Min);
}

void Proton::DisableProton() {
    // Only the tray's own picture is switched off; its object stays active, and so do the baked
    // goods shown on it.
    if (m_spriteRenderer) m_spriteRenderer->SetEnabled(false);
}
