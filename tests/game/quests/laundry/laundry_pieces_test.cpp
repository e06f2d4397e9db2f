// Laundry pieces in a room of their own: the iron under the finger, the
// bursts' pace, the cloth's erase set, the closing delay, the props beside
// the thread, and a shirt index that names no shirt.
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time/time.h"
#include "framework/audio/audio_controller_base.h"
#include "game/quests/laundry/ironing.h"
#include "game/quests/laundry/sewing.h"
#include "game/quests/laundry/shirts.h"
#include "game/quests/laundry/thread_search.h"
#include "game/widgets/draw_erase_mask.h"
#include "tests/game/components/fixture.h"
#include "tests/support/input.h"

namespace {

using engine::Ref;
using engine::SceneObject;

// Assembles laundry components from bare scene objects, fills their fields directly and calls
// them, with input, random numbers and the time scale under the tests' control. Timing is checked
// at chosen frames or just before and after a due moment, and placement mostly by exact positions.
// Where an index or a count does not fit, an error in the log is part of the expected result.
class LaundryPiecesTest : public comptest::RoomTest {
protected:
    void SetUp() override {
        clips = {"iron_1"};
        // Long enough that the clip cannot run out between a press and its lift, so silence after
        // the lift means it was stopped.
        clipLength = 30;
        RoomTest::SetUp();
        StartIn();
    }
    // Input takes screen points, so world places are projected through the camera first and the
    // depth is dropped.
    engine::Vector2 Screen(engine::Vector3 world) const {
        const engine::Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    static bool Ironing() { return Zell::Audio::AudioControllerBase::IsSoundPlaying("iron_1"); }
    static Ref<SceneObject> Child(SceneObject& parent, const std::string& name) {
        auto o = SceneObject::Create(name);
        o->GetTransform().SetParent(&parent.GetTransform());
        return o;
    }
};

TEST_F(LaundryPiecesTest, EachPressStartsTheIronsSoundAndTheLiftStopsItAndSendsTheIronBack) {
    auto iron = SceneObject::Create("Iron");
    iron->GetTransform().SetPosition({3, -2, 0});
    auto script = iron->AddComponent<IronScript>();
    StepFrames(1);
    // The sound follows the press in both states; only the movement depends on isActive.
    for (const bool active : {false, true}) {
        script->isActive = active;
        test::Input::Press(Screen({-1, 1, 0}));
        StepFrames(1);
        EXPECT_TRUE(Ironing()) << active;
        EXPECT_EQ(iron->GetTransform().Position(), (engine::Vector3{3, -2, 0})) << "not on the press frame";
        test::Input::MoveTo(Screen({-2, 0.5f, 0}));
        StepFrames(1);
        const engine::Vector3 at = iron->GetTransform().Position();
        EXPECT_EQ(at.x != 3, active) << "it follows the finger only while active";
        // A small tolerance is needed, since the point has been turned into screen coordinates and
        // back.
        if (active) EXPECT_NEAR(at.x, -2, 0.02f);
        test::Input::Release();
        StepFrames(1);
        EXPECT_FALSE(Ironing());
        EXPECT_EQ(iron->GetTransform().Position(), (engine::Vector3{3, -2, 0}));
    }
}

TEST_F(LaundryPiecesTest, BurstsComeAtMostEveryHalfSecondAndNeverMoreThanThereAreSystems) {
    auto game = SceneObject::Create("Ironing")->AddComponent<IroningClothesMinigame>();
    for (int i = 0; i < 3; ++i) {
        auto o = SceneObject::Create("Burst" + std::to_string(i));
        // Off until play on awake is cleared, so that turning the object on does not start its
        // burst by itself.
        o->SetActive(false);
        auto p = o->AddComponent<engine::ParticleSystem>();
        p->SetPlayOnAwake(false);
        p->SetLoop(false);
        // Two seconds outlast the wait between bursts, so bursts overlap and the count can climb
        // to three.
        p->SetDuration(2);
        game->m_eraseParticles.push_back(p);
        o->SetActive(true);
    }
    game->m_eraseParticleReady = true;
    auto playing = [&] {
        int n = 0;
        for (auto& p : game->m_eraseParticles) n += p->IsPlaying();
        return n;
    };
    // Called every frame, as the finger's erasing does.
    std::vector<int> seen;
    for (int frame = 0; frame <= 100; ++frame) {
        game->IroningParticles();
        // Sampled after the call and before the step. The second burst starts after frame 20 and
        // by frame 40, the third after 55 and by 75; at 100 there are still three, as no fourth
        // system exists.
        for (const int at : {0, 20, 40, 55, 75, 100})
            if (frame == at) seen.push_back(playing());
        Step();
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 2, 2, 3, 3}));
}

TEST_F(LaundryPiecesTest, TheErasedSetIsTheClothAndItsChildrenButThePictureAndTheCloseWaitsRealTime) {
    auto mask = SceneObject::Create("Mask")->AddComponent<DrawAndErase::ControllerMask>();
    auto game = SceneObject::Create("Ironing")->AddComponent<IroningClothesMinigame>();
    auto panel = SceneObject::Create("Panel");
    panel->SetActive(false);
    game->m_panel = Ref<engine::Transform>(&panel->GetTransform());
    for (int i = 0; i < 2; ++i) {
        auto cloth = SceneObject::Create("Cloth" + std::to_string(i));
        cloth->SetActive(false);
        game->m_clothes.push_back(cloth);
    }
    auto& cloth = *game->m_clothes[1];
    auto picture = Child(cloth, "Picture");
    auto crease = Child(cloth, "Crease");
    auto fold = Child(cloth, "Fold");
    game->InitMinigame(1);
    EXPECT_TRUE(cloth.ActiveSelf());
    EXPECT_FALSE(game->m_clothes[0]->ActiveSelf());
    // The chosen cloth comes first, then its children in order; Picture, its first child, is left
    // out.
    EXPECT_EQ(mask->sprites, (std::vector<Ref<SceneObject>>{game->m_clothes[1], crease, fold}));

    panel->SetActive(true);
    // The returned time is longer than the panel's own delay: the panel goes between 1.35 s and
    // 1.45 s, well inside 2.15 s.
    EXPECT_FLOAT_EQ(game->HideMinigame(), 2.15f);
    engine::Time::SetTimeScale(0);
    RunFor(1.35f);
    EXPECT_TRUE(panel->ActiveSelf());
    RunFor(0.1f);
    EXPECT_FALSE(panel->ActiveSelf()) << "1.4 s of real time";
}

