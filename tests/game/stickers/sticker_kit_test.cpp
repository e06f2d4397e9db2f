// The sticker kit on the fake clock: drops and their flight, the pool, the
// row of collected stickers, and the book that takes them at a dream's end.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/instantiate.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/assets.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "game/dreams/stickers/fairy_book.h"
#include "game/dreams/stickers/fairy_sticker.h"
#include "game/dreams/stickers/sticker_row.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "tests/game/tutorials/kit_fixture.h"
#include "engine/runtime/runtime.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

// Builds small sticker scenes in code and checks the path of a sticker: an obstacle drops it, it
// takes a picture from the pool if it has none, flies, and raises an event on landing. The
// pictures then fill a row, whose cells fly into the book, which saves them and calls back to show
// the score. The fixture collects the landing events in a list shared with the tests. Helpers fill
// in components while their objects are inactive, and Row must run before Book because it creates
// the canvas. The last test runs the same path on the shipped kit.
class StickerKitTest : public test::KitTest {
protected:
    void Configure(engine::RuntimeOptions& o) override {
        KitTest::Configure(o);
        // The recursive copy creates the Stickers folder but not its parents, so Resources must
        // already exist under the root; the base Configure therefore goes first.
        std::filesystem::copy(engine::DefaultDataRoot() / "Resources/Stickers",
                              root / "Resources/Stickers", std::filesystem::copy_options::recursive);
    }
    void SetUp() override {
        // Set before the base SetUp so that the bell is known when the runtime starts.
        clips = {{"score bell", 0.5f}};
        KitTest::SetUp();
        StartIn([](engine::Scene&) {
            Ref<SceneObject> cam = SceneObject::Create("Main Camera");
            cam->SetTag("MainCamera");
            cam->GetTransform().SetPosition({0, 0, -10});
            auto c = cam->AddComponent<engine::Camera>();
            c->SetOrthographic(true);
            c->SetOrthographicSize(5);
        });
        // Registered with the fixture as owner, the same key TearDown uses to remove it.
        EventAggregator::AddListener<EventsContainer::OnStickerDropped>(
            this, [this](const EventsContainer::OnStickerDropped& e) { landed.push_back(e.Value); });
    }
    void TearDown() override {
        // Removed before the base tears down, since the listener writes into this fixture's list.
        EventAggregator::RemoveListener<EventsContainer::OnStickerDropped>(this);
        KitTest::TearDown();
    }

    static Ref<engine::Sprite> Picture(const std::string& name) {
        return engine::Sprite::CreatePlaceholder(name);
    }

    // An obstacle holding an inactive sticker, with or without a preset picture.
    static Ref<FairySticker> Dropper(Vector3 at, Ref<engine::Sprite> preset = {}) {
        Ref<SceneObject> obstacle = SceneObject::Create("Obstacle");
        obstacle->GetTransform().SetPosition(at);
        Ref<SceneObject> sticker = SceneObject::Create("Sticker");
        sticker->SetActive(false);
        // False keeps the local position, so the sticker sits exactly on its obstacle instead of
        // staying at the world origin.
        sticker->GetTransform().SetParent(&obstacle->GetTransform(), false);
        auto renderer = sticker->AddComponent<engine::SpriteRenderer>();
        renderer->SetSprite(preset);
        // A low starting order, so that the change to 50 during the flight can be seen.
        renderer->SetSortingOrder(3);
        auto s = sticker->AddComponent<FairySticker>();
        s->m_Sprite = renderer;
        return s;
    }

    static Ref<FairyStickersPool> Pool(std::vector<Ref<engine::Sprite>> pictures) {
        Ref<SceneObject> o = SceneObject::Create("Pool");
        o->SetActive(false);
        auto pool = o->AddComponent<FairyStickersPool>();
        pool->m_Stickers = std::move(pictures);
        o->SetActive(true);
        return pool;
    }

