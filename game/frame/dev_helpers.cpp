/*
 * Gives developers shortcuts for trying out movement, scenes, rest and voices. AnimationTest sends
 * a character from one marker to another and uses the completion callback to send it back.
 * DevelopmentDebugButton reloads or changes the scene and flips the family's rest through
 * DataManager, which saves the new stamps. VoiceSkip works every frame on whichever voices are
 * playing.
 */
#include "game/frame/dev_helpers.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "framework/ads/ads_manager.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_group.h"
#include "game/frame/character.h"
#include "game/frame/data_manager.h"

ENGINE_COMPONENT(AnimationTest, "AnimationTest");
ENGINE_COMPONENT(DevelopmentDebugButton, "DevelopmentDebugButton");
ENGINE_COMPONENT(VoiceSkip, "VoiceSkip");
ENGINE_METHOD(AnimationTest, TestWalk);
ENGINE_METHOD(AnimationTest, TestRun);
ENGINE_METHOD(DevelopmentDebugButton, Enable);
ENGINE_METHOD(DevelopmentDebugButton, ReloadScene);
ENGINE_METHOD(DevelopmentDebugButton, LoadDebugScene);
ENGINE_METHOD(DevelopmentDebugButton, ToggleCharacterState);

// ---- animation test ----

void AnimationTest::Fields(engine::FieldVisitor& v) {
    v("m_Character", m_Character);
    v("m_From", m_From);
    v("m_To", m_To);
}

void AnimationTest::Start() {
    Zell::AdsManager::HideSmallBanner();
}

// Does nothing unless the character and both markers are set. The callback captures its own copies
// of the references instead of this component, so the way back does not read the component's
// fields.
void AnimationTest::TestWalk() {
    if (!m_Character || !m_From || !m_To) return;
    engine::Ref<Character> c = m_Character;
    engine::Ref<engine::Transform> from = m_From;
    c->GetTransform().SetPosition(from->Position());
    c->SetMoveType(Character::MoveType::Walk).SetTarget(*m_To).SetMoveSpeed().Play();
    c->OnComplete([c, from] {
        c->SetTarget(*from).SetMoveSpeed().Play();
    });
}

void AnimationTest::TestRun() {
    if (!m_Character || !m_From || !m_To) return;
    engine::Ref<Character> c = m_Character;
    engine::Ref<engine::Transform> from = m_From;
    c->GetTransform().SetPosition(from->Position());
    // Unlike the walk, the speeds are given here once, and the way back sets only a new target.
    c->SetMoveType(Character::MoveType::Run).SetTarget(*m_To).SetMoveSpeed(2, 1.3f).SetRunSpeed(1.3f).Play();
    c->OnComplete([c, from] {
        c->SetTarget(*from).Play();
    });
}

// ---- debug button ----

void DevelopmentDebugButton::Fields(engine::FieldVisitor& v) {
    v("m_Sleep", m_Sleep);
}

// The object is switched off as soon as it starts, so other code has to activate it before the
// button can be used.
void DevelopmentDebugButton::Start() {
    Enable();
}

void DevelopmentDebugButton::Enable() {
    GetSceneObject().SetActive(false);
}

void DevelopmentDebugButton::ReloadScene() {
    engine::SceneManager::LoadScene(engine::SceneManager::ActiveScene().Name());
}

void DevelopmentDebugButton::LoadDebugScene() {
    engine::SceneManager::LoadScene("DebugScene");
}

// m_Sleep holds what the next press will do, not how the family is now. From its default of true,
// the first press sends everyone to bed and the second wakes them; the stored stamps are not
// looked at.
void DevelopmentDebugButton::ToggleCharacterState() {
    Game::Scripts::DataManager::DataManager::ChangeStateAllCharacters(m_Sleep);
    m_Sleep = !m_Sleep;
}

// ---- voice skip ----

void VoiceSkip::Fields(engine::FieldVisitor& v) {
    v("m_Skip", m_Skip);
}

void VoiceSkip::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Space)) m_Skip = !m_Skip;
    if (!m_Skip) return;
    // The pitch is set again each frame so that voices starting while the skip is on are caught
    // too. Switching it off only stops this, and a voice already changed is not set back here.
    for (auto& sound : Zell::AudioController::GetGroup(Zell::StreamGroup::VOICE).GetAllPlaying())
        if (sound) sound->Pitch(10);
}
