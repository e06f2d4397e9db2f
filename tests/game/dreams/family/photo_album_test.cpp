// Mom's stored album: a missing key or a malformed record reads as an empty
// album (warned, never thrown out of the step), a record is written compact
// with its two member names, and the pictures grow and shrink within their
// bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/store/key_value_store.h"
#include "game/dreams/family/photo_album.h"
#include "tests/support/engine_test.h"

namespace {

using Dreams::Mother::Photos;
using Dreams::Mother::PolaroidPhoto;
using PhotoAlbumTest = test::EngineTest;

// Load never reports failure to its caller: a missing key and a record it can't read both come
// back as an album without photos.
TEST_F(PhotoAlbumTest, RecordsAreCompactAndUnreadableOnesStartEmpty) {
    EXPECT_TRUE(Photos::Load("SceneXPhotoAlbum").Photos.empty());
    Photos::SerializedList album;
    album.Photos.push_back({"iVBORw0K"});
    album.Photos.push_back({"AAAA"});
    Photos::Save("SceneXPhotoAlbum", album);
    // The whole string is compared, so a renamed member, a space or a changed order fails here
    // even if Load could still read the result.
    EXPECT_EQ(engine::Store().GetString("SceneXPhotoAlbum", ""),
              R"({"Photos":[{"base64String":"iVBORw0K"},{"base64String":"AAAA"}]})");
    const auto back = Photos::Load("SceneXPhotoAlbum");
    ASSERT_EQ(back.Photos.size(), 2u);
    EXPECT_EQ(back.Photos[1].base64String, "AAAA");

    // Three ways to be unreadable: JSON cut off in the middle, text that is no JSON, and valid
    // JSON that is an array where an object is needed.
    for (const std::string bad : {"{\"Photos\":[", "not json", "[1,2]"}) {
        // Cleared on each round, so the warning found below must come from this record and not
        // from the one before.
        log().Clear();
        engine::Store().SetString("SceneXPhotoAlbum", bad);
        EXPECT_TRUE(Photos::Load("SceneXPhotoAlbum").Photos.empty()) << bad;
        EXPECT_TRUE(log().Contains(engine::LogType::Warning, "unreadable")) << bad;
    }
    log().Clear();
}

// No scene is loaded, so the picture's two rects are made and wired by hand before ChangeSize may
// use them.
TEST_F(PhotoAlbumTest, PicturesAreSizedByTheMultiplierWithinTheirBounds) {
    auto object = engine::SceneObject::Create("Picture");
    auto image = engine::SceneObject::Create("Image");
    auto frame = engine::SceneObject::Create("Frame");
    image->AddComponent<engine::RectTransform>();
    frame->AddComponent<engine::RectTransform>();
    auto photo = object->AddComponent<PolaroidPhoto>();
    photo->m_Image = image->GetRectTransform();
    photo->m_Frame = frame->GetRectTransform();
    struct Case {
        float multiplier, image, frame;
    };
    // Full size is 225 for the image and 400 for the frame, and 0.5 halves both. A multiplier of 2
    // is held at full size; 0.1 would give 22.5 and 40, so both are raised to the lower bound of
    // 50.
    for (const Case& c : std::vector<Case>{{1, 225, 400}, {0.5f, 112.5f, 200}, {2, 225, 400}, {0.1f, 50, 50}, {0, 50, 50}}) {
        photo->ChangeSize(c.multiplier);
        EXPECT_FLOAT_EQ(image->GetRectTransform()->SizeDelta().x, c.image) << c.multiplier;
        EXPECT_FLOAT_EQ(image->GetRectTransform()->SizeDelta().y, c.image) << c.multiplier;
        EXPECT_FLOAT_EQ(frame->GetRectTransform()->SizeDelta().x, c.frame) << c.multiplier;
    }
}

}  // namespace
