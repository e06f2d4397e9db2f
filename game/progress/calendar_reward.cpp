/*
 * Runs a calendar of daily coin rewards, with a guided first claim. The first claim stores a time
 * and an index; later claims advance the index alone, and the days due are the cooldowns passed
 * since that time less those already claimed. Update watches for a due day and refreshes the row,
 * and a claim pays, stores the new index and lets Update watch again. Without a readable claim
 * time the tutorial runs instead, leading from the open button to the claim button to the close
 * button, and its steps decide what opening, claiming and closing do.
 */
#include "game/progress/calendar_reward.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/quat.h"
#include "engine/render/renderer.h"
#include "engine/store/key_value_store.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/frame/data_manager.h"
#include "game/frame/layer_controller.h"
#include "game/progress/coins.h"
#include "game/progress/daily_reward_rules.h"
#include "game/tutorials/finger.h"
#include "game/tutorials/finger_tutorial.h"
#include "game/tutorials/gestures.h"
#include "game/widgets/small_widgets.h"

ENGINE_COMPONENT(CalendarReward::CalendarReward, "CalendarReward::CalendarReward");
ENGINE_COMPONENT(CalendarReward::RewardedButton, "CalendarReward::RewardedButton");
ENGINE_METHOD(CalendarReward::CalendarReward, OpenPanel);
ENGINE_METHOD(CalendarReward::CalendarReward, ClosePanel);
ENGINE_METHOD(CalendarReward::CalendarReward, GetDefaultReward);
ENGINE_METHOD(CalendarReward::RewardedButton, FillLine);

