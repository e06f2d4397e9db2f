// Backgrounds cover the screen at 16:9, 4:3 and 21:9: the scrolling ones of
// the shipped dreams wherever their camera is between a jump back and the
// next, so no gap between two pictures ever shows, and the bedrooms wherever
// their camera settles beside the bed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "game/frame/camera_repeat_background.h"
#include "tests/support/shipped_game.h"

namespace {

// Both tests start at the main menu, load each scene by name and let two frames run before they
// read anything. They then compare the sprites' world bounds with view rectangles worked out from
// a half height and an aspect. The camera itself is never moved or resized, so a single load
// serves all three aspects and every camera position tried.
class BackgroundsTest : public test::ShippedGameTest {};

// The part of [from, to] that the spans leave uncovered, 0 when none.
float Gap(std::vector<std::pair<float, float>> spans, float from, float to) {
    // Sorted by their lower end, the spans need a single sweep, with reached as the end of the
    // cover so far. For {0,4} and {3,9} over 1 to 10, reached goes 1, 4, 9 and the result is 1.
    std::sort(spans.begin(), spans.end());
    float reached = from;
    for (auto [a, b] : spans) {
        // The tolerance lets pictures that meet edge to edge differ by float rounding without
        // counting as a gap.
        if (a > reached + 1e-3f) return a - reached;
        reached = std::max(reached, b);
    }
    // With no spans at all this is the whole length; cover that runs past the end is clamped to 0.
    return std::max(0.0f, to - reached);
}

TEST_F(BackgroundsTest, EveryRepeatingLayerCoversTheViewAtEachAspectThroughoutItsLoop) {
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    const std::vector<std::string> scenes = {"FunRunner",   "FatherRunner", "FatherKitesurfing", "GrandDadCosmonaut",
                                             "JumperPuddle", "JumperNail",  "JumperSurprise",    "Map"};
    for (const auto& name : scenes) {
        engine::SceneManager::LoadScene(name);
        StepFrames(2);
        auto layers = engine::FindObjectsOfType<CameraRepeatBackground>();
        ASSERT_FALSE(layers.empty()) << name;
        for (auto& layer : layers) {
            ASSERT_TRUE(layer->m_Camera && layer->m_Target && layer->m_Repeat) << name;
            std::vector<std::pair<float, float>> across, down;
            // The target is itself a child of the object that holds the pictures, so its parent
            // gives the whole row. Children without a sprite renderer are skipped.
            engine::Transform& pictures = *layer->m_Target->Parent();
            for (int i = 0; i < pictures.ChildCount(); ++i)
                if (auto r = pictures.GetChild(i).GetSceneObject().GetComponent<engine::SpriteRenderer>()) {
                    const auto b = r->Bounds();
                    across.push_back({b.Min().x, b.Max().x});
                    down.push_back({b.Min().y, b.Max().y});
                }
            const float halfH = layer->m_Camera->OrthographicSize();
            // A layer is held to fill the height only if one picture is nearly as tall as the
            // view: with a half height of 5, at least 9 units. Lower strips are checked across
            // only.
            const bool sky = std::any_of(down.begin(), down.end(), [&](auto s) { return s.second - s.first >= 2 * halfH - 1; });
            const float y = layer->GetTransform().Position().y;
            for (float aspect : {16.0f / 9, 4.0f / 3, 21.0f / 9}) {
                const float halfW = halfH * aspect;
                const float start = layer->GetTransform().Position().x;
                // The sweep starts at the layer's own position, or further left where the view's
                // right edge meets m_Repeat. It ends where that edge meets m_Target: at half
                // height 5 and 16:9, halfW is 8.89, so a target at 40 ends it at 31.11.
                const float first = std::min(start, layer->m_Repeat->Position().x - halfW);
                const float last = layer->m_Target->Position().x - halfW;
                for (float x = first; x <= last; x += 0.25f)
                    ASSERT_EQ(Gap(across, x - halfW, x + halfW), 0) << name << " " << layer->GetSceneObject().Name()
                                                                     << " at x " << x << ", aspect " << aspect;
                if (sky) EXPECT_EQ(Gap(down, y - halfH, y + halfH), 0) << name << " " << layer->GetSceneObject().Name();
            }
        }
    }
}

TEST_F(BackgroundsTest, EveryBedroomCoversTheViewWhereverItsCameraSettles) {
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    for (const std::string name : {"TibbySleep", "ZinnieSleep", "MomSleep", "DadSleep", "GrandmaSleep", "GranddadSleep"}) {
        engine::SceneManager::LoadScene(name);
        StepFrames(2);
        const auto room = Find("/Bedroom").GetComponent<engine::SpriteRenderer>()->Bounds();
        const float halfH = 5;
        for (float aspect : {16.0f / 9, 4.0f / 3, 21.0f / 9}) {
            const float halfW = halfH * aspect;
            // From the scene's start at the centre to one screen-half aside and 1 up.
            for (float x : {-halfW, 0.0f, halfW})
                for (float y : {0.0f, 1.0f}) {
                    // The outermost views set the size needed: at 21:9 halfW is 11.67, so the room
                    // must reach from -23.33 to 23.33 across, and from -5 to 6 in height.
                    EXPECT_LE(room.Min().x, x - halfW) << name << " at aspect " << aspect;
                    EXPECT_GE(room.Max().x, x + halfW) << name << " at aspect " << aspect;
                    EXPECT_LE(room.Min().y, y - halfH) << name;
                    EXPECT_GE(room.Max().y, y + halfH) << name;
                }
        }
    }
}

}  // namespace
