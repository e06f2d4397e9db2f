#pragma once
// The sewing close-up: a ring of stitch holes around the patch on the chosen
// shirt's cloth. The first hole pressed starts the seam, the second (one of
// its neighbours) sets the direction, then only the next hole that way
// reacts, until the seam closes at the first. Each stitch shows its thread.
#include <vector>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/routine/routine_handle.h"
#include "engine/tween/tween.h"

namespace engine {
class SceneObject;
class SpriteRenderer;
class Transform;
}  // namespace engine

class SewMinigameHole : public engine::Behaviour {
public:
    static engine::Event<engine::Ref<SewMinigameHole>> OnFirstSelected;
    static engine::Event<engine::Ref<SewMinigameHole>> OnSelected;
    static engine::Event<> OnUnselected;

    // The thread's material fades in (or out) in 0.5 s.
    void ShowThread(bool show);
    // Pulses between the rest size and 1.5 times it.
    void Highlight();
    void StopHighLight();

    void Fields(engine::FieldVisitor& v) override;
    void Update() override;

    bool isClicked = false;
    bool isAllowed = true;
    bool raycastAll = false;
    // The stitch from this hole to the next one of the ring, transparent until sewn.
    engine::Ref<engine::SpriteRenderer> m_thread;

protected:
    void Start() override;

private:
    void Pulse(float target);

    float m_startScale = 1;
    bool m_started = false;
    engine::tween::Tween m_tween;
};

class SewMinigame : public engine::Behaviour {
public:
    struct SewCloth {
        engine::Ref<engine::Transform> cloth;
        engine::Ref<engine::Transform> patchPosition;
        void Fields(engine::FieldVisitor& v);
    };

    // An index past the list (none chosen is -1) is logged and changes nothing.
    void Init(int clothIndex);
    void StartMinigame(engine::Action<> onMinigameComplete = nullptr);
    // After `delay` s of real time the cloth shrinks away in 0.5 s.
    void HideMinigame(float delay);
    // The lift after the closed seam closes the minigame.
    void ResetHoles();
    bool isComplete() const { return m_minigameComplete; }
    int StartIndex() const { return m_startIndex; }

    void Fields(engine::FieldVisitor& v) override;

    std::vector<SewCloth> m_SewClothes;
    engine::Ref<engine::SceneObject> m_background;
    engine::Ref<engine::Transform> m_needleHandler;
    engine::Ref<engine::Transform> m_patch;
    std::vector<engine::Ref<SewMinigameHole>> m_sewMinigameHoles;
    engine::Action<> OnComplete;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Stitch(engine::Ref<SewMinigameHole> hole);
    void NeedleAndCheck(engine::Ref<SewMinigameHole> hole);
    int IndexOf(const engine::Ref<SewMinigameHole>& hole) const;
    int Wrap(int index) const;
    void Hint(int from, int to);

    SewCloth m_currentCloth;
    int m_startIndex = -1;
    int m_selectedIndex = -1;
    int m_previousIndex = -1;
    int m_nextIndex = -1;
    int m_direction = 1;
    bool m_startDraging = false;
    bool m_reset = false;
    bool m_minigameComplete = false;
    engine::RoutineHandle m_hide;
};
