#pragma once
// Zinnie's star dream: three constellations chosen at random, stacked 10
// units apart, drawn one after another with one finger from star to star in
// their order (from the first star forwards, from any other backwards,
// wrapping). Lifting the finger once every star is reached finishes the
// constellation and unlocks its book item (scene name + its object name);
// after the third the congratulations panel ends the dream.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "game/frame/mission_base.h"

namespace engine {
class Camera;
class LineRenderer;
class SpriteRenderer;
class WorldText;
namespace anim {
class Animator;
}
}  // namespace engine
namespace Characters {
class Zinnie;
}

class ConstellationStar : public engine::Behaviour {
public:
    // Shared by every star.
    static engine::Event<ConstellationStar&> OnFirstSelected;
    static engine::Event<> OnSelected;
    static engine::Event<> OnUnselected;

    void Highlight();
    void StopHighLight();
    // Selected: the line starts here, ring and label show, colour white.
    void isSelected(bool value);
    void SetLastPointPosition(engine::Vector3 point);
    // A flash to 1/0.75 of the start scale in yellow and back.
    void FinishScaling();
    engine::tween::Tween HideLine();
    void SetIndex(int index);

    bool Selected() const { return m_Selected; }

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    bool isClicked = false;
    bool isAllowed = true;
    bool raycastAll = false;
    engine::Ref<engine::SpriteRenderer> m_starOutline;
    engine::Ref<engine::WorldText> m_indexText;

private:
    void Paint(bool yellow);

    engine::Vector3 m_startScale{1, 1, 1};
    engine::tween::Tween m_tween;
    engine::Ref<engine::SpriteRenderer> m_sprite;
    engine::Ref<engine::LineRenderer> m_line;
    bool m_Selected = false;
};

class Constellation : public engine::Behaviour {
public:
    // The stars flash, the lines fade and the drawn path and picture come up
    // in their place: 0.6 s.
    engine::tween::Sequence CompleteConstellation();
    engine::Vector3 ConstellationImagePosition() const;

    void Fields(engine::FieldVisitor& v) override;
    // The path and picture wait transparent for the finish.
    void Awake() override;

    engine::Ref<engine::SpriteRenderer> m_constellationPath;
    engine::Ref<engine::SpriteRenderer> m_constellationImage;
    std::vector<engine::Ref<ConstellationStar>> stars;
};

// The decorative threads: transparent at start until the scene fades them.
class ConstellationThread : public engine::Behaviour {
public:
    void Fade(float value, float duration);

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    std::vector<engine::Ref<engine::SpriteRenderer>> m_parts;
};

class ZinniGalaxyController : public MissionBase {
public:
    static constexpr int kConstellations = 3;
    static constexpr float kRise = 10;
    static constexpr float kGlide = 1.75f;
    static constexpr float kPause = 1.4f;

    void Mission() override;
    void StartDraging(ConstellationStar& star);
    void OnStarSelected();
    void ResetStars();

    const std::vector<engine::Ref<Constellation>>& Chosen() const { return m_randomConstellations; }
    const engine::Ref<Constellation>& Current() const { return m_currentConstellation; }
    int Completed() const { return m_completeConstellations; }
    int NextIndex() const { return m_nextIndex; }
    int Direction() const { return m_direction; }
    bool MinigameComplete() const { return m_minigameComplete; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    std::vector<engine::Ref<Constellation>> m_constellations;
    engine::Ref<Characters::Zinnie> m_Zinnie;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void MoveToNext();
    void CheckCompleteMinigame();
    int IndexOf(const ConstellationStar& star) const;
    void Finish(bool last);

    std::vector<engine::Ref<Constellation>> m_randomConstellations;
    engine::Ref<Constellation> m_currentConstellation;
    int m_completeConstellations = 0;
    int m_selectedIndex = -1;
    int m_direction = 1;
    int m_nextIndex = -1;
    bool m_startDraging = false;
    bool m_selectLastStar = true;
    bool m_minigameComplete = false;
    bool m_reset = false;
    engine::Ref<engine::Camera> m_camera;
    float m_startZinniePos = 0;
    engine::Ref<engine::anim::Animator> m_characterAnimator;
    std::string m_SceneName;
};