namespace CalendarReward {

using Game::Scripts::DataManager::DataManager;

namespace {
// Holds the time of the first claim, which later claims leave alone. Moving it forward without
// resetting the index would make days already counted be subtracted again.
constexpr const char* kSaveKey = "CalendarReward";
constexpr const char* kIndexKey = "RewardsIndex";
}  // namespace

// ---- day button ----

void RewardedButton::Fields(engine::FieldVisitor& v) {
    v("m_DefaultButton", m_DefaultButton);
    v("m_Text", m_Text);
    v("m_DisabledColor", m_DisabledColor);
    v("m_DefaultRewardImages", m_DefaultRewardImages);
    v("m_LineFill", m_LineFill);
    v("m_DefaultGetReward", m_DefaultGetReward);
    v("m_Day", m_Day);
    v("m_Index", m_Index);
    v("m_Interval", m_Interval);
}

void RewardedButton::SetDay(int day) {
    m_Day = day;
    if (m_Text) m_Text->SetText(std::to_string(day));
}

void RewardedButton::SetInteractable(bool value) {
    // The state is kept even when the widgets are missing. The claim button is hidden as well as
    // disabled, while the day's pictures stay visible in the disabled colour.
    m_Interactable = value;
    if (m_DefaultGetReward) {
        m_DefaultGetReward->GetSceneObject().SetActive(value);
        m_DefaultGetReward->SetInteractable(value);
    }
    if (m_DefaultButton) m_DefaultButton->SetInteractable(value);
    const engine::Color colour = value ? engine::Color::White() : m_DisabledColor;
    for (auto& image : m_DefaultRewardImages)
        if (image) image->SetColor(colour);
}

void RewardedButton::FillLine(float amount) {
    if (m_LineFill) m_LineFill->SetFillAmount(amount);
}

// ---- calendar ----

void CalendarReward::Fields(engine::FieldVisitor& v) {
    v("m_ReadyForCollect", m_ReadyForCollect);
    v("m_NotReadyForCollect", m_NotReadyForCollect);
    v("m_Panel", m_Panel);
    v("m_ScrollRect", m_ScrollRect);
    v("m_CloseButton", m_CloseButton);
    v("m_OpenPanelButton", m_OpenPanelButton);
    v("m_GetRewardButton", m_GetRewardButton);
    v("m_LineFill", m_LineFill);
    v("m_RewardedButtons", m_RewardedButtons);
    v("m_ItemDropAnimation", m_ItemDropAnimation);
    v("m_SpawnItemDrop", m_SpawnItemDrop);
    v("m_CoinTarget", m_CoinTarget);
    v("m_OpenPanelPosition", m_OpenPanelPosition);
    v("m_OnTutorialStart", m_OnTutorialStart);
    v("m_OnTutorialComplete", m_OnTutorialComplete);
    v("m_RequiredKey", m_RequiredKey);
}

bool CalendarReward::ReadSaveTime() {
    m_HasSaveTime = DailyReward::ReadClaimTime(kSaveKey, m_SaveTime);
    return m_HasSaveTime;
}

void CalendarReward::Start() {
    // Until the required key exists the whole object is switched off, before any event is raised
    // or tutorial begun.
    if (!m_RequiredKey.empty() && !engine::Store().HasKey(m_RequiredKey)) {
        GetSceneObject().SetActive(false);
        return;
    }
    SetButtonUnlockedState(false);
    if (ReadSaveTime()) {
        m_OnTutorialComplete.Invoke();
    } else {
        // No claim time could be read, so this is treated as a first visit. The days are numbered
        // from 1 here because UpdateCalendarState returns early without a claim time.
        m_Tutorial = true;
        m_TutorialStep = 0;
        m_OnTutorialStart.Invoke();
        SetButtonUnlockedState(true);
        if (m_OpenPanelPosition) ShowFinger(*m_OpenPanelPosition, true);
        for (size_t i = 0; i < m_RewardedButtons.size(); ++i)
            if (m_RewardedButtons[i]) m_RewardedButtons[i]->SetDay(static_cast<int>(i) + 1);
    }
    UpdateCalendarState();
}

void CalendarReward::OnDestroy() {
    StopFinger();
    m_TutorialFinger.reset();
}

void CalendarReward::Update() {
    // The flag makes the unlock happen once per claim instead of on every frame; GetDefaultReward
    // clears it. The tutorial drives the buttons itself, so the timer stays out of its way.
    if (m_Tutorial || m_TimerComplete) return;
    if (GetPeriods() < 1) return;
    m_TimerComplete = true;
    SetButtonUnlockedState(true);
    UpdateCalendarState();
}

int CalendarReward::GetPeriods() const {
    if (!m_HasSaveTime || m_RewardCooldown.Ticks() <= 0) return 0;
    // The index starts at 1 with the first claim, hence the + 1. After 3 cooldowns with index 1, 3
    // - 1 + 1 = 3 days are due; claiming them makes the index 4 and the result 0. A clock set back
    // can make it negative, which callers treat as nothing due.
    const int64_t whole = (engine::DateTime::Now() - m_SaveTime).Ticks() / m_RewardCooldown.Ticks();
    return static_cast<int>(std::clamp<int64_t>(whole - m_IndexLastReward + 1, std::numeric_limits<int>::min(),
                                                 std::numeric_limits<int>::max()));
}

// With 7 buttons the limit is 2147483640: the last day shown is 6 higher and a full claim adds 7,
// so both still fit an int.
int CalendarReward::LargestIndex() const {
    // The row's last day and the index after the largest claim stay representable.
    return std::numeric_limits<int>::max() - std::max(static_cast<int>(m_RewardedButtons.size()), 1);
}

void CalendarReward::ReadIndex() {
    const int stored = engine::Store().GetInt(kIndexKey, 1);
    // Just the value in memory is limited here; the stored one stays until the next claim. The
    // warning is given once per component, since this runs on each refresh.
    m_IndexLastReward = std::min(stored, LargestIndex());
    if (m_IndexLastReward != stored && !m_WarnedIndex) {
        m_WarnedIndex = true;
        engine::Log::Warning(std::string(kIndexKey) + " " + std::to_string(stored) +
                             " is out of range and is read as " + std::to_string(m_IndexLastReward));
    }
}

void CalendarReward::UpdateCalendarState() {
    if (!engine::Store().HasKey(kSaveKey) || !ReadSaveTime()) return;
    // The index must be read before GetPeriods, which subtracts it.
    ReadIndex();
    const int p = GetPeriods();
    const int f = std::max(1, m_IndexLastReward);
    for (size_t i = 0; i < m_RewardedButtons.size(); ++i) {
        auto& b = m_RewardedButtons[i];
        if (!b) continue;
        // The row starts at the last claimed day, so the first button is never due. With index 4
        // and 2 days due the buttons read 4, 5, 6, 7 and so on, and 5 and 6 unlock below.
        b->SetDay(f + static_cast<int>(i));
        b->SetInteractable(false);
        b->FillLine(0);
    }
    int unlocked = 0;
    for (auto& b : m_RewardedButtons) {
        // Days are unlocked from the left, so the earliest unclaimed ones open first. When more
        // are due than the row shows, the loop simply runs out of buttons.
        if (!b || b->Day() <= f || unlocked >= p) continue;
        b->SetInteractable(true);
        ++unlocked;
    }
    if (m_LineFill) m_LineFill->SetFillAmount(FillAmount());
    if (!m_RewardedButtons.empty() && m_RewardedButtons.front())
        m_RewardedButtons.front()->FillLine(FillAmount());
}

void CalendarReward::SetButtonUnlockedState(bool value) {
    if (m_ReadyForCollect) m_ReadyForCollect->SetActive(value);
    if (m_NotReadyForCollect) m_NotReadyForCollect->SetActive(!value);
}

void CalendarReward::LineFill(float from, float to) {
    // A fill still running from an earlier claim would write to the same images, so it is stopped
    // first.
    m_LineFillTween.Kill();
    // The tween can outlive the component, so its callback tests a reference instead of using this
    // directly.
    engine::Ref<CalendarReward> self(this);
    m_LineFillTween = engine::tween::Value(from, to, 1, [self](float value) {
        if (!self) return;
        if (self->m_LineFill) self->m_LineFill->SetFillAmount(value);
        for (auto& b : self->m_RewardedButtons)
            if (b) b->FillLine(value);
    });
}

void CalendarReward::ShowFinger(engine::Transform& target, bool turned) {
    // Just one finger is shown at a time: the old one is stopped before its handle is replaced.
    StopFinger();
    auto tap = std::make_shared<Zell_Tutorials::Tap>(target, false);
    // The tap repeats until StopFinger, as the player may take any time to follow it.
    tap->SetLoops(-1, engine::tween::LoopType::Restart);
    m_TutorialFinger = std::make_shared<Zell_Tutorials::FingerTutorial>(tap);
    if (auto finger = m_TutorialFinger->GetFinger()) {
        auto& t = finger->SelfTransform();
        t.SetLocalRotation(turned ? engine::Quat::Euler(0, 0, 135) : engine::Quat::Identity());
        LayerController::SetSortingLayerName(finger->GetSceneObject(), "UI");
        LayerController::SetOrderInLayer(finger->GetSceneObject(), 2, LayerController::LayerDirection::Min);
        t.SetLocalScale({1.3f, 1.3f, 1.3f});
    }
    m_TutorialFinger->Play();
}

void CalendarReward::StopFinger() {
    if (m_TutorialFinger && m_TutorialFinger->IsPlaying()) m_TutorialFinger->Stop();
}

void CalendarReward::LockAll() {
    for (auto& b : m_RewardedButtons)
        if (b) b->SetInteractable(false);
}

void CalendarReward::OpenPanel() {
    if (m_Tutorial) StopFinger();
    engine::Ref<CalendarReward> self(this);
    // Opening and closing move the same panel, so the running move is dropped. Its completion step
    // must not fire after the direction has changed.
    m_PanelMove.Kill();
    if (m_Panel)
        m_PanelMove = engine::tween::AnchorPos(*m_Panel, {0, 330}, 1).OnComplete([self] {
            if (!self) return;
            if (self->m_OpenPanelButton) self->m_OpenPanelButton->GetSceneObject().SetActive(false);
            // The tutorial advances once the panel has arrived, and just from step 0, so opening
            // again later does not repeat it. Scrolling and closing are blocked until the claim in
            // GetDefaultReward allows them again.
            if (!self->m_Tutorial || self->m_TutorialStep != 0) return;
            self->m_TutorialStep = 1;
            if (self->m_ScrollRect) self->m_ScrollRect->SetHorizontal(false);
            if (self->m_CloseButton) self->m_CloseButton->SetInteractable(false);
            if (self->m_GetRewardButton) self->ShowFinger(self->m_GetRewardButton->GetTransform(), false);
            self->LockAll();
            if (!self->m_RewardedButtons.empty() && self->m_RewardedButtons.front())
                self->m_RewardedButtons.front()->SetInteractable(true);
        });
    // Refreshed at once, so the days are right while the panel slides in. During the first visit
    // nothing is stored yet and this changes nothing.
    UpdateCalendarState();
}

void CalendarReward::ClosePanel() {
    engine::Ref<CalendarReward> self(this);
    m_PanelMove.Kill();
    if (m_Panel)
        m_PanelMove = engine::tween::AnchorPos(*m_Panel, {0, -10}, 1).OnComplete([self] {
            if (self && self->m_OpenPanelButton) self->m_OpenPanelButton->GetSceneObject().SetActive(true);
        });
    // Closing ends the tutorial only after the claim, which sets step 2. From then on Update
    // watches the timer.
    if (m_Tutorial && m_TutorialStep == 2) {
        m_Tutorial = false;
        StopFinger();
        m_OnTutorialComplete.Invoke();
    }
}

void CalendarReward::GetDefaultReward() {
    // Locking comes first, so the day buttons are off whether or not anything is paid below.
    LockAll();
    if (m_Tutorial && m_TutorialStep == 1) {
        m_TutorialStep = 2;
        if (m_ScrollRect) m_ScrollRect->SetHorizontal(true);
        if (m_CloseButton) m_CloseButton->SetInteractable(true);
        if (m_CloseButton) ShowFinger(m_CloseButton->GetTransform(), false);
        // The claim's keys and its coins are saved together.
        DataManager::SaveOnce oneSave;
        const engine::DateTime now = engine::DateTime::Now();
        engine::Store().SetInt(kIndexKey, 1);
        DailyReward::WriteClaimTime(kSaveKey, now);
        // The members are set along with the store, so GetPeriods is right immediately without
        // reading back.
        m_SaveTime = now;
        m_HasSaveTime = true;
        m_IndexLastReward = 1;
        DataManager::AddCoins(5);
        LineFill(0, FillAmount());
        SetButtonUnlockedState(false);
    } else {
        // Every due day, but no more than the calendar holds: a stamp far in
        // the past must not pay a fortune in one tap.
        const int p = std::min(GetPeriods(), static_cast<int>(m_RewardedButtons.size()));
        // Covers a tap with nothing due, including one before tutorial step 1, when there is no
        // claim time and GetPeriods gives 0.
        if (p <= 0) return;
        engine::Log::Info("Added Coins: " + std::to_string(p));
        SetButtonUnlockedState(false);
        // The fill grows by one FillAmount per paid day: for 2 days it runs from one to three.
        LineFill(FillAmount(), static_cast<float>(p + 1) * FillAmount());
        // Advancing by the days paid, not the days due, keeps the rest. With 7 buttons, index 1
        // and 10 days due, 7 are paid, the index becomes 8 and 10 - 8 + 1 = 3 remain.
        m_IndexLastReward = std::min(m_IndexLastReward, LargestIndex()) + p;
        // Groups the index and the coins into one save, so the payment and the record of it stay
        // together.
        DataManager::SaveOnce oneSave;
        engine::Store().SetInt(kIndexKey, m_IndexLastReward);
        DataManager::AddCoins(p);
    }
    // Lets Update look for due days again. If a capped claim left some over, it unlocks them on
    // its next run outside the tutorial.
    m_TimerComplete = false;
    // The coins are already booked by now, so a missing animation or target costs just the effect.
    // It drops 5 items whatever the amount paid.
    if (!m_ItemDropAnimation || !m_CoinTarget) return;
    m_ItemDropAnimation->SetTargetScale(SpriteTransformation::GetVectorScaleOfRect(*m_CoinTarget).x);
    engine::Vector3 from = m_SpawnItemDrop ? m_SpawnItemDrop->Position() : GetTransform().Position();
    from.z = 0;
    m_ItemDropAnimation->DropItems(from, 5, m_CoinTarget->GetTransform());
}

}  // namespace CalendarReward