    // A canvas holding a 300-wide row with 100-wide cells and its hidden template.
    Ref<FlexibleImageContainer> Row() {
        canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::ui::Canvas>();
        Ref<SceneObject> row = SceneObject::Create("Row");
        row->SetActive(false);
        row->GetTransform().SetParent(&canvas->GetTransform(), false);
        auto rect = row->AddComponent<engine::RectTransform>();
        rect->SetAnchorMin({0.5f, 0.5f});
        rect->SetAnchorMax({0.5f, 0.5f});
        rect->SetSizeDelta({300, 100});
        auto grid = row->AddComponent<engine::ui::GridLayout>();
        grid->SetSpacing({5, 0});
        Ref<SceneObject> cell = SceneObject::Create("Cell");
        cell->SetActive(false);
        cell->GetTransform().SetParent(&row->GetTransform(), false);
        cell->AddComponent<engine::RectTransform>();
        auto image = cell->AddComponent<engine::ui::Image>();
        auto container = row->AddComponent<FlexibleImageContainer>();
        // The hidden cell is listed as an image from the start, yet the row must still count as
        // empty until a picture is added.
        container->m_Images = {image};
        container->m_Grid = grid;
        row->SetActive(true);
        return container;
    }

    // Builds a book that rests 800 below its open position. It hangs on the canvas made by Row, so
    // calling it first would use a null reference.
    Ref<FairyBook> Book() {
        Ref<SceneObject> o = SceneObject::Create("StickerBook");
        o->SetActive(false);
        o->GetTransform().SetParent(&canvas->GetTransform(), false);
        auto rect = o->AddComponent<engine::RectTransform>();
        rect->SetAnchoredPosition({0, -800});
        Ref<SceneObject> target = SceneObject::Create("Target");
        target->GetTransform().SetParent(&o->GetTransform(), false);
        // Off the book's centre, so that cells landing on the target can be told from cells
        // landing on the book itself.
        target->GetTransform().SetLocalPosition({40, 10, 0});
        auto book = o->AddComponent<FairyBook>();
        book->m_Transform = engine::Ref<engine::RectTransform>(rect);
        book->m_ActivePosition = {0, 0};
        book->m_TargetForStickers = engine::Ref<engine::Transform>(&target->GetTransform());
        o->SetActive(true);
        return book;
    }

    static float Dist(Vector3 a, Vector3 b) { return Vector3::Distance(a, b); }

    std::vector<Ref<FairySticker>> landed;
    Ref<SceneObject> canvas;
};

TEST_F(StickerKitTest, ADropFliesDetachedOnTopAndLandsOnceAfterOneAndAHalfSeconds) {
    auto sticker = Dropper({1, 1, 0}, Picture("boss_star"));
    // Taken before the drop, because afterwards the sticker no longer has a parent to ask.
    engine::SceneObject& obstacle = sticker->GetTransform().Parent()->GetSceneObject();
    sticker->DropSticker();
    obstacle.SetActive(false);  // the defused obstacle hides at once
    EXPECT_EQ(Playing("score bell"), 1);
    // The sticker stays visible though its obstacle is now inactive, which works only because the
    // drop detached it.
    EXPECT_TRUE(sticker->GetSceneObject().ActiveInHierarchy());
    EXPECT_EQ(sticker->GetTransform().Parent(), nullptr);
    EXPECT_EQ(sticker->m_Sprite->SortingOrder(), 50);
    // The two waits, 1.4 s and 1.6 s in total, enclose the landing at 1.5 s.
    RunFor(1.4f);
    EXPECT_TRUE(landed.empty());
    RunFor(0.2f);
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_EQ(landed[0].Get(), sticker.Get());
    // Dropped at (1, 1), it comes to rest at (3, 0.5).
    EXPECT_LT(Dist(sticker->GetTransform().Position(), {3, 0.5f, 0}), 0.01f);

    // Hit again, or back from a pool: the detached sticker stays where it landed.
    sticker->DropSticker();
    RunFor(2);
    // A second drop raises no new landing event, so one sticker can't be collected twice.
    EXPECT_EQ(landed.size(), 1u);
    EXPECT_LT(Dist(sticker->GetTransform().Position(), {3, 0.5f, 0}), 0.01f);
}

