/*
 * Rewards a correct sort by flying a loose flower into a bouquet, tying its bow and moving the
 * bouquet on. Mission fills a pool of inactive flowers grouped by kind, and FlowerFlight borrows
 * one by the bouquet's Index. Finished bouquets wait in m_JumpSettings.SortItems until the next
 * correct press sends the oldest away. The first bouquet goes through Tutorial instead, which
 * keeps the conveyor stopped until the flower has arrived and starts the game timer after the
 * jump.
 */
#include "game/dreams/sorter/sorter_mom.h"

#include <algorithm>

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
#include "game/frame/tween_extensions.h"
#include "game/tutorials/hints.h"
#include "game/widgets/voice_reactions.h"

ENGINE_COMPONENT(Dreams::Sorter::Bouquet, "Dreams::Sorter::Bouquet");
ENGINE_COMPONENT(Dreams::Sorter::SorterMom, "Dreams::Sorter::SorterMom");

namespace Dreams::Sorter {

namespace tw = engine::tween;

// ---- bouquet ----

void Bouquet::BouquetColors::Colors::Fields(engine::FieldVisitor& v) {
    v("BouquetColor", BouquetColor);
    v("BowColor", BowColor);
}

void Bouquet::BouquetColors::Fields(engine::FieldVisitor& v) {
    v("BouquetSpriteRenderer", BouquetSpriteRenderer);
    v("BowSpriteRenderer", BowSpriteRenderer);
    v("PackColors", PackColors);
}

void Bouquet::BouquetColors::SetRandomColor() {
    // The shuffled list is stored back and its front entry used, so bouquet and bow get colours
    // from the same pair.
    PackColors = Zell::Utils::Shuffle(PackColors);
    if (PackColors.empty()) return;
    if (BouquetSpriteRenderer) BouquetSpriteRenderer->SetColor(PackColors.front().BouquetColor);
    if (BowSpriteRenderer) BowSpriteRenderer->SetColor(PackColors.front().BowColor);
}

void Bouquet::FlowersPattern::Fields(engine::FieldVisitor& v) {
    v("Pattern", Pattern);
    v("HiddenFlower", HiddenFlower);
    v("Tutorial", Tutorial);
}

void Bouquet::Fields(engine::FieldVisitor& v) {
    SortItem::Fields(v);
    v("m_BouquetColors", m_BouquetColors);
    v("m_FlowersPatterns", m_FlowersPatterns);
    v("m_Bow", m_Bow);
}

void Bouquet::OnEnable() {
    m_BouquetColors.SetRandomColor();
    SetFlowerPattern();
    // A bow tween left from the last use could scale the bow up again after it is hidden, so it is
    // killed first.
    m_BowTween.Kill();
    if (m_Bow) m_Bow->GetTransform().SetLocalScale({0, 0, 0});
}

// Picks a random pattern each time the bouquet is enabled. The flower shown by the previous use is
// hidden first, while m_HiddenFlower still refers to it.
void Bouquet::SetFlowerPattern() {
    if (m_HiddenFlower) m_HiddenFlower->SetActive(false);
    m_FlowersPatterns = Zell::Utils::Shuffle(m_FlowersPatterns);
    for (auto& p : m_FlowersPatterns)
        if (p.Pattern) p.Pattern->SetActive(false);
    // Both references are cleared before the early return, so a bouquet without patterns doesn't
    // keep pointing at an old choice.
    m_SelectedPattern = {};
    m_HiddenFlower = {};
    if (m_FlowersPatterns.empty()) return;
    auto& first = m_FlowersPatterns.front();
    if (first.Pattern) first.Pattern->SetActive(true);
    m_SelectedPattern = first.Pattern;
    m_HiddenFlower = first.HiddenFlower;
    if (m_HiddenFlower) m_HiddenFlower->SetActive(false);
}

// Finds the chosen entry by its pattern object. The pointer leads into m_FlowersPatterns and must
// not be kept across SetFlowerPattern, which replaces the list's contents.
Bouquet::FlowersPattern* Bouquet::Selected() {
    for (auto& p : m_FlowersPatterns)
        if (p.Pattern && p.Pattern == m_SelectedPattern) return &p;
    return nullptr;
}

void Bouquet::SetTutorial(bool state) {
    if (auto* p = Selected())
        for (auto& o : p->Tutorial)
            if (o) o->SetActive(state);
}

engine::tween::Tween Bouquet::EnableBow() {
    if (!m_Bow) return {};
    // The tween is kept so that OnEnable can stop it when the bouquet is used again.
    m_BowTween = tw::Scale(m_Bow->GetTransform(), 1.0f, 0.3f).SetEase(tw::Ease::OutBack);
    return m_BowTween;
}

// ---- sorter ----

void SorterMom::MomSorterSettings::Fields(engine::FieldVisitor& v) {
    v("SpawnPoints", SpawnPoints);
    v("FlowersTemplates", FlowersTemplates);
    v("NumerOfTemplates", NumerOfTemplates);
    v("FlowersParent", FlowersParent);
}

void SorterMom::MomSorterSettings::GenerateFlowers() {
    for (const auto& original : FlowersTemplates) {
        std::vector<engine::Ref<engine::SceneObject>> copies;
        for (int i = 0; original && i < NumerOfTemplates; ++i) {
            auto copy = engine::Instantiate(*original, FlowersParent ? FlowersParent.Get() : nullptr);
            if (!copy) continue;
            copy->SetActive(false);
            copies.push_back(copy);
        }
        // An empty template still adds an empty list, so that Flowers[k] belongs to template k. If
        // template 1 of 3 is missing, kind 2 is still found at position 2.
        Flowers.push_back(std::move(copies));
    }
}

void SorterMom::JumpSettings::Fields(engine::FieldVisitor& v) {
    v("SortItems", SortItems);
    v("Targets", Targets);
    v("JumpPower", JumpPower);
    v("JumpDuration", JumpDuration);
}

void SorterMom::Fields(engine::FieldVisitor& v) {
    Sorter::Fields(v);
    v("m_MomSorterSettings", m_MomSorterSettings);
    v("m_JumpSettings", m_JumpSettings);
}

void SorterMom::OnDisable() {
    m_TutorialTween.Kill();
}

void SorterMom::Mission() {
    m_Speaker = PlayVoices({"ts_dz-225", "ts_dz-226"}, {2.0f, 1.0f});
    InitSortItems();
    InitConveyor();
    m_MomSorterSettings.GenerateFlowers();
    InitTutorial();
}

void SorterMom::InitTutorial() {
    // Set after InitConveyor in Mission; Tutorial turns it on again and repeats InitConveyor once
    // the first flower is in.
    ConveyorSettings.IsConveyor = false;
    engine::Ref<SorterMom> self(this);
    m_TutorialTween = tw::DelayedCall(1, [self] {
        if (!self || self->SortItemsInGame.empty() || !self->SortItemsInGame.front()) return;
        auto& front = *self->SortItemsInGame.front();
        if (auto at = self->HintPosition(front.Index)) FingerHelper::Show(0, *at, 45, 1, "UI");
        if (auto* bouquet = dynamic_cast<Bouquet*>(&front)) bouquet->SetTutorial(true);
    });
}

// Slot 0 is where a finished bouquet waits and slot 1 where it leaves to. A missing slot gives the
// object's own position, so it jumps on the spot.
engine::Vector3 SorterMom::Target(size_t i, const engine::Transform& fallback) const {
    const auto& targets = m_JumpSettings.Targets;
    return i < targets.size() && targets[i] ? targets[i]->Position() : fallback.Position();
}

// Flies a free flower of the bouquet's kind to the place of its hidden flower, then swaps the two
// and calls arrived. Without a free flower or a place to land, arrived is called at once, before
// this method returns, so the game doesn't stall.
void SorterMom::FlowerFlight(Bouquet& bouquet, std::function<void()> arrived) {
    engine::Ref<Bouquet> target(&bouquet);
    auto done = [target, arrived] {
        if (target && target->HiddenFlower()) target->HiddenFlower()->SetActive(true);
        if (arrived) arrived();
    };
    const int kind = bouquet.Index;
    auto& flowers = m_MomSorterSettings.Flowers;
    engine::Ref<engine::SceneObject> flower;
    if (kind >= 0 && kind < static_cast<int>(flowers.size()))
        for (auto& f : flowers[static_cast<size_t>(kind)])
            if (f && !f->ActiveSelf()) {
                flower = f;
                break;
            }
    if (!flower || !bouquet.HiddenFlower()) {
        done();
        return;
    }
    const auto& spawns = m_MomSorterSettings.SpawnPoints;
    // Only the upper bound is tested here, because a negative kind finds no flower and has already
    // returned above.
    const engine::Vector3 start = kind < static_cast<int>(spawns.size()) && spawns[static_cast<size_t>(kind)]
                                      ? spawns[static_cast<size_t>(kind)]->Position()
                                      : flower->GetTransform().Position();
    flower->GetTransform().SetPosition(start);
    flower->GetTransform().SetRotation(bouquet.HiddenFlower()->GetTransform().Rotation());
    flower->SetActive(true);
    tw::Value(0, 1, 0.5f,
              [flower, target, start](float t) {
                  if (!flower || !target || !target->HiddenFlower()) return;
                  // The end point is read anew at each step, since the bouquet may be jumping
                  // during the flight. With start (0, 0), end (4, 2) and t = 0.5 the flower is at
                  // (2, 1).
                  const engine::Vector3 end = target->HiddenFlower()->GetTransform().Position();
                  flower->GetTransform().SetPosition(start + (end - start) * std::clamp(t, 0.0f, 1.0f));
              })
        .SetEase(tw::Ease::OutCirc)
        .OnComplete([flower, done] {
            // Switching the flower off returns it to the pool, and done shows the bouquet's own
            // flower in the same place.
            if (flower) flower->SetActive(false);
            done();
        });
}

void SorterMom::OnCorrectButtonPress(SortItem& item) {
    PlayFx("scores");
    VoiceReactions::PlayRndSuccessSounds(3);
    auto& mom = Characters::Mother::instance;
    // HandWork isn't called again while she is already in that state, so quick correct presses
    // don't restart it.
    if (mom &&
        !(mom->StateViewer && mom->StateViewer->GetState<Enums::MomState>() == Enums::MomState::HandWork))
        mom->HandWork();
    auto* bouquet = dynamic_cast<Bouquet*>(&item);
    if (!bouquet) {
        item.GetSceneObject().SetActive(false);
        return;
    }
    if (m_Tutorial) {
        Tutorial(*bouquet);
        return;
    }
    // One bouquet is taken off the front and one added at the back, so the number waiting stays
    // the same after the tutorial has put in the first.
    auto& finished = m_JumpSettings.SortItems;
    if (!finished.empty()) {
        engine::Ref<engine::Transform> away = finished.front();
        finished.erase(finished.begin());
        if (away)
            TweenExtensions::DOJump(*away, Target(1, *away), m_JumpSettings.JumpPower, 1,
                                    m_JumpSettings.JumpDuration)
                .OnComplete([away] {
                    if (away) away->GetSceneObject().SetActive(false);
                });
    }
    engine::Ref<Bouquet> ref(bouquet);
    // The flight and the jump below start together; the bow waits for the flower's arrival.
    FlowerFlight(*bouquet, [ref] {
        if (ref) ref->EnableBow();
    });
    auto& t = bouquet->GetTransform();
    TweenExtensions::DOJump(t, Target(0, t), m_JumpSettings.JumpPower, 1, m_JumpSettings.JumpDuration);
    finished.push_back(engine::Ref<engine::Transform>(&t));
}

void SorterMom::Tutorial(Bouquet& bouquet) {
    // Killing the pending hint keeps the finger from appearing after it has been hidden below.
    m_TutorialTween.Kill();
    m_Tutorial = false;
    bouquet.SetTutorial(false);
    FingerHelper::Hide();
    engine::Ref<SorterMom> self(this);
    engine::Ref<Bouquet> ref(&bouquet);
    // Here the steps run one after another: flower, conveyor and jump, then timer and bow, so no
    // game time is lost to the lesson.
    FlowerFlight(bouquet, [self, ref] {
        if (!self) return;
        self->ConveyorSettings.IsConveyor = true;
        self->InitConveyor();
        if (!ref) return;
        auto& t = ref->GetTransform();
        TweenExtensions::DOJump(t, self->Target(0, t), self->m_JumpSettings.JumpPower, 1,
                                self->m_JumpSettings.JumpDuration)
            .OnComplete([self, ref] {
                if (!self) return;
                self->StartGameTimer();
                if (ref) ref->EnableBow();
            });
    });
    // The first bouquet joins the waiting list too, so the next correct press sends it away.
    m_JumpSettings.SortItems.push_back(engine::Ref<engine::Transform>(&bouquet.GetTransform()));
}

void SorterMom::OnWrongButtonPress() {
    VoiceReactions::PlayRndNotCorrectSounds(3);
    Sorter::OnWrongButtonPress();
    auto& mom = Characters::Mother::instance;
    // As with HandWork, a refusal already playing is left to finish.
    if (mom && !(mom->StateViewer && mom->StateViewer->GetState<Enums::MomState>() == Enums::MomState::No))
        mom->NoAnim();
}

}  // namespace Dreams::Sorter
