/*
 * Declares the mission component that keeps the step's progress and the behaviour that copies
 * Zinnie into the mirror. Progress sits in private flags and a queue of reactions, changed by
 * event and tween callbacks, while the public Refs are links that Fields passes to a visitor. The
 * two classes don't refer to each other; what connects them is the character's state.
 */
#pragma once
// First bathroom step: at the washbasin, teeth or the toilet first, then the
// soap, towel, toothbrush and toothpaste handed over one by one; and her
// image in the mirror.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "game/frame/events_container.h"
#include "game/frame/mission_base.h"
#include "game/quests/zinnie/choice_panel.h"

namespace engine {
// Forward declarations are enough because the header uses these types just through Ref and
// references; code that works with the objects needs the full headers.
class SpriteRenderer;
class Transform;
namespace anim {
class Animator;
}
}  // namespace engine
namespace Characters {
class Zinnie;
}
class InteractiveItem;

class ZinnieMissionTeethCleaning : public MissionBase {
public:
    void Mission() override;
    void TapGame(const EventsContainer::OnTapPlayButton& e);
    void PickInteractiveItem(const EventsContainer::OnPickInteractiveItem& e);
    void StartTeathCleaning();
    void ReturnToStartPosition(InteractiveItem& item);
    void StateChanged();

    bool CanUse() const { return m_CanUse; }
    ButtonPlay::Game TypeGame() const { return m_TypeGame; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_Washbasin;
    engine::Ref<engine::Transform> m_NearCurtain;
    float m_TimeDelayForHelp = 10;
    engine::Ref<engine::SpriteRenderer> m_Background;
    engine::Ref<ChoicePanel> m_PanelPlayBathroom;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void NextReaction();

    engine::Vector2 m_WashbasinPosition{};
    engine::Vector2 m_CurtainPosition{};
    // Lock for item picks. Mission and an accepted pick clear it; it is set when cleaning starts,
    // when the next to last item is in hand, and when an item is back in place.
    bool m_CanUse = true;
    ButtonPlay::Game m_TypeGame = ButtonPlay::Game::None;
    engine::tween::Tween m_VoiceTween;
    // Holds the next to last item from its pick until ToothCleaned sends it home.
    engine::Ref<InteractiveItem> m_TMPInteractiveItem;
    std::vector<std::function<void()>> m_ZinnieActions;
    engine::Action<> m_StateListener;
    // Set once when brushing ends; the class doesn't clear it again.
    bool m_Ending = false;
};

class ZinnieInMirror : public engine::Behaviour {
public:
    void SetIdle(int value);
    void Walk(bool value);
    void ApplyToothPaste();
    void ToothClean();
    void SoapBack();
    void TowelBack();

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<Characters::Zinnie> m_Zinnie;
    engine::Ref<engine::Transform> m_ZinnieRoot;
    engine::Ref<engine::Transform> m_Root;
    engine::Ref<engine::anim::Animator> m_Animator;
    float m_Offset = 0.37f;

protected:
    void Start() override;
    void OnDisable() override;
    void Update() override;

private:
    void StateChanged();
    void Fire(const char* trigger);
};
