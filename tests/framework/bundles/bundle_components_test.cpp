// The small components over the declared bundles.
#include "framework/bundles/bundle_components.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/bundles/localization_bundles.h"
#include "framework/localization/localization_manager.h"
#include "framework/localization/localized_lang.h"
#include "tests/framework/bundles/bundle_fixture.h"

namespace {

using engine::LogType;
using Languages::Language;
using Zell::AssetBundles::BundleLoadingProgress;
using Zell::AssetBundles::BundlesManager;
using Zell::AssetBundles::ImageFromBundle;
using Zell::AssetBundles::LanguageBundleProgress;
using Zell::AssetBundles::LoadManifestBundle;
using Zell::AssetBundles::MainManifest;
using Zell::AssetBundles::UpdateAssetBundlesButton;

// The encoded image travels in a std::string because bundle assets carry their content as one. It
// is built from an iterator range, so zero bytes inside the PNG do not cut it short.
std::string Png(int width, int height) {
    engine::Texture2D texture(width, height);
    auto bytes = texture.EncodeToPNG();
    return std::string(bytes.begin(), bytes.end());
}

// Builds a bundle in memory and opens it at once, with no loader, server or cache involved. Tests
// put the result into a managed bundle's `bundle` field to stand for a finished load.
engine::Ref<engine::bundles::Bundle> OpenBundle(const std::string& name,
                                                 const std::vector<test::BundleAsset>& assets) {
    auto bytes = test::MakeBundle(name, assets);
    return engine::Ref<engine::bundles::Bundle>(engine::bundles::Bundle::Open(bytes, name, "test"));
}

// Position in this list is the index the components use: 0 is the localized bundle, 1 the shared
// one, and anything else is out of range. The %d is filled by TwoBundles, not by a printf call.
const char* kTwoBundles = R"({"manifest_state": %d, "update_manifest_delay": 0, "bundles": [
    {"path": {"prefix": "main", "postfix": ".locale"}, "localized": true},
    {"path": {"prefix": "main", "postfix": "nonlanguage.locale"}}]})";

std::string TwoBundles(int manifestState) {
    std::string s = kTwoBundles;
    // Swaps the two characters of the placeholder for the number, so TwoBundles(6) yields
    // "manifest_state": 6.
    return s.replace(s.find("%d"), 2, std::to_string(manifestState));
}

class BundleComponentsThreadTest : public zelltest::BundleThreadTest {
protected:
    void SetUp() override {
        // The base fixture's default settings have no "bundles" key and get the two-bundle list
        // here. A derived fixture that has already put in its own list keeps it. This must come
        // before the base SetUp, which writes the settings file and starts the runtime.
        if (bundleSettings.find("bundles") == std::string::npos) bundleSettings = TwoBundles(1);
        BundleThreadTest::SetUp();
    }
    // Made inactive, so the fields are in place before Awake.
    engine::Ref<engine::SceneObject> Inactive(const std::string& name) {
        auto obj = engine::SceneObject::Create(name);
        obj->AddComponent<engine::RectTransform>();
        obj->SetActive(false);
        return obj;
    }
    engine::Ref<engine::SceneObject> Child(const engine::Ref<engine::SceneObject>& parent, const std::string& name) {
        auto obj = engine::SceneObject::Create(name);
        obj->AddComponent<engine::RectTransform>();
        obj->GetTransform().SetParent(&parent->GetTransform(), false);
        return obj;
    }
};

// The percentage is cut, not rounded: 0.129 gives 12 and 0.999 gives 99, so a load that is nearly
// done never reads as complete. At exactly 1 the text is a single space, not an empty string.
TEST(BundleProgressText, PercentCutToWholeNumbersAndBlankWhenDone) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {{0.0f, "0%"}, {0.129f, "12%"}, {0.999f, "99%"}, {1.0f, " "}};
    for (auto& c : cases) EXPECT_EQ(BundleLoadingProgress::PercentText(c.value), c.text) << c.value;
}

