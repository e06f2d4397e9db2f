/*
 * Runs a loop between helpers' wishes, lifts that hold items and a crane. InitLifts fills the
 * empty lifts and hands out one wish, GameCoroutine sends in a helper who has a wish, and
 * ButtonPress compares the pressed lift's item with the wishes. A right answer frees the wish and
 * leads to Launch, whose tween sequence carries the item away, empties the lift and calls
 * InitLifts again. A Requirement of -1 means no wish.
 */
#include "game/dreams/sorter/sorter_dad.h"

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/utils.h"
#include "game/dreams/sorter/shift_character.h"
#include "game/dreams/sorter/sorter_events.h"
#include "game/frame/animation_events.h"
#include "game/tutorials/hints.h"
#include "game/widgets/voice_reactions.h"

ENGINE_COMPONENT(Dreams::Sorter::LiftCrane, "Dreams::Sorter::LiftCrane");
ENGINE_COMPONENT(Dreams::Sorter::SorterDad, "Dreams::Sorter::SorterDad");

namespace Dreams::Sorter {

namespace tw = engine::tween;

// ---- crane ----

void LiftCrane::Fields(engine::FieldVisitor& v) {
    v("m_TopPoint", m_TopPoint);
    v("m_BotPoint", m_BotPoint);
    v("m_ItemPoint", m_ItemPoint);
}

void LiftCrane::Start() {
    // Both positions are read once, so the crane's targets stay fixed even if the point objects
    // move later, for instance as its children.
    if (m_TopPoint) m_TopPointVector = m_TopPoint->Position();
    if (m_BotPoint) m_BotPointVector = m_BotPoint->Position();
}

engine::Vector3 LiftCrane::ItemPoint() const {
    return m_ItemPoint ? m_ItemPoint->Position() : GetTransform().Position();
}

engine::Transform* LiftCrane::ItemParent() const {
    return m_ItemPoint ? m_ItemPoint.Get() : &GetTransform();
}

// The ready flag drops when the sequence plays its first step, not when GoUP is called, because
// Launch builds the whole sequence before the item has flown.
engine::tween::Sequence LiftCrane::GoUP() {
    engine::Ref<LiftCrane> self(this);
    auto seq = tw::NewSequence();
    seq.AppendCallback([self] {
        PlayFx("crane up");
        if (self) self->m_IsWaitBuildingMaterials = false;
    });
    seq.Append(tw::Move(GetTransform(), m_TopPointVector, 0.5f));
    return seq;
}

engine::tween::Sequence LiftCrane::GoDown() {
    engine::Ref<LiftCrane> self(this);
    auto seq = tw::NewSequence();
    // The crane rests at the top for 0.5 s and turns ready as the descent starts, so a press is
    // accepted while it is still moving down.
    seq.InsertCallback(0.5f, [self] {
        if (self) self->m_IsWaitBuildingMaterials = true;
    });
    seq.Insert(0.5f, tw::Move(GetTransform(), m_BotPointVector, 0.5f));
    return seq;
}

// ---- records ----

void SorterDad::DadSorterButton::Fields(engine::FieldVisitor& v) {
    // SortItem is not visited: it is play state that InitLifts fills and Launch clears.
    v("ItemSpawnPos", ItemSpawnPos);
    v("ButtonSorter", ButtonSorter);
    v("Animator", Animator);
    v("AnimationEventHandler", AnimationEventHandler);
}

void SorterDad::RequirementItem::Fields(engine::FieldVisitor& v) {
    v("Requirement", Requirement);
    v("Character", Character);
}

void SorterDad::DadSettings::Fields(engine::FieldVisitor& v) {
    v("DadSorterButtons", DadSorterButtons);
    v("Requirements", Requirements);
    v("SpawnRate", SpawnRate);
}

void SorterDad::FlyItemSettings::Fields(engine::FieldVisitor& v) {
    v("Duration", Duration);
}

void SorterDad::Fields(engine::FieldVisitor& v) {
    Sorter::Fields(v);
    v("m_DadSettings", m_DadSettings);
    v("m_FlyItemSettings", m_FlyItemSettings);
    v("m_LiftCrane", m_LiftCrane);
}

// ---- game ----

void SorterDad::OnDisable() {
    m_TutorialTween.Kill();
}

// The pointer leads into the Requirements vector, so it must not be kept across a change of that
// vector. It is null until GameCoroutine first picks a helper, as the index starts at -1.
SorterDad::RequirementItem* SorterDad::SentWish() {
    auto& wishes = m_DadSettings.Requirements;
    if (m_RequirementItem < 0 || m_RequirementItem >= static_cast<int>(wishes.size())) return nullptr;
    return &wishes[static_cast<size_t>(m_RequirementItem)];
}

void SorterDad::Mission() {
    InitSortItems();
    InitLifts();
    m_GameCoroutine = StartCoroutine(GameCoroutine());
    m_Speaker = PlayVoices({"ts_dz-218", "ts_dz-219"}, {1.0f, 0.5f});
    ReloadCoroutine(HelpCoroutine());
    InitTutorial();
}

void SorterDad::InitLifts() {
    if (!m_IsTutorial) Zell::Utils::ShuffleThis(SortItems);
    const int active = ActiveButtonCount();
    for (auto& lift : m_DadSettings.DadSorterButtons) {
        // Lifts that still hold an item are skipped, so a repeated call only tops up the empty
        // ones. A lift whose button has not joined yet waits for a later call.
        if (lift.SortItem || !lift.ButtonSorter || !lift.ButtonSorter->GetSceneObject().ActiveSelf())
            continue;
        engine::Ref<SortItem> item;
        for (auto& i : SortItems)
            if (i && !i->Shown() && !i->IsClock() && i->Index < active) {
                item = i;
                break;
            }
        // The pool ran short: the lift stays empty until the next fill.
        if (!item) continue;
        ++m_SpawnCounter;
        auto& t = item->GetTransform();
        item->GetSceneObject().SetActive(true);
        if (lift.ItemSpawnPos) t.SetParent(lift.ItemSpawnPos.Get(), false);
        t.SetLocalPosition({0, 0, 0});
        t.SetLocalScale({0.5f, 0.5f, 0.5f});
        tw::Scale(t, 1.0f, 0.5f).SetEase(tw::Ease::OutCirc);
        lift.SortItem = item;
        // The bonus follows the number of filled lifts, not an item: with a range of 5, the 5th
        // and 10th fill raise both events. A lift that found no item does not advance the counter.
        if (IsMultipleOf(m_SpawnCounter, MainSettings.ClockIndexRange) && Events) {
            Events->OnTimerRelease.Invoke(engine::Vector2{0, 0});
            Events->OnTimerCallParticle.Invoke(-1, true);
        }
    }
    // Collects the indices nobody wishes for yet, one entry per item, so an index with two items
    // is twice as likely to come first after the shuffle. With 3 active buttons only indices 0, 1
    // and 2 can enter.
    std::vector<int> free;
    auto& wishes = m_DadSettings.Requirements;
    for (auto& i : SortItems) {
        if (!i || i->IsClock() || i->Index >= active) continue;
        bool held = false;
        for (auto& w : wishes) held = held || w.Requirement == i->Index;
        if (!held) free.push_back(i->Index);
    }
    Zell::Utils::ShuffleThis(free);
    if (free.empty()) return;
    // One call gives out at most one wish, to the first visible helper without one. Mission and
    // each finished launch call this once, so a fulfilled wish is replaced by one new wish.
    for (auto& w : wishes)
        if (w.Character && w.Character->GetSceneObject().ActiveSelf() && w.Requirement == -1) {
            w.Requirement = free.front();
            break;
        }
}

engine::Routine SorterDad::GameCoroutine() {
    while (true) {
        co_yield engine::WaitForSeconds{m_DadSettings.SpawnRate};
        auto& wishes = m_DadSettings.Requirements;
        bool anyOut = false;
        std::vector<int> ready;
        for (size_t i = 0; i < wishes.size(); ++i) {
            auto& w = wishes[i];
            if (!w.Character) continue;
            // A helper who is still out blocks the next one; the loop simply tries again after
            // another SpawnRate seconds.
            anyOut = anyOut || w.Character->Active();
            if (!w.Character->Active() && w.Character->GetSceneObject().ActiveSelf() && w.Requirement != -1)
                ready.push_back(static_cast<int>(i));
        }
        if (ready.empty() || anyOut) continue;
        m_RequirementItem = Zell::Utils::GetRandomElement(ready);
        auto& w = wishes[static_cast<size_t>(m_RequirementItem)];
        w.Character->ShiftToTarget(0.5f, w.Requirement);
    }
}

engine::Routine SorterDad::HelpCoroutine() {
    while (true) {
        co_yield engine::WaitForSeconds{5};
        // m_Speaker also holds the opening lines, so the help voice does not talk over them.
        // ButtonPress reloads this coroutine to start the wait again.
        if (!m_Speaker || !m_Speaker->IsPlaying())
            m_Speaker = Zell::Audio::AudioControllerBase::PlayVoice("ts_dz-220", 1, false);
    }
}

void SorterDad::InitTutorial() {
    engine::Ref<SorterDad> self(this);
    // The hint is tried once and needs a wish already sent in. With a SpawnRate of 1 the first
    // helper can go after about 1 s, in time for the finger at 2 s; with a SpawnRate of 3 SentWish
    // is still null and no finger appears.
    m_TutorialTween = tw::DelayedCall(2, [self] {
        if (!self) return;
        auto* wish = self->SentWish();
        if (!wish) return;
        engine::Log::Info("SorterDad: the wish is " + std::to_string(wish->Requirement));
        for (auto& lift : self->m_DadSettings.DadSorterButtons)
            if (lift.ButtonSorter && lift.ButtonSorter->Index == wish->Requirement) {
                FingerHelper::Show(0,
                                   lift.ButtonSorter->GetTransform().Position() + engine::Vector3{0, 0.5f, 0},
                                   45, 1, "UI");
                break;
            }
    });
}

void SorterDad::ButtonPress(ButtonSorter* button) {
    // Null is tested first so that it does not use up the input lock.
    if (!button || !TakeInputLock()) return;
    auto& lifts = m_DadSettings.DadSorterButtons;
    auto& wishes = m_DadSettings.Requirements;
    int lift = -1, wish = -1;
    for (size_t i = 0; i < lifts.size() && lift < 0; ++i)
        if (lifts[i].ButtonSorter && lifts[i].ButtonSorter->Index == button->Index)
            lift = static_cast<int>(i);
    // A lift still waiting for its item holds no answer.
    if (lift >= 0 && lifts[static_cast<size_t>(lift)].SortItem) {
        // The answer is the index of the item in the lift; the button's own index only serves to
        // find the lift.
        const int held = lifts[static_cast<size_t>(lift)].SortItem->Index;
        for (size_t i = 0; i < wishes.size() && wish < 0; ++i)
            if (wishes[i].Requirement == held && wishes[i].Character && wishes[i].Character->InPosition())
                wish = static_cast<int>(i);
    }
    const bool craneReady = m_LiftCrane && m_LiftCrane->IsWaitBuildingMaterials();
    if (wish < 0 || !craneReady) {
        PlayFx("Knopka mistake");
        VoiceReactions::PlayRndNotCorrectSounds(3);
        for (auto& w : wishes)
            if (w.Character && w.Character->InPosition()) {
                if (auto* a = w.Character->Character()) a->SetTrigger("No");
                break;
            }
        return;
    }
    if (m_IsTutorial) EndTutorial(m_TutorialTween, m_IsTutorial);
    auto& w = wishes[static_cast<size_t>(wish)];
    auto& l = lifts[static_cast<size_t>(lift)];
    VoiceReactions::PlayRndSuccessSounds(3);
    if (auto* a = w.Character->Character()) a->SetTrigger("Yes");
    ReloadCoroutine(HelpCoroutine());
    AddScore();
    // The wish is freed before the item flies, so a second press cannot score it again.
    w.Requirement = -1;
    if (l.Animator) l.Animator->SetTrigger("Action");
    PlayFx("spring");
    PlayFx("Button - Click");
    engine::Ref<SorterDad> self(this);
    // Positions are captured instead of references because the launch may run later, from the
    // animation event; Launch checks them against the vectors' sizes at that time.
    const size_t liftIndex = static_cast<size_t>(lift), wishIndex = static_cast<size_t>(wish);
    auto launch = [self, liftIndex, wishIndex] {
        if (self) self->Launch(liftIndex, wishIndex);
    };
    if (l.AnimationEventHandler)
        l.AnimationEventHandler->AddEventOnceExecution("Action_Spring", launch);
    else
        launch();
    // This must follow AddScore, since the upgrade depends on the new score.
    if (UpgradeDue(2)) CreateNewButton();
}

void SorterDad::Launch(size_t liftIndex, size_t wishIndex) {
    auto& lifts = m_DadSettings.DadSorterButtons;
    auto& wishes = m_DadSettings.Requirements;
    if (liftIndex >= lifts.size() || wishIndex >= wishes.size()) return;
    engine::Ref<SortItem> item = lifts[liftIndex].SortItem;
    if (!item || !m_LiftCrane) return;
    auto& t = item->GetTransform();
    t.SetParent(nullptr, true);
    engine::Ref<SorterDad> self(this);
    engine::Ref<LiftCrane> crane = m_LiftCrane;
    engine::Ref<ShiftCharacter> character = wishes[wishIndex].Character;
    // With the default Duration the item lands at 0.2 s, the crane is up at 0.7 s, ready again at
    // 1.2 s and down at 1.7 s.
    auto seq = tw::NewSequence();
    seq.Append(tw::Move(t, crane->ItemPoint(), m_FlyItemSettings.Duration));
    seq.AppendCallback([item, crane, character] {
        // As a child of the crane's item point, the item rides up with it.
        if (item && crane) item->GetTransform().SetParent(crane->ItemParent(), true);
        if (character) character->ShiftBack(0.5f);
    });
    seq.Append(crane->GoUP());
    seq.AppendCallback([self, item, liftIndex] {
        if (item) {
            item->GetTransform().SetParent(nullptr, true);
            item->GetSceneObject().SetActive(false);
        }
        if (!self) return;
        // The slot must be empty before InitLifts runs, because that skips any lift still holding
        // an item.
        if (liftIndex < self->m_DadSettings.DadSorterButtons.size())
            self->m_DadSettings.DadSorterButtons[liftIndex].SortItem = {};
        self->InitLifts();
    });
    seq.Append(crane->GoDown());
}

void SorterDad::CreateNewButton() {
    for (auto& b : ButtonSettings.Buttons) {
        if (!b || b->GetSceneObject().ActiveSelf()) continue;
        auto& t = b->GetTransform();
        // The final place has to be read before the button is moved 3 units down: a button placed
        // at y = 1 starts at y = -2 and slides back up.
        const engine::Vector3 place = t.Position();
        t.SetPosition({place.x, place.y - 3, 0});
        b->GetSceneObject().SetActive(true);
        tw::Move(t, place, 0.5f).SetEase(tw::Ease::OutCirc);
        return;
    }
}

void SorterDad::Complete() {
    Sorter::Complete();
    DisableHelperCoroutine();
    // Without this, helpers would keep coming after the end. The handle is none if Mission never
    // started the coroutine.
    if (!m_GameCoroutine.IsNone()) StopCoroutine(m_GameCoroutine);
}

}  // namespace Dreams::Sorter
