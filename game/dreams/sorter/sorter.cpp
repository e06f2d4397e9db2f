/*
 * Runs a timed sorting game in which the player answers the item at the front of a conveyor with
 * the button of the same index. Mission starts the timer, copies the templates into a hidden pool
 * and fills the conveyor from it. A right press raises the score, may add a button, removes the
 * front item and refills the belt; a wrong one only flashes the button. An item's active state
 * doubles as its place in the game: hidden items are free to be drawn, shown ones are on the belt.
 * The timer's end calls Complete, which shows the score.
 */
#include "game/dreams/sorter/sorter.h"

#include <algorithm>
#include <numeric>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/render/particles.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_tweens.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/audio/audio_handler.h"
#include "framework/core/utils.h"
#include "game/dreams/runner/best_score.h"
#include "game/dreams/sorter/sorter_events.h"
#include "game/frame/layer_controller.h"
#include "game/tutorials/hints.h"
#include "game/widgets/popup_particle.h"
#include "game/widgets/timer.h"

ENGINE_COMPONENT(Dreams::Sorter::SortItem, "Dreams::Sorter::SortItem");
ENGINE_COMPONENT(Dreams::Sorter::ButtonSorter, "Dreams::Sorter::ButtonSorter");
ENGINE_COMPONENT(Dreams::Sorter::Sorter, "Dreams::Sorter::Sorter");
ENGINE_METHOD(Dreams::Sorter::Sorter, ButtonPress);
ENGINE_METHOD(Dreams::Sorter::Sorter, AddTime);

namespace Dreams::Sorter {

namespace tw = engine::tween;

std::shared_ptr<Zell::Audio::PlayingSound> PlayVoices(const std::vector<std::string>& clips,
                                                      std::vector<float> waits, Zell::StreamGroup group) {
    // The intervals and the group are set on the request before Start, which hands back the sound
    // now playing.
    auto request = Zell::Audio::AudioControllerBase::Play(clips);
    request.SetIntervals(std::move(waits));
    Zell::AudioHandlerExtensions::SetGroup(request, group);
    return request.Start();
}

void PlayFx(const std::string& clip) {
    Zell::AudioController::PlaySound(clip, Zell::StreamGroup::FX, 1, false);
}

// Zero is not counted as a multiple, so a score of 0 triggers nothing, and a range of 0 or less
// switches the rule off instead of dividing by zero.
bool IsMultipleOf(int value, int range) {
    return range > 0 && value > 0 && value % range == 0;
}

// ---- item ----

bool SortItem::Shown() const {
    return GetSceneObject().ActiveSelf();
}

void SortItem::Fields(engine::FieldVisitor& v) {
    v("Index", Index);
    v("ItemCategory", ItemCategory);
}

// ---- button ----

void ButtonSorter::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("Index", Index);
    v("m_OnClick", m_OnClick);
}

bool ButtonSorter::Interactable() const {
    // The UI button's own state wins when there is one; clickAllowed serves buttons without it.
    // SetInteractable writes both, so they agree after each call.
    return m_ButtonUI ? m_ButtonUI->Interactable() : clickAllowed;
}

void ButtonSorter::SetInteractable(bool value) {
    if (m_ButtonUI) m_ButtonUI->SetInteractable(value);
    clickAllowed = value;
}

void ButtonSorter::Start() {
    ActionItemBase::Start();
    InitButton();
    // Set after InitButton has added the listener. OnEnable checks it, so an enable before Start
    // does not add a second one and a click is not raised twice.
    m_Started = true;
    OnStart();
}

void ButtonSorter::InitButton() {
    m_ButtonUI = GetSceneObject().GetComponent<engine::ui::Button>();
    if (!m_ButtonUI) return;
    m_ButtonUI->OnClick().AddListener(engine::Action<>(this, &ButtonSorter::RaiseClick));
    // The true also collects graphics on inactive children, so WrongIndication can tint them too.
    m_Images = GetSceneObject().GetComponentsInChildren<engine::ui::Graphic>(true);
}

