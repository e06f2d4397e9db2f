/*
 * Turns a day number into icons on a button, and a list of rewards into a timed full-screen show.
 * SetDay copies the day's pattern into CurrentRewards and switches the icons; SetSkin may then add
 * the scheduled skin, and SetReadyForClaim starts the carousel over the icons active at that
 * moment. The preview is filled by SetRewards, grown by ShowRewards and ended by HideReward, which
 * raises OnRewardsShowComplete after the shrink. Sequences and delayed calls are kept in members,
 * so a new start or an early end can kill what is still running.
 */
#include "game/progress/daily_reward_buttons.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/render/sprite.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "game/frame/data_manager.h"

ENGINE_COMPONENT(DailyReward::Skin, "DailyReward::Skin");
ENGINE_COMPONENT(DailyReward::RewardItem, "DailyReward::RewardItem");
ENGINE_COMPONENT(DailyReward::SkinRewardItem, "DailyReward::SkinRewardItem");
ENGINE_COMPONENT(DailyReward::CharacterRewardItem, "DailyReward::CharacterRewardItem");
ENGINE_COMPONENT(DailyReward::RewardsView, "DailyReward::RewardsView");
ENGINE_COMPONENT(DailyReward::RewardButton, "DailyReward::RewardButton");
ENGINE_COMPONENT(DailyReward::ItemPreview, "DailyReward::ItemPreview");
ENGINE_COMPONENT(DailyReward::SkinItemPreview, "DailyReward::SkinItemPreview");
ENGINE_COMPONENT(DailyReward::CharacterItemPreview, "DailyReward::CharacterItemPreview");
ENGINE_COMPONENT(DailyReward::RewardsPreview, "DailyReward::RewardsPreview");
ENGINE_METHOD(DailyReward::RewardButton, Button_OnClick);
ENGINE_METHOD(DailyReward::RewardsPreview, HideReward);

