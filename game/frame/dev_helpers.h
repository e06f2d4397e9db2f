#pragma once
// Controls for the game's developers in test and debug scenes: a member
// walking or running between two markers, reload and debug-scene jumps, a
// switch sending the whole family to bed and back, and sped-up voices.
#include "engine/core/component.h"

class Character;

namespace engine {
class Transform;
}

class AnimationTest : public engine::Behaviour {
public:
    // One round trip from m_From to m_To and back.
    void TestWalk();
    void TestRun();

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    engine::Ref<Character> m_Character;
    engine::Ref<engine::Transform> m_From;
    engine::Ref<engine::Transform> m_To;
};

class DevelopmentDebugButton : public engine::Behaviour {
public:
    // Hides the button's own object.
    void Enable();
    void ReloadScene();
    void LoadDebugScene();
    // Alternates between the whole family resting and awake.
    void ToggleCharacterState();

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    bool m_Sleep = true;
};

// Space switches voices to pitch 10 and back for voices started afterwards.
class VoiceSkip : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Update() override;

    bool m_Skip = false;
};
