// Zinnie's star dream on its shipped scene: three constellations chosen and
// stacked, lines drawn forwards, backwards and wrapping, a lifted finger that
// goes on, the book item unlocked once and saved, the glide to the next
// constellation and the panel after the third.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "engine/render/line_renderer.h"
#include "engine/store/key_value_store.h"
#include "game/progress/content_book.h"
#include "tests/game/dreams/family/constellation_fixture.h"

namespace {

using ConstellationDreamTest = familytest::ConstellationTest;

// Plays the star dream through real finger input, supplied by the shared fixture, and checks the
// step, the line renderers, the camera and the saved items. Three constellations are picked on
// loading and placed one above another, and the camera moves up to the next when one is finished.
// A drawing has to pass through all its stars and return to the one it began at. Tests wait for
// the opening glide before they draw.
TEST_F(ConstellationDreamTest, ThreeConstellationsAreChosenAndStackedTenUnitsApart) {
    Enter(Zell::Scenes::ZinnieGalaxy);
    auto& step = Step();
    ASSERT_EQ(step.Chosen().size(), 3u);
    // A set of pointers drops repeats, so its size of 3 proves that no constellation was picked
    // twice.
    std::set<const Constellation*> distinct;
    for (size_t i = 0; i < step.Chosen().size(); ++i) {
        distinct.insert(step.Chosen()[i].Get());
        // The heights are 0.5, 10.5 and 20.5, which matches the camera's 10 units for each step
        // up.
        EXPECT_NEAR(step.Chosen()[i]->GetTransform().Position().y, 0.5f + 10 * static_cast<float>(i), 1e-4f);
    }
    EXPECT_EQ(distinct.size(), 3u);
    EXPECT_TRUE(step.Current()->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(step.Chosen()[1]->GetSceneObject().ActiveSelf()) << "shown when the game reaches it";
}

TEST_F(ConstellationDreamTest, ALineRunsForwardFromTheFirstStarAndBackwardFromAnyOther) {
    struct Case {
        const char* name;
        int start;  // -1: the last star
        int direction;
    };
    const std::vector<Case> cases = {{"first", 0, 1}, {"last", -1, -1}, {"middle", 2, -1}};
    Enter(Zell::Scenes::MainMenu);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Zell::SceneLoader::SwitchToScene(Zell::Scenes::ZinnieGalaxy);
        ASSERT_TRUE(ReachScene("ZinnieGalaxy", 5));
        WaitForGlide();
        auto& step = Step();
        // The number of stars is read after every load, since the constellation on show need not
        // be the same one.
        const int n = static_cast<int>(Stars().size());
        const int start = c.start < 0 ? n - 1 : c.start;
        std::vector<int> order;
        // Runs k up to n inclusive, so the start comes again at the end and closes the figure. C++
        // keeps the sign in a remainder, hence the added n: with 5 stars, backwards from 2, k = 3
        // gives -1 and then 4, and the whole order is 2, 1, 0, 4, 3, 2.
        for (int k = 0; k <= n; ++k) order.push_back(((start + c.direction * k) % n + n) % n);  // back to the start
        // The count carries over from one case to the next, so the test looks for one more line
        // than before instead of a fixed number.
        const int linesBefore = Lines("Minigame complete - True");
        // The finger stays down so that the finished lines can be read before the lift clears up.
        Draw(order, false);
        EXPECT_EQ(step.Direction(), c.direction);
        for (int k = 0; k + 1 < n; ++k) {
            const auto& from = Stars()[static_cast<size_t>(order[static_cast<size_t>(k)])];
            const auto to = Stars()[static_cast<size_t>(order[static_cast<size_t>(k + 1)])]->GetTransform().Position();
            // The star a segment leaves from owns its line, and position 1 is the far end, which
            // must sit on the next star in drawing order.
            const auto end = from->GetSceneObject().GetComponent<engine::LineRenderer>()->GetPosition(1);
            EXPECT_NEAR(end.x, to.x, 1e-3f) << "segment " << k << " is fixed at the next star";
            EXPECT_NEAR(end.y, to.y, 1e-3f) << "segment " << k;
        }
        EXPECT_TRUE(step.MinigameComplete());
        EXPECT_EQ(Lines("Minigame complete - True"), linesBefore + 1);
        test::Input::Release(Screen(Stars()[static_cast<size_t>(start)]->GetTransform().Position()));
        StepFrames(2);
        EXPECT_GE(Lines("Clear"), 1);
        EXPECT_FALSE(ContentBook::ContentBook::Locked("ZinnieGalaxy" + step.Current()->GetSceneObject().Name()));
        Zell::SceneLoader::SwitchToScene(Zell::Scenes::MainMenu);
        ASSERT_TRUE(ReachScene("MainMenu", 5));
    }
}

TEST_F(ConstellationDreamTest, ALiftedFingerGoesOnFromTheStarTheLineStoppedAt) {
    Enter(Zell::Scenes::ZinnieGalaxy);
    WaitForGlide();
    auto& step = Step();
    const int n = static_cast<int>(Stars().size());
    Draw({0, 1, 2});
    EXPECT_FALSE(step.MinigameComplete());
    EXPECT_EQ(step.NextIndex(), 3);
    const auto loose = Stars()[2]->GetSceneObject().GetComponent<engine::LineRenderer>()->GetPosition(1);
    EXPECT_NEAR(loose.x, Stars()[2]->GetTransform().Position().x, 1e-3f) << "the loose end went back to its star";
    // This relies on more than four stars; with four, n - 1 would be 3, the very star that is
    // allowed next.
    Draw({n - 1, 0});  // a press elsewhere starts nothing: only the next star is allowed
    EXPECT_EQ(step.NextIndex(), 3);
    EXPECT_EQ(step.Direction(), 1);
    // Drawing resumes on star 3 itself, not on star 2 where the finger was lifted, and must still
    // end on star 0 to close the figure.
    std::vector<int> rest;
    for (int i = 3; i < n; ++i) rest.push_back(i);
    rest.push_back(0);
    const int done = Lines("Minigame complete - True");
    Draw(rest);
    EXPECT_EQ(Lines("Minigame complete - True"), done + 1);
    EXPECT_EQ(step.Completed(), 1) << "it finished on the lift and the next one begins";
}

TEST_F(ConstellationDreamTest, EachFinishUnlocksOnceGlidesUpAndTheThirdEndsInThePanel) {
    Enter(Zell::Scenes::ZinnieGalaxy);
    auto& step = Step();
    // One item already found: its constellation still finishes.
    const std::string found = "ZinnieGalaxy" + step.Chosen()[1]->GetSceneObject().Name();
    // Written after loading, because the names are not known until the constellations are chosen.
    // The store needs the prefix in front of the key.
    engine::Store().SetInt(std::string(ContentBook::ContentBook::kKeyPrefix) + found, 1);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        WaitForGlide();
        // The view stands at 0, 10 and 20 for the three rounds, half a unit below each
        // constellation's position.
        EXPECT_NEAR(engine::Camera::Main()->GetTransform().Position().y, 10.f * static_cast<float>(c), 1e-3f);
        ASSERT_EQ(step.Current(), step.Chosen()[static_cast<size_t>(c)]);
        std::vector<int> order;
        for (int i = 0; i < static_cast<int>(Stars().size()); ++i) order.push_back(i);
        order.push_back(0);
        Draw(order);
        const std::string key = "ZinnieGalaxy" + step.Current()->GetSceneObject().Name();
        // For the second constellation this value was there beforehand, so the proof that it
        // finished is the completed count reaching 2.
        EXPECT_EQ(SavedInt(std::string(ContentBook::ContentBook::kKeyPrefix) + key), 1) << "saved at once";
        if (c < 2) {
            // 2.1 s is just longer than the 0.6 s finish and the 1.4 s pause together.
            RunFor(2.1f);
            EXPECT_EQ(step.Completed(), c + 1);
            EXPECT_FALSE(CongratulationsShown());
        }
    }
    // 1.8 s stops short of those 2.0 s, so the panel must still be hidden; the wait after it
    // allows one more second.
    RunFor(1.8f);
    EXPECT_FALSE(CongratulationsShown()) << "0.6 s of finish and 1.4 s of pause";
    ASSERT_TRUE(RunUntil([] { return CongratulationsShown(); }, 1));
    EXPECT_NEAR(engine::Camera::Main()->GetTransform().Position().y, 20, 1e-3f) << "no glide after the third";
}

}  // namespace
