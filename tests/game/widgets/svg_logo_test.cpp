// The vector sprite's tint switch under both of its scene names, and the
// logo that follows the language.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/core/scene_object.h"
#include "engine/formats/json_record.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "framework/localization/localization_storage.h"
#include "game/widgets/room_props.h"
#include "game/widgets/scene_components.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Ref;
using engine::SceneObject;

// Each test gets a runtime of its own, started by the test body, and a logo whose two sprites are
// distinct placeholders, so comparing references tells which picture is shown.
class SvgLogoTest : public test::EngineTest {
protected:
    // The options take the field's value at the moment of this call, so a derived fixture has to
    // set it in its constructor, which GoogleTest runs before SetUp and the test body.
    void Configure(engine::RuntimeOptions& o) override { o.systemLanguage = language; }
    // An enabled logo on an image, with English and Russian pictures.
    std::pair<Ref<engine::ui::Image>, Ref<LocalizationLogo>> MakeLogo() {
        auto o = SceneObject::Create("Logo");
        // The object stays inactive while both sprites are assigned. The logo then has its
        // pictures by the time the last SetActive enables it.
        o->SetActive(false);
        auto image = o->AddComponent<engine::ui::Image>();
        auto logo = o->AddComponent<LocalizationLogo>();
        logo->_defaultSprite = engine::Sprite::CreatePlaceholder("logo_en");
        logo->_russianSprite = engine::Sprite::CreatePlaceholder("logo_ru");
        o->SetActive(true);
        return {image, logo};
    }
    engine::SystemLanguage language = engine::SystemLanguage::English;
};

TEST_F(SvgLogoTest, SvgColorReadsItsCreateSwitchUnderEitherName) {
    runtime().Start();
    struct Case {
        const char* fields;
        bool moved;
    };
    // The switch counts as on when neither name is present, and a false under either name turns it
    // off.
    const Case cases[] = {{"{}", true},
                          {R"({"m_SetColorOnCreate":false})", false},
                          {R"({"m_AwakeSetColor":false})", false},
                          {R"({"m_SetColorOnCreate":true})", true}};
    const engine::Color red{1, 0, 0, 1};
    for (const Case& c : cases) {
        auto o = SceneObject::Create("Vector");
        o->SetActive(false);
        auto renderer = o->AddComponent<engine::SpriteRenderer>();
        renderer->SetColor(red);
        auto svg = o->AddComponent<SVGColor>();
        // The fields must be in place before the activation below, since that is when the switch
        // takes effect.
        engine::json::FromJson(c.fields, *svg);
        o->SetActive(true);
        // A moved tint leaves the renderer white and the material red. With the switch off neither
        // comparison may hold, so the renderer keeps its red and the material does not get it.
        EXPECT_EQ(renderer->Color() == engine::Color::White(), c.moved) << c.fields;
        EXPECT_EQ(renderer->GetMaterial()->Color() == red, c.moved) << c.fields;
    }
}

TEST_F(SvgLogoTest, LogoShowsTheDefaultSpriteAndFollowsLanguageChangesWhileEnabled) {
    runtime().Start();
    auto [image, logo] = MakeLogo();
    EXPECT_EQ(image->Sprite(), logo->_defaultSprite);
    EXPECT_EQ(logo->current_lang, Languages::Language::English);

    // The event is raised by hand, which stands in for a finished language load without reading
    // any tables.
    Zell::Localization::LocalizationStorage::OnLanguageLoaded().Invoke(Languages::Language::Russian);
    EXPECT_EQ(image->Sprite(), logo->_russianSprite);
    // After disabling, an English event must leave the Russian sprite in place.
    logo->SetEnabled(false);
    Zell::Localization::LocalizationStorage::OnLanguageLoaded().Invoke(Languages::Language::English);
    EXPECT_EQ(image->Sprite(), logo->_russianSprite) << "no longer listening";
}

class RussianLogoTest : public SvgLogoTest {
protected:
    RussianLogoTest() { language = engine::SystemLanguage::Russian; }
};

// No language event is raised here, so the picture must come from the device language alone.
TEST_F(RussianLogoTest, RussianDeviceShowsTheRussianLogo) {
    runtime().Start();
    auto [image, logo] = MakeLogo();
    EXPECT_EQ(image->Sprite(), logo->_russianSprite);
}

}  // namespace
