/*
 * Runs a wish game over a line of clothes. InitLevel slides the old line out, swaps in a randomly
 * picked pattern while it is away, and slides it back. CreateTask then draws a wanted ID, shows it
 * in the cloud and opens the clothes for clicks. A completed cloth comes back through
 * ItemClickHandler, which compares it with m_TaskID, scores it, asks for the next wish and sends
 * the cloth to the basket. Clothes are reused between lines, so switching one off and on again is
 * what resets it.
 */
#include "game/dreams/tap/wash.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/random.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/utils.h"
#include "game/dreams/sorter/sorter.h"
#include "game/dreams/tap/swing_off.h"
#include "game/frame/characters.h"
#include "game/frame/fsm.h"
#include "game/widgets/wish_cloud.h"

ENGINE_COMPONENT(Dreams::Tap::ClothItem, "Dreams::Tap::ClothItem");
ENGINE_COMPONENT(Dreams::Tap::ClothContainer, "Dreams::Tap::ClothContainer");
ENGINE_COMPONENT(Dreams::Tap::TapWash, "Dreams::Tap::TapWash");

namespace Dreams::Tap {

namespace tw = engine::tween;
using Sorter::PlayFx;

// ---- a cloth ----

void ClothItem::Fields(engine::FieldVisitor& v) {
    TapItem::Fields(v);
    v("m_ID", m_ID);
    v("m_Clothespins", m_Clothespins);
}

void ClothItem::OnEnable() {
    TapItem::OnEnable();
    auto& t = GetTransform();
    // The first enabling only records where the cloth hangs; each later one puts it back there.
    if (!m_TransformContainer) {
        m_TransformContainer = TransformContainer(t.Position(), t.EulerAngles(), t.LocalScale());
        return;
    }
    // The flight has to die before the reset, or it would go on moving the cloth and its last
    // callback would hide it on the new line.
    if (m_ToBasketSequence.IsActive()) m_ToBasketSequence.Kill();
    t.SetPosition(m_TransformContainer->Position);
    t.SetLocalScale(m_TransformContainer->Scale);
    for (auto& pin : m_Clothespins)
        if (pin && pin->GetTransform().Parent() != &t) pin->PutBack();
}

int ClothItem::PinsInPlace() const {
    return static_cast<int>(std::count_if(m_Clothespins.begin(), m_Clothespins.end(), [](const engine::Ref<Clothespin>& p) {
        return p && !p->Clicked();
    }));
}

// Hides the base class's Tap: called on a ClothItem it removes a pin and sends no click, so OnTap
// can call it without counting another tap. With no pin left it does nothing.
void ClothItem::Tap() {
    std::vector<engine::Ref<Clothespin>> inPlace;
    for (const auto& pin : m_Clothespins)
        if (pin && !pin->Clicked()) inPlace.push_back(pin);
    if (inPlace.empty()) return;
    Zell::Utils::GetRandomElement(inPlace)->Click();
}

// Keeps the last pin for ItemClickHandler to take. With 3 pins and 3 taps, the first two taps
// remove one each, and the third finds a single pin and leaves it to the handler.
void ClothItem::OnTap(int /*tapsLeft*/) {
    if (TargetCloth && PinsInPlace() > 1) Tap();
}

engine::tween::Sequence ClothItem::ToBasket(engine::Vector3 target, float duration) {
    PlayFx("Knopka");
    PlayFx("scores");
    auto& t = GetTransform();
    const engine::Vector3 from = t.Position();
    // Directly above or below the target at half the height, so the cloth first swings sideways
    // and then drops. From (0, 4) to (6, 0) the middle point is (6, 2).
    const engine::Vector3 middle{target.x, (from.y + target.y) / 2, (from.z + target.z) / 2};
    if (m_ToBasketSequence.IsActive()) m_ToBasketSequence.Kill();
    m_ToBasketSequence = tw::NewSequence();
    m_ToBasketSequence.Append(tw::Path(t, {from, middle, target}, duration, tw::PathType::CatmullRom));
    // Joined, so the shrinking runs alongside the path; OnEnable restores the full size.
    m_ToBasketSequence.Join(tw::Scale(t, t.LocalScale() * 0.6f, duration));
    engine::Ref<ClothItem> self(this);
    m_ToBasketSequence.AppendCallback([self] {
        if (self) self->GetSceneObject().SetActive(false);
    });
    return m_ToBasketSequence;
}

// ---- the line ----

void ClothContainer::ClothPattern::Fields(engine::FieldVisitor& v) {
    v("ClothPatternGO", ClothPatternGO);
    v("Clothes", Clothes);
}

void ClothContainer::Level::Fields(engine::FieldVisitor& v) {
    v("m_ClothPatterns", m_ClothPatterns);
}

// Stores the pick in m_SelectedIndex, which Chosen reads later. The count and the clothes of a
// level must therefore be asked for after this has run, or they describe the previous pick.
void ClothContainer::Level::SetActiveClothPattern() {
    if (m_ClothPatterns.empty()) return;
    std::vector<int> order(m_ClothPatterns.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    m_SelectedIndex = Zell::Utils::Shuffle(order).front();
    auto& pattern = m_ClothPatterns[m_SelectedIndex];
    if (pattern.ClothPatternGO) pattern.ClothPatternGO->SetActive(true);
    for (auto& cloth : pattern.Clothes) {
        if (!cloth) continue;
        cloth->SetClick(true);
        cloth->ClearTapCounter();
        // Hidden first, so that a cloth of the last line still flying to the
        // basket comes back in place with all its pins.
        cloth->GetSceneObject().SetActive(false);
        cloth->GetSceneObject().SetActive(true);
    }
}

void ClothContainer::Fields(engine::FieldVisitor& v) {
    v("m_HiddenPosition", m_HiddenPosition);
    v("m_ShowedPosition", m_ShowedPosition);
    v("m_Duration", m_Duration);
    v("m_Levels", m_Levels);
}

engine::tween::Tween ClothContainer::Show() {
    const engine::Vector3 to = m_ShowedPosition ? m_ShowedPosition->Position() : GetTransform().Position();
    return tw::Move(GetTransform(), to, m_Duration).SetEase(tw::Ease::OutCirc);
}

engine::tween::Tween ClothContainer::Hide() {
    const engine::Vector3 to = m_HiddenPosition ? m_HiddenPosition->Position() : GetTransform().Position();
    return tw::Move(GetTransform(), to, m_Duration).SetEase(tw::Ease::InCirc);
}

void ClothContainer::ActivateClothPattern(int level) {
    if (m_Levels.empty()) return;
    // Clamped at both ends: with 3 levels, level 5 uses index 2 and a negative level uses index 0.
    m_Levels[std::clamp(level, 0, static_cast<int>(m_Levels.size()) - 1)].SetActiveClothPattern();
}

const ClothContainer::ClothPattern* ClothContainer::Chosen(int level) const {
    if (m_Levels.empty()) return nullptr;
    const Level& l = m_Levels[std::clamp(level, 0, static_cast<int>(m_Levels.size()) - 1)];
    return l.m_ClothPatterns.empty() ? nullptr : &l.m_ClothPatterns[l.m_SelectedIndex];
}

int ClothContainer::GetClothCount(int level) const {
    const ClothPattern* p = Chosen(level);
    return p ? static_cast<int>(p->Clothes.size()) : 0;
}

std::vector<engine::Ref<ClothItem>> ClothContainer::GetClothItems(int level) const {
    const ClothPattern* p = Chosen(level);
    return p ? p->Clothes : std::vector<engine::Ref<ClothItem>>{};
}

// ---- the game ----

void TapWash::Fields(engine::FieldVisitor& v) {
    TapGame::Fields(v);
    v("m_ClothContainer", m_ClothContainer);
    v("m_WishCloud", m_WishCloud);
    v("m_Basket", m_Basket);
}

void TapWash::Mission() {
    // The line comes in while the intro plays. The round timer starts with the intro's end or with
    // the first wished cloth completed, whichever comes first.
    InitLevel();
    PlayIntro("ts_dz-199", "ts_dz-200");
}

void TapWash::InitLevel() {
    if (!InGame || !m_ClothContainer) return;
    if (m_Sequence.IsActive()) m_Sequence.Kill();
    m_Sequence = tw::NewSequence();
    engine::Ref<TapWash> self(this);
    // The first line has no predecessor to slide out, so only the later ones begin by hiding the
    // cloud and the line.
    if (m_Startup) {
        m_Startup = false;
    } else {
        m_Sequence.AppendCallback([self] {
            if (self && self->m_WishCloud) self->m_WishCloud->Hide();
        });
        m_Sequence.Append(m_ClothContainer->Hide());
    }
    // Placed between the two slides so that the clothes change at the hidden position. Level is
    // read when the callback runs, not when the sequence is built.
    m_Sequence.AppendCallback([self] {
        if (!self || !self->m_ClothContainer) return;
        auto& line = *self->m_ClothContainer;
        line.ActivateClothPattern(self->Level);
        self->TapItemsNumber(line.GetClothCount(self->Level));
        self->m_ClothItems = line.GetClothItems(self->Level);
        self->CreateTask();
    });
    m_Sequence.Append(m_ClothContainer->Show());
}

void TapWash::CreateTask() {
    std::erase_if(m_ClothItems, [](const engine::Ref<ClothItem>& c) { return !c; });
    // Clicks stay off until the second callback, about 1 s later, so a cloth cannot be judged
    // before its wish is on show.
    for (auto& cloth : m_ClothItems) cloth->SetClick(false);
    if (m_ClothItems.empty()) return;
    const engine::Ref<ClothItem> wished = Zell::Utils::GetRandomElement(m_ClothItems);
    m_TaskID = wished->ID();
    engine::Ref<TapWash> self(this);
    // A pending task would otherwise still run its callbacks and open the clicks early for the new
    // wish.
    if (m_TaskSequence.IsActive()) m_TaskSequence.Kill();
    m_TaskSequence = tw::NewSequence();
    m_TaskSequence.AppendInterval(0.5f);
    m_TaskSequence.AppendCallback([self] {
        if (!self || !self->m_WishCloud) return;
        self->m_WishCloud->Show();
        self->m_WishCloud->SetShowHideSpeed(2);
        self->m_WishCloud->ShowElement(0, self->m_TaskID);
    });
    m_TaskSequence.AppendInterval(0.5f);
    m_TaskSequence.AppendCallback([self] {
        if (!self) return;
        for (auto& cloth : self->m_ClothItems) {
            if (!cloth) continue;
            // Clothes sharing the wished ID all become targets: with IDs 2, 2 and 5 and a wish for
            // 2, either of the first two will do.
            cloth->TargetCloth = cloth->ID() == self->m_TaskID;
            cloth->SetClick(true);
        }
    });
}

namespace {
// Also false when mom or her StateViewer is missing, so callers test mom themselves before
// animating her.
bool MomIn(Enums::MomState state) {
    auto& mom = Characters::Mother::instance;
    return mom && mom->StateViewer && mom->StateViewer->GetState<Enums::MomState>() == state;
}
}  // namespace

void TapWash::ItemClickHandler(TapItem& item) {
    auto* cloth = dynamic_cast<ClothItem*>(&item);
    if (!cloth) return;
    auto& mom = Characters::Mother::instance;
    if (cloth->ID() != m_TaskID) {
        // Skipped while she is already in that state, so quick wrong taps do not restart the
        // animation.
        if (mom && !MomIn(Enums::MomState::No)) mom->NoAnim();
        return;
    }
    StartRoundTimerOnce();
    if (mom && !MomIn(Enums::MomState::Yes)) mom->YesAnim();
    // Takes the pin that OnTap held back.
    cloth->Tap();
    engine::Ref<ClothItem> sent(cloth);
    TapGame::ItemClickHandler(item);
    if (m_WishCloud) m_WishCloud->Hide();
    // Removed before the next draw, so the finished cloth can neither be wished for again nor get
    // its clicks back from CreateTask.
    std::erase_if(m_ClothItems, [&sent](const engine::Ref<ClothItem>& c) { return c == sent; });
    if (!m_ClothItems.empty()) CreateTask();
    // The flight takes 1 s while a line slides out in 0.5 s by default, so the cloth may still be
    // in the air when the next line claims it; OnEnable handles that case.
    if (sent && m_Basket) sent->ToBasket(m_Basket->Position(), 1);
}

}  // namespace Dreams::Tap