void ButtonSorter::OnEnable() {
    // Back from hidden: the run-time listener comes back with it.
    if (m_Started && m_ButtonUI)
        m_ButtonUI->OnClick().AddListener(engine::Action<>(this, &ButtonSorter::RaiseClick));
}

void ButtonSorter::OnDisable() {
    // Pairs with OnEnable: without the removal, each hide and show would add one more listener and
    // one press would count several times.
    if (m_ButtonUI) m_ButtonUI->OnClick().RemoveAllListeners();
}

void ButtonSorter::RaiseClick() {
    m_OnClick.Invoke(engine::Ref<ButtonSorter>(this));
}

void ButtonSorter::Action() {
    RaiseClick();
}

void ButtonSorter::WrongIndication() {
    // A flash in progress blocks a new one. Otherwise the resting colour below would be read from
    // a half-red image and the button would stay tinted.
    if (!m_ButtonUI || m_WrongIndication.IsActive()) return;
    const engine::Color red{1, 0, 0, 1};
    m_WrongIndication = tw::NewSequence();
    for (auto& image : m_Images) {
        if (!image) continue;
        const engine::Color rest = image->Color();
        // All graphics turn red together in the first 0.25 s and return to their own colours in
        // the next 0.25 s.
        m_WrongIndication.Insert(0, tw::Color(*image, red, 0.25f));
        m_WrongIndication.Insert(0.25f, tw::Color(*image, rest, 0.25f));
    }
    engine::Ref<ButtonSorter> self(this);
    m_WrongIndication.OnComplete([self] {
        if (self) self->m_WrongIndication = {};
    });
}

// ---- sorter ----

void Sorter::SorterMainSettings::Fields(engine::FieldVisitor& v) {
    v("Time", Time);
    v("NumberToUpgrade", NumberToUpgrade);
    v("NumberOfEachTemplate", NumberOfEachTemplate);
    v("TemplatesList", TemplatesList);
    v("Clock", Clock);
    v("ClockIndexRange", ClockIndexRange);
    v("TimeForClock", TimeForClock);
}

void Sorter::SorterConveyorSettings::Fields(engine::FieldVisitor& v) {
    v("IsConveyor", IsConveyor);
    v("ShiftDuration", ShiftDuration);
    v("ConveyorPoints", ConveyorPoints);
}

void Sorter::SorterButtonSettings::Fields(engine::FieldVisitor& v) {
    v("Shuffle", Shuffle);
    v("ButtonsContainer", ButtonsContainer);
    v("ButtonSpawn", ButtonSpawn);
    v("Buttons", Buttons);
    v("InputDelay", InputDelay);
    v("Clicked", Clicked);
}

void Sorter::Fields(engine::FieldVisitor& v) {
    v("MainSettings", MainSettings);
    v("ConveyorSettings", ConveyorSettings);
    v("ButtonSettings", ButtonSettings);
    v("Events", Events);
}

// The game ends through this timer's completion, which calls Complete. The captured Ref is tested
// first, since the sorter may be gone by then.
void Sorter::StartGameTimer() {
    if (!Timer::instance) return;
    engine::Ref<Sorter> self(this);
    Timer::instance->StartTimer(MainSettings.Time, 0).Show().OnComplete([self] {
        if (self) self->Complete();
    });
}

// The hint and the flag belong to the caller and are passed by reference; the game clock starts
// running only here, once the tutorial is over.
void Sorter::EndTutorial(engine::tween::Tween& hint, bool& tutorial) {
    StartGameTimer();
    hint.Kill();
    tutorial = false;
    FingerHelper::Hide();
}

void Sorter::Mission() {
    StartGameTimer();
    // The pool must exist before InitConveyor, which draws from it.
    InitSortItems();
    InitConveyor();
}

