#pragma once
// GrandPa's paint sorter: he wishes a colour in the scene's wish cloud and
// the player presses the paint tube of that colour. The right tube's blot
// lands on his palette and counts on the tube bar; a wrong one stains a spot
// (never the one stained last). The timer runs only while he waits for a
// colour, and not during the first wish. At the end the scores go to the
// picture step through GameScore and Record.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"
#include "game/dreams/sorter/sorter.h"

class SVGColor;

namespace engine {
class ParticleSystem;
class Renderer;
class SceneObject;
class Sprite;
class SpriteRenderer;
class TrailRenderer;
class Transform;
namespace ui {
class Graphic;
}
}  // namespace engine

namespace Dreams::Sorter {

class TubeButton : public ButtonSorter {
public:
    engine::Color Color() const;
    void SetColor(const engine::Color& color);
    engine::Vector3 ShotPosition() const;
    void SetSpawnPosition();
    engine::tween::Tween ShiftToSpawn(float duration);
    engine::tween::Tween ShiftToDefaultPos(float duration);
    void TubeShotAnimation();
    engine::tween::Sequence HelperAnimation();

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::ui::Graphic> m_ImageTube;
    engine::Ref<engine::Transform> m_ShotPosition;
    engine::Ref<engine::Transform> m_SpawnPosition;
    engine::Vector3 m_DefaultPosition{};
    engine::tween::Tween m_ClickTween;
    engine::tween::Sequence m_HelperSequence;

protected:
    void OnEnable() override;
};

class Blot : public engine::Behaviour {
public:
    engine::Color Color() const;
    void SetColor(const engine::Color& color);
    engine::tween::Sequence Shot(engine::Vector3 from, engine::Vector3 target, float jumpPower,
                                 float duration);

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<SVGColor> m_SvgColor;
    engine::Ref<engine::TrailRenderer> m_Trail;
};

class BlotDestroy : public engine::Behaviour {
public:
    bool IsPlaying() const;
    void Play(engine::Vector3 position, const engine::Color& color);

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::ParticleSystem> m_ParticleSystem;
    std::vector<engine::Ref<engine::Renderer>> m_ChildParticles;
};

// Counts right colours on the scene's progress bar and grows a tube icon at
// every (icons - 1)-th; the picture's stage is the count / (icons - 1).
// Under two icons nothing grows and the stage stays 0.
class TubesProgressBar : public engine::Behaviour {
public:
    void Show();
    void Hide();
    void AddProgress();
    void ClearProgress();
    int GetPictureIndex() const;

    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<engine::Transform>> m_Tubes;
    int m_MaxNumber = 15;
    int m_Counter = 0;

private:
    // The icon at `index`, clamped to the last one.
    engine::Transform* Icon(int index) const;
};

class SorterGrandPa : public Sorter {
public:
    struct GrandPaSettings {
        int Index = -1;
        engine::Ref<engine::SceneObject> Character;
        float MinDelay = 2;
        float MaxDelay = 5;
        float ShiftDuration = 0.5f;
        engine::Ref<engine::SceneObject> Clock;
        void Fields(engine::FieldVisitor& v);
    };
    struct BlotSettings {
        engine::Ref<Dreams::Sorter::Blot> Blot;
        engine::Ref<engine::Transform> Target;
        float JumpPower = 2;
        float JumpDuration = 0.5f;
        std::vector<engine::Ref<BlotDestroy>> BlotDestroys;
        std::vector<engine::Ref<engine::SpriteRenderer>> BlotRndPoints;
        std::vector<engine::Ref<engine::Sprite>> BlotSprites;
        std::vector<engine::Ref<Dreams::Sorter::Blot>> Blots;
        void CreatePool(int count);
        Dreams::Sorter::Blot* GetBlot();
        BlotDestroy* GetBlotDestroy();
        void Fields(engine::FieldVisitor& v);
    };
    struct PaletteSettings {
        engine::Ref<engine::SceneObject> Brush;
        std::vector<engine::Ref<engine::SpriteRenderer>> PaletteSprites;
        void SetColor(const engine::Color& color);
        void Fields(engine::FieldVisitor& v);
    };

    static int GameScore;
    static int Record;

    void Mission() override;
    void ButtonPress(ButtonSorter* button) override;
    void CreateNewButton() override;
    void Complete() override;

    void InitPaint();
    void GrandPaStateChanged();
    void UseTimer();
    void InitTutorial();
    void Tutorial();
    engine::Routine TubeButtonHelper();
    engine::tween::Sequence TubeShot(TubeButton& tube, bool right);

    void Fields(engine::FieldVisitor& v) override;

    GrandPaSettings m_GrandPaSettings;
    BlotSettings m_BlotSettings;
    PaletteSettings m_PaletteSettings;
    engine::Ref<TubesProgressBar> m_ProgressBar;
    bool m_Tutorial = true;
    std::vector<std::string> m_PullSounds{"paint 1", "paint 2", "paint 3"};
    engine::tween::Tween m_TutorialTween;
    engine::tween::Tween m_WishTween;
    std::shared_ptr<Zell::Audio::PlayingSound> m_Speaker;
    engine::Ref<engine::SpriteRenderer> m_LastBlotTarget;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    TubeButton* TubeWithIndex(int index) const;
    std::vector<TubeButton*> ActiveTubes() const;
    bool m_Listening = false;
};

}  // namespace Dreams::Sorter
