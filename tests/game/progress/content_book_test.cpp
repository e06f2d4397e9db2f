// The content book: stored unlock flags, and the shipped book of the main
// menu opened, paged and closed over a paused game.
#include "game/progress/content_book.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/audio/source.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/formats/base64.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/image.h"
#include "framework/core/pause_manager.h"
#include "game/dreams/family/binoculars.h"
#include "game/dreams/family/fruit_collecting.h"
#include "game/dreams/family/photo_hunt.h"
#include "game/dreams/family/sand_figures.h"
#include "game/dreams/stickers/fairy_sticker.h"
#include "game/progress/content_book_items.h"
#include "game/widgets/screenshots.h"
#include "tests/support/engine_test.h"
#include "tests/support/shipped_game.h"

namespace {

using Book = ContentBook::ContentBook;
using Category = Book::ContentCategory;
using Characters = Enums::Characters;
using engine::Ref;
using engine::Vector3;
using Zell::PauseManager;

// Tests the book at two depths: the key tests work on the store alone, while BookTest loads the
// main menu and calls the book's methods directly instead of sending touches. A typical book test
// picks a family member in m_State, calls Open, acts, calls Settle, and compares the active items
// with the names and places expected. AllowAction marks the end of an animation, so the helpers
// wait for it between actions. The last two tests gather the items' keys first and then load the
// dreams' scenes to compare what those unlock.
class ContentBookKeysTest : public test::EngineTest {};

// Saving first clears the unsaved mark, so HasUnsavedChanges afterwards can be put down to
// UnlockContent. The default of -1 tells a missing key from a stored 0. The last check shows that
// keys are matched whole: unlocking "FatherRunnerstar" leaves its beginning, "FatherRunner",
// locked.
TEST_F(ContentBookKeysTest, UnlockWritesOneUnderThePrefixedKeyWithoutSaving) {
    engine::Store().Save();
    EXPECT_TRUE(Book::Locked("FatherRunnerstar"));
    Book::UnlockContent("FatherRunnerstar");
    EXPECT_FALSE(Book::Locked("FatherRunnerstar"));
    EXPECT_EQ(engine::Store().GetInt("ContentBookFatherRunnerstar", -1), 1);
    EXPECT_TRUE(engine::Store().HasUnsavedChanges());
    Book::UnlockContent("FatherRunnerstar");
    EXPECT_EQ(engine::Store().GetInt("ContentBookFatherRunnerstar", -1), 1);
    EXPECT_TRUE(Book::Locked("FatherRunner"));
}

// Writes the store directly under the prefixed key, since UnlockContent itself can store no value
// but 1. The -1 case shows that the test is for non-zero, not for greater than zero.
TEST_F(ContentBookKeysTest, AnyNonZeroStoredValueCountsAsUnlocked) {
    const struct {
        int stored;
        bool locked;
    } cases[] = {{0, true}, {1, false}, {2, false}, {-1, false}};
    for (const auto& c : cases) {
        engine::Store().SetInt("ContentBookX", c.stored);
        EXPECT_EQ(Book::Locked("X"), c.locked) << c.stored;
    }
}

// Pins the numbers on both sides of the gap, so a category inserted or renumbered by mistake fails
// here. The name lookup is checked as well.
TEST(ContentBookEnumsTest, CategoryValuesSkipEleven) {
    EXPECT_EQ(static_cast<int>(Category::Attraction), 10);
    EXPECT_EQ(static_cast<int>(Category::MomRecipes), 12);
    EXPECT_EQ(static_cast<int>(Category::FatherRunner), 16);
    EXPECT_EQ(engine::EnumInfo<Category>::ToString(Category::JumperSurprise), "JumperSurprise");
}

// ---- the shipped book ----

class BookTest : public test::ShippedGameTest {
protected:
    // The book instance can be fetched only after the menu scene is reached, because it comes with
    // that scene. The asserts stop the set-up early, before a test could use an empty reference.
    void SetUp() override {
        ShippedGameTest::SetUp();
        runtime().Start();
        ASSERT_TRUE(ReachScene("MainMenu", 5));
        book = Book::m_Instance;
        ASSERT_TRUE(book);
    }
    // Enable forbids actions at once, so the wait cannot end before the slide-in has begun. False
    // means the book was not ready within the limit.
    bool Open() {
        book->Enable();
        return RunUntil([&] { return book->AllowAction(); }, 3);
    }
    // For use after a page turn or a tab switch. The single step lets the turn begin; without it
    // AllowAction might still be true from before and the wait would end at once.
    bool Settle() {
        Step();
        return RunUntil([&] { return book->AllowAction(); }, 3);
    }
    // Waits until the animated book object is switched off, not for OnCloseBook or the pause. A
    // caller that depends on the pause being lifted has to check or await that itself.
    bool Close() {
        book->CloseBook();
        return RunUntil([&] { return !book->m_AnimationSettings.Animator->GetSceneObject().ActiveSelf(); },
                        3);
    }
    template <class T>
    Ref<T> Tab(const std::string& name) {
        return Find("/ContentBook/Book/" + name).GetComponent<T>();
    }
    Ref<ContentBook::ContentItem> Item(const std::string& key) {
        return Find("/ContentBook/Book/Items/" + key).GetComponent<ContentBook::ContentItem>();
    }
    // Items of the category moved to another, so that n are left.
    void KeepItems(Category k, int n) {
        // The countdown runs only for items of category k, because && skips it for the others.
        // With n = 5 the first five matches see 5 to 1 and stay, and the sixth sees 0 and is
        // moved. Inactive items are included, as those on other pages or in other categories are
        // hidden.
        for (auto& item :
             Find("/ContentBook/Book/Items").GetComponentsInChildren<ContentBook::ContentItem>(true))
            if (item->m_Content == k && n-- <= 0) item->m_Content = Category::Binoculars;
    }
    // Filters m_ContentItems by ActiveInHierarchy, so items listed but hidden are left out. The
    // names keep the list's order, which the tests compare too.
    std::vector<std::string> Shown() const {
        std::vector<std::string> names;
        for (auto& o : book->m_ContentItems)
            if (o->ActiveInHierarchy()) names.push_back(o->Name());
        return names;
    }
    // Page-turn sounds started (they play through the pause).
    static int TurnSounds() {
        int n = 0;
        // rfind with position 0 can match only at the start, so this is a prefix test on the
        // clip's name. Sources without a clip are skipped before the name is read.
        for (auto* s : engine::audio::Source::AllEnabled())
            if (s->IsPlaying() && s->Clip() && s->Clip()->Name().rfind("book single", 0) == 0) ++n;
        return n;
    }
    Vector3 At(const std::string& path) { return Find(path).GetTransform().Position(); }

