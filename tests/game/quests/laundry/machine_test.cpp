// The washing machine's panel and drum in a room of their own: the wished
// programme and dial at the bounds of their ranges, the stages in order, the
// power pressed once, and the drum's spin-up, full turn and slow-down.
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time/time.h"
#include "framework/audio/audio_controller_base.h"
#include "game/quests/laundry/wash_panel.h"
#include "game/quests/laundry/washing.h"
#include "tests/game/components/fixture.h"

namespace {

using State = WashMinigame::MiniGameState;

// Panel tests and drum tests share this base, with its sounds and its completion counter; each
// builds its objects with its own Make method.
class MachineTest : public comptest::RoomTest {
protected:
    void SetUp() override {
        clips = {"interface", "Knopka", "washing turn on", "washing runnung"};
        // Longer than the longest wash here, 11 s, so a sound that has stopped was stopped by the
        // code and did not simply run out.
        clipLength = 30;
        RoomTest::SetUp();
        StartIn();
    }
    static engine::Ref<engine::SpriteRenderer> Renderer(const std::string& name) {
        return engine::SceneObject::Create(name)->AddComponent<engine::SpriteRenderer>();
    }
    // Wires by hand the fields that a scene would fill. It opens nothing, so a test can script the
    // random draws before OpenMinigame uses them.
    void MakePanel() {
        panel = engine::SceneObject::Create("WashPanel")->AddComponent<WashMinigame>();
        panel->m_minigamePanel = engine::SceneObject::Create("Panel");
        // Switched off first, so that the check after OpenMinigame proves the opening switched it
        // on.
        panel->m_minigamePanel->SetActive(false);
        // A programme's number is its index in this list, so the seven icons stand for programmes
        // 0 to 6.
        for (int i = 0; i < 7; ++i) icons.push_back(engine::Sprite::CreatePlaceholder("programme" + std::to_string(i)));
        panel->m_washTypeIcons = icons;
        panel->m_currentWashTypeIcon = Renderer("Programme");
        auto wish = engine::SceneObject::Create("Wish");
        // The parent gets a renderer of its own, so the panel has to pass over it and set the icon
        // on the child's.
        wish->AddComponent<engine::SpriteRenderer>();
        auto icon = engine::SceneObject::Create("Icon");
        icon->GetTransform().SetParent(&wish->GetTransform());
        wishIcon = icon->AddComponent<engine::SpriteRenderer>();
        panel->m_needWashTypeIcon = wish;
        auto text = engine::SceneObject::Create("Number");
        text->AddComponent<engine::MeshRenderer>();
        panel->m_missionText = text->AddComponent<engine::WorldText>();
        panel->m_powerOnButton = Renderer("Power");
        panel->m_powerOnGreenButton = engine::Sprite::CreatePlaceholder("green");
        panel->m_powerOnHelper = Renderer("Glow");
        panel->m_powerOnHelper->GetSceneObject().SetActive(false);
        panel->m_washTypeIconScene = Renderer("RoomIcon");
        panel->m_arrowScene = engine::Ref<engine::Transform>(&engine::SceneObject::Create("RoomArrow")->GetTransform());
        panel->m_powerOnButtonScene = Renderer("RoomPower");
        arrow = engine::Ref<engine::Transform>(&engine::SceneObject::Create("Arrow")->GetTransform());
        // One frame lets the new components start before a test calls them.
        StepFrames(1);
    }
    void Dial() { ClothesTypeSwitcher::OnSwitchClicked.Invoke(arrow); }