TEST_F(LaundryPiecesTest, TheThreadsPlaceGetsNoPropAndEveryOtherPlaceOne) {
    for (int threadPlace = 0; threadPlace < 4; ++threadPlace) {
        SCOPED_TRACE(threadPlace);
        auto lockers = SceneObject::Create("Places");
        auto props = SceneObject::Create("PropsGenerator")->AddComponent<PropsGenerator>();
        std::vector<engine::Vector3> places;
        for (int i = 0; i < 4; ++i) {
            auto place = Child(*lockers, "Place" + std::to_string(i));
            place->GetTransform().SetPosition({static_cast<float>(i), 1, 0});
            places.push_back(place->GetTransform().Position());
            props->m_propsSpawnPoints.emplace_back(&place->GetTransform());
        }
        std::vector<Ref<SceneObject>> all;
        for (int i = 0; i < 3; ++i) all.push_back(SceneObject::Create("Prop" + std::to_string(i)));
        props->m_propsTemplates = all;
        auto stepObject = SceneObject::Create("Step");
        stepObject->SetActive(false);
        auto step = stepObject->AddComponent<MotherMissionSearchItems>();
        step->m_lockers = Ref<engine::Transform>(&lockers->GetTransform());
        step->m_propsGenerator = props;
        step->m_threads = SceneObject::Create("Thread")->AddComponent<PickableItem>();
        // Aims at the middle of a quarter: place 0 gets 0.125, place 1 0.375, place 2 0.625 and
        // place 3 0.875, so rounding cannot tip the choice into a neighbour.
        engine::Random::Script({(static_cast<float>(threadPlace) + 0.5f) / 4});
        step->GenerateItemsPosition();
        EXPECT_EQ(step->m_threads->GetTransform().Position(), places[threadPlace]);
        for (int i = 0; i < 4; ++i) {
            int here = 0;
            // Counts props by position and not by identity, so which prop lands on which place
            // does not matter.
            for (auto& prop : all) here += prop->GetTransform().Position() == places[i];
            EXPECT_EQ(here, i == threadPlace ? 0 : 1) << "place " << i;
        }
    }
}

TEST_F(LaundryPiecesTest, FewerPropsThanPlacesFillWhatTheyCanWithOneError) {
    auto props = SceneObject::Create("PropsGenerator")->AddComponent<PropsGenerator>();
    for (int i = 0; i < 4; ++i) {
        auto place = SceneObject::Create("Place" + std::to_string(i));
        // The places share a height of 1, while new objects stand at 0, so the heights add up to 2
        // only if both props were moved; which two places they took is left open.
        place->GetTransform().SetPosition({static_cast<float>(i), 1, 0});
        props->m_propsSpawnPoints.emplace_back(&place->GetTransform());
    }
    std::vector<Ref<SceneObject>> two{SceneObject::Create("A"), SceneObject::Create("B")};
    props->m_propsTemplates = two;
    log().Clear();
    props->SpawnProps();
    EXPECT_EQ(two[0]->GetTransform().Position().y + two[1]->GetTransform().Position().y, 2) << "both placed";
    EXPECT_EQ(log().Count(engine::LogType::Error), 1);
}

TEST_F(LaundryPiecesTest, AShirtIndexThatNamesNoShirtIsLoggedAndChangesNothing) {
    auto handler = SceneObject::Create("Shirt")->AddComponent<ShirtHandler>();
    auto variant = SceneObject::Create("Variant");
    variant->SetActive(false);
    handler->m_shirts.push_back(variant->AddComponent<Shirt>());
    auto sewing = SceneObject::Create("Sewing")->AddComponent<SewMinigame>();
    auto cloth = SceneObject::Create("Cloth");
    sewing->m_SewClothes.push_back({Ref<engine::Transform>(&cloth->GetTransform()), {}});
    auto ironing = SceneObject::Create("Ironing")->AddComponent<IroningClothesMinigame>();
    ironing->m_clothes.push_back(SceneObject::Create("Crumpled"));
    // One index below and one past a list that holds a single entry. The pass with 1 is the
    // telling one for ShirtIndex, which must read -1 and not the index asked for.
    for (const int index : {-1, 1}) {
        SCOPED_TRACE(index);
        log().Clear();
        handler->ApplyShirtSkin(index);
        sewing->Init(index);
        ironing->InitMinigame(index);
        EXPECT_EQ(log().Count(engine::LogType::Error), 3);
        EXPECT_EQ(handler->ShirtIndex(), -1);
        EXPECT_FALSE(handler->GetShirt());
        EXPECT_FALSE(variant->ActiveSelf());
        // In play a cloth taken for sewing grows to about 1.5, so a scale of 1 shows that this one
        // was not taken.
        EXPECT_EQ(cloth->GetTransform().LocalScale().x, 1) << "the cloth stays as it was";
        EXPECT_FALSE(ironing->m_currentCloth);
    }
}

}  // namespace
