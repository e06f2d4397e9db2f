/*
 * Tests the manager that keeps views in a linked list sorted by order and shows just the group
 * sharing the highest order. Adding, moving or removing a view, or calling Refresh, re-evaluates
 * that group and tells views through OnVisibilityChanged. The plain View records these calls and
 * can change the list or throw from inside them, while later tests use scene components that
 * register themselves on activation. The list is static state of the manager, so the tests read it
 * through topNode, lowestNode and the up and down links.
 */
#include "framework/ui/ordered_views.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/scene_object.h"
#include "framework/ads/ads_interop.h"
#include "tests/framework/core/runtime_fixture.h"

namespace {

using Zell::OrderedViewsManager;

// The call is recorded before onChange runs and before the throw, so calls and visible reflect the
// notification even when the handler alters the list or fails.
struct View : Zell::IOrderedView {
    void OnVisibilityChanged(bool v) override {
        calls.push_back(v);
        visible = v;
        if (onChange) onChange(v);
        if (throws) throw std::runtime_error("view broke");
    }
    bool visible = false;
    bool throws = false;
    std::vector<bool> calls;
    std::function<void(bool)> onChange;
};

class OrderedViewsTest : public zelltest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Start();
        Step();
    }
    // Orders from the top down.
    std::vector<int> Orders() {
        // Follows down() from the top node until it is null; an empty list gives an empty vector.
        std::vector<int> out;
        for (auto n = OrderedViewsManager::topNode(); n; n = n->down()) out.push_back(n->order);
        return out;
    }
};

TEST_F(OrderedViewsTest, ZeroOrderGoesOnTopAndHidesTheRestUntilItLeaves) {
    View a, b;
    // Without an explicit order a view gets one above the current top: 1 in an empty list, then 2
    // for b, so the next would be 3.
    OrderedViewsManager::AddView(&a);
    EXPECT_EQ(Orders(), std::vector<int>{1});
    EXPECT_TRUE(a.visible);
    OrderedViewsManager::AddView(&b);
    EXPECT_EQ(Orders(), (std::vector<int>{2, 1}));
    EXPECT_TRUE(b.visible);
    EXPECT_FALSE(a.visible);
    EXPECT_EQ(OrderedViewsManager::GetNextOrder(), 3);
    EXPECT_EQ(OrderedViewsManager::lowestNode()->value(), &a);
    EXPECT_EQ(OrderedViewsManager::topNode()->up(), nullptr);
    EXPECT_EQ(OrderedViewsManager::lowestNode()->up(), OrderedViewsManager::topNode());

    // Already in the top group: nothing changes; an explicit other order moves it.
    OrderedViewsManager::AddView(&b, 0);
    EXPECT_EQ(b.calls, std::vector<bool>{true});
    // Moving b from 2 to -5 leaves a on top at order 1, so a is shown again and b hidden by the
    // same call.
    OrderedViewsManager::AddView(&b, -5);
    EXPECT_EQ(Orders(), (std::vector<int>{1, -5}));
    EXPECT_TRUE(a.visible);
    EXPECT_FALSE(b.visible);

    // Removal sends nothing to the removed view, so a keeps visible == true and its record ends
    // with the show caused by b's move. The view itself must clean up if it needs to.
    OrderedViewsManager::RemoveView(&a);
    EXPECT_TRUE(b.visible);
    EXPECT_TRUE(a.visible) << "a removed view is not told to hide";
    EXPECT_EQ(a.calls, (std::vector<bool>{true, false, true}));
    OrderedViewsManager::RemoveView(&b);
    EXPECT_EQ(OrderedViewsManager::topNode(), nullptr);
    EXPECT_EQ(OrderedViewsManager::GetNextOrder(), 1);
}

