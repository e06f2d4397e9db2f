// The shipped main menu headless: its book opened by a tap over a paused
// game, tabs and pages turned by taps and swipes, an unlocked sticker in
// colour, closed by a tap, and the menu going on to the map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "framework/core/pause_manager.h"
#include "game/progress/content_book.h"
#include "game/progress/content_book_items.h"
#include "tests/support/input.h"
#include "tests/support/shipped_game.h"

namespace {

using Book = ContentBook::ContentBook;
using Category = Book::ContentCategory;
using Zell::PauseManager;

// Plays one visit to the book through simulated touches and reads the outcome from
// Book::m_Instance and the scene objects. A tap is aimed by projecting the named object's world
// position to the screen, so a loaded scene with a main camera must come first. Opening, tabs and
// page turns take several frames, so Idle waits for AllowAction between gestures, and its result
// is asserted because the wait gives up at its limit.
class ContentBookE2ETest : public test::ShippedGameTest {
protected:
    // The two frames after the tap let the game take the input before the caller checks anything.
    void TapOn(const std::string& path) {
        const engine::Vector3 world = Find(path).GetTransform().Position();
        const engine::Vector3 screen = engine::Camera::Main()->WorldToScreenPoint(world);
        test::Input::Tap({screen.x, screen.y});
        StepFrames(2);
    }
    // Five points at height 300 make the drag: from 900 to 400 they are 900, 775, 650, 525 and
    // 400.
    void Swipe(float fromX, float toX) {
        std::vector<engine::Vector2> path;
        for (int i = 0; i <= 4; ++i) path.push_back({fromX + (toX - fromX) * i / 4.0f, 300});
        test::Input::Drag(path);
        StepFrames(6);
    }
    bool Idle() {
        return RunUntil([] { return Book::m_Instance->AllowAction(); }, 3);
    }
    std::vector<std::string> Shown() {
        std::vector<std::string> names;
        for (auto& o : Book::m_Instance->m_ContentItems)
            if (o->ActiveInHierarchy()) names.push_back(o->Name());
        return names;
    }
    // White means unlocked and black a silhouette. The first graphic stands for the whole item,
    // and at(0) throws if there is none.
    engine::Color Colour(const std::string& key) {
        return Find("/ContentBook/Book/Items/" + key)
            .GetComponent<ContentBook::ContentItem>()
            ->m_Graphic.at(0)
            ->Color();
    }
};

TEST_F(ContentBookE2ETest, ATapOpensTheBookOverAPausedMenuTabsAndPagesTurnAndCloseGoesOn) {
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    // The key ends in the sticker's own name, while the scene object it colours is the numbered
    // FatherRunnersticker_1.
    Book::UnlockContent("FatherRunnersticker_butterfly");
    RunFor(1);

    TapOn("/Canvas/ContentBookButton");
    EXPECT_TRUE(PauseManager::IsPaused());
    ASSERT_TRUE(Idle());
    auto& book = *Book::m_Instance;
    EXPECT_EQ(book.m_State.Content, Category::SandFigures);

    TapOn("/ContentBook/Book/CharacterTabs/TabDad");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(book.m_State.Character, Enums::Characters::Dad);
    EXPECT_EQ(book.m_State.Content, Category::FatherRunner);
    EXPECT_EQ(Colour("FatherRunnersticker_1"), (engine::Color{1, 1, 1, 1})) << "unlocked by its key";
    EXPECT_EQ(Colour("FatherRunnersticker_2"), (engine::Color{0, 0, 0, 1}));

    Swipe(900, 400);  // leftwards: the next page
    ASSERT_TRUE(Idle());
    EXPECT_EQ(book.m_SheetSettings.CurrentPage, 1);
    // Eight stickers at six to a page leave the seventh and eighth for page 1.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"FatherRunnersticker_7", "FatherRunnersticker_8"}));
    // No Idle follows this tap: the turn is refused, so there is no movement to wait for.
    TapOn("/ContentBook/Book/RightButton");
    EXPECT_EQ(book.m_SheetSettings.CurrentPage, 1) << "the last page";
    TapOn("/ContentBook/Book/LeftButton");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(book.m_SheetSettings.CurrentPage, 0);
    TapOn("/ContentBook/Book/RightButton");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(book.m_SheetSettings.CurrentPage, 1);
    Swipe(400, 900);  // rightwards: back
    ASSERT_TRUE(Idle());
    EXPECT_EQ(book.m_SheetSettings.CurrentPage, 0);

    TapOn("/ContentBook/Book/CategoryTabs/TabJumperSurprise");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(book.m_State.Content, Category::JumperSurprise);
    EXPECT_EQ(Shown().size(), 6u);

    TapOn("/ContentBook/Book/CloseButton");
    // Closing ends with the pause lifted, so that is the signal to wait for here.
    ASSERT_TRUE(RunUntil([] { return !PauseManager::IsPaused(); }, 3));
    EXPECT_FALSE(Find("/ContentBook/Book").ActiveSelf());
    EXPECT_TRUE(ReachScene("Map", 10)) << "the menu's own press goes on once the pause is lifted";
}

}  // namespace
