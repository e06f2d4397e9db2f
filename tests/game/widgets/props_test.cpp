// The wish cloud's icons, room props, the light switch and its helper, and
// the fill-wipe cover.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "framework/scenes/scene_loader.h"
#include "game/frame/light_switch.h"
#include "game/widgets/fill_wipe_fade.h"
#include "game/widgets/room_props.h"
#include "game/widgets/wish_cloud.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// Exercises small room components on bare scene objects: a cloud showing one icon of a group at a
// time, a bouncing prop, a changing picture, a light switch, a sliding portrait and a cover that
// fills the screen. Where waking reads a component's fields, the object is created inactive,
// filled in and activated last. Most effects are timed, so the tests stop the clock inside and
// after them and compare transforms, colours and sprites. The cover's tests also share a static
// advert hook that is cleared after each one.
class PropsTest : public test::EngineTest {};

struct CloudFixture {
    Ref<WishCloud> cloud;
    // Mirrors the cloud's groups as [group][element], so tests can read each icon's state without
    // asking the cloud.
    std::vector<std::vector<Ref<SceneObject>>> icons;
    // Group sizes; every icon starts hidden.
    explicit CloudFixture(std::vector<int> sizes) {
        auto root = SceneObject::Create("Cloud");
        // Keeps the cloud asleep until its groups are filled.
        root->SetActive(false);
        cloud = root->AddComponent<WishCloud>();
        cloud->m_SoundShowCloud = "";
        for (size_t g = 0; g < sizes.size(); ++g) {
            icons.emplace_back();
            WishCloud::GroupsContainer group;
            for (int e = 0; e < sizes[g]; ++e) {
                auto icon = SceneObject::Create("Icon" + std::to_string(g) + std::to_string(e));
                icon->GetTransform().SetParent(&root->GetTransform());
                icon->SetActive(false);
                icons.back().push_back(icon);
                group.items.push_back(icon);
            }
            cloud->groupsContainer.push_back(group);
        }
        root->SetActive(true);  // wakes it, which hides the cloud
    }
    // Reads each icon's own flag, not its state in the hierarchy, so the result does not depend on
    // whether the cloud itself is visible.
    std::vector<bool> Shown(int g) const {
        std::vector<bool> out;
        for (auto& i : icons[g]) out.push_back(i->ActiveSelf());
        return out;
    }
};

TEST_F(PropsTest, WishCloudWalksAGroupAndHidesPastItsEnd) {
    CloudFixture f({3});
    EXPECT_FALSE(f.cloud->GetSceneObject().ActiveSelf());
    // The cloud is already hidden here, so this checks that an extra Hide does no harm.
    f.cloud->Hide();
    EXPECT_FALSE(f.cloud->IsActive());
    f.cloud->Show();
    EXPECT_TRUE(f.cloud->IsActive());
    f.cloud->ShowElement(0, 0);
    f.cloud->ShowNextElement(0);
    EXPECT_EQ(f.Shown(0), (std::vector<bool>{false, true, false}));
    f.cloud->ShowNextElement(0);
    EXPECT_EQ(f.Shown(0), (std::vector<bool>{false, false, true}));
    // The index is 2, the last of three icons. Stepping on hides that icon and closes the cloud,
    // but the index stays at 2 instead of moving to 3.
    f.cloud->ShowNextElement(0);
    EXPECT_EQ(f.Shown(0), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(f.cloud->CurrentIndex(), 2);
    EXPECT_FALSE(f.cloud->IsActive());
    // IsActive turns false at once, while the object stays active until its hide animation has
    // played.
    EXPECT_TRUE(f.cloud->GetSceneObject().ActiveSelf()) << "the hide animation takes it away";
}

TEST_F(PropsTest, WishCloudSharedIndexPastAShorterGroupIsRefused) {
    CloudFixture f({3, 1});
    f.cloud->Show();
    f.cloud->ShowElement(0, 2);
    // One index serves all groups, so showing an icon of group 1 must first hide the one still
    // visible in group 0.
    f.cloud->ShowElement(1, 0);
    EXPECT_EQ(f.Shown(0), (std::vector<bool>{false, false, false})) << "the icon shown before is hidden";
    f.cloud->ShowElement(0, 2);
    // The shared index is 2 but group 1 has a single icon. This is refused with a logged error and
    // changes nothing, whereas stepping off the end of a group that holds the index closes the
    // cloud.
    f.cloud->ShowNextElement(1);
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "is not in group 1"));
    EXPECT_EQ(f.Shown(0), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(f.Shown(1), (std::vector<bool>{false}));
    EXPECT_TRUE(f.cloud->IsActive());
    // Naming a bad element directly throws, while ShowNextElement only logs.
    EXPECT_THROW(f.cloud->ShowElement(1, 3), engine::ArgumentOutOfRangeException);
}

