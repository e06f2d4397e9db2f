// The fixture room played to its end by scripted taps and a drag: a member
// from its template, two tappable toys, a teddy for the toy box and a
// two-step chain; then its wallet and skin are read by a new run.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/scene_file.h"
#include "engine/render/camera.h"
#include "engine/render/screenshot.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "framework/scenes/scene_loader_base.h"
#include "game/frame/characters.h"
#include "game/frame/data_manager.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/frame/fsm.h"
#include "game/frame/items.h"
#include "game/frame/layer_controller.h"
#include "game/frame/mission_base.h"
#include "game/frame/mission_controller.h"
#include "tests/support/engine_test.h"
#include "tests/support/fake_store.h"
#include "tests/support/input.h"
#include "tests/support/scene_builder.h"

namespace test {

using Game::Scripts::DataManager::DataManager;

// Tap every listed toy once; the member walks to each toy tapped.
class TapItemsStep : public MissionBase {
public:
    // Entries must be distinct and non-null. The step ends when the number of different toys
    // tapped reaches this list's size, so a repeated or empty entry would keep that count out of
    // reach.
    std::vector<engine::Ref<ActionItemBase>> m_Items;
    int m_Coins = 0;

    void Fields(engine::FieldVisitor& v) override {
        v("m_Items", m_Items);
        v("m_Coins", m_Coins);
    }
    void Mission() override {
        for (auto& item : m_Items)
            if (item) item->SetClick(true);
    }

protected:
    // The base class is enabled first. The listener is stored under this object's pointer, and
    // OnDisable passes the same pointer to take it off again.
    void OnEnable() override {
        MissionBase::OnEnable();
        EventAggregator::AddListener<EventsContainer::OnItemClick<ActionItemBase>>(
            this, [this](const EventsContainer::OnItemClick<ActionItemBase>& e) { OnTap(e.Value); });
    }
    void OnDisable() override { EventAggregator::RemoveListener<EventsContainer::OnItemClick<ActionItemBase>>(this); }

private:
    // The event is raised per item type, not per step, so taps on toys of other steps arrive here
    // too and are dropped by the search. A listed toy is recorded, the member is sent towards it,
    // and the last missing toy pays the coins and ends the step.
    void OnTap(const engine::Ref<ActionItemBase>& item) {
        if (std::find(m_Items.begin(), m_Items.end(), item) == m_Items.end()) return;
        m_Tapped.insert(item.Get());
        if (auto& tibby = Characters::TibbyStar::instance) {
            const engine::Vector3 p = item->GetTransform().Position();
            // She stops one unit to the left of the toy and keeps her own height: a toy at x = 2
            // gives a target x of 1. If no member is in the scene, the tap still counts.
            tibby->SetMoveSpeed(3).SetTarget(engine::Vector2{p.x - 1, tibby->GetTransform().Position().y}).Play();
        }
        // With two toys, Ball twice leaves the set at 1 and returns here; Book makes it 2 and goes
        // on.
        if (m_Tapped.size() < m_Items.size()) return;
        DataManager::AddCoins(m_Coins);
        End();
    }
    // Raw pointers serve only as identities and are never followed, so the set does not keep the
    // toys alive.
    std::set<const ActionItemBase*> m_Tapped;
};

// Put the item into the zone; a drop elsewhere sends it back.
class DropStep : public MissionBase {
public:
    engine::Ref<DragItemBase> m_Item;
    engine::Ref<engine::SceneObject> m_Zone;
    // Largest distance from item to zone, in world units on x and y, that still counts as a hit. A
    // drop at exactly this distance is accepted, because only a greater one is refused.
    float m_Reach = 1.2f;
    int m_Coins = 0;
    DailyReward::Enums::Skins m_Skin = DailyReward::Enums::Skins::None;

