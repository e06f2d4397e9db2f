/*
 * Plays one helper at a time through a chain of callbacks instead of a loop. InitSortItem picks a
 * helper and an item, ButtonPress accepts the matching basket and starts the throw, and EndThrow
 * flies the item to the basket and calls InitSortItem on landing. A clock skips the press: a timed
 * sequence releases it, and the helper's return brings the next one. SortItemsInGame and
 * CurrentShiftCharacter hold what is in play.
 */
#include "game/dreams/sorter/sorter_grandma.h"

#include "engine/anim/animator.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/utils.h"
#include "game/dreams/sorter/shift_character.h"
#include "game/frame/animation_events.h"
#include "game/frame/layer_controller.h"
#include "game/tutorials/hints.h"
#include "game/widgets/voice_reactions.h"

ENGINE_COMPONENT(Dreams::Sorter::SorterGrandMa, "Dreams::Sorter::SorterGrandMa");

namespace Dreams::Sorter {

namespace tw = engine::tween;

void SorterGrandMa::GrandMaSettings::Fields(engine::FieldVisitor& v) {
    v("ShiftCharacters", ShiftCharacters);
    v("CurrentShiftCharacter", CurrentShiftCharacter);
}

void SorterGrandMa::Fields(engine::FieldVisitor& v) {
    Sorter::Fields(v);
    v("m_GrandMaSettings", m_GrandMaSettings);
}

void SorterGrandMa::OnDisable() {
    // The pulse sound loops, so it needs an explicit stop; killing the tween keeps a pending hint
    // from starting it after the disable.
    if (m_TutorialSound) m_TutorialSound->Stop();
    m_TutorialTween.Kill();
}

void SorterGrandMa::Mission() {
    InitSortItems();
    InitSortItem();
    for (auto& c : m_GrandMaSettings.ShiftCharacters)
        if (c && c->Character()) c->Character()->SetBool("Basket", true);
    m_Voice = PlayVoices({"ts_dz-223", "ts_dz-224"}, {1.0f, 0.5f});
    InitTutorial();
}

void SorterGrandMa::InitTutorial() {
    engine::Ref<SorterGrandMa> self(this);
    m_TutorialTween = tw::DelayedCall(2, [self] {
        if (!self) return;
        self->m_TutorialSound =
            Zell::AudioController::PlaySound("pulse loop", Zell::StreamGroup::FX, 1, false);
        if (self->m_TutorialSound) self->m_TutorialSound->Loop(true);
        // The index is read when the delay ends, so the finger points at the basket for the item
        // held at that moment.
        if (auto at = self->HintPosition(self->m_CurrentIndexSortItem))
            FingerHelper::Show(0, *at, 45, 1, "UI");
    });
}

void SorterGrandMa::InitSortItem() {
    auto& s = m_GrandMaSettings;
    // Mixing both lists makes the first match found below a random choice.
    SortItems = Zell::Utils::Shuffle(SortItems);
    s.ShiftCharacters = Zell::Utils::Shuffle(s.ShiftCharacters);
    s.CurrentShiftCharacter = {};
    for (auto& c : s.ShiftCharacters)
        if (c && !c->Active()) {
            s.CurrentShiftCharacter = c;
            break;
        }
    const int active = ActiveButtonCount();
    engine::Ref<SortItem> item, clock;
    for (auto& i : SortItems) {
        if (!i || i->Shown()) continue;
        if (i->IsClock()) {
            if (!clock) clock = i;
        } else if (!item && i->Index < active) {
            item = i;
        }
    }
    auto character = s.CurrentShiftCharacter;
    // The counter advances only once a helper really goes, hence the + 1 here. With a range of 5
    // and SpawnCounter at 4, this turn is a clock; if no helper or clock is available, it stays
    // due for the next call.
    const bool clockDue = IsMultipleOf(SpawnCounter + 1, MainSettings.ClockIndexRange);
    // No free helper or nothing to hold: the next press sends one.
    if (!character || !(clockDue ? clock : item)) {
        s.CurrentShiftCharacter = {};
        return;
    }
    ++SpawnCounter;
    if (!clockDue) {
        m_CurrentIndexSortItem = item->Index;
        character->SetSortItem(*item);
        SortItemsInGame.push_back(item);
        character->ShiftToTarget(0.5f, 0);
        character->ShowObj();
        return;
    }
    character->SetSortItem(*clock);
    SortItemsInGame.push_back(clock);
    character->ShowTimer();
    engine::Ref<SorterGrandMa> self(this);
    character->ShiftToTarget(0.5f, 0);
    m_ClockSequence = tw::NewSequence();
    // The walk in takes 0.5 s, so the clock is released 0.2 s after the helper's arrival. Its
    // position is read in the callback, when the helper stands in place.
    m_ClockSequence.AppendInterval(0.7f);
    m_ClockSequence.AppendCallback([self, character, clock] {
        if (!self || !character || !clock) return;
        const engine::Vector3 at = character->GetTimerPosition();
        self->TimerBonus(*clock, engine::Vector2{at.x, at.y});
    });
    m_ClockSequence.AppendCallback([self, character] {
        if (!self || !character) return;
        character->ShiftBack(0.5f, [self] {
            if (self) self->InitSortItem();
        });
    });
}

// The helper must be set and active as well as holding the right item. A press during the throw
// fails because ButtonPress has cleared the current helper.
bool SorterGrandMa::RightAnswer(const ButtonSorter& button) const {
    const auto& c = m_GrandMaSettings.CurrentShiftCharacter;
    if (SortItemsInGame.empty() || !SortItemsInGame.front() || !c) return false;
    const auto& front = *SortItemsInGame.front();
    // A clock in play is no answer, whatever basket shares its index.
    return !front.IsClock() && front.Index == button.Index && c->Active();
}

void SorterGrandMa::ButtonPress(ButtonSorter* button) {
    if (!button) return;
    if (!RightAnswer(*button)) {
        VoiceReactions::PlayRndNotCorrectSounds(3);
        bool anyOut = false;
        for (auto& c : m_GrandMaSettings.ShiftCharacters) anyOut = anyOut || (c && c->Active());
        // Restarts a chain that had no free helper or item: with nothing in play and every helper
        // back, this press counts as wrong but also sends the next one.
        if (SortItemsInGame.empty() && !anyOut) InitSortItem();
        return;
    }
    if (m_IsTutorial) {
        EndTutorial(m_TutorialTween, m_IsTutorial);
        if (m_TutorialSound) m_TutorialSound->Stop();
    }
    VoiceReactions::PlayRndSuccessSounds(3);
    AddScore();
    auto character = m_GrandMaSettings.CurrentShiftCharacter;
    character->Throw();
    engine::Ref<SorterGrandMa> self(this);
    if (auto* events = character->EventHandler())
        events->AddEventOnceExecution("EndThrow", [self, character] {
            if (self) self->EndThrow(character);
        });
    else
        EndThrow(character);
    m_GrandMaSettings.CurrentShiftCharacter = {};
}

void SorterGrandMa::EndThrow(engine::Ref<ShiftCharacter> character) {
    if (!SortItemsInGame.empty()) SortItemsInGame.erase(SortItemsInGame.begin());
    if (!character) {
        InitSortItem();
        return;
    }
    character->ShiftBack(0.5f);
    auto* thrown = character->CurrentSortedItem();
    ButtonSorter* basket = nullptr;
    // m_CurrentIndexSortItem still belongs to the thrown item, because InitSortItem changes it
    // only for the next one.
    for (auto& b : ButtonSettings.Buttons)
        if (b && b->Index == m_CurrentIndexSortItem) {
            basket = b.Get();
            break;
        }
    engine::Ref<SorterGrandMa> self(this);
    auto landed = [self](engine::Ref<engine::Transform> object) {
        if (!self) return;
        if (object) LayerController::SetInitialParams(object->GetSceneObject());
        // The point was added at the press, so the new score decides here. The button must join
        // before InitSortItem, which counts the active buttons and can then pick an item for the
        // new basket.
        if (self->UpgradeDue()) {
            PlayFx("hearts");
            self->CreateNewButton();
        }
        self->InitSortItem();
    };
    // With nothing to throw or no basket to hit, the landing steps run at once so that the chain
    // goes on.
    if (!thrown || !basket) {
        landed({});
        return;
    }
    // The item leaves the helper's hierarchy so that the walk back does not drag it along during
    // its 1 s flight.
    thrown->SetParent(nullptr, true);
    LayerController::SetOrderInLayer(thrown->GetSceneObject(), 1100, LayerController::LayerDirection::Min);
    engine::Ref<engine::Transform> object(thrown);
    tw::Move(*thrown, basket->GetTransform().Position(), 1).OnComplete([landed, object] { landed(object); });
}

}  // namespace Dreams::Sorter