    // Belongs to the main menu scene. The tests that load other scenes work from copied keys and
    // do not use it after the load.
    Ref<Book> book;
};

TEST_F(BookTest, OpensOverAPausedGameAndClosingPutsEverythingBackAndLiftsThePause) {
    // Resting places are noted before the first opening, because the slide moves these parts and
    // they must return exactly here, also after a second round.
    const Vector3 tabs = At("/ContentBook/Book/CharacterTabs");
    const Vector3 categories = At("/ContentBook/Book/CategoryTabs");
    const Vector3 closeButton = At("/ContentBook/Book/CloseButton");
    int opened = 0, closed = 0;
    book->OnOpenBook.AddListener([&] { ++opened; });
    book->OnCloseBook.AddListener([&] { ++closed; });

    book->Enable();
    EXPECT_TRUE(PauseManager::IsPaused());
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(Find("/ContentBook/Background").ActiveSelf());
    // The slide-in is still running, so actions are refused and the tabs cannot be pressed; both
    // are allowed again once it ends.
    EXPECT_FALSE(book->AllowAction());
    EXPECT_FALSE(Tab<ContentBook::ToggleCategory>("CategoryTabs/TabFairy")->ToggleInteractable());
    book->Enable();  // ignored while open
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(RunUntil([&] { return book->AllowAction(); }, 3)) << "the slide-in runs at time scale 0";
    EXPECT_LT(Vector3::Distance(At("/ContentBook/Book/CharacterTabs"), tabs), 1e-3f);
    EXPECT_TRUE(Tab<ContentBook::ToggleCategory>("CategoryTabs/TabFairy")->ToggleInteractable());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"SandFiguresitem_1", "SandFiguresitem_2", "SandFiguresitem_3",
                                                  "SandFiguresitem_4", "SandFiguresitem_5"}));
    // Places count from 0, so the second item lies on Point1. The small tolerance allows for float
    // rounding after the tweens.
    EXPECT_LT(Vector3::Distance(At("/ContentBook/Book/Items/SandFiguresitem_2"),
                                At("/ContentBook/Book/Places/Point1")),
              1e-3f);

    book->CloseBook();
    book->CloseBook();  // a second tap must not slide the parts twice
    EXPECT_FALSE(book->AllowAction());
    // Waits for the closing event itself, so the checks below see the state that listeners of
    // OnCloseBook can rely on.
    ASSERT_TRUE(RunUntil([&] { return closed == 1; }, 3));
    EXPECT_FALSE(PauseManager::IsPaused());
    EXPECT_FALSE(book->m_AnimationSettings.Animator->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(Find("/ContentBook/Background").ActiveSelf());
    EXPECT_LT(Vector3::Distance(At("/ContentBook/Book/CharacterTabs"), tabs), 1e-3f);
    EXPECT_LT(Vector3::Distance(At("/ContentBook/Book/CategoryTabs"), categories), 1e-3f);
    EXPECT_LT(Vector3::Distance(At("/ContentBook/Book/CloseButton"), closeButton), 1e-3f);

    // Opened over a game that was already paused: still paused while open, lifted on closing.
    PauseManager::TogglePause();
    ASSERT_TRUE(Open());
    EXPECT_TRUE(PauseManager::IsPaused());
    ASSERT_TRUE(Close());
    EXPECT_FALSE(PauseManager::IsPaused());
    EXPECT_LT(Vector3::Distance(At("/ContentBook/Book/CharacterTabs"), tabs), 1e-3f);
}

