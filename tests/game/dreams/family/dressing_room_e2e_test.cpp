// Mom's shipped dressing room played headless from her bedroom, twice: she
// is dressed and her room changed, stickers are dragged onto the photo (one
// kept, one dropped beside it), the decorated photo joins her album, and the
// second visit's album of two photos is browsed and pruned before the way back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/formats/base64.h"
#include "engine/formats/json_record.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/store/key_value_store.h"
#include "framework/scenes/scene_loader.h"
#include "engine/ui/selectable.h"
#include "game/dreams/family/dressing_room.h"
#include "game/dreams/family/photo_album.h"
#include "game/dreams/family/sticker_decoration.h"
#include "game/frame/mission_controller.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace {

using Dreams::Mother::Dressing;
using Dreams::Mother::Photos;
using Dreams::Mother::StickersCustomize;

constexpr const char* kAlbumKey = "MotherDressingRoomPhotoAlbum";
constexpr const char* kDreamButton = "/Canvas/Dreams/Dream6/Button";

class DressingRoomDreamTest : public familytest::FamilyDreamTest {
protected:
    static engine::Vector2 Screen(engine::Vector3 world) {
        const auto p = engine::Camera::Main()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    // A finger going down on the sticker's button and carrying it to `to`.
    void DragSticker(int i, engine::Vector3 to) {
        DragScreen(Screen(At("/Canvas/StickersList/Viewport/Content/Sticker" + std::to_string(i))), Screen(to));
    }
    void DragFromTo(engine::Vector3 from, engine::Vector3 to) { DragScreen(Screen(from), Screen(to)); }
    void DragScreen(engine::Vector2 from, engine::Vector2 end) {
        test::Input::Press(from);
        StepFrames(1);
        for (int k = 1; k <= 6; ++k) {
            test::Input::MoveTo(from + (end - from) * (static_cast<float>(k) / 6));
            StepFrames(1);
        }
        test::Input::Release(end);
        StepFrames(2);
    }
    static std::string Sprite(const std::string& path) {
        auto sprite = Find(path).GetComponent<engine::SpriteRenderer>()->Sprite();
        return sprite ? sprite->Name() : std::string("<none>");
    }
    int StoredPhotos() {
        const auto json = engine::json::Parse(SavedString(kAlbumKey));
        return static_cast<int>(json.at("Photos").size());
    }
    // The dressing step ended by its complete button, the sticker step by its own.
    void DressAndDecorate(bool dress) {
        auto dressing = MissionController::Instance->GetMission<Dressing>();
        ASSERT_TRUE(dressing);
        RunFor(2.5f);
        if (dress) {
            TapUi(Find("/Canvas/Categories/Dress"));
            RunFor(1.6f);
            TapUi(Find("/Canvas/ClothesList/Viewport/Content/Clothes4"));
            RunFor(0.5f);
            EXPECT_EQ(Sprite("/Mother/Dress"), "dress_1");
            // A dress a skin unlocks stays locked before it is won.
            TapUi(Find("/Canvas/ClothesList/Viewport/Content/Clothes5"));
            RunFor(0.5f);
            EXPECT_EQ(Sprite("/Mother/Dress"), "dress_1");
            TapUi(Find("/Canvas/Categories/Room"));
            RunFor(1.2f);
            const int room = dressing->m_RoomSettings.m_RoomIndex;
            TapUi(Find("/Canvas/ArrowLeft"));
            EXPECT_EQ(dressing->m_RoomSettings.m_RoomIndex, (room + 2) % 3);
            EXPECT_TRUE(Find("/Rooms/Room" + std::to_string((room + 2) % 3)).ActiveSelf());
        } else {
            TapUi(Find("/Canvas/Categories/Room"));
            RunFor(1.2f);
            TapUi(Find("/Canvas/ArrowRight"));
        }
        TapUi(Find("/Canvas/DressDone"));
        RunFor(1.5f);
        ASSERT_TRUE(dressing->IsEnd());
        auto stickers = MissionController::Instance->GetMission<StickersCustomize>();
        ASSERT_TRUE(stickers && stickers->GetSceneObject().ActiveSelf());
        RunFor(3);
        ASSERT_TRUE(Find("/Photo").ActiveSelf()) << "the photo is shown";
        DragSticker(0, At("/Photo"));
        EXPECT_TRUE(Find("/Photo/Sticker0").ActiveSelf()) << "dropped on the photo, it stays on it";
        DragSticker(1, At("/Photo") + engine::Vector3{5.5f, -3, 0});
        EXPECT_FALSE(Find("/Stickers/Sticker1").ActiveSelf()) << "dropped beside the photo, it goes back";
        EXPECT_TRUE(Find("/Canvas/StickersList/Viewport/Content/Sticker1").ActiveSelf());
        if (dress) {
            // A placed sticker is picked up again by a press on it; dropped beside the photo it goes back.
            DragFromTo(At("/Photo/Sticker0"), At("/Photo") + engine::Vector3{5.5f, 3, 0});
            EXPECT_FALSE(Find("/Stickers/Sticker0").ActiveSelf());
            EXPECT_TRUE(Find("/Canvas/StickersList/Viewport/Content/Sticker0").ActiveSelf());
            DragSticker(0, At("/Photo") + engine::Vector3{1, 1, 0});
            ASSERT_TRUE(Find("/Photo/Sticker0").ActiveSelf());
        }
        const auto placed = At("/Photo/Sticker0");
        TapUi(Find("/Canvas/StickersDone"));
        StepFrames(2);
        // Finished: the stickers stay where they are.
        DragFromTo(placed, placed + engine::Vector3{-2, -1, 0});
        EXPECT_EQ(At("/Photo/Sticker0"), placed);
    }
};

TEST_F(DressingRoomDreamTest, FromMomsBedroomTwoVisitsDressHerAndFillHerAlbumWithDecoratedPhotos) {
    EnterFromSleep(Zell::Scenes::MomSleep, kDreamButton, "MotherDressingRoom");
    DressAndDecorate(true);
    auto photos = MissionController::Instance->GetMission<Photos>();
    ASSERT_TRUE(photos && photos->GetSceneObject().ActiveSelf());
    RunFor(6);
    EXPECT_TRUE(Find("/Canvas/Album").ActiveSelf());
    ASSERT_EQ(StoredPhotos(), 1);
    const auto bytes = engine::base64::Decode(
        engine::json::Parse(SavedString(kAlbumKey)).at("Photos").at(0).at("base64String").get<std::string>());
    engine::Texture2D picture(2, 2);
    ASSERT_TRUE(picture.LoadImage(bytes)) << "a PNG picture";
    EXPECT_EQ(picture.Width(), 512);
    // The album's camera sees only the decorated photo, framed on white.
    const auto corner = picture.GetPixel(3, 3);
    EXPECT_GT(corner.r + corner.g + corner.b, 2.9f) << "the room behind the photo is left out";
    const auto middle = picture.GetPixel(256, 256);
    EXPECT_LT(middle.r + middle.g + middle.b, 2.9f) << "the photo itself is in the picture";
    EXPECT_FALSE(Find("/Canvas/Album/Delete").GetComponent<engine::ui::Button>()->Interactable())
        << "a single photo cannot be deleted";

    // The back key goes where the on-screen back goes: her bedroom.
    test::Input::Back();
    StepFrames(2);
    ASSERT_TRUE(ReachScene("MomSleep", 5));
    RunFor(3.5f);
    TapUi(Find(kDreamButton));
    ASSERT_TRUE(ReachScene("MotherDressingRoom", 5));
    RunFor(0.5f);
    DressAndDecorate(false);
    photos = MissionController::Instance->GetMission<Photos>();
    RunFor(6);
    ASSERT_EQ(StoredPhotos(), 2) << "each visit adds its photo";
    ASSERT_EQ(photos->Pictures().size(), 2u);
    // Letting go snaps the strip to a photo, and then it can be deleted.
    const auto strip = Screen(At("/Canvas/Album/Strip"));
    test::Input::Drag({strip, strip + engine::Vector2{-60, 0}, strip + engine::Vector2{-120, 0}});
    RunFor(1);
    auto del = Find("/Canvas/Album/Delete").GetComponent<engine::ui::Button>();
    ASSERT_TRUE(del->Interactable());
    TapUi(Find("/Canvas/Album/Delete"));
    RunFor(1);
    EXPECT_EQ(StoredPhotos(), 1) << "the stored album is rewritten at once";
    EXPECT_EQ(photos->Pictures().size(), 1u);
    EXPECT_FALSE(del->Interactable());
    TapUi(Find("/Canvas/Album/Done"));
    EXPECT_TRUE(ReachScene("MomSleep", 5));
}

TEST_F(DressingRoomDreamTest, AnUnreadableAlbumOrAPhotoThatDoesNotDecodeNeverStopsTheNewPhoto) {
    struct Case {
        const char* stored;
        int photos;    // in the record after the run
        int pictures;  // in the strip
        const char* warning;
    };
    const std::vector<Case> cases = {
        {R"({"Photos":[{"base64String")", 1, 1, "unreadable"},
        {"[1,2]", 1, 1, "unreadable"},
        {R"({"Photos":[{"base64String":"bm90IGEgcGljdHVyZQ=="}]})", 2, 1, "does not decode"},
    };
    Enter(Zell::Scenes::MainMenu);
    for (const auto& c : cases) {
        log().Clear();
        engine::Store().SetString(kAlbumKey, c.stored);
        Zell::SceneLoader::SwitchToScene(Zell::Scenes::MotherDressingRoom);
        ASSERT_TRUE(ReachScene("MotherDressingRoom", 5));
        RunFor(0.5f);
        DressAndDecorate(false);
        RunFor(2);
        auto photos = MissionController::Instance->GetMission<Photos>();
        ASSERT_TRUE(photos && photos->GetSceneObject().ActiveSelf()) << c.stored;
        EXPECT_EQ(StoredPhotos(), c.photos) << c.stored;
        EXPECT_EQ(static_cast<int>(photos->Pictures().size()), c.pictures) << c.stored;
        EXPECT_TRUE(log().Contains(engine::LogType::Warning, c.warning)) << c.stored;
    }
    log().Clear();
}

}  // namespace