TEST_F(StickerKitTest, ThePoolGivesEachPictureOnceThenStickersStayInside) {
    Pool({Picture("sun"), Picture("moon")});
    // Three stickers without a picture of their own share two pictures, so the last to drop goes
    // without.
    std::vector<Ref<FairySticker>> stickers = {Dropper({0, 0, 0}), Dropper({1, 0, 0}), Dropper({2, 0, 0})};
    for (auto& s : stickers) s->DropSticker();
    RunFor(2);
    ASSERT_EQ(landed.size(), 2u);
    std::set<std::string> names = {landed[0]->Sticker()->Name(), landed[1]->Sticker()->Name()};
    // Compared as a set, since the order in which the pool hands out pictures isn't part of the
    // rule.
    EXPECT_EQ(names, (std::set<std::string>{"sun", "moon"}));
    EXPECT_FALSE(stickers[2]->Sticker());
    EXPECT_FALSE(stickers[2]->GetSceneObject().ActiveSelf());
    // With no picture left the sticker isn't detached either; it stays hidden inside its obstacle.
    EXPECT_NE(stickers[2]->GetTransform().Parent(), nullptr);
}

TEST_F(StickerKitTest, AMissingOrDestroyedPoolCountsAsEmpty) {
    auto first = Dropper({0, 0, 0});
    EXPECT_NO_THROW(first->DropSticker());
    auto pool = Pool({Picture("sun")});
    engine::Destroy(pool->GetSceneObject());
    // Lets the destruction take effect before the next drop asks for a pool.
    Step();
    auto second = Dropper({0, 0, 0});
    EXPECT_NO_THROW(second->DropSticker());
    RunFor(2);
    EXPECT_TRUE(landed.empty());
    // A drop without a picture is silent as well: no bell and no landing event.
    EXPECT_EQ(Playing("score bell"), 0);
}

TEST_F(StickerKitTest, TheRowFillsItsTemplateFirstThenOverlapsCopiesToKeepItsWidth) {
    auto row = Row();
    EXPECT_TRUE(row->IsEmpty());
    // {cells after the add, spacing x}: 300 wide, 100 per cell, 5 apart until they no longer fit.
    const struct {
        size_t cells;
        float spacing;
    } steps[] = {{1, 5}, {2, 5}, {3, 5}, {4, -100.0f / 3}, {5, -50}};
    int i = 0;
    for (const auto& s : steps) {
        // The name uses the number before the increment, which is why the check below looks for i
        // - 1.
        row->AddImage(Picture("s" + std::to_string(i++)));
        EXPECT_FALSE(row->IsEmpty());
        ASSERT_EQ(row->Images().size(), s.cells);
        // Spacing changes once the cells alone are wider than the row. Three cells make exactly
        // 300 and keep 5; four need (300 - 400) / 3 = -33.3 and five (300 - 500) / 4 = -50, which
        // brings the total back to 300.
        EXPECT_NEAR(row->m_Grid->Spacing().x, s.spacing, 1e-3f) << s.cells;
        EXPECT_EQ(row->Images().back()->Sprite()->Name(), "s" + std::to_string(i - 1));
        EXPECT_TRUE(row->Images().back()->GetSceneObject().ActiveInHierarchy());
    }
    EXPECT_EQ(row->Images().front()->Sprite()->Name(), "s0") << "the template took the first sticker";
}

