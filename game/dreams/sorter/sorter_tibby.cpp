/*
 * Runs rounds in which a correctly answered item jumps into a box, which then leaves and is
 * replaced. Mission builds the items, the conveyor and the boxes; a right answer starts an item's
 * jump, and Land, at the end of that jump, sends off a waiting box and schedules the next. Boxes
 * are reused through two flags, Active and IsMove: free, waiting, travelling, then free again.
 * m_SortItems lists the items still in the air, and comparing its size with the number of waiting
 * boxes lets quick answers bring an extra box early.
 */
#include "game/dreams/sorter/sorter_tibby.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "framework/core/utils.h"
#include "game/frame/characters.h"
#include "game/frame/fsm.h"
#include "game/frame/sleep_scene.h"
#include "game/frame/tween_extensions.h"
#include "game/tutorials/hints.h"
#include "game/widgets/voice_reactions.h"

ENGINE_COMPONENT(Dreams::Sorter::Box, "Dreams::Sorter::Box");
ENGINE_COMPONENT(Dreams::Sorter::SorterTibby, "Dreams::Sorter::SorterTibby");
ENGINE_COMPONENT(Dreams::Sorter::SorterZinnie, "Dreams::Sorter::SorterZinnie");

namespace Dreams::Sorter {

namespace tw = engine::tween;

// ---- box ----

void Box::Fields(engine::FieldVisitor& v) {
    // m_StartScale is left out because Awake measures it from the object itself.
    v("Active", Active);
    v("IsMove", IsMove);
    v("m_Sprites", m_Sprites);
    v("m_Cover", m_Cover);
}

void Box::Awake() {
    // Spawn shrinks the box and grows it back to this size, so the size is kept from before the
    // first Spawn.
    m_StartScale = GetTransform().LocalScale();
}

void Box::Spawn(engine::Vector3 point, float duration) {
    if (m_Cover) m_Cover->SetActive(false);
    // From here SpawnBox passes this box over, until JumpAndMove has finished and clears the flag.
    Active = true;
    GetTransform().SetPosition(point);
    if (duration == 0) return;
    GetTransform().SetLocalScale(m_StartScale * 0.5f);
    tw::Scale(GetTransform(), m_StartScale, duration).SetEase(tw::Ease::OutBack);
}

engine::tween::Tween Box::Move(engine::Vector3 target) {
    return tw::Move(GetTransform(), target, 0.5f).SetEase(tw::Ease::Linear);
}

// The jump and the slide take 0.5 seconds each. IsMove is set at once, so Land can't choose this
// box for a second item, while Active stays set for the whole second, so SpawnBox can't pull the
// box back while it is still travelling.
engine::tween::Sequence Box::JumpAndMove(engine::Vector3 jumpTarget, engine::Vector3 moveTarget) {
    if (m_Cover) m_Cover->SetActive(true);
    IsMove = true;
    engine::Ref<Box> self(this);
    auto seq = tw::NewSequence();
    seq.Append(TweenExtensions::DOJump(GetTransform(), jumpTarget, 0.5f, 1, 0.5f));
    seq.Append(Move(moveTarget));
    // Only now is the box free for another Spawn. The reference is checked because the box may be
    // destroyed during the tween.
    seq.OnComplete([self] {
        if (!self) return;
        self->Active = false;
        self->IsMove = false;
    });
    return seq;
}

// ---- the dreaming twin ----

void TibbyZinnieSelection::Fields(engine::FieldVisitor& v) {
    v("m_Tibby", m_Tibby);
    v("m_Zinnie", m_Zinnie);
    v("m_TibbySound", m_TibbySound);
    v("m_ZinnieSound", m_ZinnieSound);
    v("m_GeneralSound", m_GeneralSound);
}

bool TibbyZinnieSelection::ZinnieDreams() {
    return SleepController::CharacterDreams() != Enums::Characters::TibbyStar;
}

void TibbyZinnieSelection::InitCharacter() {
    const bool zinnie = ZinnieDreams();
    const auto& shown = zinnie ? m_Zinnie : m_Tibby;
    // Only the chosen twin is switched on; the other keeps whatever state the scene gave it.
    if (shown) shown->SetActive(true);
    PlayVoices({zinnie ? m_ZinnieSound : m_TibbySound, m_GeneralSound}, {1.0f, 0.5f});
}

namespace {
// The dreaming twin, unless she is already in `state` (Yes 7, No 8).
Character* TwinUnlessIn(int state) {
    // The state is compared as a plain number, and both callers pass ZinnieState values even for
    // Tibby Star, so Yes and No must keep the same numbers in both enums. A match gives null, and
    // the caller then leaves the running animation alone.
    if (TibbyZinnieSelection::ZinnieDreams()) {
        auto& z = Characters::Zinnie::instance;
        if (!z) return nullptr;
        if (z->StateViewer && static_cast<int>(z->StateViewer->GetState<Enums::ZinnieState>()) == state)
            return nullptr;
        return z.Get();
    }
    auto& t = Characters::TibbyStar::instance;
    if (!t) return nullptr;
    if (t->StateViewer && static_cast<int>(t->StateViewer->GetState<Enums::TibbyState>()) == state)
        return nullptr;
    return t.Get();
}
}  // namespace

void TibbyZinnieSelection::CharacterYesAnim() {
    if (auto* twin = TwinUnlessIn(static_cast<int>(Enums::ZinnieState::Yes))) twin->YesAnim();
}

void TibbyZinnieSelection::CharacterNoAnim() {
    if (auto* twin = TwinUnlessIn(static_cast<int>(Enums::ZinnieState::No))) twin->NoAnim();
}

// ---- sorter ----

void SorterTibby::ConveyorPack::Fields(engine::FieldVisitor& v) {
    v("Target", Target);
    v("JumpPower", JumpPower);
    v("JumpDuration", JumpDuration);
}

void SorterTibby::BoxSettings::Fields(engine::FieldVisitor& v) {
    // BoxesInGame is left out because InitBoxes fills it at run time.
    v("BoxTemplates", BoxTemplates);
    v("NumberOfTemplate", NumberOfTemplate);
    v("SpawnPosition", SpawnPosition);
    v("JumpPosition", JumpPosition);
    v("ConveyorTargetPosition", ConveyorTargetPosition);
}

void SorterTibby::BoxSettings::InitBoxes() {
    // Three templates at the default count of 2 give six boxes; empty templates and failed copies
    // are skipped.
    for (const auto& original : BoxTemplates) {
        if (!original) continue;
        for (int i = 0; i < NumberOfTemplate; ++i) {
            const auto& t = original->GetTransform();
            if (auto box = engine::Instantiate(*original, t.Position(), t.Rotation()))
                BoxesInGame.push_back(box);
        }
    }
}

void SorterTibby::Fields(engine::FieldVisitor& v) {
    Sorter::Fields(v);
    v("m_ConveyorPack", m_ConveyorPack);
    v("m_BoxSettings", m_BoxSettings);
    v("m_CharacterSelection", m_CharacterSelection);
}

void SorterTibby::OnDisable() {
    // The callbacks check only that the object still exists, which is also true of a disabled one,
    // so both delayed calls have to be killed here.
    m_TutorialTween.Kill();
    m_SpawnTween.Kill();
}

void SorterTibby::Mission() {
    InitSortItems();
    InitConveyor();
    // This has to come before SpawnBox, which creates nothing and only picks from BoxesInGame.
    m_BoxSettings.InitBoxes();
    SpawnBox();
    m_CharacterSelection.InitCharacter();
    InitTutorial();
}

void SorterTibby::SpawnBox() {
    auto& boxes = m_BoxSettings.BoxesInGame;
    // Shuffling makes the first free box a random one. It also reorders the list that Land walks,
    // so the box Land sends off need not be the one that has waited longest.
    Zell::Utils::ShuffleThis(boxes);
    for (auto& box : boxes) {
        if (!box || box->Active) continue;
        const engine::Vector3 at = m_BoxSettings.SpawnPosition ? m_BoxSettings.SpawnPosition->Position()
                                                               : box->GetTransform().Position();
        box->Spawn(at, 0.3f);
        return;
    }
    // Every box is in use: the next answer brings one.
}

void SorterTibby::InitTutorial() {
    engine::Ref<SorterTibby> self(this);
    m_TutorialTween = tw::DelayedCall(2, [self] {
        // Two seconds have passed since the call was set up, so the queue may be empty by now;
        // without a hint position no finger is shown.
        if (!self || self->SortItemsInGame.empty() || !self->SortItemsInGame.front()) return;
        if (auto at = self->HintPosition(self->SortItemsInGame.front()->Index))
            FingerHelper::Show(0, *at, 45, 1, "UI");
    });
}

void SorterTibby::OnCorrectButtonPress(SortItem& item) {
    PlayFx("scores");
    if (m_IsTutorial) EndTutorial(m_TutorialTween, m_IsTutorial);
    VoiceReactions::PlayRndSuccessSounds(3);
    m_CharacterSelection.CharacterYesAnim();
    // The item counts as being in the air from here until Land removes it.
    m_SortItems.push_back(engine::Ref<engine::Transform>(&item.GetTransform()));
    // This answer works out for itself whether a box is needed, so a spawn still scheduled by an
    // earlier landing is dropped; otherwise both could bring one.
    m_SpawnTween.Kill();
    m_SpawnTween = {};
    int waiting = 0;
    for (const auto& box : m_BoxSettings.BoxesInGame)
        if (box && box->Waiting()) ++waiting;
    // Each item in the air needs its own waiting box. One item and one box bring nothing, as 1 < 1
    // fails; a second answer before the first item lands makes it 1 < 2, and another box is
    // requested at once.
    if (waiting < static_cast<int>(m_SortItems.size())) SpawnBox();
    const engine::Vector3 target =
        m_ConveyorPack.Target ? m_ConveyorPack.Target->Position() : item.GetTransform().Position();
    engine::Ref<SorterTibby> self(this);
    engine::Ref<SortItem> ref(&item);
    TweenExtensions::DOJump(item.GetTransform(), target, m_ConveyorPack.JumpPower, 1,
                            m_ConveyorPack.JumpDuration)
        .OnComplete([self, ref] {
            if (self) self->Land(ref);
        });
}

void SorterTibby::Land(engine::Ref<SortItem> item) {
    if (item) {
        // The entry is matched by address and not by its place in the list, so items may land in
        // any order.
        std::erase_if(m_SortItems, [&](const engine::Ref<engine::Transform>& t) {
            return t.Get() == &item->GetTransform();
        });
        item->GetSceneObject().SetActive(false);
    }
    // One landing uses up one box, so the loop stops after the first waiting one.
    for (auto& box : m_BoxSettings.BoxesInGame) {
        if (!box || !box->Waiting()) continue;
        const auto& s = m_BoxSettings;
        box->JumpAndMove(
            s.JumpPosition ? s.JumpPosition->Position() : box->GetTransform().Position(),
            s.ConveyorTargetPosition ? s.ConveyorTargetPosition->Position() : box->GetTransform().Position());
        break;
    }
    // Landings less than half a second apart share one scheduled spawn; if that leaves too few
    // boxes, the count in OnCorrectButtonPress asks for another at the next answer.
    if (m_SpawnTween.IsActive()) return;
    engine::Ref<SorterTibby> self(this);
    m_SpawnTween = tw::DelayedCall(0.5f, [self] {
        if (self) self->SpawnBox();
    });
}

void SorterTibby::OnWrongButtonPress() {
    PlayFx("Knopka mistake");
    VoiceReactions::PlayRndNotCorrectSounds(3);
    m_CharacterSelection.CharacterNoAnim();
}

void SorterTibby::CreateNewButton() {
    PlayFx("Icon_puf");
    Sorter::CreateNewButton();
}

}  // namespace Dreams::Sorter
