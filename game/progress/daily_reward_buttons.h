/*
 * Declares the parts as scene components whose references are filled through Fields and whose
 * calls depend on order. A button needs SetDay first, then SetSkin if the day has one, and
 * SetReadyForClaim last, because the carousel takes the icons active at that time. A press passes
 * the button itself through a shared static event, so the listener can read its day and
 * CurrentRewards. The preview takes SetRewards before ShowRewards and reports its end through
 * OnRewardsShowComplete.
 */
#pragma once
// The pieces of the daily gift panel that show what a day gives: the day
// buttons with their icons and carousel, and the full-screen preview that
// grows the rewards after a claim.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/tween/tween.h"
#include "game/progress/daily_reward_rules.h"

namespace engine {
class RectTransform;
class SceneObject;
class Sprite;
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace engine

namespace DailyReward {

// Marks an object with a skin value. Icons and previews keep lists of these and switch on the
// object whose value matches.
class Skin : public engine::Behaviour {
public:
    Enums::Skins Type() const { return m_Skin; }
    void Fields(engine::FieldVisitor& v) override;

    Enums::Skins m_Skin = Enums::Skins::None;
};

// An icon for one reward type. RewardButton finds the day's reward by m_RewardType and writes its
// number only if the icon is shown.
class RewardItem : public engine::Behaviour {
public:
    Enums::RewardType RewardType() const { return m_RewardType; }
    void SetNumber(int number);
    void Fields(engine::FieldVisitor& v) override;

    Enums::RewardType m_RewardType = Enums::RewardType::Coin;
    engine::Ref<engine::ui::Text> m_CounterText;
};

// Stays hidden after SetDay and appears only through RewardButton::SetSkin.
class SkinRewardItem : public RewardItem {
public:
    void ActivateSkin(Enums::Skins skin);
    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<Skin>> m_Skins;
};

class CharacterRewardItem : public RewardItem {
public:
    // Pairs a character with the object that pictures it; ActivateCharacter shows the matching
    // pairs and hides the rest.
    struct CharacterContainer {
        Enums::Characters Character = Enums::Characters::None;
        engine::Ref<engine::SceneObject> Preview;
        void Fields(engine::FieldVisitor& v);
    };
    void ActivateCharacter(Enums::Characters character);
    void Fields(engine::FieldVisitor& v) override;

    std::vector<CharacterContainer> m_Characters;
};

// Cycles a day's icons through the centre while the day can be claimed.
class RewardsView : public engine::Behaviour {
public:
    void SetPositions();
    void PlayAnimation();
    // The endless carousel cannot be completed; it is killed, and the next
    // start puts the icons back on their starting places.
    void StopAnimation();
    bool Playing() const { return m_Sequence.IsActive(); }

    void Fields(engine::FieldVisitor& v) override;
    void OnDisable() override;

    // Only the positions of these three are read. PlayAnimation does nothing unless all are set.
    engine::Ref<engine::RectTransform> m_LeftSide;
    engine::Ref<engine::RectTransform> m_RightSide;
    engine::Ref<engine::RectTransform> m_Center;
    // The list order is the order of showing; inactive entries are skipped.
    std::vector<engine::Ref<engine::RectTransform>> m_Rewards;
    // Both durations are in seconds; a swipe is one move between two of the places, and a show is
    // the rest in the centre.
    float m_SwipeDuration = 0.3f;
    float m_ShowDuration = 2;
    engine::tween::Sequence m_Sequence;

private:
    std::vector<engine::RectTransform*> ActiveIcons() const;
};

// Holds one day's rewards and its look. The state setters only change what is displayed and
// remembered; giving the rewards is left to whoever listens to OnButtonPress.
class RewardButton : public engine::Behaviour {
public:
    struct StateContainer {
        engine::Ref<engine::ui::Image> MainImage;
        engine::Ref<engine::Sprite> DefaultMainImage;
        engine::Ref<engine::Sprite> SelectedMainImage;
        engine::Ref<engine::SceneObject> ClaimedGO;
        void Fields(engine::FieldVisitor& v);
    };
    struct TextContainer {
        std::vector<engine::Ref<engine::ui::Text>> TutorialText;
        std::vector<engine::Ref<engine::ui::Text>> DefaultText;
        void Fields(engine::FieldVisitor& v);
    };

