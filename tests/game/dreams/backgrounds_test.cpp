// The scrolling backgrounds of the shipped dreams cover the screen at 16:9,
// 4:3 and 21:9 wherever their camera is between a jump back and the next,
// so no gap between two pictures ever shows.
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

class BackgroundsTest : public test::ShippedGameTest {};

// The part of [from, to] that the spans leave uncovered, 0 when none.
float Gap(std::vector<std::pair<float, float>> spans, float from, float to) {
    std::sort(spans.begin(), spans.end());
    float reached = from;
    for (auto [a, b] : spans) {
        if (a > reached + 1e-3f) return a - reached;
        reached = std::max(reached, b);
    }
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
            engine::Transform& pictures = *layer->m_Target->Parent();
            for (int i = 0; i < pictures.ChildCount(); ++i)
                if (auto r = pictures.GetChild(i).GetSceneObject().GetComponent<engine::SpriteRenderer>()) {
                    const auto b = r->Bounds();
                    across.push_back({b.Min().x, b.Max().x});
                    down.push_back({b.Min().y, b.Max().y});
                }
            const float halfH = layer->m_Camera->OrthographicSize();
            const bool sky = std::any_of(down.begin(), down.end(), [&](auto s) { return s.second - s.first >= 2 * halfH - 1; });
            const float y = layer->GetTransform().Position().y;
            for (float aspect : {16.0f / 9, 4.0f / 3, 21.0f / 9}) {
                const float halfW = halfH * aspect;
                const float start = layer->GetTransform().Position().x;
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

}  // namespace
