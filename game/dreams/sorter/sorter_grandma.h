#pragma once
// GrandMa's basket sorter: helpers walk in one at a time holding a
// vegetable; the player presses its basket, the helper throws it in and the
// next one comes. Every ClockIndexRange-th helper brings a clock that is
// released by itself. No input lock here: a press while no helper holds
// something is wrong.
#include <memory>
#include <vector>

#include "engine/tween/tween.h"
#include "game/dreams/sorter/sorter.h"

namespace Dreams::Sorter {

class ShiftCharacter;

class SorterGrandMa : public Sorter {
public:
    struct GrandMaSettings {
        std::vector<engine::Ref<ShiftCharacter>> ShiftCharacters;
        engine::Ref<ShiftCharacter> CurrentShiftCharacter;
        void Fields(engine::FieldVisitor& v);
    };

    void Mission() override;
    void ButtonPress(ButtonSorter* button) override;
    void InitSortItem();
    void InitTutorial();
    bool IsTutorial() const { return m_IsTutorial; }

    void Fields(engine::FieldVisitor& v) override;

    GrandMaSettings m_GrandMaSettings;
    int m_CurrentIndexSortItem = 0;
    engine::tween::Tween m_TutorialTween;
    bool m_IsTutorial = true;
    std::shared_ptr<Zell::Audio::PlayingSound> m_TutorialSound;

protected:
    void OnDisable() override;

private:
    void EndThrow(engine::Ref<ShiftCharacter> character);
    bool RightAnswer(const ButtonSorter& button) const;
    engine::tween::Sequence m_ClockSequence;
};

}  // namespace Dreams::Sorter
