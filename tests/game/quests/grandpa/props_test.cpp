// GrandPa's room props and the colour-ball easel step, in rooms of their own.
#include <set>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics2d/collider.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/frame/layer_controller.h"
#include "game/quests/grandpa/color_ball_easel.h"
#include "game/quests/grandpa/easel_painting.h"
#include "game/quests/grandpa/room_props.h"
#include "tests/game/components/fixture.h"
#include "tests/support/input.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// Checks three pieces of GrandPa's quest, each alone in a room that the test fills by hand: a prop
// that slides between two places, a plant that unfolds its flowers, and the easel step that shoots
// colour balls. The objects are created and wired inside the StartIn callback, and refs kept
// outside it let the test drive and inspect them afterwards. Results are read after fixed
// stretches of fake time, so the waits must outlast the slides, growths and flights they cover.
class GrandpaPropsTest : public comptest::RoomTest {};

// The home flag turns over when a slide ends, not when it starts. Both taps come while it still
// says home, so both slides aim at (2, 0, 0), and the two flips take the flag from true to false
// and back to true.
TEST_F(GrandpaPropsTest, TwoTapsDuringASlideLeaveThePropFarAwayCountingAsHome) {
    Ref<MovableEnvironment> prop;
    StartIn([&](engine::Scene&) {
        auto place = SceneObject::Create("Place");
        place->GetTransform().SetPosition({2, 0, 0});
        auto o = SceneObject::Create("Stool");
        o->AddComponent<engine::physics2d::BoxCollider>();
        prop = o->AddComponent<MovableEnvironment>();
        prop->clickAllowed = true;
        prop->m_MoveTransform = Ref<engine::Transform>(&place->GetTransform());
    });
    test::Input::TapWorld({0, 0});
    StepFrames(4);
    // Aimed a little to the right, the way the stool is already sliding. The first slide must
    // still be running here, or the flag would have turned and the second would lead back.
    test::Input::TapWorld({0.1f, 0});
    StepFrames(2);
    RunFor(1.1f);
    EXPECT_EQ(prop->GetTransform().Position(), Vector3(2, 0, 0));
    EXPECT_TRUE(prop->InStartPosition()) << "each finished slide flipped the flag";
    // The flag says home, so this slide aims at the far place once more, and its single flip
    // leaves the flag false.
    prop->Action();
    RunFor(1.1f);
    EXPECT_EQ(prop->GetTransform().Position(), Vector3(2, 0, 0)) << "the next slide goes where it already is";
    EXPECT_FALSE(prop->InStartPosition());
}

TEST_F(GrandpaPropsTest, ThePlantGrowsItsFlowersOneAfterAnother) {
    Ref<Plant> plant;
    std::vector<Ref<SceneObject>> flowers;
    StartIn([&](engine::Scene&) {
        auto o = SceneObject::Create("Plant");
        plant = o->AddComponent<Plant>();
        for (int i = 0; i < 3; ++i) {
            auto f = SceneObject::Create("Flower");
            f->GetTransform().SetParent(&o->GetTransform(), false);
            // Half size, so that growing back to a flower's own scale can be told from growing to
            // 1.
            f->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
            flowers.push_back(f);
            plant->m_Flowers.push_back(Ref<engine::Transform>(&f->GetTransform()));
        }
    });
    // Starting the plant has already shrunk the flowers to nothing. Their own scale has to be
    // remembered by then, since the last check wants it back.
    for (auto& f : flowers) EXPECT_EQ(f->GetTransform().LocalScale(), Vector3(0, 0, 0));
    plant->Action();
    // The samples fall at 0.3 s, 0.8 s and 2.3 s after the action: the first flower growing, then
    // the second with the third still at zero, then all full-grown.
    RunFor(0.3f);
    EXPECT_GT(flowers[0]->GetTransform().LocalScale().x, 0);
    EXPECT_EQ(flowers[1]->GetTransform().LocalScale().x, 0);
    RunFor(0.5f);
    EXPECT_GT(flowers[1]->GetTransform().LocalScale().x, 0);
    EXPECT_EQ(flowers[2]->GetTransform().LocalScale().x, 0);
    RunFor(1.5f);
    for (auto& f : flowers) EXPECT_EQ(f->GetTransform().LocalScale(), Vector3(0.5f, 0.5f, 1));
}