TEST_F(BookTest, PagesEndAtTheLastPlaceFilledAndRefusalsPlayNothing) {
    // {items n, places p}: pages 0 .. ceil(n / p) - 1 (one page when empty).
    const struct { int n, p; } cases[] = {{8, 6}, {5, 4}, {4, 4}, {1, 6}, {0, 6}, {7, 3}};
    // A copy, since each case overwrites Points with a shorter list. The case with 4 places is
    // followed by one with 6, which needs the full list again.
    const auto allPoints = book->m_SheetSettings.Points;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << ", p " << c.p);
        // Close returns when the book object is off, so the pause left by the previous case is
        // awaited separately before items are changed.
        ASSERT_TRUE(RunUntil([] { return !PauseManager::IsPaused(); }, 1));
        // Reset the items for each case: all eight back in the category, then keep n.
        for (int i = 1; i <= 8; ++i)
            Item("FatherRunnersticker_" + std::to_string(i))->m_Content = Category::FatherRunner;
        KeepItems(Category::FatherRunner, c.n);
        book->m_SheetSettings.Points.assign(allPoints.begin(), allPoints.begin() + c.p);
        // Set while the book is closed: opening reads the member and picks that member's first
        // category.
        book->m_State.Character = Characters::Dad;
        ASSERT_TRUE(Open());
        ASSERT_EQ(book->m_State.Content, Category::FatherRunner) << "Dad's first category";
        // Rounds up in whole numbers: 8 items on 6 places give 13 / 6 = 2 pages, 4 on 4 give 7 / 4
        // = 1, and 7 on 3 give 9 / 3 = 3. No items would give 0, hence the separate case of one
        // empty page.
        const int pages = c.n == 0 ? 1 : (c.n + c.p - 1) / c.p;
        for (int page = 1; page < pages; ++page) {
            book->ChangePage(true);
            EXPECT_EQ(book->m_SheetSettings.CurrentPage, page);
            // Counted before Settle, while the sound of this turn is still playing.
            EXPECT_EQ(TurnSounds(), 1);
            ASSERT_TRUE(Settle());
        }
        // Lets the sound of the last real turn die away, so that a count of 0 below speaks for the
        // refused turn alone.
        RunFor(0.5f);
        book->ChangePage(true);
        EXPECT_EQ(book->m_SheetSettings.CurrentPage, pages - 1);
        EXPECT_TRUE(book->AllowAction()) << "no turn started";
        EXPECT_EQ(TurnSounds(), 0);
        // What the full pages before leave over: 8 - 6 * 1 = 2, 7 - 3 * 2 = 1, and 4 - 4 * 0 = 4
        // for a single full page.
        const size_t last = static_cast<size_t>(c.n - c.p * (pages - 1));
        ASSERT_EQ(Shown().size(), last);
        if (last > 0) {
            // A later page fills its places from the first one again, not from where the page
            // before stopped.
            EXPECT_LT(Vector3::Distance(book->m_ContentItems[0]->GetTransform().Position(),
                                        book->m_SheetSettings.Points[0]->Position()),
                      1e-3f);
        }
        for (int page = pages - 2; page >= 0; --page) {
            book->ChangePage(false);
            EXPECT_EQ(book->m_SheetSettings.CurrentPage, page);
            ASSERT_TRUE(Settle());
        }
        RunFor(0.5f);
        book->ChangePage(false);
        EXPECT_EQ(book->m_SheetSettings.CurrentPage, 0);
        EXPECT_EQ(TurnSounds(), 0);
        // Enable is ignored while the book is open, so the next case depends on this closing.
        ASSERT_TRUE(Close());
    }
}