    void Fields(engine::FieldVisitor& v) override {
        v("m_Item", m_Item);
        v("m_Zone", m_Zone);
        v("m_Reach", m_Reach);
        v("m_Coins", m_Coins);
        v("m_Skin", m_Skin);
    }
    // The start is stored before dragging is allowed, since Dropped needs an untouched position to
    // send the item back to. Both m_Item and m_Zone must be set by the time this step runs.
    void Mission() override {
        m_Start = m_Item->GetTransform().Position();
        m_Item->m_CanDrag = true;
        m_Item->Events.OnEndDrag.AddListener(m_OnDrop);
    }

protected:
    // The item may already be gone when the step is disabled, for example while a scene closes,
    // hence the check.
    void OnDisable() override {
        if (m_Item) m_Item->Events.OnEndDrag.RemoveListener(m_OnDrop);
    }

private:
    // Runs at the end of each drag. A miss restores the start and leaves the listener and dragging
    // on, so the player can try again. A hit locks the item, places it, pays the rewards and only
    // then ends the step, so that whatever follows End already finds the skin and coins granted.
    void Dropped() {
        engine::Transform& item = m_Item->GetTransform();
        const engine::Vector3 zone = m_Zone->GetTransform().Position();
        if (engine::Vector2::Distance({item.Position().x, item.Position().y}, {zone.x, zone.y}) > m_Reach) {
            item.SetPosition(m_Start);
            return;
        }
        m_Item->m_CanDrag = false;
        // The item rests 0.3 above the zone's centre and keeps its own z, because only its place
        // on the plane should change.
        item.SetPosition({zone.x, zone.y + 0.3f, item.Position().z});
        // One order below the zone, so the box is drawn over the teddy and it seems to lie inside.
        LayerController::SetOrderInLayer(m_Item->GetSceneObject(), LayerController::GetOrderInLayer(*m_Zone) - 1);
        DataManager::UnlockSkin(m_Skin);
        DataManager::AddCoins(m_Coins);
        End();
    }
    // Kept as a member so that adding and removing the listener name the same action. It captures
    // this, so it must not stay registered after the step is destroyed.
    engine::Action<> m_OnDrop{[this] { Dropped(); }};
    engine::Vector3 m_Start{};
};

ENGINE_COMPONENT(TapItemsStep, "test::TapItemsStep");
ENGINE_COMPONENT(DropStep, "test::DropStep");

}  // namespace test

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using Game::Scripts::DataManager::DataManager;

const std::string kRoom = std::string(TIBBY_TEST_FIXTURES) + "/scenes/FrameRoom.scene.json";

class FrameRoomTest : public test::EngineTest {
protected:
    // The options are copied last, once the build list and the store are in them. The test later
    // builds a second runtime from this copy, and both runs then share one store.
    void Configure(engine::RuntimeOptions& o) override {
        o.buildList = std::vector<std::string>{"FrameRoom", "MainMenu"};
        o.store = store;
        options = o;
    }
    // Scenes are registered before Start, which needs their loaders. MainMenu is empty because
    // only its becoming active matters. A failed ASSERT here leaves this helper alone, not the
    // test that called it.
    void Open() {
        engine::SceneRegistry::Register("FrameRoom", [](engine::Scene& s) { engine::data::LoadSceneFile(kRoom, s); });
        engine::SceneRegistry::Register("MainMenu", [](engine::Scene&) {});
        runtime().Start();
        ASSERT_TRUE(RunUntil([] { return MissionController::Instance && MissionController::Instance->HasStarted(); }, 10));
        Step();
    }
    // Throws instead of returning null, so a name missing from the room ends the test with that
    // name in the message and callers can use the reference at once.
    static SceneObject& Find(const std::string& name) {
        auto* o = test::SceneBuilder::Find(engine::SceneManager::ActiveScene(), "/" + name);
        if (!o) throw std::runtime_error("no object " + name);
        return *o;
    }
    // Worked out afresh at each call, so it follows an object that has moved since the last one.
    Vector2 ScreenOf(const std::string& name) {
        return Vector2(engine::Camera::Main()->WorldToScreenPoint(Find(name).GetTransform().Position()));
    }
    // The extra frames let the tap travel through input, item and event listeners before the
    // caller checks the result.
    void Tap(const std::string& name) {
        test::Input::Tap(ScreenOf(name));
        StepFrames(3);
    }
    // Nine points make the path: a press on the first, then eight equal moves, with a frame after
    // each so the drag is seen as motion. From x = 100 to 180 it goes 100, 110, 120 and so on to
    // 180. The release comes at the last point.
    void DragTo(const std::string& item, Vector2 to) {
        const Vector2 from = ScreenOf(item);
        std::vector<Vector2> path;
        for (int i = 0; i <= 8; ++i) path.push_back(from + (to - from) * (i / 8.0f));
        for (auto& p : path) {
            // Compared by address, not by value, so just one press is sent even when the start and
            // the target are the same point.
            if (&p == &path.front())
                test::Input::Press(p);
            else
                test::Input::MoveTo(p);
            Step();
        }
        test::Input::Release(path.back());
        StepFrames(2);
    }
    // Counts log lines equal to the whole text, not merely containing it, so the test can demand
    // that a message came exactly once or not at all.
    int ChainLine(const std::string& text) {
        int n = 0;
        for (auto& l : log().Lines()) n += l == text;
        return n;
    }

    std::shared_ptr<test::FakeStore> store = std::make_shared<test::FakeStore>();
    engine::RuntimeOptions options;
};