void Sorter::InitSortItems() {
    // Without templates no clocks are copied either, and the pool stays empty.
    if (MainSettings.TemplatesList.empty()) return;
    auto copy = [this](const engine::Ref<SortItem>& original) {
        if (!original) return;
        // With 3 templates, a clock and NumberOfEachTemplate 4, the pool gets 16 items. They start
        // hidden, which marks them as free for InitConveyor.
        for (int i = 0; i < MainSettings.NumberOfEachTemplate; ++i) {
            const auto& t = original->GetTransform();
            engine::Ref<SortItem> item = engine::Instantiate(*original, t.Position(), t.Rotation());
            if (!item) continue;
            item->GetSceneObject().SetActive(false);
            SortItems.push_back(item);
        }
    };
    for (const auto& original : MainSettings.TemplatesList) copy(original);
    copy(MainSettings.Clock);
}

int Sorter::ActiveButtonCount() const {
    int n = 0;
    for (const auto& b : ButtonSettings.Buttons)
        if (b && b->GetSceneObject().ActiveSelf()) ++n;
    return n;
}

// Needs the score to be raised first. With NumberToUpgrade 5, 4 buttons and a spare of 1, a score
// of 10 gives 2 < 3 and adds a button, while 15 gives 3 < 3 and does not.
bool Sorter::UpgradeDue(int spare) const {
    if (!IsMultipleOf(Score, MainSettings.NumberToUpgrade)) return false;
    return Score / MainSettings.NumberToUpgrade < static_cast<int>(ButtonSettings.Buttons.size()) - spare;
}

ButtonSorter* Sorter::ButtonAt(int index) const {
    if (index < 0 || index >= static_cast<int>(ButtonSettings.Buttons.size())) return nullptr;
    const auto& b = ButtonSettings.Buttons[static_cast<size_t>(index)];
    return b ? b.Get() : nullptr;
}

// Half a unit above the button, or no value when the index has no button.
std::optional<engine::Vector3> Sorter::HintPosition(int index) const {
    auto* button = ButtonAt(index);
    if (!button) return std::nullopt;
    return button->GetTransform().Position() + engine::Vector3{0, 0.5f, 0};
}

// Fills the free places at the end of the belt and moves everyone up: item i of SortItemsInGame
// belongs at conveyor point i, so the front item stands at point 0. It runs once at the start and
// again after each right press.
void Sorter::InitConveyor() {
    if (!ConveyorSettings.IsConveyor) return;
    // Shuffling the whole pool is what makes the draw random; the lists below are then taken in
    // order.
    SortItems = Zell::Utils::Shuffle(SortItems);
    const int active = ActiveButtonCount();
    std::vector<engine::Ref<SortItem>> candidates, clocks;
    for (const auto& item : SortItems) {
        // Items already on the belt are shown and are skipped, so none is drawn twice.
        if (!item || item->Shown()) continue;
        if (item->IsClock())
            clocks.push_back(item);
        else if (item->Index < active)
            candidates.push_back(item);
    }
    size_t nextCandidate = 0, nextClock = 0;
    // With 5 points and 4 items left one place is filled; if a clock was taken as well, two are.
    const int empty =
        static_cast<int>(ConveyorSettings.ConveyorPoints.size()) - static_cast<int>(SortItemsInGame.size());
    for (int slot = 0; slot < empty; ++slot) {
        ++SpawnCounter;
        // The counter runs across fills. With ClockIndexRange 10 the first nine spawns are
        // ordinary items and the tenth is a clock.
        auto& from = IsMultipleOf(SpawnCounter, MainSettings.ClockIndexRange) ? clocks : candidates;
        auto& next = &from == &clocks ? nextClock : nextCandidate;
        // Stepping the counter back keeps the missed spawn's number, so if the tenth finds no free
        // clock, the next fill tries for a clock again.
        if (next >= from.size()) {
            // The pool ran short: the slot waits for the next fill.
            --SpawnCounter;
            break;
        }
        SortItemsInGame.push_back(from[next++]);
    }

    // The previous shift is finished first, so two sequences do not move the same items.
    if (m_Sequence.IsActive()) m_Sequence.Complete();
    m_Sequence = tw::NewSequence();
    for (size_t i = 0; i < SortItemsInGame.size() && i < ConveyorSettings.ConveyorPoints.size(); ++i) {
        const auto& item = SortItemsInGame[i];
        const auto& point = ConveyorSettings.ConveyorPoints[i];
        if (!item || !point) continue;
        // Items already on the belt slide to their new point, while new ones are put straight onto
        // theirs. This relies on the activation coming after the loop: done earlier, new items
        // would count as shown and slide in from wherever they last stood.
        if (item->Shown())
            m_Sequence.Join(
                tw::Move(item->GetTransform(), point->Position(), ConveyorSettings.ShiftDuration));
        else
            item->GetTransform().SetPosition(point->Position());
    }
    for (const auto& item : SortItemsInGame)
        if (item) item->GetSceneObject().SetActive(true);
    // The first fill, at score 0, makes no sound.
    if (Score > 0) PlayFx("Conveyor_movement");
}

