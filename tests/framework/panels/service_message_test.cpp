/*
 * Exercises the on-screen service message, the quality menu, the link buttons and the click
 * handler alias against a running runtime. The message is reached through static calls that share
 * one instance, so each Show or Hide acts on what the previous call left behind. The menu and
 * button tests build their objects by hand, click them directly, and read the outcome from the
 * stored settings, the quality level or the list of opened addresses. Files such as templates and
 * quality levels are written before the code that reads them runs.
 */
#include "framework/ui/service_message.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/app.h"
#include "engine/platform/quality.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/text.h"
#include "framework/ui/linker.h"
#include "framework/ui/settings_widgets.h"
#include "tests/framework/panels/panel_fixture.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::TextAnchor;
using Zell::ServiceMessage;

class ServiceMessageTest : public paneltest::PanelTest {
protected:
    // The template must be copied before StartAndSettle, as the copy helper expects to run ahead
    // of the runtime.
    void SetUp() override {
        PanelTest::SetUp();
        CopyResources({"ServiceMessage.template.json"});
        StartAndSettle();
    }
    // A missing instance counts as not visible, so the check also works before the first Show.
    static bool Visible() {
        auto m = ServiceMessage::Instance();
        return m && m->GetSceneObject().ActiveSelf();
    }
};

// The first hide is due at 1 s. The second Show comes at 0.5 s and the check at 2.0 s, well past
// that point, so a hide that was still pending would have been seen.
TEST_F(ServiceMessageTest, NewShowCancelsTheTimedHideAndGameTimeDrivesIt) {
    ServiceMessage::Show("first", 1);
    EXPECT_TRUE(Visible());
    RunFor(0.5f);
    auto& m = ServiceMessage::Show("second");
    EXPECT_EQ(m.message->GetText(), "second");
    RunFor(1.5f);
    EXPECT_TRUE(Visible()) << "the earlier hide was cancelled";

    ServiceMessage::Hide(1);
    // With the scale at zero the one-second delay makes no progress during these two seconds, so
    // after the scale returns the full second is still to run and 1.1 s is enough.
    engine::Time::SetTimeScale(0);
    RunFor(2.0f);
    EXPECT_TRUE(Visible()) << "a paused game holds the hide";
    engine::Time::SetTimeScale(1);
    RunFor(1.1f);
    EXPECT_FALSE(Visible());
    ServiceMessage::Show("again");
    // Without a delay the hide takes effect inside the call, so no frame is stepped before the
    // check.
    ServiceMessage::Hide();
    EXPECT_FALSE(Visible());
}

// Pivot and both anchors get the same point, which pins the message to that spot of the screen. x
// runs from 0 at the left to 1 at the right and y from 0 at the bottom to 1 at the top, so
// LowerRight is (1, 0).
TEST_F(ServiceMessageTest, PositionPutsPivotAndAnchorsOnTheScreenGrid) {
    struct Case {
        TextAnchor anchor;
        Vector2 point;
    } cases[] = {{TextAnchor::UpperLeft, {0, 1}}, {TextAnchor::MiddleCenter, {0.5f, 0.5f}},
                 {TextAnchor::LowerCenter, {0.5f, 0}}, {TextAnchor::LowerRight, {1, 0}}};
    for (auto& c : cases) {
        auto& m = ServiceMessage::Show("x").SetPosition(c.anchor).SetAlligment(c.anchor);
        auto* rt = m.GetSceneObject().GetRectTransform();
        EXPECT_EQ(rt->Pivot(), c.point);
        EXPECT_EQ(rt->AnchorMin(), c.point);
        EXPECT_EQ(rt->AnchorMax(), c.point);
        EXPECT_EQ(m.message->Alignment(), c.anchor);
    }
}

// Copies no message template, which forces Show to fall back to its placeholder.
class MissingServiceMessageTest : public paneltest::PanelTest {};

TEST_F(MissingServiceMessageTest, PlaceholderStaysSilent) {
    StartAndSettle();
    auto& m = ServiceMessage::Show("lost", 1).SetPosition(TextAnchor::LowerRight).SetMessage("x");
    EXPECT_TRUE(m.is_empty_template);
    // The same address shows that one placeholder is reused instead of a new one per call.
    EXPECT_EQ(&ServiceMessage::Show("again"), &m);
    ServiceMessage::Hide();
    // Runs past the one-second hide requested above, so a late timer acting on the placeholder
    // would show up in the log.
    RunFor(1.5f);
    EXPECT_TRUE(log().Contains(engine::LogType::Warning, "Prefab not found to path ServiceMessage"));
    EXPECT_EQ(log().Count(engine::LogType::Error), 0);
}

class QualityMenuTest : public paneltest::PanelTest {
protected:
    void MakeLevels(const char* json) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before Load reads it.
        std::ofstream(root / "quality.json") << json;
        engine::Quality::Load(root.string());
    }

    Ref<Zell::QualitySettingsMenu> MakeMenu() {
        auto obj = SceneObject::Create("Quality");
        // Kept inactive while its fields are assigned, so the menu first becomes active with its
        // bar, buttons and label in place.
        obj->SetActive(false);
        auto bar = SceneObject::Create("Bar");
        auto up = SceneObject::Create("Up")->AddComponent<Zell::PointerClickHandler>();
        auto down = SceneObject::Create("Down")->AddComponent<Zell::PointerClickHandler>();
        auto name = SceneObject::Create("Name")->AddComponent<engine::ui::Text>();
        auto menu = obj->AddComponent<Zell::QualitySettingsMenu>();
        menu->fillProgress = bar->AddComponent<engine::RectTransform>();
        menu->increaseLevel = up;
        menu->decreaseLevel = down;
        menu->levelName = name;
        obj->SetActive(true);
        return menu;
    }
};