    engine::Ref<WashMinigame> panel;
    std::vector<engine::Ref<engine::Sprite>> icons;
    engine::Ref<engine::SpriteRenderer> wishIcon;
    engine::Ref<engine::Transform> arrow;
    // A count and not a flag, so a callback that runs twice shows up.
    int completions = 0;
};

// One row of the table: the scripted draws, from 0 up to but not including 1, and the wishes they
// must give.
struct Wish {
    float programmeDraw;
    float dialDraw;
    int programme;
    int dial;
};

class MachineWishTest : public MachineTest, public ::testing::WithParamInterface<Wish> {};

TEST_P(MachineWishTest, TheStagesRunInOrderToTheWishReadFromTheDraws) {
    const Wish wish = GetParam();
    MakePanel();
    // Scripted before the opening, because OpenMinigame takes the programme's draw.
    engine::Random::Script({wish.programmeDraw});
    panel->OpenMinigame([this] { ++completions; });
    ASSERT_EQ(static_cast<int>(panel->WishedProgramme()), wish.programme);
    EXPECT_EQ(wishIcon->Sprite(), icons[wish.programme]) << "the second renderer of the wished icon";
    EXPECT_TRUE(panel->m_minigamePanel->ActiveSelf());
    EXPECT_FALSE(panel->m_missionText->GetSceneObject().ActiveSelf());

    // Both calls come a stage too early and must leave dial and state as they were.
    Dial();
    panel->PowerOn();
    EXPECT_EQ(panel->Dial(), 1) << "the dial waits for its stage";
    EXPECT_EQ(panel->State(), State::WashType);

    // Steps back from 0 and wraps to 6. The loop to the right then wraps the other way: for a wish
    // of 4 it passes 0, 1, 2 and 3.
    panel->SwitchWashTypeToLeft();
    EXPECT_EQ(static_cast<int>(panel->Programme()), 6) << "left from the first programme";
    EXPECT_EQ(panel->m_currentWashTypeIcon->Sprite(), icons[6]);
    while (panel->State() == State::WashType) panel->SwitchWashTypeToRight();
    EXPECT_EQ(static_cast<int>(panel->Programme()), wish.programme);
    EXPECT_EQ(panel->m_washTypeIconScene->Sprite(), icons[wish.programme]) << "the room's machine shows it";
    panel->SwitchWashTypeToRight();
    EXPECT_EQ(static_cast<int>(panel->Programme()), wish.programme) << "the programme is set";

    // A new draw with a scripted number replaces whatever dial was wished before, so the expected
    // value is known.
    engine::Random::Script({wish.dialDraw});
    panel->GenerateClothesType();
    ASSERT_EQ(panel->WishedDial(), wish.dial);
    EXPECT_EQ(panel->m_missionText->Text(), std::to_string(wish.dial));
    panel->PowerOn();
    EXPECT_FALSE(panel->isComplete) << "power before the dial is right";
    int taps = 0;
    while (panel->State() == State::ClothType) {
        Dial();
        ++taps;
    }
    // The dial starts at 1, so a wish of 4 takes three taps. The count also proves that the early
    // tap in the programme stage was not kept.
    EXPECT_EQ(taps, wish.dial - 1);
    EXPECT_LT(engine::Quat::Angle(panel->m_arrowScene->Rotation(), arrow->Rotation()), 0.01f);
    EXPECT_TRUE(panel->m_powerOnHelper->GetSceneObject().ActiveSelf());

    panel->PowerOn();
    // The clip is long enough for two copies to sound together, so the count of one stopped sound
    // below shows that this press played nothing.
    panel->PowerOn();
    EXPECT_TRUE(panel->isComplete);
    EXPECT_EQ(Zell::Audio::AudioControllerBase::StopSound("washing turn on"), 1) << "the second press is silent";
    EXPECT_FALSE(panel->m_powerOnButtonScene->GetSceneObject().ActiveSelf());
    // Game time stands still from here, so the completion can only come from a real-time wait. The
    // checks at 1.45 s and 1.55 s enclose the 1.5 s.
    engine::Time::SetTimeScale(0);
    RunFor(1.45f);
    EXPECT_EQ(completions, 0);
    RunFor(0.1f);
    EXPECT_EQ(completions, 1) << "1.5 s of real time";
    EXPECT_FALSE(panel->m_minigamePanel->ActiveSelf());
}

// The rows fit 1 + floor(6 x draw) for the programme and 2 + floor(3 x draw) for the dial: a draw
// of 0.5 gives 1 + 3 = 4 and 2 + 1 = 3. Neither wish can equal the starting programme 0 or dial 1,
// so each stage needs at least one move.
INSTANTIATE_TEST_SUITE_P(Bounds, MachineWishTest,
                         ::testing::Values(Wish{0.0f, 0.0f, 1, 2}, Wish{0.999f, 0.999f, 6, 4}, Wish{0.5f, 0.5f, 4, 3}));

TEST_F(MachineTest, TheDialTurnsAQuarterATapAndFromFourReturnsToOne) {
    MakePanel();
    engine::Random::Script({0.0f});
    panel->OpenMinigame([] {});
    // The draw of 0 wishes programme 1, one step from the start, so a single switch ends the
    // stage.
    panel->SwitchWashTypeToRight();
    ASSERT_EQ(panel->State(), State::ClothType);
    engine::Random::Script({0.999f});
    panel->GenerateClothesType();  // 4
    // Two taps take the dial from 1 to 3, short of the wished 4, so the stage stays open for the
    // new wish.
    Dial();
    Dial();
    engine::Random::Script({0.0f});
    panel->GenerateClothesType();  // 2, behind the dial now at 3
    std::vector<int> seen;
    // The limit of six ends the loop if the dial never meets the wish; the check on the list then
    // fails instead of the test hanging.
    while (panel->State() == State::ClothType && seen.size() < 6) {
        Dial();
        seen.push_back(panel->Dial());
    }
    EXPECT_EQ(seen, (std::vector<int>{4, 1, 2}));
    // Five turns of -90 degrees make -450, which is 270 once brought into the range from 0 to 360.
    EXPECT_NEAR(arrow->EulerAngles().z, 270, 0.1f) << "five quarter turns to the right";
}

class DrumTest : public MachineTest {
protected:
    // The wash is already running when this returns, so the times in the tests count from here.
    void MakeMachine(float washingTime) {
        auto o = engine::SceneObject::Create("Machine");
        drum = engine::Ref<engine::Transform>(&engine::SceneObject::Create("Drum")->GetTransform());
        machine = o->AddComponent<WashMachine>();
        machine->m_cylinder = drum;
        machine->m_washingTime = washingTime;
        shirt = engine::SceneObject::Create("Shirt");
        // Off the drum's axis, since a shirt at the centre would not change its position as the
        // drum turns.
        shirt->GetTransform().SetPosition({0.5f, 0, 0});
        StepFrames(1);
        machine->AddToWashMachine(shirt->GetTransform());
        machine->StartWashing([this] { ++completions; });
    }
    float Angle() const { return drum->EulerAngles().z; }