TEST_F(BookTest, TabsSwitchCategoriesAndAReopeningShowsTheMembersFirstCategory) {
    ASSERT_TRUE(Open());
    Tab<ContentBook::ToggleCharacter>("CharacterTabs/TabMom")->SetToggleIsOn(true);
    EXPECT_EQ(book->m_State.Character, Characters::Mom);
    EXPECT_EQ(book->m_State.Content, Category::MomPhoto);
    Step();
    // One frame after the switch the state already names the new category, but the turn that shows
    // it is still under way.
    EXPECT_FALSE(book->AllowAction()) << "the fast turn runs";
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(Find("/ContentBook/Book/CategoryTabs/TabFairy").ActiveSelf()) << "Tibby Star's tabs hidden";
    EXPECT_TRUE(Find("/ContentBook/Book/CategoryTabs/TabMomRecipes").ActiveSelf());
    // Photos lay out two to a page.
    EXPECT_EQ(book->m_Position, ContentBook::PageLayout::TwoPicturesBook);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"MotherPhotophoto_1", "MotherPhotophoto_2"}));
    book->ChangePage(true);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"MotherPhotophoto_3", "MotherPhotophoto_4"}));

    Tab<ContentBook::ToggleCategory>("CategoryTabs/TabMomRecipes")->SetToggleIsOn(true);
    EXPECT_EQ(book->m_State.Content, Category::MomRecipes);
    EXPECT_EQ(book->m_SheetSettings.CurrentPage, 0) << "a new category starts on its first page";
    // Switching one category tab on must switch its neighbour off, although the test never touches
    // that one.
    EXPECT_FALSE(Tab<ContentBook::ToggleCategory>("CategoryTabs/TabMomPhoto")->ToggleIsOn());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown().size(), 3u);
    ASSERT_TRUE(Close());

    // Reopening keeps the member but not the category: Mom stays, while the recipes chosen before
    // closing give way to her photos on page 0, and the tabs must follow.
    ASSERT_TRUE(Open());
    EXPECT_EQ(book->m_State.Character, Characters::Mom);
    EXPECT_EQ(book->m_State.Content, Category::MomPhoto);
    EXPECT_EQ(book->m_SheetSettings.CurrentPage, 0);
    EXPECT_TRUE(Tab<ContentBook::ToggleCategory>("CategoryTabs/TabMomPhoto")->ToggleIsOn());
    EXPECT_FALSE(Tab<ContentBook::ToggleCategory>("CategoryTabs/TabMomRecipes")->ToggleIsOn());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"MotherPhotophoto_1", "MotherPhotophoto_2"}));
}