TEST_F(OrderedViewsTest, EqualExplicitOrdersShareTheScreenAndLowViewsWait) {
    // Views with equal orders form one group and are shown together. The banner at the lowest
    // possible int stays hidden until both have left: removing a still leaves b at 5 above it.
    View a, b, banner;
    OrderedViewsManager::AddView(&a, 5);
    OrderedViewsManager::AddView(&b, 5);
    EXPECT_TRUE(a.visible);
    EXPECT_TRUE(b.visible);
    EXPECT_EQ(OrderedViewsManager::topNode()->value(), &b) << "the later of equal orders lies highest";

    OrderedViewsManager::AddView(&banner, std::numeric_limits<int>::min());
    EXPECT_EQ(banner.calls, std::vector<bool>{false}) << "a view below the top is told to hide at once";
    EXPECT_TRUE(log().Contains("You added new View with low order and call hide.\nYour order: -2147483648 < top "
                               "order: 5 of "));
    OrderedViewsManager::RemoveView(&a);
    EXPECT_FALSE(banner.visible);
    OrderedViewsManager::RemoveView(&b);
    EXPECT_TRUE(banner.visible);
}

TEST_F(OrderedViewsTest, FullScreenAdvertHidesEveryViewUntilItCloses) {
    View a, b;
    OrderedViewsManager::AddView(&a, 3);
    OrderedViewsManager::AddView(&b, 3);
    // The advert overrides the order entirely: both views of the top group go dark though they
    // stay in the list.
    Zell::ADS::Core::AdsInterop::SetIsFullscreenAdVisible(true);
    EXPECT_FALSE(a.visible);
    EXPECT_FALSE(b.visible);
    EXPECT_FALSE(OrderedViewsManager::IsVisibilityAny());
    View c;
    // c takes the automatic order 4, above the group at 3. It therefore replaces that group as the
    // one to show when the advert closes, and a stays hidden.
    OrderedViewsManager::AddView(&c);
    EXPECT_FALSE(c.visible) << "nothing shows under a full-screen advert";
    Zell::ADS::Core::AdsInterop::SetIsFullscreenAdVisible(false);
    EXPECT_TRUE(c.visible);
    EXPECT_FALSE(a.visible);
    EXPECT_TRUE(OrderedViewsManager::IsVisibilityAny());
}

TEST_F(OrderedViewsTest, GoneOrThrowingViewsAreDroppedAndTheNextGroupShows) {
    View low, mid;
    OrderedViewsManager::AddView(&low, 1);
    OrderedViewsManager::AddView(&mid, 2);
    auto gone = std::make_unique<View>();
    OrderedViewsManager::AddView(gone.get(), 3);
    // The view is destroyed while its node is still listed. Refresh has to notice this without
    // calling into the dead view, warn with its order, drop the node and show the next group, here
    // mid at 2.
    gone.reset();
    OrderedViewsManager::Refresh();
    EXPECT_TRUE(log().Contains(engine::LogType::Warning,
                               "Ordered Views: The view with order 3 was removed from memory before "
                               "`this.RemoveView()` was called.\nPlease check if you forgot to call "
                               "`this.RemoveView()` in the view's life cycle."));
    EXPECT_EQ(Orders(), (std::vector<int>{2, 1}));
    EXPECT_TRUE(mid.visible);

    View broken;
    // The exception is caught and logged by the manager, so AddView returns normally. The broken
    // view loses its place at 4, and mid must end up visible again.
    broken.throws = true;
    OrderedViewsManager::AddView(&broken, 4);
    EXPECT_TRUE(log().Contains(engine::LogType::Exception, "Ordered View"));
    EXPECT_EQ(Orders(), (std::vector<int>{2, 1})) << "the throwing top view is dropped";
    EXPECT_TRUE(mid.visible) << "its group re-evaluated";

    OrderedViewsManager::AddView(nullptr);
    OrderedViewsManager::RemoveView(nullptr);
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "Ordered Views: You trying add is NULL"));
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "Ordered Views: You trying remove is NULL view"));
}

