// Off-screen pictures and the stored picture record.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/formats/base64.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"
#include "engine/store/key_value_store.h"
#include "game/widgets/screenshots.h"
#include "tests/game/components/fixture.h"

namespace {

class PicturesTest : public comptest::RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        // Built by the scene load, so the fields are set before the handler wakes.
        StartIn([this](engine::Scene&) {
            shot = engine::SceneObject::Create("Photo Camera");
            shotCamera = shot->AddComponent<engine::Camera>();
            // The handler sits on the camera's own object, so switching that object off puts both
            // to sleep.
            shot->AddComponent<ScreenshotHandler>()->m_Camera = shotCamera;
        });
        // OnScreenshot is a static event, so the test listens without a handler instance. Each PNG
        // is copied, which lets it be decoded after the callback returns.
        ScreenshotHandler::OnScreenshot += engine::Action<const std::vector<std::uint8_t>&>(
            [this](const std::vector<std::uint8_t>& png) { pictures.push_back(png); });
    }
    engine::Ref<engine::SceneObject> shot;
    engine::Ref<engine::Camera> shotCamera;
    std::vector<std::vector<std::uint8_t>> pictures;
};

TEST_F(PicturesTest, OnePictureOfTheAskedSizeAndTheCameraGoesBackToSleep) {
    // The handler switches its own object off after waking, so the camera does not draw until a
    // picture is asked for.
    EXPECT_FALSE(shot->ActiveSelf()) << "idle between pictures";
    ScreenshotHandler::MakeScreenshot(512, 512);
    EXPECT_TRUE(shot->ActiveSelf());
    // The request only wakes the camera; the picture arrives with the next frame that is drawn.
    Step();
    ASSERT_EQ(pictures.size(), 1u);
    // The starting size does not matter, because LoadImage resizes the texture to the decoded
    // picture.
    engine::Texture2D decoded(1, 1);
    ASSERT_TRUE(decoded.LoadImage(pictures[0]));
    EXPECT_EQ(decoded.Width(), 512);
    EXPECT_EQ(decoded.Height(), 512);
    EXPECT_FALSE(shot->ActiveSelf());
    // The temporary texture must be detached, or the camera would go on pointing at one that is
    // back in the pool.
    EXPECT_FALSE(shotCamera->TargetTexture());
    EXPECT_TRUE(log().Contains(engine::LogType::Log, "Screenshot created!"));
    // More frames without a request must not produce more pictures.
    StepFrames(3);
    EXPECT_EQ(pictures.size(), 1u);
}

TEST_F(PicturesTest, ASecondRequestBeforeTheDrawReleasesTheFirstTexture) {
    ScreenshotHandler::MakeScreenshot(64, 64);
    // Keeps a reference to compare with later; the second request replaces the camera's target.
    auto first = shotCamera->TargetTexture();
    ScreenshotHandler::MakeScreenshot(64, 64);
    Step();
    // Two requests before one draw give one picture, not two.
    EXPECT_EQ(pictures.size(), 1u);
    // Both requests have given their textures back by now, so the first may come out of the pool
    // in either place. Two are taken and held together, with the same size and depth, so that the
    // pool cannot hand out one texture twice.
    auto a = engine::RenderTexture::GetTemporary(64, 64, 16);
    auto b = engine::RenderTexture::GetTemporary(64, 64, 16);
    EXPECT_TRUE(a == first || b == first) << "the first texture went back to the pool";
    engine::RenderTexture::ReleaseTemporary(a);
    engine::RenderTexture::ReleaseTemporary(b);
}

TEST_F(PicturesTest, RecordIsOneMemberJsonUnderKeyJsonAndRoundTrips) {
    // Includes a zero and bytes above 127, which would be lost or altered if the data were handled
    // as plain text. It is not a whole picture, and the record does not need one.
    const std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', 0, 255, 17};
    const std::string b64 = engine::base64::Encode(bytes);
    ScreenshotImage(b64).JSONWrite("Fairy_Sticker3");
    // Checks the stored text itself, since a round trip alone would not notice a changed key or
    // member name.
    EXPECT_EQ(engine::Store().GetString("Fairy_Sticker3Json"), "{\"m_Base64\":\"" + b64 + "\"}");
    ScreenshotImage read;
    read.JSONLoad("Fairy_Sticker3");
    EXPECT_EQ(read.Base64(), b64);
    EXPECT_EQ(engine::base64::Decode(read.Base64()), bytes);
}

TEST_F(PicturesTest, MissingOrMalformedValueLeavesTheRecord) {
    // Only the record's own warnings: the fixture's start-up may still be logging from its loader thread.
    auto recordWarnings = [this] {
        int n = 0;
        for (const auto& e : log().Entries())
            if (e.type == engine::LogType::Warning && e.message.find("ScreenshotImage") != std::string::npos) ++n;
        return n;
    };
    ScreenshotImage record("kept");
    // Nothing is stored under NeverJson. An absent value is normal, so the record keeps its text
    // and no warning is logged.
    record.JSONLoad("Never");
    EXPECT_EQ(record.Base64(), "kept");
    EXPECT_EQ(recordWarnings(), 0);
    // In turn: JSON that is cut off, an array instead of an object, an object without the member,
    // and the member with a number in place of a string.
    for (const char* bad : {"{\"m_Base64\":", "[1,2]", "{\"other\":\"x\"}", "{\"m_Base64\":5}"}) {
        // Written under the full key, because JSONLoad adds Json to the name Bad.
        engine::Store().SetString("BadJson", bad);
        // Clears the previous case's warning, so the count of 1 below belongs to this value.
        log().Clear();
        record.JSONLoad("Bad");
        EXPECT_EQ(record.Base64(), "kept") << bad;
        EXPECT_EQ(recordWarnings(), 1) << bad;
    }
}

}  // namespace
