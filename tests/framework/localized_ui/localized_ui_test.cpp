/*
 * Tests the scene components that show or change the language: keyed texts, language toggles, the
 * language button and the sliding panel that holds a list of toggles. Tests write the tables and
 * run the first transition before they build objects, because the components read the loaded table
 * and the offered languages. Most objects are built inactive, given their fields and then
 * activated, since the components act when they are enabled. A language change reaches active
 * texts, while an inactive one catches up on its next activation.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/localization/languages.h"
#include "framework/localization/localization_manager.h"
#include "framework/localization/localized_lang.h"
#include "framework/localization/localized_text.h"
#include "framework/localization/sliding_panel.h"
#include "tests/framework/localization/localization_fixture.h"

namespace {

using engine::LogType;
using Languages::Language;
using namespace Zell::Localization;

class LocalizedUiTest : public zelltest::LocalizationTest {
protected:
    // Must run before StartThroughFirstTransition(), which waits for a loaded table. Tests that
    // need no texts still write one with an empty row list.
    void Table(const std::string& language, const std::string& json) {
        std::filesystem::create_directories(root / "Resources" / "LanguageText");
        std::ofstream(root / "Resources" / "LanguageText" / ("Text" + language + ".json")) << json;
    }
    // The extra text is pasted in before the closing brace, so it must begin with a comma, as in ,
    // "available_languages": [10], or the settings are not valid JSON.
    void StartThroughFirstTransition(const std::string& extra = "") {
        WriteSettings(R"({"locale_text_format": 1, "first_scene_name": "Next")" + extra + "}");
        Start();
        ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveScene().Name() == "Next"; }, 10.0f));
        // The scene can be active before its table has loaded, and the components under test need
        // the table.
        ASSERT_TRUE(RunUntil([] { return Zell::LocalizationManager::localization_text() != nullptr; }, 5.0f));
    }
    // The object stays inactive until the scene text and the key are set. On an active object
    // LanguageTextKey could look up its text before it has a key.
    engine::Ref<engine::ui::Text> KeyedText(const std::string& sceneText, const std::string& key) {
        auto obj = engine::SceneObject::Create("Label");
        obj->SetActive(false);
        auto text = obj->AddComponent<engine::ui::Text>();
        text->SetText(sceneText);
        obj->AddComponent<LanguageTextKey>()->text_key = key;
        obj->SetActive(true);
        return text;
    }
    // Only the name matters to the tests, as the button matches icons to languages by it.
    static engine::Ref<engine::Sprite> Icon(const std::string& name) {
        return engine::Sprite::CreatePlaceholder(name, 8, 8);
    }
};

TEST_F(LocalizedUiTest, KeyedTextShowsTheTableKeepsTheSceneTextAndCatchesUpWhenEnabled) {
    Table("english", R"({"data":[{"key":"play_btn","text":"Play"}]})");
    Table("russian", R"({"data":[{"key":"play_btn","text":"Играть"}]})");
    StartThroughFirstTransition();
    auto play = KeyedText("Scene play", "play_btn");
    // A key the table lacks has to leave the scene text alone and not show the placeholder.
    auto other = KeyedText("Scene other", "not_in_table");
    EXPECT_EQ(play->GetText(), "Play");
    EXPECT_EQ(other->GetText(), "Scene other");

    // Goes inactive before the change, so the new table arrives unseen and "Play" stays until the
    // object is activated again.
    play->GetSceneObject().SetActive(false);
    Languages::SetLanguage(Language::Russian);
    ASSERT_TRUE(
        RunUntil([] { return Zell::LocalizationManager::loaded_text_lang() == Language::Russian; }, 5));
    EXPECT_EQ(play->GetText(), "Play");
    play->GetSceneObject().SetActive(true);
    EXPECT_EQ(play->GetText(), "Играть");

    // This component gets no key from the test and is added to an active object, yet it shows the
    // Russian row right away.
    auto obj = engine::SceneObject::Create("Old");
    auto oldText = obj->AddComponent<engine::ui::Text>();
    obj->AddComponent<LanguageText>();
    EXPECT_EQ(oldText->GetText(), "Играть");
}

TEST_F(LocalizedUiTest, TogglesOfferOnlyBuiltLanguagesAndChooseOnSwitch) {
    Table("english", R"({"data":[]})");
    Table("russian", R"({"data":[]})");
    StartThroughFirstTransition();
    auto make = [](Language lang) {
        auto obj = engine::SceneObject::Create(Languages::Name(lang));
        obj->SetActive(false);
        auto toggle = obj->AddComponent<engine::ui::Toggle>();
        // Switched off without notifying anyone, so that the on state of English checked below
        // must come from LangToggle.
        toggle->SetIsOnSilently(false);
        obj->AddComponent<LangToggle>()->lang = lang;
        obj->SetActive(true);
        return toggle;
    };
    auto english = make(Language::English);
    auto russian = make(Language::Russian);
    auto german = make(Language::German);
    EXPECT_TRUE(english->IsOn());
    EXPECT_FALSE(russian->IsOn());
    // German is not among the offered languages, so its toggle switches off its own object.
    EXPECT_FALSE(german->GetSceneObject().ActiveSelf());

    russian->SetIsOn(true);
    EXPECT_EQ(Languages::GetLanguage(), Language::Russian);
    // A switch-off must not clear or change the choice, or the language would depend on which
    // toggle reports last when another one is chosen.
    russian->SetIsOn(false);
    EXPECT_EQ(Languages::GetLanguage(), Language::Russian) << "switching off chooses nothing";
}

TEST_F(LocalizedUiTest, ButtonShowsFlagAndCaptionAndHidesSettingsInASingleLanguageBuild) {
    Table("english", R"({"data":[]})");
    // The setting lists a single language, which leaves nothing to choose, so the button hides the
    // object in parentSettings.
    StartThroughFirstTransition(R"(, "available_languages": [10])");
    auto settings = engine::SceneObject::Create("Settings");
    auto obj = engine::SceneObject::Create("LangButton");
    obj->SetActive(false);
    auto image = obj->AddComponent<engine::ui::Image>();
    auto caption = engine::SceneObject::Create("Caption")->AddComponent<engine::ui::Text>();
    auto button = obj->AddComponent<LangButton>();
    // Four entries give two icons: "English" and "russian" match language names without regard to
    // case, "Flag" is logged as an error, and the null entry is skipped.
    button->lang_array = {Icon("English"), Icon("russian"), Icon("Flag"), nullptr};
    button->parentSettings = settings;
    button->language_text = caption;
    obj->SetActive(true);

    EXPECT_FALSE(settings->ActiveSelf());
    EXPECT_TRUE(log().Contains(LogType::Error, "Icon Key should be language name, but is: Flag"));
    EXPECT_EQ(button->lang_icons.size(), 2u);
    EXPECT_EQ(image->Sprite()->Name(), "English");
    EXPECT_EQ(caption->GetText(), "Language: English");

    // SetSprite() changes flag and caption together. It works for any language with an icon, even
    // one this build does not offer.
    button->SetSprite(Language::Russian);
    EXPECT_EQ(image->Sprite()->Name(), "russian");
    EXPECT_EQ(caption->GetText(), "Язык: Русский");
    // A language without an icon gives an unset reference and an error in the log, not some other
    // flag.
    EXPECT_FALSE(button->GetLangSprite(Language::German).IsSet());
    EXPECT_TRUE(log().Contains(LogType::Error, "Language icon not found for name: German"));
    // A static call that needs no button, so it can give the caption for a language without an
    // icon.
    EXPECT_EQ(LangButton::GetLangText(Language::Ukrainian), "Мова: Українська");
}

TEST_F(LocalizedUiTest, ButtonSpawnsOneToggleInTheGroupPerIcon) {
    Table("english", R"({"data":[]})");
    StartThroughFirstTransition();
    auto container = engine::SceneObject::Create("Toggles");
    auto group = container->AddComponent<engine::ui::ToggleGroup>();
    auto prefab = engine::SceneObject::Create("Prefab");
    auto prefabImage = prefab->AddComponent<engine::ui::Image>();
    auto prefabToggle = prefab->AddComponent<engine::ui::Toggle>();
    // The prefab's toggle draws on its own image, which is where the copies are expected to show
    // their icon.
    prefabToggle->SetTargetGraphic(prefabImage);
    // The prefab is set to English and the first icon is Russian, so the check on made[0] proves
    // that the icon's name decides the copy's language.
    prefab->AddComponent<LangToggle>()->lang = Language::English;
    // Already in the container before the spawn. The count of two below shows that SpawnToggles()
    // clears old children first.
    engine::SceneObject::Create("Stale")->GetTransform().SetParent(&container->GetTransform());

    auto button = engine::SceneObject::Create("Button")->AddComponent<LangButton>();
    button->lang_array = {Icon("Russian"), Icon("English")};
    button->toggles_parrent = container;
    button->toggle_prefab = prefab;
    // Called by hand after the fields are filled, since this button was active before it had any
    // icons.
    button->SpawnToggles();

    const auto& made = container->Children();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->Name(), "Russian");
    EXPECT_EQ(made[0]->GetComponent<LangToggle>()->lang, Language::Russian);
    EXPECT_EQ(made[0]->GetComponent<engine::ui::Image>()->Sprite()->Name(), "Russian");
    EXPECT_EQ(made[1]->GetComponent<engine::ui::Toggle>()->Group(), group);
    EXPECT_TRUE(made[0]->ActiveInHierarchy()) << "a toggle of an offered language stays";
}

class SlidingPanelTest : public LocalizedUiTest {
protected:
    // A panel 200 x 100 sliding right, holding a vertical list with the given toggles.
    engine::Ref<SlidingPanel> Panel(const std::vector<Language>& langs) {
        auto obj = engine::SceneObject::Create("Panel");
        auto rect = obj->AddComponent<engine::RectTransform>();
        rect->SetSizeDelta({200, 100});
        // Inactive before the list is built, so nothing below it is enabled until the panel has
        // its toggles and direction.
        obj->SetActive(false);
        auto view = engine::SceneObject::Create("View");
        view->GetTransform().SetParent(&obj->GetTransform());
        auto scroll = view->AddComponent<engine::ui::ScrollView>();
        scroll->SetHorizontal(false);
        auto content = engine::SceneObject::Create("Content");
        content->GetTransform().SetParent(&view->GetTransform());
        auto contentRect = content->AddComponent<engine::RectTransform>();
        contentRect->SetSizeDelta({100, 400});
        scroll->SetContent(contentRect);
        for (Language l : langs) {
            auto t = engine::SceneObject::Create(Languages::Name(l));
            // Parented under the inactive panel before LangToggle is added. That way the toggle is
            // not enabled before its language is set on the line after next.
            t->GetTransform().SetParent(&content->GetTransform());
            t->AddComponent<engine::ui::Toggle>();
            t->AddComponent<LangToggle>()->lang = l;
        }
        auto panel = obj->AddComponent<SlidingPanel>();
        // The direction scales the panel's size: {1, 0} with 200 x 100 gives a slide of 200 along
        // x and none along y.
        panel->slide_direction = {1, 0};
        obj->SetActive(true);
        return panel;
    }
};

TEST_F(SlidingPanelTest, SecondShowStopsTheFirstAndTurnsBackFromWhereItIs) {
    Table("english", R"({"data":[]})");
    StartThroughFirstTransition();
    auto panel = Panel({Language::English, Language::Russian});
    // The panel gathers its toggles by the end of its first frame, so children is read after a
    // step.
    Step();
    EXPECT_EQ(panel->children.size(), 2u);
    EXPECT_FALSE(panel->sliderShown);

    panel->ShowMenu();
    EXPECT_TRUE(panel->isMoving);
    RunFor(0.25f);
    // A quarter of a second in, the panel is somewhere between 0 and 200. The bounds of 20 and 180
    // ask just that it is well under way.
    const float mid = panel->Slider->LocalPosition().x;
    EXPECT_GT(mid, 20);
    EXPECT_LT(mid, 180);
    panel->ShowMenu();
    // sliderShown flips at the call, while the position follows in later frames. It tells where
    // the panel is heading, not where it is.
    EXPECT_FALSE(panel->sliderShown);
    Step();
    // Had the first slide kept running, or the second begun from an end point, the panel would not
    // be just left of the middle position.
    EXPECT_LT(panel->Slider->LocalPosition().x, mid);
    RunFor(0.6f);
    EXPECT_FALSE(panel->isMoving);
    EXPECT_NEAR(panel->Slider->LocalPosition().x, 0, 1e-3);

    panel->ShowMenu();
    RunFor(0.6f);
    EXPECT_NEAR(panel->Slider->LocalPosition().x, 200, 1e-3);
    EXPECT_FALSE(panel->isMoving);
}

TEST_F(SlidingPanelTest, OpeningScrollsToTheCurrentLanguage) {
    Table("english", R"({"data":[]})");
    StartThroughFirstTransition();
    auto one = Panel({Language::English});
    Step();
    // The same argument gives 1 here and 0 for the list of two below, so the result depends on how
    // many toggles the list holds.
    EXPECT_EQ(one->GetScrollPos(0), 1);
    one->ShowMenu();
    Step();
    EXPECT_NEAR(one->scroller->VerticalNormalizedPosition(), 0, 1e-4) << "one toggle: the end of the list";

    auto three = Panel({Language::Russian, Language::English, Language::German});
    Step();
    // Three toggles were given, but German is not offered and drops out. English is then the last
    // of two, which puts the scroll position at 0, the end of the list.
    ASSERT_EQ(three->children.size(), 2u) << "German left the list";
    three->ShowMenu();
    Step();
    EXPECT_NEAR(three->scroller->VerticalNormalizedPosition(), 0, 1e-4);
    EXPECT_EQ(three->GetScrollPos(0), 0);
}

}  // namespace