TEST_F(GrandpaPropsTest, EveryPressShootsABallOfItsOwnUntilThePoolIsEmpty) {
    Ref<GranddadMissionEasel> step;
    Ref<EaselMinigame> easel;
    StartIn([&](engine::Scene&) {
        auto e = SceneObject::Create("Easel");
        e->AddComponent<engine::SpriteRenderer>();
        auto board = SceneObject::Create("Board");
        board->GetTransform().SetParent(&e->GetTransform(), false);
        easel = e->AddComponent<EaselMinigame>();
        // The board is a child of the easel, so blots hung on it move along with the easel.
        easel->m_Easel = Ref<engine::Transform>(&board->GetTransform());

        auto ball = SceneObject::Create("Ball");
        ball->SetActive(false);
        auto picture = ball->AddComponent<engine::SpriteRenderer>();
        auto blotObject = SceneObject::Create("Blot");
        blotObject->GetTransform().SetParent(&ball->GetTransform(), false);
        auto blotPicture = blotObject->AddComponent<engine::SpriteRenderer>();
        blotPicture->SetSortingOrder(1);
        auto blot = blotObject->AddComponent<Blot>();
        blot->m_Sprite = blotPicture;
        blot->m_Blots = {engine::Sprite::CreatePlaceholder("blot a", 4, 4, 100),
                         engine::Sprite::CreatePlaceholder("blot b", 4, 4, 100)};
        auto template_ = ball->AddComponent<ColorBall>();
        template_->m_Sprite = picture;
        template_->m_Blot = blot;

        auto s = SceneObject::Create("Step");
        // Off while its fields are being filled; the step begins with the EnableMission call
        // below.
        s->SetActive(false);
        step = s->AddComponent<GranddadMissionEasel>();
        step->m_EaselMinigame = easel;
        step->m_ColorBall = template_;
        step->m_CountColorBallsInPool = 3;
    });
    step->EnableMission();
    EXPECT_EQ(step->m_PoolColorBalls.size(), 3u);
    EXPECT_EQ(easel->GetTransform().Position(), Vector3(0, -0.34f, 0)) << "the easel comes to the front";
    // A copy, so that each ball can be matched with its blot later, whatever the step does with
    // its own list.
    const std::vector<Ref<ColorBall>> balls = step->m_PoolColorBalls;
    // Each round outlasts a ball's flight, so the blots arrive in the order of the presses and
    // blot i belongs to ball i.
    for (int press = 0; press < 4; ++press) {
        test::Input::Tap({640, 360});
        StepFrames(2);
        RunFor(1.6f);
    }
    ASSERT_EQ(step->m_Blots.size(), 3u) << "the fourth press of a pool of three shoots nothing";
    // A set drops duplicates, so two balls with the same red would leave fewer than three entries.
    std::set<float> reds;
    for (size_t i = 0; i < balls.size(); ++i) {
        auto& blot = *step->m_Blots[i];
        EXPECT_EQ(blot.GetTransform().Parent(), easel->Easel().Get()) << "on the board";
        EXPECT_EQ(blot.m_Sprite->Color(), balls[i]->Color()) << "the ball's colour";
        EXPECT_TRUE(blot.m_Sprite->Enabled());
        // The three blots get 1105, 1107 and 1109.
        EXPECT_EQ(blot.m_Sprite->SortingOrder(), 1105 + 2 * static_cast<int>(i)) << "later blots lie above";
        const float s = balls[i]->GetTransform().LocalScale().x;
        EXPECT_TRUE(s >= 0.5f && s <= 2.0f);
        EXPECT_FALSE(balls[i]->GetSceneObject().ActiveSelf());
        reds.insert(balls[i]->Color().r);
    }
    EXPECT_EQ(reds.size(), 3u) << "a colour of its own each";
}

}  // namespace
