/*
 * Keeps the claim state in memory and in the store, and decides which reward button may be
 * pressed. Initialize reads the saved claim, computes the next opening, numbers the row, and then
 * reports the gift ready or starts the timer. A press runs through RewardButton_OnButtonPress,
 * which saves the new counter and times, grants the rewards and fires an event whose handler
 * updates the panel. m_LastDay ties the steps together: it is the day to be claimed next, so it
 * must be set before the row is numbered or opened.
 */
#include "game/progress/daily_reward_model.h"

#include <algorithm>

#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/render/sprite.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/selectable.h"
#include "game/frame/data_manager.h"

ENGINE_COMPONENT(DailyReward::DailyRewardModel, "DailyReward::DailyRewardModel");
ENGINE_METHOD(DailyReward::DailyRewardModel, SkipReward);
ENGINE_METHOD(DailyReward::DailyRewardModel, OpenButtonPress);
ENGINE_METHOD(DailyReward::DailyRewardModel, CloseButtonPress);

namespace DailyReward {

using Game::Scripts::DataManager::DataManager;

namespace {
// These strings name entries in existing saves, so a changed spelling makes stored progress count
// as absent. For this key only presence matters, not the value.
constexpr const char* kTutorialKey = "DailyRewardTutorial";
constexpr const char* kFirstClaimKey = "DailyRewardFirstClaimDateTime";
constexpr const char* kLastClaimKey = "DailyRewardLastClaimDateTime";
constexpr const char* kLastDayKey = "DailyRewardLastClaimDayInt";
constexpr const char* kExpirationKey = "Dayly_Reward_ExpirationDateTime";
}  // namespace

// Only the scene links are visited; the claim state comes from the store in Initialize.
void DailyRewardModel::Fields(engine::FieldVisitor& v) {
    v("m_Elements", m_Elements);
    v("m_SkinHandler", m_SkinHandler);
}

void DailyRewardModel::OnEnable() {
    m_TimerListener = engine::Action<>(this, &DailyRewardModel::Timer_OnComplete);
    m_OpenListener = engine::Action<>(this, &DailyRewardModel::OpenButtonPress);
    m_CloseListener = engine::Action<>(this, &DailyRewardModel::CloseButtonPress);
    m_PressListener = engine::Action<RewardButton&>(this, &DailyRewardModel::RewardButton_OnButtonPress);
    if (m_Elements) {
        if (m_Elements->m_Timer) m_Elements->m_Timer->OnTimerComplete.Add(m_TimerListener);
        if (m_Elements->m_ShowPanelButton)
            m_Elements->m_ShowPanelButton->OnClick().AddListener(m_OpenListener);
        if (m_Elements->m_HidePanelButton)
            m_Elements->m_HidePanelButton->OnClick().AddListener(m_CloseListener);
    }
    // OnButtonPress belongs to the class, not to one button, so a single listener hears the whole
    // row and OnDisable has to remove it.
    RewardButton::OnButtonPress.Add(m_PressListener);
}

void DailyRewardModel::OnDisable() {
    if (m_Elements) {
        if (m_Elements->m_Timer) m_Elements->m_Timer->OnTimerComplete.Remove(m_TimerListener);
        if (m_Elements->m_ShowPanelButton)
            m_Elements->m_ShowPanelButton->OnClick().RemoveListener(m_OpenListener);
        if (m_Elements->m_HidePanelButton)
            m_Elements->m_HidePanelButton->OnClick().RemoveListener(m_CloseListener);
    }
    RewardButton::OnButtonPress.Remove(m_PressListener);
}

// Reads the store directly, so it needs no model instance. A missing counter gives 1 here, while
// ReadClaimCounter takes it as 0.
int DailyRewardModel::GetLastDay() {
    return engine::Store().GetInt(kLastDayKey, 1);
}

// Counts from the last claim, or from now when none could be read. It must run after m_LastClaim
// and m_HasLastClaim are set and before SetTimerParams, which passes the result on.
void DailyRewardModel::ComputeExpiration() {
    try {
        m_ExpirationDateTime = NextClaimTime(m_HasLastClaim ? m_LastClaim : engine::DateTime::Now());
    } catch (const engine::ArgumentOutOfRangeException&) {
        // A stamp at the calendar's very end has no next morning: the gift is due now.
        engine::Log::Warning("DailyReward: the next claim after " + m_LastClaim.ToString() +
                             " cannot be represented; the claim is open now.");
        m_ExpirationDateTime = engine::DateTime::Now();
    }
    WriteClaimTime(kExpirationKey, m_ExpirationDateTime);
}

// Bounds the stored number before any day is computed from it: -3 becomes 0, and with 7 buttons
// anything above 2147483640 becomes 2147483640. Only memory is corrected; the store keeps its
// number until the next claim.
void DailyRewardModel::ReadClaimCounter() {
    const int stored = engine::Store().GetInt(kLastDayKey, 0);
    const int rowSize = m_Elements ? static_cast<int>(m_Elements->m_RewardButtons.size()) : 0;
    const int largest = LargestClaimCounter(rowSize);
    m_LastDay = std::clamp(stored, 0, largest);
    if (m_LastDay != stored)
        engine::Log::Warning(std::string(kLastDayKey) + " " + std::to_string(stored) +
                             " is out of range and is read as " + std::to_string(m_LastDay));
}

void DailyRewardModel::Initialize() {
    if (m_SkinHandler) m_SkinHandler->Init();
    ReadClaimTime(kFirstClaimKey, m_FirstClaim);
    auto& store = engine::Store();
    m_IsTutorial = !store.HasKey(kTutorialKey);
    // Read for its warning only: it is computed again at once.
    ReadClaimTime(kExpirationKey, m_ExpirationDateTime);
    if (m_IsTutorial) {
        SetDaysForRewards();
        ComputeExpiration();
        // Stays locked until the first reward has been presented, so the guided run cannot be left
        // through this button before the claim.
        SetInteractableCloseButton(false);
        OnReadyForClaim.Invoke();
    } else {
        m_HasLastClaim = ReadClaimTime(kLastClaimKey, m_LastClaim);
        // The last claim and the counter are read first, because ComputeExpiration needs the one
        // and SetDaysForRewards the other.
        ReadClaimCounter();
        ComputeExpiration();
        SetDaysForRewards();
        // At the exact instant of opening the claim already counts as open.
        if (engine::DateTime::Now() < m_ExpirationDateTime) {
            if (m_Elements && m_Elements->m_Box) m_Elements->m_Box->GetSceneObject().SetActive(false);
            if (m_Elements && m_Elements->m_Timer) m_Elements->m_Timer->GetSceneObject().SetActive(true);
            SetTimerParams();
        } else {
            OnReadyForClaim.Invoke();
        }
    }
    OnTutorialNeeded.Invoke(m_IsTutorial);
}

void DailyRewardModel::OpenButtonPress() {
    if (IsOpen) return;
    OnOpenPanel.Invoke();
}

void DailyRewardModel::CloseButtonPress() {
    // The tutorial ends on closing, not on claiming. The flag is cleared before the event so that
    // its listeners see the normal state, and OnTutorialComplete comes before OnClosePanel.
    if (m_IsTutorial && IsOpen) {
        m_IsTutorial = false;
        OnTutorialComplete.Invoke();
    }
    if (IsOpen) OnClosePanel.Invoke();
}

void DailyRewardModel::Timer_OnComplete() {
    OnTimerComplete.Invoke();
}

void DailyRewardModel::SkipReward() {
    OnSkipContentPress.Invoke();
}

void DailyRewardModel::SetDaysForRewards() {
    if (!m_Elements) return;
    auto& buttons = m_Elements->m_RewardButtons;
    if (!buttons.empty() && buttons.front()) buttons.front()->SetActiveTutorialText(m_IsTutorial);
    const int removeAt = m_Elements->m_RemoveButtonIndex;
    // Takes one button out of the row once the tutorial is over. The stored reference then also
    // marks the removal as done, so later calls do not shorten the row again.
    if (!m_IsTutorial && !m_TutorialRewardButton && removeAt >= 0 &&
        removeAt < static_cast<int>(buttons.size())) {
        auto removed = buttons[static_cast<size_t>(removeAt)];
        if (removed) {
            removed->GetSceneObject().SetActive(false);
            m_TutorialRewardButton = engine::Ref<engine::SceneObject>(&removed->GetSceneObject());
        }
        buttons.erase(buttons.begin() + removeAt);
        if (m_Elements->m_NotActiveInTutorial) m_Elements->m_NotActiveInTutorial->SetActive(true);
    }
    // Counted after the removal, because the numbering depends on the row's length: a guided row
    // of 8 shows days 0 to 7, and the remaining 7 then show 1 to 7.
    const int n = static_cast<int>(buttons.size());
    for (int i = 0; i < n; ++i) {
        auto& button = buttons[static_cast<size_t>(i)];
        if (!button) continue;
        const int day = DayOfButton(i, n, m_LastDay, m_IsTutorial);
        button->SetDay(day);
        if (m_SkinHandler && m_SkinHandler->HasSkin(day)) button->SetSkin(m_SkinHandler->GetSkin(day));
        // The button for m_LastDay itself is still to be claimed, hence the strict comparison: at
        // 3, days 1 and 2 are claimed.
        button->SetClaimed(day < m_LastDay);
        button->SetReadyForClaim(false);
    }
}

void DailyRewardModel::EnableClaim() {
    if (!m_Elements) return;
    for (auto& b : m_Elements->m_RewardButtons)
        if (b && b->Day() == m_LastDay) {
            b->SetReadyForClaim(true);
            return;
        }
}

void DailyRewardModel::EnableTutorialClaim() {
    if (!m_Elements || m_Elements->m_RewardButtons.empty() || !m_Elements->m_RewardButtons.front()) return;
    m_Elements->m_RewardButtons.front()->SetReadyForClaim(true);
}

void DailyRewardModel::SetTimerParams() {
    if (m_Elements && m_Elements->m_Timer) m_Elements->m_Timer->SetParams(m_LastClaim, m_ExpirationDateTime);
}

void DailyRewardModel::SetInteractableCloseButton(bool value) {
    if (m_Elements && m_Elements->m_HidePanelButton) m_Elements->m_HidePanelButton->SetInteractable(value);
}

bool DailyRewardModel::IsReadyNextReward() const {
    return engine::DateTime::Now() > m_ExpirationDateTime;
}

void DailyRewardModel::RewardButton_OnButtonPress(RewardButton& button) {
    // Presses arrive from every button, so those not opened by EnableClaim or EnableTutorialClaim
    // stop here.
    if (!button.ReadyForClaim()) return;
    const bool guided = m_IsTutorial;
    // The claim's keys and all its rewards reach the disk in one save, or none of them does.
    DataManager::SaveOnce oneSave;
    auto& store = engine::Store();
    const engine::DateTime now = engine::DateTime::Now();
    if (guided) {
        // The guided row starts at day 0, and only that button pays the first claim. The test
        // comes before any key is written.
        if (button.Day() != 0) return;
        // Stored at the claim although m_IsTutorial stays true until the panel closes, so a
        // restart in between begins with the normal row.
        store.SetInt(kTutorialKey, 1);
        m_FirstClaim = now;
        WriteClaimTime(kFirstClaimKey, now);
    }
    m_LastClaim = now;
    m_HasLastClaim = true;
    WriteClaimTime(kLastClaimKey, now);
    const int rowSize = m_Elements ? static_cast<int>(m_Elements->m_RewardButtons.size()) : 0;
    // At the largest usable counter the row stays on its last days.
    if (m_LastDay < LargestClaimCounter(rowSize)) ++m_LastDay;
    store.SetInt(kLastDayKey, m_LastDay);
    // Runs after m_LastClaim is updated and before the events, whose handlers read the new
    // expiration.
    ComputeExpiration();
    // Copied, because handlers further down may renumber this button while the list is still
    // needed.
    const auto rewards = button.CurrentRewards;
    for (const auto& r : rewards) {
        switch (r.RewardType) {
            case Enums::RewardType::Coin:
                DataManager::AddCoins(r.Number);
                break;
            case Enums::RewardType::Ticket:
                DataManager::AddTickets(r.Number);
                break;
            case Enums::RewardType::Skin:
                DataManager::UnlockSkin(r.Skin);
                break;
            case Enums::RewardType::Character:
                break;
        }
    }
    // Filled before the events, since their handlers call ShowRewards on the view.
    if (m_Elements && m_Elements->m_RewardsPreview) m_Elements->m_RewardsPreview->SetRewards(rewards);
    if (guided)
        OnGetTutorialReward.Invoke(button);
    else
        OnGetDailyReward.Invoke(button);
    // Clears the flag tested at the top, so a second press on this button is ignored until it is
    // opened again.
    button.SetReadyForClaim(false);
    button.SetClaimed(true);
}

}  // namespace DailyReward