TEST_F(OrderedViewsTest, ViewMayChangeTheListFromItsHandler) {
    View a, b, c;
    OrderedViewsManager::AddView(&a, 1);
    OrderedViewsManager::AddView(&b, 1);
    // When hidden, b removes a and itself.
    b.onChange = [&](bool v) {
        if (v) return;
        OrderedViewsManager::RemoveView(&a);
        OrderedViewsManager::RemoveView(&b);
    };
    OrderedViewsManager::AddView(&c, 2);
    EXPECT_EQ(Orders(), std::vector<int>{2});
    EXPECT_TRUE(c.visible);
    OrderedViewsManager::RemoveView(&c);
    EXPECT_EQ(OrderedViewsManager::topNode(), nullptr);
}

TEST_F(OrderedViewsTest, DestroyedSceneObjectWithoutRemoveCountsAsGone) {
    // Combines an engine component with the view interface, so the view's lifetime is that of its
    // scene object and not of a local variable. Nothing here calls RemoveView, which makes the
    // destroyed component count as gone on the next Refresh.
    struct ComponentView : engine::Behaviour, Zell::IOrderedView {
        void OnVisibilityChanged(bool) override {}
    };
    View low;
    OrderedViewsManager::AddView(&low, 1);
    auto obj = engine::SceneObject::Create("View");
    auto comp = obj->AddComponent<ComponentView>();
    OrderedViewsManager::AddView(comp.Get(), 2);
    EXPECT_FALSE(low.visible);
    engine::Destroy(*obj);
    Step();
    OrderedViewsManager::Refresh();
    EXPECT_TRUE(low.visible);
    EXPECT_TRUE(log().Contains(engine::LogType::Warning, "The view with order 2 was removed from memory"));
}

TEST_F(OrderedViewsTest, OrderedSceneObjectIsSwitchedByTheManagerAndStaysRegistered) {
    // The order is set while the object is inactive, because activation is what registers the
    // component with the manager.
    auto make = [](const char* name, int order) {
        auto obj = engine::SceneObject::Create(name);
        obj->SetActive(false);
        auto c = obj->AddComponent<Zell::OrderedSceneObject>();
        c->order = order;
        obj->SetActive(true);
        return c;
    };
    auto below = make("Below", 1);
    int shown = 0, hidden = 0;
    // The listeners are attached after below was first shown, so that show is not counted and
    // shown reaches 1 with the return after above leaves.
    below->OnShown.AddListener([&] { ++shown; });
    below->OnHide.AddListener([&] { ++hidden; });
    auto above = make("Above", 2);
    EXPECT_FALSE(below->GetSceneObject().ActiveSelf());
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(Orders(), (std::vector<int>{2, 1}));
    // Switching above off from outside takes it out of the list, unlike below, which the manager
    // itself switched off and which kept its node at order 1. Confusing the two cases would lose a
    // hidden view for good.
    above->GetSceneObject().SetActive(false);
    EXPECT_TRUE(below->GetSceneObject().ActiveSelf());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Orders(), std::vector<int>{1});
    engine::Destroy(below->GetSceneObject());
    Step();
    EXPECT_EQ(OrderedViewsManager::topNode(), nullptr);
}

TEST_F(OrderedViewsTest, StaticExternalLinksStayUnderOtherViews) {
    auto obj = engine::SceneObject::Create("Link");
    obj->SetActive(false);
    auto link = obj->AddComponent<Zell::ExternalLinkComponent>();
    // Set before activation, since a static link registers at -100 instead of at the next free
    // order. The dialogue then gets -100 + 1 = -99 and covers it.
    link->is_static = true;
    std::vector<bool> seen;
    // Attached before the object is activated, so the first show is recorded too: shown, hidden by
    // the dialogue, shown again.
    link->OnExternalLinkShow.AddListener([&] { seen.push_back(true); });
    link->OnExternalLinkHide.AddListener([&] { seen.push_back(false); });
    obj->SetActive(true);
    EXPECT_EQ(Orders(), std::vector<int>{-100});
    View dialogue;
    OrderedViewsManager::AddView(&dialogue);
    EXPECT_EQ(Orders(), (std::vector<int>{-99, -100}));
    OrderedViewsManager::RemoveView(&dialogue);
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    obj->SetActive(false);
    EXPECT_EQ(OrderedViewsManager::topNode(), nullptr);
}

}  // namespace