// Activation alone must turn index 1 into managedBundle, which is why it is asserted before any
// frame has run.
TEST_F(BundleComponentsThreadTest, ProgressFollowsItsBundleAndFinishesOnTheNextFrame) {
    auto obj = Inactive("Progress");
    auto fill = obj->AddComponent<engine::ui::Image>();
    auto text = Child(obj, "Percent")->AddComponent<engine::ui::Text>();
    auto progress = obj->AddComponent<BundleLoadingProgress>();
    progress->bundle = 1;
    progress->progress = fill;
    progress->percent = text;
    // A mark the component would not write itself, so finding it again after a frame proves that
    // the text was left alone.
    text->SetText("-");
    obj->SetActive(true);
    ASSERT_TRUE(progress->managedBundle);

    Step(0.1f);
    EXPECT_EQ(text->GetText(), "-");  // nothing loaded and nothing changed

    // Filling the managed bundle by hand makes the load complete in one stroke, so the next frame
    // goes straight to the blank text and the full fill.
    progress->managedBundle->bundle = OpenBundle("nonlanguage.locale", {{"hello", "text", "h.txt", "hi"}});
    Step(0.1f);
    EXPECT_EQ(text->GetText(), " ");
    EXPECT_EQ(fill->FillAmount(), 1.0f);
    EXPECT_EQ(progress->lastValue, 1.0f);
}

// Two bundles are declared, so 7 lies past the end and -1 before the start. Each component has to
// report its own index and destroy itself, after which the references held here test as false.
TEST_F(BundleComponentsThreadTest, ComponentsOutsideTheDeclaredBundlesRemoveThemselves) {
    auto obj = Inactive("Broken");
    obj->AddComponent<engine::ui::Image>();
    auto progress = obj->AddComponent<BundleLoadingProgress>();
    progress->bundle = 7;
    auto image = obj->AddComponent<ImageFromBundle>();
    image->bundle = -1;
    obj->SetActive(true);
    Step(0.1f);
    EXPECT_FALSE(progress);
    EXPECT_FALSE(image);
    EXPECT_TRUE(log().Contains(LogType::Error, "Bundle index 7 is outside"));
    EXPECT_TRUE(log().Contains(LogType::Error, "Bundle index -1 is outside"));
}

TEST_F(BundleComponentsThreadTest, ImageTakesItsSpriteFromTheHeldBundle) {
    // The bundle has to be in place before the image objects are activated, because the checks
    // below follow activation without a frame in between.
    BundlesManager::GetBundle(1)->bundle =
        OpenBundle("nonlanguage.locale", {{"Star", "sprite", "art/star.png", Png(8, 8)}});
    auto before = engine::Sprite::CreatePlaceholder("before");
    // "Star" is in the bundle and replaces the old sprite. "Moon" is not, and a failed lookup must
    // leave the old sprite where it was.
    struct Case {
        const char* name;
        bool replaced;
    } cases[] = {{"Star", true}, {"Moon", false}};
    for (auto& c : cases) {
        auto obj = Inactive(c.name);
        auto img = obj->AddComponent<engine::ui::Image>();
        img->SetSprite(before);
        auto fromBundle = obj->AddComponent<ImageFromBundle>();
        fromBundle->sprite_name = c.name;
        fromBundle->bundle = 1;
        obj->SetActive(true);
        // Checked first because an empty sprite would also differ from `before` and pass for a
        // replacement.
        ASSERT_TRUE(img->Sprite()) << c.name;
        EXPECT_EQ(img->Sprite() != before, c.replaced) << c.name;
        if (c.replaced) {
            EXPECT_EQ(img->Sprite()->Name(), "Star");
        }
    }
}

class UpdateButtonThreadTest : public BundleComponentsThreadTest {
protected:
    void SetUp() override {
        // Set ahead of the parent's SetUp, which finds "bundles" in the text and so does not put
        // manifest state 1 in its place.
        bundleSettings = TwoBundles(6);
        BundleComponentsThreadTest::SetUp();
        // The server routes by path while the manifest URL is absolute, so the server's own prefix
        // is cut off. With storage path "/" and version 2 this leaves
        // "/AndroidBundles/2/AndroidBundles". It follows the base SetUp because the address
        // depends on the settings and the running server.
        manifestPath = LoadManifestBundle::GetMainManifestURL().substr(server.Url("").size());
        auto bytes = test::MakeBundleFromFolder(test::BundleFixture("manifest"));
        server.Route(manifestPath, 200, std::string(bytes.begin(), bytes.end()));
    }
    std::string manifestPath;
};

