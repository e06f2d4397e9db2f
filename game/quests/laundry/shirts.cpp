/*
 * Lets the player choose a shirt and stores the choice for the steps that follow. Mission pans the
 * camera and walks Mom over before the menu opens; SelectClothes closes the menu, pops the clothes
 * away, applies the index and ends the step. ShirtHandler holds that index as shared state: the
 * ironing step reads it to pick its cloth and to find the Shirt whose patch and hanger it
 * switches.
 */
#include "game/quests/laundry/shirts.h"

#include <string>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/render/camera.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/audio/playing_sound.h"
#include "game/frame/characters.h"
#include "game/quests/kitchen/kitchen_common.h"
#include "game/widgets/popup_buttons.h"
#include "game/widgets/popup_particle.h"

namespace tw = engine::tween;
using engine::Ref;

ENGINE_COMPONENT(Shirt, "Shirt");
ENGINE_COMPONENT(ShirtHandler, "ShirtHandler");
ENGINE_COMPONENT(MotherMissionTakeCloth, "MotherMissionTakeCloth");
ENGINE_METHOD(MotherMissionTakeCloth, SelectClothes);

// ---- the shirt ----

void Shirt::Fields(engine::FieldVisitor& v) {
    v("m_hanger", m_hanger);
    v("m_hole", m_hole);
    v("m_patch", m_patch);
}

void Shirt::EnablePatch() {
    if (m_hole) m_hole->SetActive(false);
    if (m_patch) m_patch->SetActive(true);
}

// The hole that EnablePatch hid stays hidden, so the shirt looks whole afterwards.
void Shirt::DisablePatch() {
    if (m_patch) m_patch->SetActive(false);
}

void Shirt::EnableHanger() {
    if (m_hanger) m_hanger->SetActive(true);
}

void ShirtHandler::Fields(engine::FieldVisitor& v) {
    v("m_shirts", m_shirts);
    v("m_activeShirtIndex", m_activeShirtIndex);
}

// Gives an empty reference for -1 or an index past the list, and a slot may be empty as well, so
// callers test the result.
Ref<Shirt> ShirtHandler::GetShirt() const {
    if (m_activeShirtIndex < 0 || m_activeShirtIndex >= static_cast<int>(m_shirts.size())) return {};
    return m_shirts[m_activeShirtIndex];
}

// Only switches a shirt on. A second call with another index would leave the first one showing
// too, so it relies on the choice being made once.
void ShirtHandler::ApplyShirtSkin(int index) {
    if (index < 0 || index >= static_cast<int>(m_shirts.size()) || !m_shirts[index]) {
        engine::Log::Error("ShirtHandler has no shirt " + std::to_string(index) + ".");
        return;
    }
    m_activeShirtIndex = index;
    m_shirts[index]->GetSceneObject().SetActive(true);
}

// ---- the choice ----

void MotherMissionTakeCloth::Fields(engine::FieldVisitor& v) {
    v("m_clothes", m_clothes);
    v("m_shirtHandler", m_shirtHandler);
    v("m_motherPosition", m_motherPosition);
    v("m_leftBorder", m_leftBorder);
    v("m_rightBorder", m_rightBorder);
}

void MotherMissionTakeCloth::Awake() {
    m_motherCharacter = Characters::Mother::instance;
    m_mainCamera = engine::Camera::Main();
    // Kept before Mission pans away; SelectClothes pans back to this x.
    if (m_mainCamera) m_cameraStartPosition = m_mainCamera->GetTransform().Position();
}

void MotherMissionTakeCloth::Start() {
    Selector();
    if (m_motherCharacter) m_motherCharacter->SetOrderInLayer(35, Character::LayerDirection::Min);
}

// Looks the menu up on first use and keeps it, so callers need not care whether Start has run. A
// failed lookup is tried again next time.
Ref<PopUpButtonsSelector> MotherMissionTakeCloth::Selector() {
    if (!m_popUpButtonsSelector && m_clothes) m_popUpButtonsSelector = m_clothes->GetComponent<PopUpButtonsSelector>();
    return m_popUpButtonsSelector;
}

void MotherMissionTakeCloth::Pan(float x, float duration) {
    if (!m_leftBorder || !m_rightBorder) return;
    const engine::Vector3 l = m_leftBorder->Position(), r = m_rightBorder->Position();
    PanCamera({x, 0}, {l.x, l.y}, {r.x, r.y}, duration);
}

void MotherMissionTakeCloth::Mission() {
    Pan(-50, 1);
    // Two voice lines follow one another while Mom walks: the first after 0.1 s, the second when
    // the first is over. Each checks that the step has not ended, since the choice may come
    // earlier.
    tw::DelayedCall(0.1f, [weak = Kitchen::Weak(*this)] {
        auto step = Kitchen::Lock(weak);
        if (!step || step->IsEnd()) return;
        Zell::Audio::AudioControllerBase::PlayVoice("ts_dz-59", 1, false)->OnComplete([weak] {
            auto later = Kitchen::Lock(weak);
            if (later && !later->IsEnd()) Zell::Audio::AudioControllerBase::PlayVoice("ts_dz-60", 1, false);
        });
    }).SetTarget(*this);
    WalkMom(m_motherPosition.Get(), [weak = Kitchen::Weak(*this)] {
        auto self = Kitchen::Lock(weak);
        if (auto selector = self ? self->Selector() : Ref<PopUpButtonsSelector>())
            selector->ShowMenu();
        else
            engine::Log::Error("MotherMissionTakeCloth: the clothes carry no shirt menu.");
    });
}

void MotherMissionTakeCloth::SelectClothes(int index) {
    // The first choice wins; a further tap while the menu closes or the clothes shrink would
    // otherwise run the whole ending again.
    if (_clothesSelected) return;
    _clothesSelected = true;
    Ref<MotherMissionTakeCloth> self(this);
    // Handed to the menu as its closing callback, or called directly when there is no menu, so the
    // step ends either way.
    auto closed = [self, index] {
        if (!self) return;
        auto clothes = self->m_clothes;
        // With no clothes object there is nothing to shrink, but the choice is still applied
        // before the step ends.
        if (!clothes) {
            if (self->m_shirtHandler) self->m_shirtHandler->ApplyShirtSkin(index);
            self->EndOnce();
            return;
        }
        auto& t = clothes->GetTransform();
        PopUpParticle::Play(t.Position(), 0, false);
        // Shrinks to half its present size in 0.35 s, for example from 1.2 to 0.6, and is then
        // switched off.
        tw::Scale(t, t.LocalScale() * 0.5f, 0.35f).OnComplete([self, index] {
            if (!self) return;
            self->Pan(self->m_cameraStartPosition.x, 2);
            if (self->m_clothes) {
                self->m_clothes->SetActive(false);
                PopUpParticle::Play(self->m_clothes->GetTransform().Position(), 0, false);
            }
            // Has to precede EndOnce, so that whatever follows the step already finds the chosen
            // index.
            if (self->m_shirtHandler) self->m_shirtHandler->ApplyShirtSkin(index);
            self->EndOnce();
        });
    };
    if (auto selector = Selector())
        selector->HideMenu(closed);
    else
        closed();
}