// Returns true for an accepted press and refuses others until InputDelay has passed. The lock is
// taken before the answer is judged, so wrong presses also have to wait.
bool Sorter::TakeInputLock() {
    if (ButtonSettings.Clicked) return false;
    ButtonSettings.Clicked = true;
    engine::Ref<Sorter> self(this);
    tw::DelayedCall(ButtonSettings.InputDelay, [self] {
        if (self) self->ButtonSettings.Clicked = false;
    });
    return true;
}

void Sorter::ButtonPress(ButtonSorter* button) {
    if (!button || !TakeInputLock()) return;
    // Nothing in play yet: there is nothing to answer.
    if (SortItemsInGame.empty() || !SortItemsInGame.front()) return;
    engine::Ref<SortItem> front = SortItemsInGame.front();
    if (front->Index != button->Index) {
        OnWrongButtonPress();
        button->WrongIndication();
        return;
    }
    // The score goes up before UpgradeDue reads it.
    AddScore();
    // The new button becomes active only later in the upgrade sequence, so the refill at the end
    // of this press still counts the old buttons; items for the new one can come from a later
    // fill.
    if (UpgradeDue()) CreateNewButton();
    OnCorrectButtonPress(*front);
    if (!SortItemsInGame.empty()) SortItemsInGame.erase(SortItemsInGame.begin());
    // A clock that reaches the front needs no button: it is collected at once, and its place is
    // filled by the same refill.
    if (!SortItemsInGame.empty() && SortItemsInGame.front() && SortItemsInGame.front()->IsClock())
        TimerBonus(*SortItemsInGame.front());
    InitConveyor();
}

void Sorter::AddScore() {
    ++Score;
    if (Events) Events->OnScoreUpdate.Invoke(Score);
}

// Announces the clock, at the given position or else at its own, then hides it and takes it off
// the belt. No seconds are added here; that is done by AddTime.
void Sorter::TimerBonus(SortItem& clock, std::optional<engine::Vector2> position) {
    // Read before the events fire, so listeners that move the clock cannot change the reported
    // place.
    const engine::Vector3 at = clock.GetTransform().Position();
    if (Events) {
        Events->OnTimerRelease.Invoke(position.value_or(engine::Vector2{at.x, at.y}));
        Events->OnTimerCallParticle.Invoke(-1, true);
    }
    clock.GetSceneObject().SetActive(false);
    // Matches by object rather than by place, so the clock need not be at the front.
    std::erase_if(SortItemsInGame, [&](const engine::Ref<SortItem>& i) { return i.Get() == &clock; });
}

void Sorter::OnCorrectButtonPress(SortItem& item) {
    // Hiding the item also returns it to the pool for the next fill.
    item.GetSceneObject().SetActive(false);
    PlayFx("scores");
}

