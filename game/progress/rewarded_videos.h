#pragma once
// Rewarded videos: a button that unlocks its action once a video has been
// watched to its end, the dialogue that offers coins for a video when the
// wallet is short, and the random keys their unlocks are stored under.
#include <random>
#include <string>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/events/scene_event.h"
#include "framework/ui/dialogue_panel.h"

class RewardedButton : public engine::Behaviour {
public:
    void ButtonPress();
    bool Unlocked() const { return m_Unlocked; }

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    bool m_SaveUnlock = false;
    engine::Ref<engine::SceneObject> m_AdsImage;
    engine::SceneEvent<> m_OnRewardedComplete;
    bool m_Unlocked = false;
    // The button whose video is on screen now; 0 while none is.
    static int m_InstanceID;
    std::string m_Key;

private:
    void RewardedComplete();

    // Built on the main thread; the advert events only queue them.
    engine::Action<> m_OnComplete;
    engine::Action<> m_OnClosed;
    engine::Action<> m_CompleteMain;
    engine::Action<> m_ClosedMain;
};

class RewardedCoinsDialogueTibby : public Zell::DialoguePanel {
public:
    static engine::Ref<RewardedCoinsDialogueTibby> Instance;
    static engine::Event<> OnClose;

    void OpenDialogue();
    void CloseDialogue();
    void AddCoins(int value);

protected:
    void Awake() override;
};

class KeyGenerator {
public:
    static std::string GenerateRandomKey(int length);

private:
    static std::mt19937& Random();
};