TEST_F(PropsTest, FunTouchTwiceEndsTheFirstReactionAndRestsAtTheStartScale) {
    // Both kinds of reaction must return to the same rest state; a jump could also leave the prop
    // displaced, so the position is checked as well.
    for (bool jump : {false, true}) {
        auto o = SceneObject::Create("Prop");
        o->GetTransform().SetLocalScale({2, 3, 1});
        o->GetTransform().SetPosition({1, 1, 0});
        auto item = o->AddComponent<FunTouchItem>();
        item->m_Jump = jump;
        // Gives the new prop a frame to start up before its first Action.
        Step();
        item->Action();
        RunFor(0.2f);
        EXPECT_NE(o->GetTransform().LocalScale(), (Vector3{2, 3, 1}));
        // Comes 0.2 s into the first reaction, when the scale is already off. Taking the current
        // values as the rest state would leave the prop at a wrong size or place.
        item->Action();
        RunFor(0.7f);
        // The rest scale is built from x alone, so a start of (2, 3, 1) settles at (2, 2, 2).
        EXPECT_EQ(o->GetTransform().LocalScale(), (Vector3{2, 2, 2})) << "uniform at S.x, jump " << jump;
        EXPECT_EQ(o->GetTransform().Position(), (Vector3{1, 1, 0}));
    }
}

TEST_F(PropsTest, PictureShowsEveryPictureOnceBeforeARepeatAndIsLockedWhileTurning) {
    auto frameObject = SceneObject::Create("Frame");
    auto frameRenderer = frameObject->AddComponent<engine::SpriteRenderer>();
    // Set before SVGColor is added, because that component takes over the renderer's colour and
    // leaves white behind.
    frameRenderer->SetColor({0.5f, 0.2f, 0.1f, 1});
    auto frame = frameObject->AddComponent<SVGColor>();
    EXPECT_EQ(frameRenderer->Color(), engine::Color::White());
    EXPECT_EQ(frame->Color(), (engine::Color{0.5f, 0.2f, 0.1f, 1})) << "the colour moved into the material";

    auto o = SceneObject::Create("Picture");
    o->SetActive(false);
    auto renderer = o->AddComponent<engine::SpriteRenderer>();
    auto initial = engine::Sprite::CreatePlaceholder("P0");
    renderer->SetSprite(initial);
    auto picture = o->AddComponent<InteracrivePicture>();
    picture->m_SpriteRendererPicture = renderer;
    picture->m_Frame = frame;
    // A single variant makes the chosen frame colour predictable.
    picture->m_FrameColorVariant = {engine::Color{1, 0, 0, 1}};
    for (const char* n : {"P1", "P2", "P3", "P4"}) picture->m_Pictures.push_back(engine::Sprite::CreatePlaceholder(n));
    o->SetActive(true);
    Step();
    picture->SetClick(true);
    EXPECT_EQ(frame->Color(), (engine::Color{1, 0, 0, 1}));

    // Begins with the picture chosen at creation, so the four actions below bring the list to five
    // entries.
    std::vector<const engine::Sprite*> seen{renderer->Sprite().Get()};
    for (int i = 0; i < 4; ++i) {
        picture->Action();
        RunFor(0.3f);
        EXPECT_FALSE(picture->clickAllowed) << "locked while turning";
        // 1.1 s after the action the turn is over and clicks are accepted again, so the next pass
        // of the loop is not refused.
        RunFor(0.8f);
        EXPECT_TRUE(picture->clickAllowed);
        seen.push_back(renderer->Sprite().Get());
    }
    // The first change came at creation: P0 and that picture count as shown.
    std::set<const engine::Sprite*> first(seen.begin(), seen.begin() + 4);
    // Four different sprites without P0 can only be P1 to P4. The fifth entry is left out because
    // it may repeat one of them.
    EXPECT_EQ(first.size(), 4u) << "no repeat before all were shown";
    EXPECT_EQ(first.count(initial.Get()), 0u) << "the scene's own picture was replaced at once";
    EXPECT_EQ(o->GetTransform().LocalScale(), (Vector3{1, 1, 1}));
}

