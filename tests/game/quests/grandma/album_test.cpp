// The album: photos frozen while it grows, placed only on a page of their
// kind (even mid-drag), a missed photo picked up again on its way back, the
// stories, the slot's pulse and the end of the step.
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "tests/game/quests/grandma/grandma_fixture.h"
#include "tests/support/input.h"

namespace {

using Page = GrandmotherPageAlbum::PageAlbum;

// Adds album helpers to the shared quest fixture. Photos are looked up by scene path, and the
// right page comes from each photo's own m_Page, so the tests need no table of which photo belongs
// where.
class AlbumTest : public grandmatest::GrandmaSceneTest {
protected:
    // The number is pasted into the scene path, so it counts from 1 to 6 as the scene names do,
    // not from 0.
    GrandmotherPhotoMinigame& Photo(int i) { return Get<GrandmotherPhotoMinigame>("/AlbumMinigame/SortingPhotos/S" + std::to_string(i)); }
    // Beside the photo, away from both pages.
    static engine::Vector3 Aside(GrandmotherPhotoMinigame& photo) {
        // The target keeps the photo's height and its side: x = 3 goes to 7.5, x = -3 to -7.5, and
        // exactly 0 counts as left. The drag therefore never crosses the centre to the other page.
        const engine::Vector3 p = photo.GetTransform().Position();
        return {p.x > 0 ? 7.5f : -7.5f, p.y, 0};
    }
    static Page Other(Page p) { return p == Page::Mother ? Page::Father : Page::Mother; }
    void Place(GrandmotherPhotoMinigame& photo) {
        // A fatal assert in a helper leaves only the helper. The calling test records the failure
        // but runs on.
        DragPhoto(photo, PageOf(photo.m_Page));
        ASSERT_TRUE(photo.IsCollected());
    }
};

TEST_F(AlbumTest, NoPhotoCanBePickedUpWhileTheAlbumGrows) {
    ToSearch();
    FindAllPhotos();
    ASSERT_TRUE(RunUntil([] { return StepIndex() == 2; }, 3));
    RunFor(1.5f);  // the small album is in the middle, the large one grows
    auto& photo = Photo(1);
    const engine::Vector3 rest = photo.GetTransform().LocalPosition();
    DragPhoto(photo, Aside(photo));
    // Compared exactly, so even a small shift under the finger fails the test.
    EXPECT_EQ(photo.GetTransform().LocalPosition(), rest);
    EXPECT_FALSE(Album().CurrentPhoto());
    // Shows that the freeze lifts; without this, a photo that could never be dragged would pass
    // too.
    ASSERT_TRUE(RunUntil([&] { return photo.m_CanDrag; }, 2));
}

TEST_F(AlbumTest, APhotoIsPlacedOverItsOwnPageMidDragAndNeverOnTheOther) {
    log().ExpectNoErrors();
    ToSorting();
    auto& photo = Photo(2);
    DragPhoto(photo, PageOf(Other(photo.m_Page)));
    EXPECT_FALSE(photo.IsCollected());
    EXPECT_FALSE(Album().CurrentPhoto()) << "released on the wrong page it slides back";
    // Gives the slide back time to finish, so the next drag starts from a photo at rest.
    RunFor(1.1f);
    // The finger stays down, so whatever collects the photo here cannot be the release.
    DragPhoto(photo, PageOf(photo.m_Page), false);
    EXPECT_TRUE(photo.IsCollected()) << "while the finger is still down";
    EXPECT_FALSE(photo.m_IsDraged);
    test::Input::Release();
    StepFrames(2);
    RunFor(0.6f);
    // The slot is read after the 0.6 s, when the placed photo has settled into it.
    const engine::Vector3 slot = photo.PositionInAlbum()->GetTransform().Position();
    EXPECT_NEAR(photo.GetTransform().Position().x, slot.x, 0.01f);
    EXPECT_NEAR(photo.GetTransform().Position().y, slot.y, 0.01f);
    // A placed photo leaves m_Photos at once: six minus this one. Loops that place photos must
    // therefore walk a copy of the list.
    EXPECT_EQ(Album().m_Photos.size(), 5u);
}

TEST_F(AlbumTest, AMissedPhotoCanBeCaughtOnItsWayBack) {
    ToSorting();
    auto& photo = Photo(3);
    const engine::Vector3 rest = photo.GetTransform().Position();
    DragPhoto(photo, Aside(photo));
    ASSERT_TRUE(photo.m_MoveTween.IsActive()) << "sliding back";
    RunFor(0.4f);
    // Differs from the rest position, which proves that the photo is still travelling when the
    // next drag catches it.
    const engine::Vector3 midway = photo.GetTransform().Position();
    EXPECT_NE(midway, rest);
    // DragPhoto presses where the photo is now, not where it lay at first, so it can catch a
    // moving one.
    DragPhoto(photo, PageOf(photo.m_Page));
    EXPECT_FALSE(photo.m_MoveTween.IsActive());
    EXPECT_TRUE(photo.IsCollected());
}

TEST_F(AlbumTest, AStoryIsSkippedWhileALineStillPlays) {
    ToSorting();
    ASSERT_TRUE(Playing("ts_dz-85") || Playing("ts_dz-84")) << "the intro still plays";
    Place(Photo(1));
    EXPECT_FALSE(Playing("grandma story 1"));
    // Both intro lines must be over, since either of them would make the next story be skipped as
    // well.
    ASSERT_TRUE(RunUntil([] { return !Playing("ts_dz-84") && !Playing("ts_dz-85"); }, 5));
    Place(Photo(2));
    EXPECT_TRUE(Playing("grandma story 2"));
    // The drag lasts thirteen frames at most, so story 2 has no time to end before photo 3 is
    // placed.
    Place(Photo(3));
    EXPECT_FALSE(Playing("grandma story 3")) << "the story before it still plays";
}

TEST_F(AlbumTest, OnlyTheHeldPhotosSlotPulsesAndOnlyAfterTwoSeconds) {
    ToSorting();
    auto& photo = Photo(4);
    auto slot = photo.PositionInAlbum();
    DragPhoto(photo, Aside(photo), false);
    // 1.7 s falls short of the two seconds, and 0.4 s more makes 2.1 and passes them. The drag's
    // own eleven frames come on top, so there is little room to lengthen the first wait.
    RunFor(1.7f);
    EXPECT_FALSE(slot->IsPulsing());
    RunFor(0.4f);
    EXPECT_TRUE(slot->IsPulsing());
    for (int i = 1; i <= 6; ++i) {
        if (i != 4) {
            EXPECT_FALSE(Photo(i).PositionInAlbum()->IsPulsing()) << "slot of photo " << i;
        }
    }
    EXPECT_FALSE(Photo(5).m_CanDrag) << "the others are frozen while one is held";
    test::Input::Release();
    StepFrames(2);
    EXPECT_FALSE(slot->IsPulsing());
    // Letting go in the middle of a pulse must restore the exact starting scale, or the slot would
    // keep a swollen size.
    EXPECT_EQ(slot->GetTransform().LocalScale(), slot->m_StartScale);
    EXPECT_TRUE(Photo(5).m_CanDrag);
}

TEST_F(AlbumTest, TheStepEndsSixSecondsAfterTheLastPhotoIsPlaced) {
    log().ExpectNoErrors();
    ToSorting();
    for (int i = 1; i <= 6; ++i) Place(Photo(i));
    // The two waits bracket the six seconds: at 5.8 s the step still runs, at 6.1 s the next one
    // has begun.
    RunFor(5.8f);
    EXPECT_EQ(StepIndex(), 2);
    EXPECT_TRUE(Find("/Album").ActiveSelf()) << "the small album comes back";
    RunFor(0.3f);
    EXPECT_EQ(StepIndex(), 3);
    EXPECT_FALSE(Find("/AlbumMinigame").ActiveSelf());
    EXPECT_EQ(Find("/Album").GetTransform().Position(), Find("/AlbumRest").GetTransform().Position());
}

}  // namespace
