// The banner lifecycle: the game's scene rules, forced states until the next
// scene, hidden during fades, under other ordered views; the banner widgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics2d/collider.h"
#include "engine/render/camera.h"
#include "framework/ads/ads_manager.h"
#include "framework/ads/banner_lifecycle.h"
#include "framework/ads/banner_widgets.h"
#include "framework/core/zell_debug.h"
#include "framework/ui/ordered_views.h"
#include "tests/framework/scenes/scene_fixture.h"
#include "tests/support/fake_ads.h"

namespace {

using engine::LogType;
using engine::ads::BannerPosition;
using scenetest::SceneLoaderBase;
using Zell::AdsManager;
using Zell::Utility::ZellDebug;
using Zell::Utility::ZellDebugExtensions;

class BannerTest : public scenetest::SceneLoaderTest {
protected:
    // Reads the platform member, so a derived fixture can choose another one in its constructor,
    // before SetUp runs.
    void Configure(engine::RuntimeOptions& options) override {
        SceneLoaderTest::Configure(options);
        options.platform = platform;
    }
    void SetUp() override {
        // The scene list is filled before the base SetUp and StartScenes, so the scenes are known
        // when loading begins.
        buildList = {"Start", "A", "TapWash", "Map", "ZinnieSurpriseBox"};
        SceneLoaderTest::SetUp();
        StartScenes();
        ZellDebugExtensions::debugMode[static_cast<int>(ZellDebug::ADS)] = 1;
        AdsManager::OnBannerShown() += engine::Action<>(engine::ActionKey(this, "s"), [this] { ++shownEvents; });
        AdsManager::OnBannerHidden() += engine::Action<>(engine::ActionKey(this, "h"), [this] { ++hiddenEvents; });
    }

    // Until the screen is fully visible again on `to`.
    bool Go(const std::string& to) {
        SceneLoaderBase::SwitchToScene(to, 0.2f);
        // Arriving on the scene is not enough: the banner's state is settled only when the fade
        // has ended, so this also waits up to two seconds for the lifecycle to report a clear
        // screen.
        return SettleOn(to) && RunUntil([] { return !AdsManager::bannerLifecycle()->screenIsFaded; }, 2);
    }
    static bool ViewActive() { return AdsManager::bannerView() && AdsManager::bannerView()->IsActive(); }
    // Dereferences the view without a check, so a manager must exist; ViewActive can be called
    // earlier and then gives false.
    static BannerPosition ViewPosition() { return AdsManager::bannerView()->Position(); }

    engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
    int shownEvents = 0, hiddenEvents = 0;
};

TEST_F(BannerTest, SceneRulesDecideWhereAndWhether) {
    ASSERT_TRUE(std::dynamic_pointer_cast<Zell::ADS::SmallBannerLifecycle>(AdsManager::bannerLifecycle()))
        << "the game's rules replace the default at start";
    ASSERT_TRUE(Go("A"));
    EXPECT_FALSE(AdsManager::GetBannerVisible()) << "no view before the manager";
    // Creating the manager applies the current scene's rule at once, without waiting for a scene
    // change.
    AdsManager::CreateManager();
    EXPECT_TRUE(ViewActive());
    EXPECT_TRUE(AdsManager::GetBannerVisible());
    EXPECT_EQ(ViewPosition(), BannerPosition::BottomCenter);

    struct Case {
        const char* scene;
        bool visible;
        BannerPosition position;
    };
    // The order matters for Map: a hidden banner keeps its last position, so Map expects the
    // bottom right left over from ZinnieSurpriseBox.
    const Case cases[] = {{"TapWash", true, BannerPosition::BottomLeft},
                          {"ZinnieSurpriseBox", true, BannerPosition::BottomRight},
                          {"Map", false, BannerPosition::BottomRight},
                          {"A", true, BannerPosition::BottomCenter}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Go(c.scene)) << c.scene;
        EXPECT_EQ(ViewActive(), c.visible) << c.scene;
        EXPECT_EQ(ViewPosition(), c.position) << c.scene;
    }
    EXPECT_TRUE(log().Contains("Banner not visible: Scene Map in lifecycle black list"));
    // The placeholder for no scene is refused as well, not only scenes on the black list.
    EXPECT_FALSE(AdsManager::bannerLifecycle()->IsVisible(SceneLoaderBase::zero_scene));
}