// The first click uses up the button by clearing `valid`. The second comes after the manifest has
// loaded and must not send another request.
TEST_F(UpdateButtonThreadTest, ReloadsOncePerScene) {
    auto obj = Inactive("Update");
    auto button = obj->AddComponent<UpdateAssetBundlesButton>();
    obj->SetActive(true);
    EXPECT_TRUE(button->valid);

    engine::ui::PointerEvent click;
    button->OnPointerClick(click);
    EXPECT_FALSE(button->valid);
    // The start-up scene holds the manifest for its transition; none runs here.
    ASSERT_TRUE(MainManifest::loader);
    // Started by hand, since without a scene transition the held loader would not begin.
    MainManifest::loader->LoadAsync();
    auto loader = MainManifest::loader;
    // Frames have zero length, so engine time stands still while the transfer gets up to five real
    // seconds.
    ASSERT_TRUE(Pump([] { return MainManifest::GetState() == MainManifest::State::Loaded; }, 0.0f));
    button->OnPointerClick(click);
    // Gives a wrongly started second download some frames to reach the server before requests are
    // counted.
    StepFrames(5, 0.1f);
    EXPECT_EQ(server.RequestCount(manifestPath), 1u);
}

TEST_F(BundleComponentsThreadTest, LanguageProgressShowsTheNewLanguageUntilItsBundleIsIn) {
    auto storage = std::make_shared<Zell::AssetBundles::LocalizationBundles>();
    // The storage is installed before the widget wakes, and the language changes below are raised
    // on this same object.
    Zell::LocalizationManager::SetStorage(storage);

    auto obj = Inactive("LangButton");
    auto buttonImage = obj->AddComponent<engine::ui::Image>();
    auto langButton = obj->AddComponent<Zell::Localization::LangButton>();
    // The order matters: the sprites are matched to languages, and the switch to Russian below
    // expects the second one.
    langButton->lang_array = {engine::Sprite::CreatePlaceholder("English"),
                              engine::Sprite::CreatePlaceholder("Russian")};
    auto icon = Child(obj, "Icon")->AddComponent<engine::ui::Image>();
    auto percent = Child(obj, "Percent")->AddComponent<engine::ui::Text>();
    auto widget = obj->AddComponent<LanguageBundleProgress>();
    widget->bundle = 0;
    obj->SetActive(true);
    langButton->ParseIcons();
    // Neither field was assigned here, so the widget must have found the icon and the text among
    // its children.
    EXPECT_EQ(widget->progress, icon);
    EXPECT_EQ(widget->percent, percent);
    EXPECT_FALSE(icon->GetSceneObject().ActiveSelf());
    Step(0.1f);

    // Raising the event directly stands for a language switch. The button turns half grey and the
    // icon appears with the new language's sprite, with no frame needed.
    storage->OnTargetChanged.Invoke(Language::Russian);
    EXPECT_EQ(buttonImage->Color(), engine::Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_TRUE(icon->GetSceneObject().ActiveSelf());
    ASSERT_TRUE(icon->Sprite());
    EXPECT_EQ(icon->Sprite()->Name(), "Russian");

    // Index 0 is the localized entry, the one this widget follows.
    BundlesManager::GetBundle(0)->bundle = OpenBundle("russian.locale", {{"hello", "text", "h.txt", "hi"}});
    Step(0.1f);
    EXPECT_EQ(percent->GetText(), " ");
    // The blank text comes with the first frame after the load. The button's colour and the hidden
    // icon are checked only after two more.
    StepFrames(2, 0.1f);
    EXPECT_EQ(buttonImage->Color(), engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(icon->Sprite());
    EXPECT_FALSE(icon->GetSceneObject().ActiveSelf());

    // The frame after Destroy lets the removal finish. The event raised next would reach a dead
    // widget if its subscription had outlived it.
    engine::Destroy(*obj);
    Step(0.1f);
    storage->OnTargetChanged.Invoke(Language::English);  // no widget left to follow it
}

// Built on the plain runtime fixture because the bundle fixture's SetUp would switch bundles on
// and start the runtime before the test could write its own settings.
class BundlesOffTest : public zelltest::RuntimeTest {};

TEST_F(BundlesOffTest, ComponentsRemoveThemselvesWithoutBundles) {
    WriteSettings(R"({"asset_bundle_storage_enabled": false})");
    Start();
    // Created active, unlike the objects from Inactive, since no field needs setting before the
    // components wake.
    auto obj = engine::SceneObject::Create("Off");
    obj->AddComponent<engine::ui::Image>();
    auto progress = obj->AddComponent<BundleLoadingProgress>();
    auto image = obj->AddComponent<ImageFromBundle>();
    auto button = obj->AddComponent<UpdateAssetBundlesButton>();
    Step(0.1f);
    EXPECT_FALSE(progress);
    EXPECT_FALSE(image);
    EXPECT_FALSE(button);
    // With bundles switched off the components leave quietly; the index error is kept for a wrong
    // index while bundles are on.
    EXPECT_FALSE(log().Contains(LogType::Error, "is outside"));
}

}  // namespace