TEST_F(StickerKitTest, CollectedCellsFlyIntoTheBookATenthOfASecondApart) {
    auto row = Row();
    for (const char* name : {"a", "b", "c"}) row->AddImage(Picture(name));
    auto book = Book();
    // One frame lets the grid place its cells before their starting points are recorded.
    Step();
    std::vector<Vector3> start;
    for (auto& cell : row->Images()) start.push_back(cell->GetTransform().Position());
    const Vector3 target = book->m_TargetForStickers->Position();

    book->GetImages(row->Images());
    // The cells change parent together at the call, even those whose flight starts later. Their
    // world positions must survive that, or the checks for cells that haven't moved would fail.
    for (auto& cell : row->Images()) EXPECT_EQ(cell->GetTransform().Parent(), book->m_Transform.Get());
    auto moved = [&](size_t i) {
        return Dist(row->Images()[i]->GetTransform().Position(), start[i]) > 1e-3f;
    };
    // The flights start at 0, 0.1 and 0.2 s. The checks at 0.05, 0.15 and 0.25 s fall between the
    // starts, so one more cell is moving each time.
    RunFor(0.05f);
    EXPECT_TRUE(moved(0));
    EXPECT_FALSE(moved(1));
    RunFor(0.1f);
    EXPECT_TRUE(moved(1));
    EXPECT_FALSE(moved(2));
    RunFor(0.1f);
    EXPECT_TRUE(moved(2));
    RunFor(1);
    for (auto& cell : row->Images()) EXPECT_LT(Dist(cell->GetTransform().Position(), target), 0.01f);
}

TEST_F(StickerKitTest, TheEndUnlocksAndSavesEachStickerThenShowsTheScoreSixSecondsLater) {
    auto row = Row();
    row->AddImage(Picture("star"));
    row->AddImage(Picture("moon"));
    auto book = Book();
    Step();
    int shown = 0;
    // The callback stands for showing the score; counting its calls also reveals a repeated one.
    book->PlayStickerEnd(*row, [&] { ++shown; });
    RunFor(1.05f);
    EXPECT_NEAR(book->m_Transform->AnchoredPosition().y, 0, 1e-3f) << "open after its 1 s slide";
    RunFor(0.9f);
    // At 1.95 s nothing has been unlocked yet; by 2.15 s both pictures are in the saved data. The
    // key is ContentBookRoom followed by the picture's name.
    EXPECT_FALSE(store->HasKey("ContentBookRoomstar"));
    RunFor(0.2f);
    EXPECT_EQ(store->Saved().count("ContentBookRoomstar"), 1u);
    EXPECT_EQ(store->Saved().count("ContentBookRoommoon"), 1u);
    EXPECT_EQ(store->GetInt("ContentBookRoommoon"), 1);
    // Brings the total to 5.85 s, just short of the score. The next 0.2 s crosses the 6 s mark, by
    // which time the book has also slid home.
    RunFor(3.7f);
    EXPECT_EQ(shown, 0);
    RunFor(0.2f);
    EXPECT_EQ(shown, 1);
    EXPECT_NEAR(book->m_Transform->AnchoredPosition().y, -800, 1e-3f) << "closed and slid home";
    RunFor(2);
    EXPECT_EQ(shown, 1);
}

TEST_F(StickerKitTest, AnEmptyRowShowsTheScoreAtOnce) {
    auto row = Row();
    auto book = Book();
    int shown = 0;
    book->PlayStickerEnd(*row, [&] { ++shown; });
    // Checked without advancing the clock: with nothing to collect, the callback runs inside the
    // call itself.
    EXPECT_EQ(shown, 1);
    RunFor(7);
    EXPECT_EQ(shown, 1);
    // The book hasn't left its resting place, as there was nothing to put into it.
    EXPECT_NEAR(book->m_Transform->AnchoredPosition().y, -800, 1e-3f);
}