TEST_F(BannerTest, HiddenFromTheFirstDarkFrameUntilTheNextSceneShows) {
    ASSERT_TRUE(Go("A"));
    AdsManager::CreateManager();
    ASSERT_TRUE(ViewActive());
    // Start-up may already have raised the hidden event, so counting begins just before the
    // switch.
    hiddenEvents = 0;
    SceneLoaderBase::SwitchToScene("TapWash", 0.2f);
    bool hiddenWhileDark = false;
    ASSERT_TRUE(RunUntil([&] {
        // Remembers whether the view was off in at least one frame that was both loading and dark;
        // by the end of the wait the banner is back and the moment could no longer be seen.
        if (SceneLoaderBase::IsLoadingLevel() && AdsManager::bannerLifecycle()->screenIsFaded)
            hiddenWhileDark = hiddenWhileDark || !ViewActive();
        return !SceneLoaderBase::IsLoadingLevel() && Active() == "TapWash" &&
               !AdsManager::bannerLifecycle()->screenIsFaded;
    }, 5));
    EXPECT_TRUE(hiddenWhileDark);
    EXPECT_GE(hiddenEvents, 1);
    EXPECT_TRUE(log().Contains("Banner Hidden on screen began to get dark"));
    EXPECT_TRUE(ViewActive());
}

TEST_F(BannerTest, ForcedStatesLastUntilTheNextScenesFade) {
    // Map is on the black list, so the banner can appear here only through a forced show.
    ASSERT_TRUE(Go("Map"));
    AdsManager::CreateManager();
    EXPECT_FALSE(ViewActive());
    AdsManager::ShowSmallBanner();
    EXPECT_TRUE(ViewActive()) << "a forced show beats the list";
    AdsManager::SetBannerPosition(BannerPosition::TopRight);
    EXPECT_EQ(ViewPosition(), BannerPosition::TopRight);

    ASSERT_TRUE(Go("A"));
    EXPECT_TRUE(ViewActive());
    EXPECT_EQ(ViewPosition(), BannerPosition::BottomCenter) << "the fade ended the forced position";
    AdsManager::HideSmallBanner();
    EXPECT_FALSE(ViewActive());
    // Drops the forced hide and applies the scene's own rule again, which for A means visible.
    AdsManager::RefreshSmallBannerForCurrentScene();
    EXPECT_TRUE(ViewActive());

    // A position asked for while the screen is dark waits for the next scene.
    SceneLoaderBase::SwitchToScene("TapWash", 0.2f);
    // Stops as soon as the fade is reported, so the next call arrives in the middle of the scene
    // change.
    ASSERT_TRUE(RunUntil([] { return AdsManager::bannerLifecycle()->screenIsFaded; }, 2));
    AdsManager::SetBannerPosition(BannerPosition::TopLeft);
    EXPECT_NE(ViewPosition(), BannerPosition::TopLeft);
    ASSERT_TRUE(RunUntil([] { return !AdsManager::bannerLifecycle()->screenIsFaded; }, 5));
    EXPECT_EQ(Active(), "TapWash");
    // The rule for TapWash gives bottom left, so top left proves that the waiting request won over
    // it and was not cleared by the fade.
    EXPECT_EQ(ViewPosition(), BannerPosition::TopLeft);
}

TEST_F(BannerTest, LifecycleWithAFadePositionShowsThereWhileDarkAndKeepsTheStateItReplaced) {
    // Overrides only the fade position; the other rules stay those of the base lifecycle.
    class FadeTop : public Zell::ADS::Core::SmallBannerAdLifecycle {
    public:
        BannerPosition GetPositionOnScreenFade() override { return BannerPosition::TopCenter; }
    };
    ASSERT_TRUE(Go("Map"));
    AdsManager::CreateManager();
    AdsManager::ShowSmallBanner();
    auto fresh = std::make_shared<FadeTop>();
    // The old lifecycle is passed along so that its forced state carries over. Without it the
    // banner would vanish, since Map is on the black list.
    Zell::ADS::Core::BaseBannerLifecycle::Install(fresh, AdsManager::bannerLifecycle());
    EXPECT_EQ(AdsManager::bannerLifecycle(), fresh);
    EXPECT_EQ(fresh->visibleByAPI, Zell::ADS::Core::BaseBannerLifecycle::forcedVisible);
    EXPECT_TRUE(ViewActive());

    SceneLoaderBase::SwitchToScene("A", 0.2f);
    ASSERT_TRUE(RunUntil([] { return AdsManager::bannerLifecycle()->screenIsFaded; }, 2));
    EXPECT_TRUE(ViewActive()) << "shown during the fade";
    EXPECT_EQ(ViewPosition(), BannerPosition::TopCenter);
    ASSERT_TRUE(RunUntil([] { return !AdsManager::bannerLifecycle()->screenIsFaded; }, 5));
    // The fade position lasts only while the screen is dark; the scene's normal place returns
    // afterwards.
    EXPECT_EQ(ViewPosition(), BannerPosition::BottomCenter);
}

