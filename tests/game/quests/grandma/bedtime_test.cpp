// GrandMa's bedtime: the switch waits for her, her flag is saved on arrival,
// and the step ends when the light has dimmed.
#include <vector>

#include "engine/store/key_value_store.h"
#include "game/frame/characters.h"
#include "tests/game/quests/grandma/grandma_fixture.h"

namespace {

// Reaches the last step by playing all the earlier ones, so her walk to bed starts from the state
// that the sorting leaves behind.
class GrandmaBedtimeTest : public grandmatest::GrandmaSceneTest {
protected:
    GrandmotherMissionEnd& End() { return Get<GrandmotherMissionEnd>("/Steps/GrandmotherMissionEnd"); }
};

TEST_F(GrandmaBedtimeTest, TheSwitchWaitsForHerAndTheLightEndsTheQuest) {
    log().ExpectNoErrors();
    ToSorting();
    // Walks a copy, because each placed photo is taken out of m_Photos during the loop.
    for (auto& photo : std::vector<engine::Ref<GrandmotherPhotoMinigame>>(Album().m_Photos))
        DragPhoto(*photo, PageOf(photo->m_Page));
    // The sorting step lingers six seconds after the last photo, hence the limit of seven.
    ASSERT_TRUE(RunUntil([] { return StepIndex() == 3; }, 7));
    ASSERT_TRUE(RunUntil([] { return Characters::GrandMa::instance->IsMove; }, 1));
    EXPECT_TRUE(Playing("ts_dz-94"));
    // Called directly while she still walks; the switch must not react before NeedTapLamp turns
    // true.
    End().TapSwitch();
    EXPECT_FALSE(End().NeedTapLamp());
    ASSERT_TRUE(RunUntil([&] { return End().NeedTapLamp(); }, 10));
    EXPECT_EQ(engine::Store().GetInt("GrandmaSleep", 0), 1) << "stored on arrival";
    StepFrames(2);
    // GetInt shows the value in memory, Saved() what was written out, which is checked two frames
    // later.
    EXPECT_EQ(store->Saved().count("GrandmaSleep"), 1u) << "saved, not only written";
    EXPECT_TRUE(Playing("ts_dz-95"));
    RunFor(5.1f);
    EXPECT_TRUE(Playing("ts_dz-21")) << "the reminder";
    Tap("/Switch");
    RunFor(0.5f);
    EXPECT_EQ(StepIndex(), 3) << "the light still dims";
    ASSERT_TRUE(ReachScene("GrandmaSleep", 8));
}

}  // namespace