TEST_F(StickerKitTest, AClosingBookFliesIntoTheContentBookButtonAndHides) {
    // The row stays empty here; it is built for the canvas that the book and the button hang on.
    auto row = Row();
    auto book = Book();
    Ref<SceneObject> animated = SceneObject::Create("Pages");
    animated->GetTransform().SetParent(book->m_Transform.Get(), false);
    book->m_ContentBook = animated->AddComponent<engine::anim::Animator>();
    Ref<SceneObject> button = SceneObject::Create("BookButton");
    button->SetActive(false);
    button->GetTransform().SetParent(&canvas->GetTransform(), false);
    auto buttonRect = button->AddComponent<engine::RectTransform>();
    buttonRect->SetAnchoredPosition({500, 300});
    // Having a button changes how the book closes: it shrinks into the button instead of sliding
    // back down as in the tests without one.
    book->m_ContentBookButton = engine::Ref<engine::RectTransform>(buttonRect);

    book->Open();
    RunFor(1.1f);
    book->Close();
    RunFor(1.0f);
    // The button starts inactive and must be switched on by the close, before the book reaches it.
    EXPECT_TRUE(button->ActiveSelf());
    RunFor(0.55f);
    EXPECT_FALSE(animated->ActiveSelf());
    EXPECT_NEAR(book->m_Transform->LocalScale().x, 0, 1e-3f);
    EXPECT_NEAR(book->m_Transform->AnchoredPosition().x, 500, 1e-3f);
    // The book ends 20 below the button's centre, at 280 for a button at 300.
    EXPECT_NEAR(book->m_Transform->AnchoredPosition().y, 280, 1e-3f);
    RunFor(0.3f);
    EXPECT_NEAR(buttonRect->LocalScale().x, 1, 0.05f) << "the button popped up";
    RunFor(1.5f);
    // The button shows briefly and shrinks away again; by 3.35 s after the close its scale is back
    // to 0.
    EXPECT_NEAR(buttonRect->LocalScale().x, 0, 1e-3f);
}

TEST_F(StickerKitTest, TheShippedKitCollectsLandedStickersAndFliesThemIntoItsBook) {
    auto tpl = engine::Resources::Load<engine::Template>("Stickers/StickerKit");
    ASSERT_TRUE(tpl);
    Ref<SceneObject> kit = engine::Instantiate(*tpl);
    // True includes inactive children, so the parts are found even if the kit keeps them hidden.
    auto row = kit->GetComponentInChildren<FlexibleImageContainer>(true);
    auto book = kit->GetComponentInChildren<FairyBook>(true);
    ASSERT_TRUE(row && book);
    Pool({Picture("sun"), Picture("moon")});
    // What a dream does with each landing.
    EventAggregator::AddListener<EventsContainer::OnStickerDropped>(
        row.Get(), [row](const EventsContainer::OnStickerDropped& e) { row->AddImage(e.Value->Sticker()); });
    // Three drops for two pictures: the third raises no landing event and so adds no cell to the
    // row.
    for (float x : {0.0f, 1.0f, 2.0f}) Dropper({x, 0, 0})->DropSticker();
    RunFor(1.6f);
    // The listener holds a reference to the row, so it is removed as soon as the landings are
    // over.
    EventAggregator::RemoveListener<EventsContainer::OnStickerDropped>(row.Get());
    ASSERT_EQ(row->Images().size(), 2u) << "two pictures in the pool";
    int shown = 0;
    book->PlayStickerEnd(*row, [&] { ++shown; });
    RunFor(1.1f);
    EXPECT_NEAR(book->m_Transform->AnchoredPosition().y, 0, 1e-3f);
    RunFor(2);
    EXPECT_EQ(row->Images()[0]->GetTransform().Parent(), book->m_Transform.Get());
    EXPECT_EQ(store->GetInt("ContentBookRoomsun"), 1);
    EXPECT_EQ(store->GetInt("ContentBookRoommoon"), 1);
    RunFor(3);
    EXPECT_EQ(shown, 1);
    // The shipped book rests at -1000, unlike the -800 of the one built by the fixture.
    EXPECT_NEAR(book->m_Transform->AnchoredPosition().y, -1000, 1e-3f);
}

}  // namespace