class Overlay : public Zell::IOrderedView {
public:
    void OnVisibilityChanged(bool v) override { visible = v; }
    bool visible = false;
};

TEST_F(BannerTest, AnyOrderedViewAboveHidesItUntilItLeaves) {
    ASSERT_TRUE(Go("A"));
    AdsManager::CreateManager();
    ASSERT_TRUE(ViewActive());
    Overlay dialogue;
    // Even order 0 counts as above the banner, and the banner goes off in the same call, with no
    // frame in between.
    Zell::OrderedViewsManager::AddView(&dialogue, 0);
    EXPECT_TRUE(dialogue.visible);
    EXPECT_FALSE(ViewActive());
    EXPECT_TRUE(log().Contains("Banner not visible: found view with higher order"));
    // Brings the banner back at once. The view is a local registered by address, so it also has to
    // be removed before it goes out of scope.
    Zell::OrderedViewsManager::RemoveView(&dialogue);
    EXPECT_TRUE(ViewActive());
}

TEST_F(BannerTest, ListenerAndColliderFollowTheBanner) {
    class Probe : public Zell::ADS::Core::BannerListener {
    public:
        void BannerUpdated(engine::Vector2 s, engine::Vector2 a) override {
            size = s;
            anchor = a;
        }
        // A negative size or anchor cannot come from a banner, so any other value proves that the
        // listener was called.
        engine::Vector2 size{-1, -1}, anchor{-1, -1};
    };
    ASSERT_TRUE(Go("TapWash"));
    auto probe = engine::SceneObject::Create("Probe")->AddComponent<Probe>();
    // The listener is told the state as soon as it is added. With no banner yet, that is size zero
    // at the bottom centre, although TapWash places its banner on the left.
    EXPECT_EQ(probe->size, engine::Vector2(0, 0));
    EXPECT_EQ(probe->anchor, engine::Vector2(0.5f, 0));

    auto cameraObject = engine::SceneObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    auto camera = cameraObject->AddComponent<engine::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(3.6f);  // 720 px high: 100 px per unit
    cameraObject->GetTransform().SetPosition({0, 0, -10});
    auto panel = engine::SceneObject::Create("BannerArea");
    panel->AddComponent<engine::physics2d::BoxCollider>();
    auto fitter = panel->AddComponent<Zell::ADS::Core::BannerPannelCollider>();

    AdsManager::CreateManager();  // bottom left on TapWash
    EXPECT_EQ(probe->anchor, engine::Vector2(0, 0));
    EXPECT_EQ(probe->size, engine::Vector2(320, 50));
    auto box = panel->GetComponent<engine::physics2d::BoxCollider>();
    // At 100 pixels per unit, 320 by 50 pixels is 3.2 by 0.5 units. A fifth of the height is added
    // in both directions: 3.2 + 0.1 = 3.3 wide and 0.5 + 0.1 = 0.6 high.
    EXPECT_NEAR(box->Size().x, 3.2f + 0.5f * 0.2f, 1e-3f);
    EXPECT_NEAR(box->Size().y, 0.5f * 1.2f, 1e-3f);
    // The offset is half the size without padding, 1.6 and 0.25, so the collider stays centred on
    // the banner and the padding is spread evenly.
    EXPECT_NEAR(box->Offset().x, 1.6f, 1e-3f);
    EXPECT_NEAR(box->Offset().y, 0.25f, 1e-3f);
    // The object itself moves to the banner's corner of the screen, in world units: the lower edge
    // is 3.6 below the camera, and the left edge 6.4 beside it.
    EXPECT_NEAR(panel->GetTransform().Position().x, -6.4f, 1e-3f);
    EXPECT_NEAR(panel->GetTransform().Position().y, -3.6f, 1e-3f);
    (void)fitter;
}

class DesktopBannerTest : public BannerTest {
protected:
    // The constructor runs before SetUp, so Configure already sees this platform.
    DesktopBannerTest() { platform = engine::RuntimePlatform::LinuxDesktop; }
};

TEST_F(DesktopBannerTest, NeverShowsOnADesktop) {
    // Scene A shows the banner on Android, so only the platform can be what hides it here.
    ASSERT_TRUE(Go("A"));
    AdsManager::CreateManager();
    EXPECT_FALSE(ViewActive());
    EXPECT_TRUE(log().Contains("Banner not visible: current runtime platform not supported!"));
}

}  // namespace