TEST_F(FrameRoomTest, PlaysToItsEndAndItsSaveDataSurvivesANewRun) {
    Open();
    auto& tibby = Characters::TibbyStar::instance;
    ASSERT_TRUE(tibby);
    EXPECT_EQ(tibby->GetSceneObject().Name(), "TibbyStar");
    EXPECT_EQ(tibby->GetTransform().Position(), (Vector3{-5, -1.8f, 0}));
    EXPECT_EQ(MissionController::Instance->CurrentIndex(), 0);

    // The teddy cannot be dragged before its step.
    DragTo("Teddy", ScreenOf("ToyBox"));
    // Exact equality is meant: the fixture's position must come through the attempted drag
    // unchanged.
    EXPECT_EQ(Find("Teddy").GetTransform().Position(), (Vector3{3.5f, -3, 0}));

    Tap("Ball");
    Tap("Ball");
    EXPECT_EQ(MissionController::Instance->CurrentIndex(), 0) << "the same toy twice is one toy";
    EXPECT_TRUE(tibby->IsMove);
    Tap("Book");
    // The log text is Russian for "Mission with index 0 is completed" and must match letter for
    // letter. The later one says "All missions are completed".
    EXPECT_EQ(ChainLine("Миссия с индексом 0 завершена."), 1);
    EXPECT_EQ(DataManager::Coins(), 2);
    ASSERT_TRUE(RunUntil([&] { return !tibby->IsPlay; }, 5)) << "she walks to the book";
    EXPECT_EQ(tibby->StateViewer->GetState<Enums::TibbyState>(), Enums::TibbyState::Idle);

    // A drop short of the box sends the teddy back; into the box ends the chain.
    DragTo("Teddy", ScreenOf("Ball"));
    // The ball lies farther from the box than m_Reach, so Dropped puts back the very position
    // stored in Mission.
    EXPECT_EQ(Find("Teddy").GetTransform().Position(), (Vector3{3.5f, -3, 0}));
    EXPECT_EQ(ChainLine("Все миссии завершены."), 0);
    DragTo("Teddy", ScreenOf("ToyBox"));
    EXPECT_EQ(ChainLine("Все миссии завершены."), 1);
    // The first step's 2 coins plus 3 from the drop.
    EXPECT_EQ(DataManager::Coins(), 5);
    EXPECT_LT(LayerController::GetOrderInLayer(Find("Teddy")), LayerController::GetOrderInLayer(Find("ToyBox")));
    // The loading flag is also false before a load begins, so the scene name is needed as well to
    // prove that the change took place.
    ASSERT_TRUE(RunUntil(
        [] {
            return !Zell::SceneManagement::SceneLoaderBase::IsLoadingLevel() &&
                   engine::SceneManager::ActiveScene().Name() == "MainMenu";
        },
        10));

    // A kill drops only what was never saved; the next run reads the rest.
    store->Crash();
    DestroyRuntime();
    auto next = std::make_unique<engine::Runtime>(options);
    // Loads again from the shared store, so the checks below see what was saved and not what the
    // first run held in memory.
    DataManager::LoadDataManager();
    EXPECT_EQ(DataManager::Coins(), 5);
    EXPECT_TRUE(DataManager::IsUnlocked(DailyReward::Enums::Skins::Frame0));
    // This skin was never granted; the check would catch a load that reports every skin as
    // unlocked.
    EXPECT_FALSE(DataManager::IsUnlocked(DailyReward::Enums::Skins::Frame1));
    next.reset();
}

TEST_F(FrameRoomTest, RoomShowsItsPlaceholderArt) {
    Open();
    auto shot = engine::Screenshot::CaptureScreen();
    ASSERT_TRUE(shot);
    // Screen points are used directly as pixel positions, so the screenshot must have the same
    // size and origin as the screen.
    auto at = [&](const std::string& name) {
        const Vector2 p = ScreenOf(name);
        return shot->GetPixel(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    const auto background = engine::Camera::Main()->BackgroundColor();
    for (const char* part : {"Ball", "Book", "Teddy", "ToyBox", "TibbyStar"}) {
        const auto c = at(part);
        // A part counts as missing only when all three channels are within 0.02 of the background;
        // a clear difference in one channel is enough to pass.
        EXPECT_FALSE(std::abs(c.r - background.r) < 0.02f && std::abs(c.g - background.g) < 0.02f &&
                     std::abs(c.b - background.b) < 0.02f)
            << part << " is not drawn";
    }
    EXPECT_NE(at("Ball"), at("Teddy")) << "each part in its own colour";
}

}  // namespace
