// The easel painting: brushes thrown from the jars, their sorting orders and
// turns, the target that waits for them, and the captured picture.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/frame/layer_controller.h"
#include "game/widgets/room_props.h"
#include "tests/game/quests/grandpa/grandpa_fixture.h"
#include "tests/support/scene_builder.h"

namespace {

// Plays the easel step through taps on its jars and reads the outcome from the scene: sorting
// orders, angles, the target and the captured picture. Three of the tests arrive through
// ToPainting, which plays the tube search first, and then alternate taps with runs of the fake
// clock, so what they expect hangs on how long a brush flies. The last one builds a small room by
// hand with too few colours and blots. Jar counts from 0 while the scene paths count from J1. Z
// and Gap make angles comparable whichever way a brush has turned.
class PaintingTest : public grandpatest::GrandpaSceneTest {
protected:
    GranddadPaintJar& Jar(int i) { return *Painting().m_PaintJar[static_cast<size_t>(i)]; }
    // The z angle in [0, 360).
    static float Z(const engine::Transform& t) {
        // fmod keeps the sign of its input: 450 becomes 90, but -90 stays -90 and needs the next
        // line to lift it to 270.
        float z = std::fmod(t.LocalEulerAngles().z, 360.0f);
        return z < 0 ? z + 360 : z;
    }
    // Degrees between two angles, either way round.
    static float Gap(float a, float b) {
        // The arguments need not be normalised: for 270 and -90 the difference of 360 reduces to
        // 0. The next line takes the shorter way round, so 350 and 10 are 20 degrees apart, not
        // 340.
        const float d = std::fmod(std::fabs(a - b), 360.0f);
        return std::min(d, 360 - d);
    }
};

TEST_F(PaintingTest, NineTapsOnThreeJarsEndTheGameWithOrdersClimbingByTwo) {
    log().ExpectNoErrors();
    ToPainting();
    std::vector<engine::Ref<GranddadBrush>> brushes;
    // Gathered before the first tap, jar by jar, so brush i of jar j has index 3 * j + i. The
    // order checks below need this to be the order of throwing as well.
    for (int jar = 0; jar < 3; ++jar)
        for (auto& b : Jar(jar).m_Brush) brushes.push_back(b);
    ASSERT_EQ(brushes.size(), 9u);
    int tap = 0;
    for (int jar = 0; jar < 3; ++jar) {
        for (int i = 0; i < 3; ++i, ++tap) {
            Tap("/Jars/J" + std::to_string(jar + 1));
            EXPECT_EQ(Find("/Easel/Target").ActiveSelf(), tap < 8) << "the ninth tap ends the game, brush in the air";
        }
        EXPECT_FALSE(Jar(jar).clickAllowed) << "an empty jar";
        // One tap more than the jar has brushes. It must pass without a logged error, which
        // ExpectNoErrors watches for.
        Tap("/Jars/J" + std::to_string(jar + 1));
    }
    // Long enough for the ninth brush to land, yet short enough that the blots can still be read:
    // once the picture is captured, m_Blot is empty.
    RunFor(1.8f);
    for (size_t i = 0; i < brushes.size(); ++i) {
        // Each throw moves the order up by two: the first brush has 1202, the third of jar J2
        // (index 5) has 1212 and the last 1218.
        const int lowest = 1202 + 2 * static_cast<int>(i);
        EXPECT_EQ(brushes[i]->m_Blot->SortingOrder(), lowest) << "the blot, lowest of its brush, keeps its place";
        EXPECT_EQ(LayerController::GetOrderInLayer(brushes[i]->GetSceneObject()), lowest);
    }
    const engine::Vector3 easelHome = Get<EaselMinigame>("/Easel").StartPosition();
    ASSERT_TRUE(RunUntil([] { return StepIndex() == 2; }, 8));
    auto& photo = Get<engine::SpriteRenderer>("/Easel/Picture/Photo");
    EXPECT_TRUE(photo.GetSceneObject().ActiveSelf());
    ASSERT_TRUE(photo.Sprite());
    // The rect is in pixels, so dividing by the pixels per unit gives world units, and the check
    // does not depend on the resolution of the capture.
    EXPECT_FLOAT_EQ(photo.Sprite()->GetRect().width / photo.Sprite()->PixelsPerUnit(), 3.85f);
    EXPECT_FLOAT_EQ(photo.Sprite()->GetRect().height / photo.Sprite()->PixelsPerUnit(), 4.0f);
    EXPECT_TRUE(Painting().m_Blots.empty());
    for (auto& b : brushes) EXPECT_FALSE(b->m_Blot) << "the blots are gone";
    EXPECT_EQ(Find("/Easel").GetTransform().Position(), easelHome);
    EXPECT_EQ(Find("/Easel").GetTransform().LocalScale(), engine::Vector3(1, 1, 1));
}

TEST_F(PaintingTest, TheTargetWaitsUntilTheLastFlyingBrushHasLanded) {
    ToPainting();
    RunFor(0.5f);
    Tap("/Jars/J1");
    RunFor(0.5f);
    Tap("/Jars/J2");
    const engine::Vector3 held = Find("/Easel/Target").GetTransform().Position();
    // The taps lie 0.5 s apart, so now the first brush is about 2 s into its flight and down, the
    // second about 1.5 s and still up. The next 0.4 s bring that one down too.
    RunFor(1.5f);
    EXPECT_EQ(Painting().CountFlyingBrush(), 1);
    EXPECT_EQ(Find("/Easel/Target").GetTransform().Position(), held) << "the first landed, the second still flies";
    RunFor(0.4f);
    EXPECT_EQ(Painting().CountFlyingBrush(), 0);
    RunFor(0.2f);
    EXPECT_NE(Find("/Easel/Target").GetTransform().Position(), held);
}

TEST_F(PaintingTest, TheLeftJarsBrushTurnsOneWayAndTheRightJarsTheOther) {
    ToPainting();
    struct Case {
        int jar;
        float side;
    };
    // The side is the sign of the turn. From a start of 0 the brush of jar 0 stands near 200 after
    // 0.99 s, those of the other two near -200, which Z reports as 160.
    for (const Case c : {Case{0, 1}, Case{1, -1}, Case{2, -1}}) {
        // A full jar throws its front brush first, so this is the one to follow.
        engine::Ref<GranddadBrush> brush = Jar(c.jar).m_Brush.front();
        engine::Transform& t = brush->GetTransform();
        const float start = Z(t);
        Tap("/Jars/J" + std::to_string(c.jar + 1));
        RunFor(0.99f);
        EXPECT_NEAR(Gap(Z(t), start + 200 * c.side), 0, 4) << "jar " << c.jar;
        ASSERT_TRUE(RunUntil([&] { return Painting().CountFlyingBrush() == 0; }, 1));
        EXPECT_NEAR(Gap(Z(t), 90 * c.side), 0, 3) << "landed, jar " << c.jar;
        RunFor(0.75f);
        EXPECT_NEAR(Gap(Z(t), 0), 0, 4) << "a quarter of the spin back, jar " << c.jar;
        RunFor(3);
    }
}

TEST_F(PaintingTest, MissingColoursAndBlotsAreLoggedAndTheJarKeepsItsColour) {
    test::SceneBuilder b("Jars");
    auto& root = b.Root("Room");
    root.Child("Jar").With<GranddadPaintJar>().Child("Paint").With<engine::SpriteRenderer>().With<SVGColor>();
    root.Child("Other").With<GranddadPaintJar>().Child("Paint").With<engine::SpriteRenderer>().With<SVGColor>();
    auto& brushes = root.Child("Brushes");
    brushes.Child("B1").With<GranddadBrush>().Child("Blot").With<engine::SpriteRenderer>();
    brushes.Child("B2").With<GranddadBrush>().Child("Blot").With<engine::SpriteRenderer>();
    // Switched off at first, so that the colours are dealt when the test chooses, after the jars,
    // blots and colours have been wired.
    root.Child("Step").Active(false).With<GranddadMissionEaselAndTube>();
    b.Then([](engine::Scene& s) {
        auto at = [&](const std::string& p) { return test::SceneBuilder::Find(s, "/Room/" + p); };
        auto jar = at("Jar")->GetComponent<GranddadPaintJar>();
        jar->m_Paints = {at("Jar/Paint")->GetComponent<SVGColor>()};
        for (const char* name : {"Brushes/B1", "Brushes/B2"}) {
            auto brush = at(name)->GetComponent<GranddadBrush>();
            brush->m_Blot = at(std::string(name) + "/Blot")->GetComponent<engine::SpriteRenderer>();
            jar->m_Brush.push_back(brush);
        }
        // One blot for two brushes, and below one colour for two jars: each list is one short,
        // which gives each of the two messages its cause.
        jar->m_Blots = {engine::Sprite::CreatePlaceholder("only blot", 4, 4, 100)};
        auto other = at("Other")->GetComponent<GranddadPaintJar>();
        other->m_Paints = {at("Other/Paint")->GetComponent<SVGColor>()};
        auto step = at("Step")->GetComponent<GranddadMissionEaselAndTube>();
        step->m_PaintJar = {jar, other};
        step->m_Colors = {engine::Color(1, 0, 0, 1)};
    });
    b.Register();
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    engine::SceneManager::LoadScene("Jars");
    StepFrames(2);
    // The dealing happens inside this call, as the log and the colours are read without another
    // frame.
    Find("/Room/Step").SetActive(true);
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "fewer blots than brushes"));
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "fewer colours than jars; jar 'Other' keeps its colour"));
    EXPECT_EQ(Get<SVGColor>("/Room/Jar/Paint").Color(), engine::Color(1, 0, 0, 1));
    EXPECT_EQ(Get<SVGColor>("/Room/Other/Paint").Color(), engine::Color::White());
    EXPECT_EQ(Get<engine::SpriteRenderer>("/Room/Brushes/B2/Blot").Color(), engine::Color(1, 0, 0, 1))
        << "the brush without a blot picture still takes the colour";
}

}  // namespace