void Sorter::OnWrongButtonPress() {
    PlayFx("Knopka mistake");
}

// Stops the timer, shrinks the present buttons, swaps in the larger set and slides it home before
// the timer resumes. That is about 1.3 s in all: 0.3 to shrink, a pause of 0.5 and a slide of 0.5,
// so the player loses no game time.
void Sorter::CreateNewButton() {
    if (Timer::instance) Timer::instance->StopTimer();
    if (m_UpgradeSequence.IsActive()) m_UpgradeSequence.Complete();
    m_UpgradeSequence = tw::NewSequence();
    int active = 0;
    for (const auto& b : ButtonSettings.Buttons) {
        if (!b || !b->GetSceneObject().ActiveSelf()) continue;
        ++active;
        // Blocks presses while the buttons shrink; the callback below switches them on again.
        b->SetInteractable(false);
        if (auto burst = PopUpParticle::Play(b->GetTransform().Position(), 0.2f, false)) {
            burst->SetStartSize(engine::ParticleValue{0.6f});
            LayerController::SetSortingLayerName(burst->GetSceneObject(), "UI");
        }
        m_UpgradeSequence.Insert(0, tw::Scale(b->GetTransform(), 0.0f, 0.3f).SetEase(tw::Ease::InCubic));
    }
    engine::Ref<Sorter> self(this);
    const auto* container = ButtonSettings.ButtonsContainer ? ButtonSettings.ButtonsContainer.Get() : nullptr;
    // Taken now, because the callback moves the container to ButtonSpawn and the slide needs the
    // place to return to.
    const engine::Vector3 home = container ? container->Position() : engine::Vector3{};
    // With 3 active buttons the callback shows entries 0 to 3 of the list, so buttons are unlocked
    // in list order.
    const int count = active + 1;
    m_UpgradeSequence.AppendCallback([self, count] {
        if (!self) return;
        auto& s = self->ButtonSettings;
        if (s.ButtonsContainer && s.ButtonSpawn) s.ButtonsContainer->SetPosition(s.ButtonSpawn->Position());
        std::vector<ButtonSorter*> shown;
        for (int i = 0; i < count && i < static_cast<int>(s.Buttons.size()); ++i) {
            auto& b = s.Buttons[static_cast<size_t>(i)];
            if (!b) continue;
            b->SetInteractable(true);
            b->GetSceneObject().SetActive(true);
            // The shrink left the old buttons at scale 0, so without this they would come back
            // invisible.
            b->GetTransform().SetLocalScale({1, 1, 1});
            shown.push_back(b.Get());
        }
        if (!s.Shuffle) return;
        // Each shown button is given a place from 0 to n - 1 in random order, used as its sibling
        // index; the list itself keeps its order, which ButtonAt depends on.
        std::vector<int> places(shown.size());
        std::iota(places.begin(), places.end(), 0);
        Zell::Utils::ShuffleThis(places);
        for (size_t i = 0; i < shown.size(); ++i) shown[i]->GetTransform().SetSiblingIndex(places[i]);
    });
    m_UpgradeSequence.AppendInterval(0.5f);
    if (container)
        m_UpgradeSequence.Append(
            tw::Move(*ButtonSettings.ButtonsContainer, home, 0.5f).SetEase(tw::Ease::OutBack));
    m_UpgradeSequence.AppendCallback([] {
        if (Timer::instance) Timer::instance->StartTimer();
    });
}

void Sorter::Complete() {
    if (Timer::instance) Timer::instance->StopTimer().Hide();
    // Hidden buttons take no more clicks, so the score passed on below is final.
    for (const auto& b : ButtonSettings.Buttons)
        if (b) b->GetSceneObject().SetActive(false);
    ShowScoreResult(Name(), Score);
}

void Sorter::AddTime() {
    if (Timer::instance) Timer::instance->AddTime(static_cast<float>(MainSettings.TimeForClock));
}

}  // namespace Dreams::Sorter