TEST_F(BookTest, ATabSwitchedWhileActionsAreForbiddenOnlyRisesAndScalesUpWhilePaused) {
    // Enable without the wait of Open leaves the book in its slide-in, when actions are forbidden.
    // The tab may then change its look, but the category must stay as it was.
    book->Enable();
    auto fairy = Tab<ContentBook::ToggleCategory>("CategoryTabs/TabFairy");
    const int order = fairy->m_Canvas->SortingOrder();
    fairy->SetToggleIsOn(true);
    EXPECT_EQ(fairy->m_Canvas->SortingOrder(), order + 1);
    EXPECT_EQ(book->m_State.Content, Category::SandFigures);
    // Long enough for the tween to reach its end value of 1.2, and later to return to 1.
    RunFor(0.3f);
    EXPECT_NEAR(fairy->GetTransform().LocalScale().x, 1.2f, 1e-3f) << "its tween ran at time scale 0";
    fairy->SetToggleIsOn(false);
    EXPECT_EQ(fairy->m_Canvas->SortingOrder(), order);
    RunFor(0.3f);
    EXPECT_NEAR(fairy->GetTransform().LocalScale().x, 1, 1e-3f);
}

TEST_F(BookTest, LockedItemsAreSilhouettesAndAKeyUnlockedMeanwhileShowsInColour) {
    book->m_State.Character = Characters::Dad;
    ASSERT_TRUE(Open());
    auto colour = [&](const std::string& key) { return Item(key)->m_Graphic.at(0)->Color(); };
    EXPECT_EQ(colour("FatherRunnersticker_1"), (engine::Color{0, 0, 0, 1}));
    ASSERT_TRUE(Close());
    // Unlocked while the book is closed, so the colour has to be worked out anew at each opening.
    // The key comes from the item, as its object name differs from its stored name.
    Book::UnlockContent(Item("FatherRunnersticker_1")->SaveKey());
    ASSERT_TRUE(Open());
    EXPECT_EQ(colour("FatherRunnersticker_1"), (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(colour("FatherRunnersticker_2"), (engine::Color{0, 0, 0, 1}));
}

TEST_F(BookTest, APhotoShowsItsStoredPictureAndABrokenRecordKeepsTheScenesImage) {
    auto image = [&](const std::string& key) {
        return Find("/ContentBook/Book/Items/" + key).GetComponent<engine::ui::Image>();
    };
    // The width of 4 serves as the mark by which the stored picture is recognised later.
    engine::Texture2D picture(4, 3);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) picture.SetPixel(x, y, {1, 0, 0, 1});
    // Photos are stored under their item's key: the scene's, the landscape's and the spot's name.
    auto key = [&](const std::string& item) { return Item(item)->SaveKey(); };
    ScreenshotImage(engine::base64::Encode(picture.EncodeToPNG())).JSONWrite(key("MotherPhotophoto_1"));
    // Valid base64 around bytes that are no picture, so the decoding of the image fails and not
    // that of the text.
    ScreenshotImage(engine::base64::Encode(std::string_view("not a picture")))
        .JSONWrite(key("MotherPhotophoto_2"));
    // All three are unlocked, so a missing override below comes from the record and not from the
    // lock.
    for (const char* item : {"MotherPhotophoto_1", "MotherPhotophoto_2", "MotherPhotophoto_3"})
        Book::UnlockContent(key(item));
    book->m_State.Character = Characters::Mom;
    ASSERT_TRUE(Open());
    ASSERT_TRUE(image("MotherPhotophoto_1")->OverrideSprite());
    EXPECT_EQ(image("MotherPhotophoto_1")->OverrideSprite()->GetRect().width, 4);
    EXPECT_FALSE(image("MotherPhotophoto_2")->OverrideSprite()) << "undecodable";
    EXPECT_EQ(image("MotherPhotophoto_2")->Sprite()->Name(), "photo_2");
    // Two photos fit on a page, so the third is reached only after a turn.
    book->ChangePage(true);
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(image("MotherPhotophoto_3")->OverrideSprite()) << "unlocked, but no picture stored";
}

TEST_F(BookTest, DisablingTheBookWhileOpenLiftsThePause) {
    ASSERT_TRUE(Open());
    // Skips CloseBook and its animation: a book disabled from outside must not leave the game
    // frozen.
    book->SetEnabled(false);
    EXPECT_FALSE(PauseManager::IsPaused());
}

// What a sticker dream collects is what the book shows: each sticker of a
// dream's pool unlocks a book item, kept under the scene's and the sticker's name.
TEST_F(BookTest, EveryStickerADreamGivesHasItsItemInTheBook) {
    // Keys are copied as strings while the menu is loaded, since the scenes loaded below replace
    // the items they came from.
    std::set<std::string> keys;
    for (auto& item : Find("/ContentBook/Book/Items").GetComponentsInChildren<ContentBook::ContentItem>(true))
        keys.insert(item->SaveKey());
    for (const std::string scene : {"Fairy", "FatherRunner", "JumperSurprise", "TapMine"}) {
        engine::SceneManager::LoadScene(scene);
        StepFrames(2);
        auto pool = engine::FindObjectOfType<FairyStickersPool>();
        ASSERT_TRUE(pool) << scene;
        // The key joins scene and sticker name without a separator, as in "Fairy" +
        // "sticker_storm_cloud".
        for (auto& sticker : pool->m_Stickers)
            EXPECT_TRUE(keys.count(scene + sticker->Name())) << scene << " gives " << sticker->Name();
    }
    // The fairy's boss drops its own sticker, outside the pool.
    EXPECT_TRUE(keys.count("Fairysticker_storm_cloud"));
}

// Finds other than stickers unlock the book under keys made of the scene's
// name and the find's own: each of them has its item too.
TEST_F(BookTest, EveryFindADreamUnlocksHasItsItemInTheBook) {
    std::set<std::string> keys;
    for (auto& item : Find("/ContentBook/Book/Items").GetComponentsInChildren<ContentBook::ContentItem>(true))
        keys.insert(item->SaveKey());
    std::vector<std::string> finds;
    engine::SceneManager::LoadScene("DadBinoculars");
    StepFrames(2);
    for (auto& target : engine::FindObjectsOfType<Dreams::Dad::Target>(true)) finds.push_back("DadBinoculars" + target->Key());
    engine::SceneManager::LoadScene("MotherPhoto");
    StepFrames(2);
    // A photo's key has three parts: scene, location and photo. Empty entries in a location's list
    // are passed over.
    for (auto& location : engine::FindObjectsOfType<Location>(true))
        for (auto& photo : location->PhotosInLocation())
            if (photo) finds.push_back("MotherPhoto" + location->Key() + photo->Key());
    engine::SceneManager::LoadScene("TibbySandFigures");
    StepFrames(2);
    // A figure's key is used as it is, with no scene name put before it.
    for (auto& figure : engine::FindObjectsOfType<Dreams::TibbyStar::SandFigure>(true)) finds.push_back(figure->Key());
    // Fruit kinds come from the enum's names, so no scene is loaded for them and a new kind is
    // checked without a change here.
    for (const auto& kind : engine::EnumInfo<Dreams::GrandMa::Fruit::FruitType>::Names())
        finds.push_back("GrandMaCollectFruits" + std::string(kind));
    // At least 34 finds must have been gathered; otherwise a search that found nothing would let
    // the loop below pass without checking anything.
    EXPECT_GE(finds.size(), 12u + 12u + 5u + 5u);
    for (const auto& find : finds) EXPECT_TRUE(keys.count(find)) << find;
}

}  // namespace