namespace DailyReward {

engine::Event<RewardButton&> RewardButton::OnButtonPress;
// The event is static and outlives the scene's objects, so its listeners are dropped when statics
// are reset.
ENGINE_STATIC_RESET([] { RewardButton::OnButtonPress.Clear(); });

namespace {

// Both helpers skip unset references, so an icon or label not assigned in the scene is simply not
// switched.
void ShowObject(const engine::Ref<engine::SceneObject>& o, bool value) {
    if (o) o->SetActive(value);
}

template <class C>
void ShowOf(const engine::Ref<C>& c, bool value) {
    if (c) c->GetSceneObject().SetActive(value);
}

}  // namespace

// ---- icons ----

void Skin::Fields(engine::FieldVisitor& v) {
    v("m_Skin", m_Skin);
}

void RewardItem::Fields(engine::FieldVisitor& v) {
    v("m_RewardType", m_RewardType);
    v("m_CounterText", m_CounterText);
}

void RewardItem::SetNumber(int number) {
    if (m_CounterText) m_CounterText->SetText(std::to_string(number));
}

void SkinRewardItem::Fields(engine::FieldVisitor& v) {
    RewardItem::Fields(v);
    v("m_Skins", m_Skins);
}

// Shows the matching skin and hides the others; a skin that is not listed hides them all. The null
// test stands before Type(), because the second argument is evaluated before ShowOf can skip an
// empty slot.
void SkinRewardItem::ActivateSkin(Enums::Skins skin) {
    for (auto& s : m_Skins) ShowOf(s, s && s->Type() == skin);
}

void CharacterRewardItem::CharacterContainer::Fields(engine::FieldVisitor& v) {
    v("Character", Character);
    v("Preview", Preview);
}

void CharacterRewardItem::Fields(engine::FieldVisitor& v) {
    RewardItem::Fields(v);
    v("m_Characters", m_Characters);
}

void CharacterRewardItem::ActivateCharacter(Enums::Characters character) {
    for (auto& c : m_Characters) ShowObject(c.Preview, c.Character == character);
}

// ---- carousel ----

void RewardsView::Fields(engine::FieldVisitor& v) {
    v("m_LeftSide", m_LeftSide);
    v("m_RightSide", m_RightSide);
    v("m_Center", m_Center);
    v("m_Rewards", m_Rewards);
    v("m_SwipeDuration", m_SwipeDuration);
    v("m_ShowDuration", m_ShowDuration);
}

void RewardsView::OnDisable() {
    StopAnimation();
}

// Keeps the order of m_Rewards. Icons must be switched on or off before this is called, since a
// running carousel does not notice later changes. The raw pointers are for use within the calling
// method only.
std::vector<engine::RectTransform*> RewardsView::ActiveIcons() const {
    std::vector<engine::RectTransform*> icons;
    for (auto& r : m_Rewards)
        if (r && r->GetSceneObject().ActiveSelf()) icons.push_back(r.Get());
    return icons;
}

// All icons go to the right first, and then the first one is moved to the centre. The reverse
// order would push it out again.
void RewardsView::SetPositions() {
    const auto icons = ActiveIcons();
    if (m_RightSide)
        for (auto* icon : icons) icon->SetAnchoredPosition(m_RightSide->AnchoredPosition());
    if (!icons.empty() && m_Center) icons.front()->SetAnchoredPosition(m_Center->AnchoredPosition());
}

// Expects the layout of SetPositions: first icon in the centre, the others on the right. Each icon
// costs one show and two swipes, so with 2 and 0.3 seconds a round takes 2.6 seconds for one icon
// and 5.2 for two. A missing anchor or no active icon leaves the carousel stopped.
void RewardsView::PlayAnimation() {
    StopAnimation();
    const auto icons = ActiveIcons();
    if (icons.empty() || !m_LeftSide || !m_RightSide || !m_Center) return;
    const engine::Vector2 left = m_LeftSide->AnchoredPosition();
    const engine::Vector2 right = m_RightSide->AnchoredPosition();
    const engine::Vector2 centre = m_Center->AnchoredPosition();
    engine::Ref<engine::RectTransform> first(icons.front());
    m_Sequence = engine::tween::NewSequence();
    m_Sequence.AppendInterval(m_ShowDuration);
    m_Sequence.Append(engine::tween::AnchorPos(*icons.front(), left, m_SwipeDuration));
    // Once the first icon has left to the left, it jumps to the right so that it can slide in
    // again at the end of the round. The callback holds a reference and tests it, as the icon may
    // be gone by then.
    m_Sequence.AppendCallback([first, right] {
        if (first) first->SetAnchoredPosition(right);
    });
    for (size_t i = 1; i < icons.size(); ++i) {
        m_Sequence.Append(engine::tween::AnchorPos(*icons[i], centre, m_SwipeDuration));
        m_Sequence.AppendInterval(m_ShowDuration);
        m_Sequence.Append(engine::tween::AnchorPos(*icons[i], left, m_SwipeDuration));
    }
    // The round ends with the first icon in the centre, the same picture it begins with, so the
    // restart shows no jump of that icon.
    m_Sequence.Append(engine::tween::AnchorPos(*icons.front(), centre, m_SwipeDuration));
    m_Sequence.SetEase(engine::tween::Ease::Linear).SetLoops(-1, engine::tween::LoopType::Restart);
}

void RewardsView::StopAnimation() {
    if (m_Sequence.IsActive()) m_Sequence.Kill();
}

// ---- day button ----

void RewardButton::StateContainer::Fields(engine::FieldVisitor& v) {
    v("MainImage", MainImage);
    v("DefaultMainImage", DefaultMainImage);
    v("SelectedMainImage", SelectedMainImage);
    v("ClaimedGO", ClaimedGO);
}

void RewardButton::TextContainer::Fields(engine::FieldVisitor& v) {
    v("TutorialText", TutorialText);
    v("DefaultText", DefaultText);
}

void RewardButton::Fields(engine::FieldVisitor& v) {
    v("m_DayText", m_DayText);
    v("m_RewardsData", m_RewardsData);
    v("m_RewardItems", m_RewardItems);
    v("m_StateContainer", m_StateContainer);
    v("m_RewardsView", m_RewardsView);
    v("m_TextContainer", m_TextContainer);
}

// Both bounds are tested before the cast to size_t, where -1 would turn into a huge index.
// m_RewardIndex keeps the rejected value; only the rewards are cleared. CurrentRewards is the
// button's own list, so later edits leave the pattern data unchanged.
void RewardButton::LoadPattern(int day) {
    m_RewardIndex = m_RewardsData ? m_RewardsData->GetIndex(day) : -1;
    const int count = m_RewardsData ? static_cast<int>(m_RewardsData->Rewards().size()) : 0;
    if (m_RewardIndex < 0 || m_RewardIndex >= count) {
        // A day the build data forgot gives nothing rather than a crash.
        engine::Log::Warning("DailyReward: no reward pattern for day " + std::to_string(day));
        CurrentRewards.clear();
        return;
    }
    CurrentRewards = m_RewardsData->Rewards()[static_cast<size_t>(m_RewardIndex)].DailyRewards();
}

// The pattern has to be loaded before the icons are matched against it. Reloading also discards a
// skin added earlier, so SetSkin belongs after this call.
void RewardButton::SetDay(int day) {
    m_Day = day;
    if (m_DayText) m_DayText->SetText(std::to_string(day));
    LoadPattern(day);
    ActivateRewardItems();
}

// Each icon looks for the first reward of its type and is hidden if there is none. With a pattern
// of 50 coins and a skin, the coin icon shows 50, the skin icon stays hidden and CurrentRewards
// keeps only the coins.
void RewardButton::ActivateRewardItems() {
    for (auto& item : m_RewardItems) {
        if (!item) continue;
        const auto type = item->RewardType();
        auto found = std::find_if(CurrentRewards.begin(), CurrentRewards.end(),
                                  [type](const Rewards::Reward& r) { return r.RewardType == type; });
        const bool shown = found != CurrentRewards.end() && type != Enums::RewardType::Skin;
        ShowOf(item, shown);
        if (!shown) continue;
        item->SetNumber(found->Number);
        // The cast gives an empty reference for icons of other kinds, which have no figure to
        // choose.
        if (auto character = item.As<CharacterRewardItem>()) character->ActivateCharacter(found->Character);
    }
    // A pattern's skin is a placeholder: the day's real skin comes from the schedule.
    auto skin = std::find_if(CurrentRewards.begin(), CurrentRewards.end(), [](const Rewards::Reward& r) {
        return r.RewardType == Enums::RewardType::Skin;
    });
    if (skin != CurrentRewards.end()) CurrentRewards.erase(skin);
}

// Only the first skin icon in the list is used. The reward is added even if the button has no such
// icon, so what the day gives does not depend on its artwork. Every call adds another entry;
// SetDay starts the list afresh.
void RewardButton::SetSkin(Enums::Skins skin) {
    for (auto& item : m_RewardItems) {
        auto icon = item ? item.As<SkinRewardItem>() : engine::Ref<SkinRewardItem>();
        if (!icon) continue;
        icon->ActivateSkin(skin);
        ShowOf(icon, true);
        break;
    }
    Rewards::Reward reward;
    reward.RewardType = Enums::RewardType::Skin;
    reward.Skin = skin;
    CurrentRewards.push_back(reward);
}

// Icons are put back on their places before the carousel starts, because PlayAnimation takes the
// first one to be in the centre. This happens for false too, so a day that stops being claimable
// rests with its first icon in view. A missing sprite keeps the current image.
void RewardButton::SetReadyForClaim(bool value) {
    m_ReadyForClaim = value;
    if (m_RewardsView) m_RewardsView->SetPositions();
    if (auto& image = m_StateContainer.MainImage) {
        const auto& sprite = value ? m_StateContainer.SelectedMainImage : m_StateContainer.DefaultMainImage;
        if (sprite) image->SetSprite(sprite);
    }
    if (!m_RewardsView) return;
    if (value)
        m_RewardsView->PlayAnimation();
    else
        m_RewardsView->StopAnimation();
}

void RewardButton::SetClaimed(bool value) {
    ShowObject(m_StateContainer.ClaimedGO, value);
}

// The two groups of labels are switched in opposition, so one replaces the other.
void RewardButton::SetActiveTutorialText(bool value) {
    for (auto& t : m_TextContainer.TutorialText) ShowOf(t, value);
    for (auto& t : m_TextContainer.DefaultText) ShowOf(t, !value);
}

// The press is reported whether or not the day can be claimed; a listener can ask the passed
// button through ReadyForClaim.
void RewardButton::Button_OnClick() {
    OnButtonPress.Invoke(*this);
}

// ---- previews ----

void ItemPreview::Fields(engine::FieldVisitor& v) {
    v("m_NumberText", m_NumberText);
    v("m_Glow", m_Glow);
}

void ItemPreview::SetNumber(int number) {
    if (m_NumberText) m_NumberText->SetText(std::to_string(number));
}

// The small, narrow start scale is set before activation, so the preview does not appear at its
// old size. Activation also starts the glow through OnEnable.
void ItemPreview::BeforeAnimationSet() {
    GetTransform().SetLocalScale({0.3f, 0.6f, 1});
    GetSceneObject().SetActive(true);
}

// OutBack shoots a little past the target and settles, within half a second.
engine::tween::Tween ItemPreview::Show(float targetScale) {
    return engine::tween::Scale(GetTransform(), targetScale, 0.5f).SetEase(engine::tween::Ease::OutBack);
}

// InBack swells slightly before shrinking. The object stays active at scale 0 until HideReward
// switches it off.
engine::tween::Tween ItemPreview::Hide() {
    return engine::tween::Scale(GetTransform(), 0.0f, 0.5f).SetEase(engine::tween::Ease::InBack);
}

// One loop lasts 4 seconds: a full even turn, while the glow fades to 0.2 in the first half and to
// 0.5 in the second. A new sequence is built at each enabling, which is why OnDisable has to kill
// the old one.
void ItemPreview::OnEnable() {
    if (!m_Glow) return;
    auto& glow = *m_Glow;
    m_GlowSequence = engine::tween::NewSequence();
    m_GlowSequence.Append(
        engine::tween::LocalRotate(glow.GetTransform(), {0, 0, 360}, 4, engine::tween::RotateMode::Exact)
            .SetRelative()
            .SetEase(engine::tween::Ease::Linear));
    m_GlowSequence.Join(engine::tween::Fade(glow, 0.2f, 2));
    m_GlowSequence.Insert(2, engine::tween::Fade(glow, 0.5f, 2));
    m_GlowSequence.SetEase(engine::tween::Ease::Linear).SetLoops(-1);
}

void ItemPreview::OnDisable() {
    if (m_GlowSequence.IsActive()) m_GlowSequence.Kill();
}

void SkinItemPreview::Fields(engine::FieldVisitor& v) {
    ItemPreview::Fields(v);
    v("m_Skins", m_Skins);
}

void SkinItemPreview::SetSkin(Enums::Skins skin) {
    for (auto& s : m_Skins) ShowOf(s, s && s->Type() == skin);
}

void CharacterItemPreview::Fields(engine::FieldVisitor& v) {
    ItemPreview::Fields(v);
    v("m_GrandMa", m_GrandMa);
    v("m_GrandPa", m_GrandPa);
    v("m_TutorialReward", m_TutorialReward);
}

// Any character other than GrandMa shows the m_GrandPa object; TibbyStar does, for example. The
// tutorial object is always hidden here.
void CharacterItemPreview::ActivateCharacter(Enums::Characters character) {
    ShowObject(m_GrandMa, character == Enums::Characters::GrandMa);
    ShowObject(m_GrandPa, character != Enums::Characters::GrandMa);
    ShowObject(m_TutorialReward, false);
}

void RewardsPreview::Fields(engine::FieldVisitor& v) {
    v("m_Coins", m_Coins);
    v("m_Tickets", m_Tickets);
    v("m_Skin", m_Skin);
    v("m_Character", m_Character);
    v("m_SkipButton", m_SkipButton);
    v("m_MaxScale", m_MaxScale);
}

// Fills the preview objects and records which of them take part; nothing is shown yet. A reward
// whose preview is not set is left out, so it does not count in the scale that ShowRewards works
// out.
void RewardsPreview::SetRewards(const std::vector<Rewards::Reward>& rewards) {
    m_PreviewRewards.clear();
    for (const auto& r : rewards) {
        switch (r.RewardType) {
            case Enums::RewardType::Coin:
                if (!m_Coins) break;
                m_Coins->SetNumber(r.Number);
                m_PreviewRewards.push_back(m_Coins);
                break;
            case Enums::RewardType::Ticket:
                if (!m_Tickets) break;
                m_Tickets->SetNumber(r.Number);
                m_PreviewRewards.push_back(m_Tickets);
                break;
            case Enums::RewardType::Skin: {
                // The skin comes from the saved progress, not from the reward entry, so the unlock
                // must be done before this call. None leaves the skin out.
                const auto skin = Game::Scripts::DataManager::DataManager::LastUnlockedSkin();
                if (skin == Enums::Skins::None || !m_Skin) break;
                m_Skin->SetSkin(skin);
                m_PreviewRewards.push_back(m_Skin);
                break;
            }
            case Enums::RewardType::Character:
                if (!m_Character) break;
                m_Character->ActivateCharacter(r.Character);
                m_PreviewRewards.push_back(m_Character);
                break;
        }
    }
}

void RewardsPreview::SetSkipReceivesTouches(bool value) {
    if (m_SkipButton) m_SkipButton->SetRaycastTarget(value);
}

// Cancels a show still in progress before starting over. m_Showing must be set in the empty case
// as well, or HideReward would return at once and OnRewardsShowComplete would not be raised.
void RewardsPreview::ShowRewards() {
    m_Wait.Kill();
    if (m_SequenceAnimation.IsActive()) m_SequenceAnimation.Kill();
    m_Showing = true;
    engine::Ref<RewardsPreview> self(this);
    m_SequenceAnimation = engine::tween::NewSequence();
    if (m_PreviewRewards.empty()) {
        // Nothing to grow: end at once, so the panel's close button comes back.
        m_SequenceAnimation.AppendCallback([self] {
            if (self) self->HideReward();
        });
        return;
    }
    const float n = static_cast<float>(m_PreviewRewards.size());
    // More rewards mean smaller ones. With m_MaxScale 2 a single reward grows to 1.75, two to 1.5,
    // three to 1.25 and four to 1.
    const float scale = (m_MaxScale - 1) * 0.25f * (4 - n) + 1;
    bool first = true;
    for (auto& p : m_PreviewRewards) {
        if (!p) continue;
        p->BeforeAnimationSet();
        auto grow = p->Show(scale);
        // The first tween is appended and the others join it, so all grow at the same time.
        if (first)
            m_SequenceAnimation.Append(grow);
        else
            m_SequenceAnimation.Join(grow);
        first = false;
    }
    // The waits run after the growth as their own delayed calls.
    m_SequenceAnimation.OnComplete([self] {
        if (!self) return;
        // Growth takes 0.5 seconds, the skip opens 1 second later and the show ends by itself
        // after another second, 2.5 in all. m_Wait holds whichever call is pending, so HideReward
        // can cancel it.
        self->m_Wait = engine::tween::DelayedCall(1, [self] {
            if (!self) return;
            self->SetSkipReceivesTouches(true);
            self->m_Wait = engine::tween::DelayedCall(1, [self] {
                if (self) self->HideReward();
            });
        });
    });
}

void RewardsPreview::HideReward() {
    // A second skip while the previews shrink would end the preview twice.
    if (!m_Showing) return;
    m_Showing = false;
    // Touches are closed and the pending wait is killed before the shrink, so neither a tap nor
    // the timer acts on a show that is already ending. A growth cut short shrinks from the scale
    // it had reached.
    SetSkipReceivesTouches(false);
    m_Wait.Kill();
    if (m_SequenceAnimation.IsActive()) m_SequenceAnimation.Kill();
    m_SequenceAnimation = engine::tween::NewSequence();
    m_SequenceAnimation.AppendInterval(0);
    bool first = true;
    for (auto& p : m_PreviewRewards) {
        if (!p) continue;
        auto shrink = p->Hide();
        if (first)
            m_SequenceAnimation.Append(shrink);
        else
            m_SequenceAnimation.Join(shrink);
        first = false;
    }
    engine::Ref<RewardsPreview> self(this);
    m_SequenceAnimation.AppendCallback([self] {
        if (!self) return;
        // All four are switched off, including those this claim did not use, and that stops their
        // glows through OnDisable. The event comes last, so listeners find the previews already
        // hidden.
        ShowOf(self->m_Coins, false);
        ShowOf(self->m_Tickets, false);
        ShowOf(self->m_Skin, false);
        ShowOf(self->m_Character, false);
        self->OnRewardsShowComplete.Invoke();
    });
}

}  // namespace DailyReward
