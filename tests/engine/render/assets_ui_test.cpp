/*
 * Runs the path from files on disk to pixels on screen. The fixture writes pictures, metadata,
 * vector shapes and templates below a temporary Resources folder; a test then sets that folder as
 * the root before it loads anything by path without extension. The later tests build scenes
 * directly and step the engine before reading pixels, because drawing happens within a frame. The
 * last one lets tweens run past their end and checks the values they leave.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/ui/canvas.h"
#include "engine/core/transform.h"
#include "engine/data/instantiate.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_tweens.h"
#include "engine/render/screenshot.h"
#include "engine/render/vector_sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/assets.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "tests/engine/render/scene_pieces.h"
#include "tests/support/engine_test.h"

using namespace engine;
using rendertest::MakeCamera;
using rendertest::PixelAt;

namespace {

class AssetsTest : public test::EngineTest {
protected:
    std::filesystem::path Write(const std::string& relative, const std::string& bytes) {
        // The path is relative to the same folder that the tests pass to Resources::SetRoot, so
        // "Sprites/Coin.png" here is loaded as "Sprites/Coin".
        const auto file = TempDir() / "Resources" / relative;
        std::filesystem::create_directories(file.parent_path());
        // Binary mode keeps PNG bytes from being altered by newline translation. The stream is a
        // temporary, so it is flushed and closed at the end of this statement, before a test tries
        // to load the file.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
};

TEST_F(AssetsTest, PngSpritesWithMetaAndPlaceholders) {
    Texture2D picture(40, 20);
    // One marked pixel in the right half shows later that the decoded picture kept its layout.
    picture.SetPixel(30, 10, Color::Red());
    const auto png = picture.EncodeToPNG();
    Write("Sprites/Coin.png", std::string(png.begin(), png.end()));
    // The rect takes the right half of the 40 x 20 picture. At 10 pixels per unit it is 2 x 2
    // units, and with the pivot at its corner the centre of the bounds lies at (1, 1).
    Write("Sprites/Coin.png.meta",
          R"({"rect": [20, 0, 20, 20], "pivot": [0, 0], "pixelsPerUnit": 10, "readable": false})");
    Write("Sprites/Plain.png", std::string(png.begin(), png.end()));
    Write("Sprites/Broken.png", "not a picture");
    Resources::SetRoot(TempDir() / "Resources");

    auto coin = Resources::Load<Sprite>("Sprites/Coin");
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->Name(), "Coin");
    EXPECT_EQ(coin->GetRect(), Rect(20, 0, 20, 20));
    EXPECT_FLOAT_EQ(coin->PixelsPerUnit(), 10);
    EXPECT_EQ(coin->Bounds().Center(), Vector3(1, 1, 0));
    EXPECT_FALSE(coin->GetTexture()->IsReadable());
    // With "readable" false the texture can still be drawn from, but reading its pixels on the CPU
    // throws.
    EXPECT_THROW(coin->GetTexture()->GetPixel(0, 0), InvalidOperationException);

    // The lower-case path must find Plain.png. Without a meta file the sprite spans the whole
    // picture at 100 pixels per unit: 40 x 20 pixels become 0.4 x 0.2 units.
    auto plain = Resources::Load<Sprite>("sprites/plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Bounds().Size(), Vector3(0.4f, 0.2f, 0));
    EXPECT_EQ(plain->GetTexture()->GetPixel(30, 10), Color::Red());

    // A file that exists but can't be decoded still yields a sprite, marked as a placeholder and
    // named after the file, and an error is logged. A missing file, further down, yields nothing
    // from Load.
    auto broken = Resources::Load<Sprite>("Sprites/Broken");
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->IsPlaceholder());
    EXPECT_EQ(broken->Name(), "Broken");
    EXPECT_TRUE(log().Contains(LogType::Error, "Broken"));

    // A picture also loads as its texture; one that did not decode gives none.
    auto texture = Resources::Load<Texture2D>("Sprites/Plain");
    ASSERT_TRUE(texture);
    // Sprite and texture loads of one picture share a single texture object, so the file doesn't
    // end up as two copies.
    EXPECT_EQ(texture.Get(), plain->GetTexture().Get());
    EXPECT_EQ(texture->Name(), "Plain");
    EXPECT_FALSE(Resources::Load<Texture2D>("Sprites/Broken"));
    // Coin and Plain count; Broken has no texture to give.
    EXPECT_EQ(Resources::LoadAll<Texture2D>("Sprites").size(), 2u);

    // Missing art referenced from data gets one placeholder per path; Load itself gives none.
    EXPECT_FALSE(Resources::Load<Sprite>("Sprites/Gone"));
    auto spriteOnly = [](const std::shared_ptr<Object>& a) -> std::shared_ptr<Object> {
        return std::dynamic_pointer_cast<Sprite>(a) ? a : nullptr;
    };
    auto gone = std::dynamic_pointer_cast<Sprite>(Resources::StandInFor("Sprites/Gone", spriteOnly));
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->IsPlaceholder());
    EXPECT_EQ(gone->Name(), "Gone");
    EXPECT_EQ(Resources::StandInFor("Sprites/Gone", spriteOnly), gone);
    EXPECT_FALSE(Resources::StandInFor(
        "Sprites/Gone", [](const std::shared_ptr<Object>&) { return std::shared_ptr<Object>(); }));

    // A scene reference to the missing file shows that placeholder.
    Write("Prefabs/Coin.template.json",
          R"({"name": "Coin", "components": [{"type": "engine::SpriteRenderer",
              "fields": {"m_Sprite": "res:Sprites/Gone"}}]})");
    auto coinTemplate = Resources::Load<engine::Template>("Prefabs/Coin");
    ASSERT_TRUE(coinTemplate);
    auto copy = engine::Instantiate(*coinTemplate);
    // Compares addresses, so the instantiated renderer must hold the very placeholder made above
    // and not a second one for the same path.
    EXPECT_EQ(copy->GetComponent<engine::SpriteRenderer>()->Sprite().Get(), gone.get());
}

TEST_F(AssetsTest, VectorSpriteDrawsItsShapes) {
    // Shapes are painted in list order: green fills the 40 x 40 area, then red covers the quarter
    // next to the origin. The two colour notations, a hex string and an array of components, are
    // both accepted.
    Write("Shapes/Flag.vector.json", R"({"width": 40, "height": 40, "pixelsPerUnit": 10,
        "shapes": [{"color": "#00FF00", "points": [[0,0], [40,0], [40,40], [0,40]]},
                   {"color": [1, 0, 0], "points": [[0,0], [20,0], [20,20], [0,20]]}]})");
    Resources::SetRoot(TempDir() / "Resources");
    auto flag = Resources::Load<Sprite>("Shapes/Flag");
    ASSERT_TRUE(flag);
    ASSERT_NE(VectorShapesOf(*flag), nullptr);
    EXPECT_TRUE(flag->IsVector());
    EXPECT_EQ(VectorShapesOf(*flag)->size(), 2u);
    auto cam = MakeCamera();
    auto r = rendertest::MakeSprite("Flag", Color::White());
    r->SetSprite(flag);
    Step();
    // The first point lies in the quarter both shapes cover, so the later red wins. The second is
    // on green alone, and the third is outside the flag and shows the background.
    EXPECT_EQ(PixelAt(*cam, 45, 45), Color32(255, 0, 0, 255));
    EXPECT_EQ(PixelAt(*cam, 55, 55), Color32(0, 255, 0, 255));
    EXPECT_EQ(PixelAt(*cam, 75, 75), Color32(0, 0, 0, 255));
}

TEST_F(AssetsTest, OverlayCanvasImageDrawsOverTheCameras) {
    auto camObject = SceneObject::Create("Cam");
    camObject->GetTransform().SetPosition({0, 0, -10});
    camObject->AddComponent<Camera>()->SetBackgroundColor(Color::Black());
    auto canvasObject = SceneObject::Create("Canvas");
    canvasObject->AddComponent<ui::Canvas>();
    auto imageObject = SceneObject::Create("Image");
    imageObject->GetTransform().SetParent(&canvasObject->GetTransform(), false);
    auto image = imageObject->AddComponent<ui::Image>();
    image->SetColor(Color::Yellow());
    image->GetRectTransform().SetSizeDelta({100, 100});
    Step();
    Ref<Texture2D> shot = Screenshot::CaptureScreen();
    // The image is 100 pixels wide around x = 640 and so reaches from 590 to 690. The second
    // probe, at 700, is just outside it and must show the camera's background.
    EXPECT_EQ(shot->GetPixel(640, 360), Color::Yellow());
    EXPECT_EQ(shot->GetPixel(640 + 60, 360), Color::Black());
}

TEST_F(AssetsTest, WorldTextDrawsThroughItsMeshRenderer) {
    auto cam = MakeCamera();
    auto o = SceneObject::Create("Label");
    o->AddComponent<MeshRenderer>();
    auto text = o->AddComponent<WorldText>();
    text->SetText("H");
    text->SetFontSize(500);  // a 5-unit cell
    Step();
    // Counts fully white pixels instead of probing fixed ones, so the test doesn't depend on the
    // exact shape of the glyph.
    int lit = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) lit += PixelAt(*cam, x, y) == Color32(255, 255, 255, 255);
    EXPECT_GT(lit, 100);
    // Empty text must clear the glyph drawn before, not leave the old mesh in place.
    text->SetText("");
    Step();
    EXPECT_EQ(PixelAt(*cam, 50, 50), Color32(0, 0, 0, 255));
}

TEST_F(AssetsTest, ShortcutTweensEndOnTheirTargets) {
    auto cam = MakeCamera();
    auto r = rendertest::MakeSprite("S", Color::White());
    tween::Fade(*r, 0.0f, 0.5f).SetEase(tween::Ease::Linear);
    tween::OrthoSize(*cam, 10.0f, 0.5f);
    auto mat = r->GetMaterial();
    tween::Float(*mat, 2.0f, "_Glow", 0.5f);
    // The tweens last 0.5 seconds, so 0.6 passes their end. The checks then want the exact
    // targets, with no overshoot and no last step missing.
    RunFor(0.6f);
    EXPECT_FLOAT_EQ(r->Color().a, 0.0f);
    EXPECT_FLOAT_EQ(cam->OrthographicSize(), 10.0f);
    EXPECT_FLOAT_EQ(mat->GetFloat("_Glow"), 2.0f);
}

}  // namespace