    // Shared by all buttons, so one subscription hears every day and tells them apart by the
    // argument.
    static engine::Event<RewardButton&> OnButtonPress;

    int Day() const { return m_Day; }
    void SetDay(int day);
    bool ReadyForClaim() const { return m_ReadyForClaim; }
    void SetReadyForClaim(bool value);
    void ActivateRewardItems();
    void SetSkin(Enums::Skins skin);
    void SetClaimed(bool value);
    void SetActiveTutorialText(bool value);
    void Button_OnClick();
    int RewardIndex() const { return m_RewardIndex; }

    void Fields(engine::FieldVisitor& v) override;

    // Rebuilt by SetDay without the pattern's placeholder skin; SetSkin appends the real one.
    std::vector<Rewards::Reward> CurrentRewards;
    // Stays -1 until SetDay is called.
    int m_Day = -1;
    engine::Ref<engine::ui::Text> m_DayText;
    engine::Ref<RewardsData> m_RewardsData;
    std::vector<engine::Ref<RewardItem>> m_RewardItems;
    StateContainer m_StateContainer;
    engine::Ref<RewardsView> m_RewardsView;
    TextContainer m_TextContainer;
    bool m_ReadyForClaim = false;
    // Is -1 without reward data. Otherwise it keeps what the lookup returned, even if out of
    // range, so test it before using it as an index.
    int m_RewardIndex = -1;

private:
    void LoadPattern(int day);
};

// Used in the order BeforeAnimationSet, Show, Hide. The two tweens are returned rather than
// stored, so RewardsPreview can join them into one sequence and kill them together.
class ItemPreview : public engine::Behaviour {
public:
    void SetNumber(int number);
    void BeforeAnimationSet();
    engine::tween::Tween Show(float targetScale);
    engine::tween::Tween Hide();

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    engine::Ref<engine::ui::Text> m_NumberText;
    engine::Ref<engine::ui::Image> m_Glow;
    // Loops without end while the object is enabled.
    engine::tween::Sequence m_GlowSequence;
};

class SkinItemPreview : public ItemPreview {
public:
    void SetSkin(Enums::Skins skin);
    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<Skin>> m_Skins;
};

class CharacterItemPreview : public ItemPreview {
public:
    void ActivateCharacter(Enums::Characters character);
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SceneObject> m_GrandMa;
    engine::Ref<engine::SceneObject> m_GrandPa;
    engine::Ref<engine::SceneObject> m_TutorialReward;
};

// Grows the claimed rewards together, offers a skip, then shrinks them away.
class RewardsPreview : public engine::Behaviour {
public:
    void SetRewards(const std::vector<Rewards::Reward>& rewards);
    void ShowRewards();
    void HideReward();
    bool Showing() const { return m_Showing; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<ItemPreview> m_Coins;
    engine::Ref<ItemPreview> m_Tickets;
    engine::Ref<SkinItemPreview> m_Skin;
    engine::Ref<CharacterItemPreview> m_Character;
    engine::Ref<engine::ui::Image> m_SkipButton;
    // Feeds the scale formula in ShowRewards; at 1, any number of rewards grows to scale 1.
    float m_MaxScale = 2;
    // The previews taking part in the current show, in the order of the rewards. The list stays
    // until the next SetRewards, since HideReward still needs it for the shrink.
    std::vector<engine::Ref<ItemPreview>> m_PreviewRewards;
    // Raised when the shrink has finished. Calling ShowRewards during the shrink kills that
    // sequence, and the event then comes only at the end of the new show.
    engine::Event<> OnRewardsShowComplete;
    engine::tween::Sequence m_SequenceAnimation;

private:
    void SetSkipReceivesTouches(bool value);
    // True from ShowRewards until HideReward begins, so it is already false during the shrink.
    bool m_Showing = false;
    // The delayed call now pending: first the one that opens the skip, then the one that ends the
    // show.
    engine::tween::Tween m_Wait;
};

}  // namespace DailyReward