    engine::Ref<WashMachine> machine;
    engine::Ref<engine::Transform> drum;
    engine::Ref<engine::SceneObject> shirt;
};

// An 11 s wash has 3 s of spin-up, full speed until 11 - 3 = 8 s and 3 s of slow-down. The checks
// fall at 1.5, 3, 7.9, 9.5 and 11.1 s; at 1.5 and 9.5 s the speed is half of 250.
TEST_F(DrumTest, TheDrumSpinsUpInThreeSecondsTurnsToEightAndRestsAtEleven) {
    MakeMachine(11);
    EXPECT_TRUE(Zell::Audio::AudioControllerBase::IsSoundPlaying("washing runnung"));
    RunFor(1.5f);
    EXPECT_NEAR(machine->Speed(), 125, 3);
    RunFor(1.5f);
    EXPECT_NEAR(machine->Speed(), 250, 0.01f);
    RunFor(4.9f);
    EXPECT_NEAR(machine->Speed(), 250, 0.01f) << "held to 8 s";
    EXPECT_NE(shirt->GetTransform().Position().x, 0.5f) << "the shirt turns with the drum";

    engine::Time::SetTimeScale(0);
    const float angle = Angle();
    // These frames add nothing to the wash's time, so the sums go on from 7.9 s afterwards.
    StepFrames(30);
    EXPECT_FLOAT_EQ(Angle(), angle) << "a pause stops the drum where it is";
    engine::Time::SetTimeScale(1);

    RunFor(1.6f);
    EXPECT_NEAR(machine->Speed(), 125, 3);
    EXPECT_EQ(completions, 0);
    RunFor(1.6f);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(machine->Speed(), 0);
    EXPECT_FALSE(Zell::Audio::AudioControllerBase::IsSoundPlaying("washing runnung"));
    EXPECT_EQ(shirt->GetTransform().Parent(), drum.Get()) << "the shirt stays in the drum";
}

// Spin-up and slow-down of 3 s each do not fit into 5 s. The drum is expected to keep full speed
// to the end, still 250 at 4.9 s, and to stand still once the wash is over.
TEST_F(DrumTest, AWashShorterThanTheSlowDownStopsTheDrumAtOnce) {
    MakeMachine(5);
    RunFor(4.9f);
    EXPECT_NEAR(machine->Speed(), 250, 0.01f);
    EXPECT_EQ(completions, 0);
    RunFor(0.2f);
    EXPECT_EQ(completions, 1);
    const float angle = Angle();
    RunFor(0.5f);
    EXPECT_FLOAT_EQ(Angle(), angle);
}

}  // namespace
