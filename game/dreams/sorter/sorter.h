#pragma once
// The sorter dreams: the player presses the answer button whose Index
// matches the item in front. Every right answer is a point; every
// NumberToUpgrade points one more button joins (while fewer than all but
// one of the list have joined); every ClockIndexRange-th item placed is a
// clock that adds TimeForClock seconds when its effect reaches the timer.
// A range of 0 never comes round. At the end the best score is kept under
// the active scene's name and the result panel shows (score, old best).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/scene_event.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "framework/audio/stream_group.h"
#include "game/frame/items.h"
#include "game/frame/mission_base.h"

namespace engine {
class Transform;
namespace ui {
class Button;
class Graphic;
}  // namespace ui
}  // namespace engine

namespace Zell::Audio {
class PlayingSound;
}

namespace Dreams::Sorter {

class Events;

// Clips as one request in the group (voices by default), waits[i] seconds before clip i.
std::shared_ptr<Zell::Audio::PlayingSound> PlayVoices(const std::vector<std::string>& clips,
                                                      std::vector<float> waits,
                                                      Zell::StreamGroup group = Zell::StreamGroup::VOICE);
// A sound effect at volume 1, once.
void PlayFx(const std::string& clip);

// True when `value` is a positive multiple of `range`; a range of 0 never is.
bool IsMultipleOf(int value, int range);

class SortItem : public engine::Behaviour {
public:
    ENGINE_NESTED_ENUM(Category, (Default, 0), (Timer, 1))

    bool IsClock() const { return ItemCategory == Category::Timer; }
    bool Shown() const;
    void Fields(engine::FieldVisitor& v) override;

    int Index = 0;
    Category ItemCategory = Category::Default;
};

class ButtonSorter : public ActionItemBase {
public:
    using EventButton = engine::SceneEvent<engine::Ref<ButtonSorter>>;

    bool Interactable() const;
    void SetInteractable(bool value);
    // The red flash of a wrong answer; only a user-interface button flashes.
    void WrongIndication();
    bool Flashing() const { return m_WrongIndication.IsActive(); }

    void Fields(engine::FieldVisitor& v) override;
    void Action() override;

    int Index = 0;
    EventButton m_OnClick;
    std::vector<engine::Ref<engine::ui::Graphic>> m_Images;
    engine::tween::Sequence m_WrongIndication;
    engine::Ref<engine::ui::Button> m_ButtonUI;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    virtual void OnStart() {}
    void InitButton();

private:
    void RaiseClick();
    bool m_Started = false;
};

class Sorter : public MissionBase {
public:
    struct SorterMainSettings {
        float Time = 60;
        int NumberToUpgrade = 5;
        int NumberOfEachTemplate = 1;
        std::vector<engine::Ref<SortItem>> TemplatesList;
        engine::Ref<SortItem> Clock;
        int ClockIndexRange = 5;
        int TimeForClock = 5;
        void Fields(engine::FieldVisitor& v);
    };
    struct SorterConveyorSettings {
        bool IsConveyor = true;
        float ShiftDuration = 1;
        std::vector<engine::Ref<engine::Transform>> ConveyorPoints;
        void Fields(engine::FieldVisitor& v);
    };
    struct SorterButtonSettings {
        bool Shuffle = false;
        engine::Ref<engine::Transform> ButtonsContainer;
        engine::Ref<engine::Transform> ButtonSpawn;
        std::vector<engine::Ref<ButtonSorter>> Buttons;
        float InputDelay = 0.1f;
        bool Clicked = false;
        void Fields(engine::FieldVisitor& v);
    };

    void Mission() override;
    virtual void InitConveyor();
    // Wired to every button's m_OnClick.
    virtual void ButtonPress(ButtonSorter* button);
    virtual void OnCorrectButtonPress(SortItem& item);
    virtual void OnWrongButtonPress();
    virtual void CreateNewButton();
    virtual void Complete();

    void InitSortItems();
    void AddScore();
    void TimerBonus(SortItem& clock, std::optional<engine::Vector2> position = std::nullopt);
    // Wired to the clock effect's arrival.
    void AddTime();

    int ActiveButtonCount() const;
    // After a point: a button joins at this score (limit: buttons in the list minus `spare`).
    bool UpgradeDue(int spare = 1) const;
    // The button at list position `index`, or none.
    ButtonSorter* ButtonAt(int index) const;
    // Where a hint finger points for the answer `index`: above its button.
    std::optional<engine::Vector3> HintPosition(int index) const;

    void Fields(engine::FieldVisitor& v) override;

    SorterMainSettings MainSettings;
    SorterConveyorSettings ConveyorSettings;
    SorterButtonSettings ButtonSettings;
    engine::Ref<Dreams::Sorter::Events> Events;
    std::vector<engine::Ref<SortItem>> SortItems;
    std::vector<engine::Ref<SortItem>> SortItemsInGame;
    int Score = 0;
    int SpawnCounter = 0;
    engine::tween::Sequence m_Sequence;

protected:
    // The input lock: false while a press within InputDelay of the last one is ignored.
    bool TakeInputLock();
    // The timer counts from full and ends in Complete.
    void StartGameTimer();
    // The first right answer: the timer starts, the pending hint is dropped and the finger goes.
    void EndTutorial(engine::tween::Tween& hint, bool& tutorial);
    engine::tween::Sequence m_UpgradeSequence;
};

}  // namespace Dreams::Sorter