TEST_F(QualityMenuTest, StoredLevelIsAppliedAndTheEndsHold) {
    MakeLevels(R"({"levels": ["Low", "Medium", "High"], "default": 2})");
    StartAndSettle();
    // Stored before the menu exists and different from the default of 2, so a level of 1
    // afterwards must come from the store.
    engine::Store().SetInt("QualitySettingsLevel", 1);
    auto menu = MakeMenu();
    EXPECT_EQ(engine::Quality::Level(), 1);
    EXPECT_EQ(menu->targetLevel, 1);
    EXPECT_EQ(menu->levelName->GetText(), "Medium");
    // The bar's right anchor is the level's share of the highest index: level 1 of 0 to 2 gives
    // 0.5.
    EXPECT_EQ(menu->fillProgress->AnchorMax(), Vector2(0.5f, 1));
    // From level 1 the two clicks give 2 and then 2 again; the three clicks down give 1, 0 and 0.
    // The store follows the clicks, while the engine's level waits for the menu to be deactivated.
    menu->increaseLevel->Click();
    menu->increaseLevel->Click();
    EXPECT_EQ(menu->targetLevel, 2) << "no step past the highest level";
    EXPECT_EQ(engine::Store().GetInt("QualitySettingsLevel"), 2);
    menu->decreaseLevel->Click();
    menu->decreaseLevel->Click();
    menu->decreaseLevel->Click();
    EXPECT_EQ(menu->targetLevel, 0);
    EXPECT_EQ(engine::Quality::Level(), 1) << "applied only when the menu closes";
    menu->GetSceneObject().SetActive(false);
    EXPECT_EQ(engine::Quality::Level(), 0);
}

TEST_F(QualityMenuTest, SingleLevelShowsAFullBarAndInertButtons) {
    MakeLevels(R"({"levels": ["Only"], "default": 0})");
    StartAndSettle();
    auto menu = MakeMenu();
    // The count is 0 with one level, so it is the highest index and not the number of names. A
    // share of zero steps has no value, and the bar is expected to be full instead.
    EXPECT_EQ(menu->levelCount, 0);
    EXPECT_EQ(menu->fillProgress->AnchorMax(), Vector2(1, 1));
    menu->increaseLevel->Click();
    menu->decreaseLevel->Click();
    EXPECT_EQ(menu->targetLevel, 0);
    EXPECT_EQ(menu->levelName->GetText(), "Only");
}

class LinkButtonsTest : public paneltest::PanelTest {
protected:
    void Configure(engine::RuntimeOptions& o) override {
        PanelTest::Configure(o);
        // The member is copied when the options are configured; changing it later has no effect on
        // the runtime.
        o.platform = platform;
    }
    engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
};

TEST_F(LinkButtonsTest, PolicyAndPlainLinksOpenTheirAddresses) {
    // The extra text starts with a comma because it is spliced in after the first settings member.
    StartAndSettle(R"(, "android_terms_url": "")");
    auto policy = SceneObject::Create("Policy")->AddComponent<Zell::OpenPolicyURL>();
    auto terms = SceneObject::Create("Terms")->AddComponent<Zell::OpenPolicyURL>();
    terms->openTermsOfUse = true;
    auto link = SceneObject::Create("Link")->AddComponent<Zell::OpenURL>();
    link->URL = "https://example.org/a";
    // Set to a different address so the result shows which of the two Android uses.
    link->overrideForIOS = "https://example.org/ios";
    auto retired = SceneObject::Create("Update");
    retired->AddComponent<Zell::UpdateAppButton>();
    // Gives the new components frames to run before their visibility is checked.
    StepFrames(2);
    EXPECT_FALSE(terms->GetSceneObject().ActiveSelf()) << "an empty address hides its button";
    EXPECT_TRUE(policy->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(retired->ActiveSelf());
    policy->Click();
    link->Click();
    ASSERT_EQ(engine::App::OpenedUrls().size(), 2u);
    EXPECT_EQ(engine::App::OpenedUrls()[0], "https://zell.example/privacy-policy");
    EXPECT_EQ(engine::App::OpenedUrls()[1], "https://example.org/a");
    EXPECT_FALSE(Zell::CheckVersionModule::IsAvailableUpdateApp());
}

TEST_F(ServiceMessageTest, LinkerAliasesBehaveAsTheirBases) {
    auto obj = SceneObject::Create("Alias");
    auto handler = obj->AddComponent<Zell::Linker::PointerClickHandler>();
    int clicks = 0;
    handler->OnClick([&](engine::ui::PointerEvent*) { ++clicks; });
    handler->Click();
    EXPECT_EQ(clicks, 1);
    // Finding the component by its base name shows that the alias is that type or derives from it.
    EXPECT_TRUE(obj->GetComponent<Zell::PointerClickHandler>());
}

}  // namespace
