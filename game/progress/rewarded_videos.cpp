/*
 * Ties an advert's result to the one button that asked for it. Pressing a locked button records
 * its id in m_InstanceID and asks for a video. The SDK's events are queued through NextFrameCall,
 * and the completion handler then compares the id, unlocks the button and raises its scene event.
 * The coin dialogue swaps places with the small banner, and the key generator draws random letters
 * and digits.
 */
#include "game/progress/rewarded_videos.h"

#include <chrono>
#include <mutex>

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/store/key_value_store.h"
#include "framework/ads/ads_manager.h"
#include "framework/core/next_frame_call.h"
#include "game/frame/data_manager.h"

ENGINE_COMPONENT(RewardedButton, "RewardedButton");
ENGINE_COMPONENT(RewardedCoinsDialogueTibby, "RewardedCoinsDialogueTibby");
ENGINE_METHOD(RewardedButton, ButtonPress);
ENGINE_METHOD(RewardedCoinsDialogueTibby, OpenDialogue);
ENGINE_METHOD(RewardedCoinsDialogueTibby, CloseDialogue);
ENGINE_METHOD(RewardedCoinsDialogueTibby, AddCoins);

int RewardedButton::m_InstanceID = 0;
engine::Ref<RewardedCoinsDialogueTibby> RewardedCoinsDialogueTibby::Instance;
engine::Event<> RewardedCoinsDialogueTibby::OnClose;
// Returns the shared statics to their starting values, so no old button id, dialogue reference or
// listener carries over.
ENGINE_STATIC_RESET([] {
    RewardedButton::m_InstanceID = 0;
    RewardedCoinsDialogueTibby::Instance.Reset();
    RewardedCoinsDialogueTibby::OnClose.Clear();
});

// ---- video button ----

void RewardedButton::Fields(engine::FieldVisitor& v) {
    v("m_SaveUnlock", m_SaveUnlock);
    v("m_AdsImage", m_AdsImage);
    v("m_OnRewardedComplete", m_OnRewardedComplete);
    v("m_Key", m_Key);
}

void RewardedButton::Start() {
    if (m_SaveUnlock) {
        // A key that was never stored reads as 0, which means locked.
        m_Unlocked = engine::Store().GetInt(m_Key, 0) != 0;
        if (m_Unlocked && m_AdsImage) m_AdsImage->SetActive(false);
    } else if (m_AdsImage) {
        m_AdsImage->SetActive(true);
    }
}

void RewardedButton::OnEnable() {
    // A member action holds the button weakly: the button owns these actions.
    m_CompleteMain = engine::Action<>(this, &RewardedButton::RewardedComplete);
    // Each enabled button adds this handler, but clearing the id again changes nothing. A
    // completion handled after it finds 0 and is ignored.
    m_ClosedMain = engine::Action<>([] { m_InstanceID = 0; });
    // The advert SDK may report on its own thread: only the queue is touched there.
    engine::Action<> completeMain = m_CompleteMain;
    engine::Action<> closedMain = m_ClosedMain;
    // The action is captured by value, so the SDK's thread does not read the button's members.
    m_OnComplete = engine::Action<>([completeMain] { Zell::NextFrameCall::Add(completeMain); });
    m_OnClosed = engine::Action<>([closedMain] { Zell::NextFrameCall::Add(closedMain); });
    Zell::AdsManager::OnRewardedComplete() += m_OnComplete;
    Zell::AdsManager::OnRewardedClosed() += m_OnClosed;
}

void RewardedButton::OnDisable() {
    // Removal needs the stored actions that were added, and the next OnEnable overwrites them.
    Zell::AdsManager::OnRewardedComplete() -= m_OnComplete;
    Zell::AdsManager::OnRewardedClosed() -= m_OnClosed;
}

void RewardedButton::ButtonPress() {
    if (m_Unlocked) {
        m_OnRewardedComplete.Invoke();
        return;
    }
    if (!Zell::AdsManager::IsRewardedReady()) return;
    // Remembered only for a video actually asked for, so a video shown
    // elsewhere never unlocks this button.
    m_InstanceID = InstanceId();
    // If no video starts, the id returns to 0 at once instead of waiting for a close event.
    if (!Zell::AdsManager::ShowRewardedVideoAd()) m_InstanceID = 0;
}

void RewardedButton::RewardedComplete() {
    // All enabled buttons hear the completion; the id singles out the one that asked.
    if (m_InstanceID == 0 || m_InstanceID != InstanceId()) return;
    // Cleared before anything is granted, so a second completion for the same video raises
    // nothing.
    m_InstanceID = 0;
    if (m_AdsImage) m_AdsImage->SetActive(false);
    m_Unlocked = true;
    if (m_SaveUnlock) {
        engine::Store().SetInt(m_Key, 1);
        Zell::NextFrameCall::SavePrefs();
    }
    m_OnRewardedComplete.Invoke();
}

// ---- coin dialogue ----

void RewardedCoinsDialogueTibby::Awake() {
    Zell::DialoguePanel::Awake();
    Instance = engine::Ref<RewardedCoinsDialogueTibby>(this);
}

void RewardedCoinsDialogueTibby::OpenDialogue() {
    Zell::AdsManager::HideSmallBanner();
    ShowPannel(true, true);
}

void RewardedCoinsDialogueTibby::CloseDialogue() {
    ShowPannel(false, true);
    OnClose.Invoke();
    Zell::AdsManager::RefreshSmallBannerForCurrentScene();
}

void RewardedCoinsDialogueTibby::AddCoins(int value) {
    Game::Scripts::DataManager::DataManager::AddCoins(value);
}

// ---- keys ----

std::mt19937& KeyGenerator::Random() {
    // Seeded from the clock on the first call; later keys continue the same sequence.
    static std::mt19937 random(
        static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    return random;
}

std::string KeyGenerator::GenerateRandomKey(int length) {
    static constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Both bounds are inclusive: 0 to 61 covers 10 digits and 52 letters and leaves out the
    // string's closing zero.
    std::uniform_int_distribution<int> pick(0, 61);
    std::string key;
    for (int i = 0; i < length; ++i) key += kAlphabet[pick(Random())];
    return key;
}