TEST_F(PropsTest, SwitchShowsItsOffPictureAndTheHelperSlidesThereAndBack) {
    auto o = SceneObject::Create("Switch");
    auto renderer = o->AddComponent<engine::SpriteRenderer>();
    auto on = engine::Sprite::CreatePlaceholder("switch_on");
    auto off = engine::Sprite::CreatePlaceholder("switch_off");
    renderer->SetSprite(on);
    auto sw = o->AddComponent<Switch>();
    sw->m_SpriteRenderer = renderer;
    sw->m_OnSwitchSprite = on;
    sw->m_OffSwitchSprite = off;
    sw->Action();
    EXPECT_EQ(renderer->Sprite(), off);

    auto portrait = SceneObject::Create("Portrait")->AddComponent<engine::RectTransform>();
    auto target = SceneObject::Create("Target")->AddComponent<engine::RectTransform>();
    portrait->SetAnchoredPosition({-400, 0});
    target->SetAnchoredPosition({300, 100});
    auto helper = SceneObject::Create("Helper")->AddComponent<SwitchOffHelper>();
    helper->m_CharacterRect = portrait;
    helper->m_TargetRect = target;
    helper->Helper();
    // The readings fall 0.6, 1.9 and 2.6 s after the call: arrived at the target, still there, and
    // back at the start.
    RunFor(0.6f);
    EXPECT_EQ(portrait->AnchoredPosition(), (engine::Vector2{300, 100}));
    RunFor(1.3f);
    EXPECT_EQ(portrait->AnchoredPosition(), (engine::Vector2{300, 100})) << "holds for 2 s";
    RunFor(0.7f);
    EXPECT_EQ(portrait->AnchoredPosition(), (engine::Vector2{-400, 0}));
}

class FillWipeTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The component sits on the root and switches the canvas below it, so the cover stays
        // awake while nothing is visible.
        auto root = SceneObject::Create("Cover");
        auto canvas = SceneObject::Create("Canvas");
        canvas->GetTransform().SetParent(&root->GetTransform());
        auto fill = SceneObject::Create("Fill");
        fill->GetTransform().SetParent(&canvas->GetTransform());
        image = fill->AddComponent<engine::ui::Image>();
        // The canvas and image must be assigned before the component wakes.
        root->SetActive(false);
        cover = root->AddComponent<FadeScreenByFilled>();
        cover->canvas = canvas;
        cover->image = image;
        root->SetActive(true);
        this->canvas = canvas;
    }
    void TearDown() override {
        // The hook is static, so a test's lambda would otherwise carry over into the next test.
        FadeScreenByFilled::InterstitialReady() = nullptr;
        EngineTest::TearDown();
    }
    Ref<FadeScreenByFilled> cover;
    Ref<engine::ui::Image> image;
    Ref<SceneObject> canvas;
};

TEST_F(FillWipeTest, FirstRequestIsIgnoredThenAReadyAdvertArmsTheCover) {
    EXPECT_EQ(FadeScreenByFilled::Instance(), cover);
    EXPECT_FALSE(canvas->ActiveSelf());
    FadeScreenByFilled::InterstitialReady() = [] { return true; };
    // An advert is ready, so only the rule about the first request can keep the canvas hidden; the
    // identical second call goes through.
    cover->FadeAction(1, 0.5f);
    EXPECT_FALSE(canvas->ActiveSelf()) << "the first request after creation";
    cover->FadeAction(1, 0.5f);
    EXPECT_TRUE(canvas->ActiveSelf());
    EXPECT_FLOAT_EQ(image->FillAmount(), 0);
    // The fill goes from 0 to 1 in 0.5 s, so it is near 0.5 at this point and complete at 0.55 s.
    RunFor(0.25f);
    EXPECT_NEAR(image->FillAmount(), 0.5f, 0.05f);
    RunFor(0.3f);
    EXPECT_FLOAT_EQ(image->FillAmount(), 1);
    EXPECT_TRUE(cover->IsNeededHide());
}

TEST_F(FillWipeTest, NoAdvertShowsNothingAndAZeroDurationJumps) {
    // Uses up the ignored first request, so the next refusal can only come from the missing
    // advert.
    cover->FadeAction(1, 0.5f);
    FadeScreenByFilled::InterstitialReady() = [] { return false; };
    cover->FadeAction(1, 0.5f);
    EXPECT_FALSE(canvas->ActiveSelf());
    FadeScreenByFilled::InterstitialReady() = [] { return true; };
    // With no time to fill in, the amount goes straight to the target of 0.5.
    cover->FadeAction(0.5f, 0);
    Step();
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.5f);
    // Its lines write numbers in their shortest form.
    EXPECT_TRUE(log().Contains(engine::LogType::Log, "1   0.5"));
    // Each line holds the target and then the duration; fixed six-digit output would have written
    // 0.500000.
    EXPECT_TRUE(log().Contains(engine::LogType::Log, "0.5   0"));
    EXPECT_FALSE(log().Contains("0.500000"));

    // The first cover keeps the static instance; one created later must not replace it.
    auto second = SceneObject::Create("Second")->AddComponent<FadeScreenByFilled>();
    EXPECT_EQ(FadeScreenByFilled::Instance(), cover) << "a later cover stays inert";
    (void)second;
}

}  // namespace
