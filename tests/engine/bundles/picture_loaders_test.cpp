// Sprites and templates served from bundles.
#include <gtest/gtest.h>

#include "engine/bundles/bundle.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/resources/assets.h"
#include "tests/support/bundle_maker.h"
#include "tests/support/log_capture.h"

namespace {

using engine::bundles::Bundle;

// Encodes a texture with no pixels set, so the result is a real PNG of a known size. The bytes
// become a string because the entry table takes its content as text.
std::string Png(int width, int height) {
    engine::Texture2D texture(width, height);
    auto bytes = texture.EncodeToPNG();
    return std::string(bytes.begin(), bytes.end());
}

TEST(BundleAssets, SpritesAndTemplatesDecodeWithTheirEntrySettings) {
    test::LogCapture log;
    auto bytes = test::MakeBundle(
        "art", {{"Coin", "sprite", "art/coin.png", Png(40, 20)},
                {"Junk", "sprite", "art/junk.png", "no picture"},
                {"Ticker", "template", "art/ticker.template.json", R"({"name": "Ticker", "children": [{"name": "Tick"}]})"},
                {"Broken", "template", "art/broken.template.json", "{name"}});
    auto bundle = Bundle::LoadFromMemory(bytes);
    ASSERT_TRUE(bundle);

    auto coin = bundle->LoadAsset<engine::Sprite>("Coin");
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->Name(), "Coin");
    // The picture is 40 by 20, not square, so swapped sides would show: the width is read from the
    // sprite's rect and the height from its texture.
    EXPECT_EQ(coin->GetRect().width, 40);
    EXPECT_EQ(coin->GetTexture()->Height(), 20);

    auto ticker = bundle->LoadAsset<engine::Template>("Ticker");
    ASSERT_TRUE(ticker);
    EXPECT_EQ(ticker->Root().Name(), "Ticker");
    EXPECT_EQ(ticker->Root().GetTransform().ChildCount(), 1);

    // Bad content does not make LoadFromMemory fail; it shows when that entry is loaded, as an
    // unset result plus a logged error.
    EXPECT_FALSE(bundle->LoadAsset<engine::Sprite>("Junk"));
    EXPECT_FALSE(bundle->LoadAsset<engine::Template>("Broken"));
    // A lower bound: one error for each failed load, and extra error lines do no harm.
    EXPECT_GE(log.Count(engine::LogType::Error), 2);
    bundle->Unload(true);
}

}  // namespace
