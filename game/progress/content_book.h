#pragma once
// The content book: what the player found in the dreams. Each collectable is
// one integer under "ContentBook" + its key (1 unlocked; missing or 0
// locked). Dreams call UnlockContent/Locked from any scene; nothing else of
// the book is stored.
//
// The component opens over a paused game; every tween and sound of it runs
// in unscaled time. Its animator reports Open, Idle, TurnSheet and Close
// through an FSM: actions (tabs, pages, swipes) are allowed only in Idle.
// Tabs and buttons slide 2 world units, so the book sits on a screen-space-
// camera canvas; a scene's screen-overlay canvas would draw above it.
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/events/scene_event.h"
#include "engine/reflect/enum_info.h"
#include "engine/tween/tween.h"
#include "game/frame/family.h"

class FSM;

namespace ContentBook {

class ContentItem;
class ToggleCharacter;
class ToggleCategory;

// The page layout of a category (ToggleCategory::Position).
ENGINE_ENUM(PageLayout, (Default, 0), (TwoPicturesBook, 1))

class ContentBook : public engine::Behaviour {
public:
    // One per kind of collection; there is no 11.
    ENGINE_NESTED_ENUM(ContentCategory, (SandFigures, 0), (GrandPaSorter, 1), (Fairy, 2), (TapMines, 3),
                       (Binoculars, 4), (GrandMaCollectFruit, 5), (MomPhoto, 6), (GrandMaNecklace, 7),
                       (MomDressing, 8), (ZinnieSurpriseBox, 9), (Attraction, 10), (MomRecipes, 12),
                       (JumperSurprise, 13), (ZinnieGalaxy, 14), (GrandMaKitchen, 15), (FatherRunner, 16))
    // The book animator's states as its state behaviours report them.
    ENGINE_NESTED_ENUM(BookState, (None, 0), (Open, 1), (Idle, 2), (TurnSheet, 3), (Close, 4))

    static constexpr const char* kKeyPrefix = "ContentBook";

    // Writes 1 under "ContentBook" + key; the next store save persists it.
    static void UnlockContent(const std::string& Key);
    // True while the stored integer is 0 or missing.
    static bool Locked(const std::string& Key);

    struct State {
        Enums::Characters Character = Enums::Characters::TibbyStar;
        ContentCategory Content = ContentCategory::SandFigures;
        void Fields(engine::FieldVisitor& v);
    };
    struct ContentPack {
        engine::Ref<engine::Transform> ParentCharacterToggles;
        engine::Ref<engine::Transform> ParentCategoryToggles;
        engine::Ref<engine::Transform> ParentContentItems;
        std::vector<engine::Ref<ToggleCharacter>> ToggleCharacters;
        std::vector<engine::Ref<ToggleCategory>> ToggleCategories;
        std::vector<engine::Ref<ContentItem>> ContentItems;
        void Fields(engine::FieldVisitor& v);
    };
    struct SheetSettings {
        std::vector<engine::Ref<engine::Transform>> Points;
        std::vector<engine::Ref<engine::Transform>> Points1;
        int CurrentPage = 0;
        void Fields(engine::FieldVisitor& v);
    };
    struct AnimationSettings {
        engine::Ref<engine::anim::Animator> Animator;
        engine::Ref<FSM> StateListener;
        void Fields(engine::FieldVisitor& v);
    };
    struct Buttons {
        engine::Ref<engine::Transform> CloseButton;
        engine::Ref<engine::Transform> LeftButton;
        engine::Ref<engine::Transform> RightButton;
        void Fields(engine::FieldVisitor& v);
    };

    static engine::Ref<ContentBook> m_Instance;

    void Enable();
    void CloseBook();
    // true: the next page, false: the previous one.
    void ChangePage(bool Left);
    static void SelectCharacter(Enums::Characters Character);
    static void SelectCategory(ContentCategory Content);

    bool AllowAction() const { return m_AllowAction; }
    void SetAllowAction(bool allow);
    void StateChanged();

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDisable() override;

    engine::Ref<engine::SceneObject> m_Background;
    State m_State;
    ContentPack m_ContentPack;
    SheetSettings m_SheetSettings;
    AnimationSettings m_AnimationSettings;
    Buttons m_Buttons;
    engine::SceneEvent<> OnOpenBook;
    engine::SceneEvent<> OnCloseBook;
    engine::tween::Sequence m_Sequence;
    std::vector<engine::Ref<engine::SceneObject>> m_ContentItems;
    bool m_AllowAction = false;
    bool m_ChangeCharacter = false;
    std::vector<std::string> m_SingleTurnSounds{"book single 1", "book single 2"};
    PageLayout m_Position = PageLayout::Default;

private:
    void Collect();
    void CharacterSelection(Enums::Characters c);
    void CategorySelection(ContentCategory k, int page);
    int Places() const;
    int CountItems(ContentCategory k) const;
    void SlideIn();
    engine::tween::Sequence Slide(int direction);
    void FinishClosing();
    void ShowPageItems();
    void OnSwipeLeft();
    void OnSwipeRight();
    void Unsubscribe();

    bool m_Closing = false;
};

}  // namespace ContentBook
