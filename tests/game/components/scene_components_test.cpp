// Small scene components: pointer events, the self-pressing button, the
// attention pulse, objects hidden until a key is saved, the photo flash,
// the developer scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/source.h"
#include "engine/ui/canvas.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/physics2d/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "game/frame/debug_scene.h"
#include "game/widgets/scene_components.h"
#include "tests/game/components/fixture.h"
#include "tests/support/input.h"

namespace {

using engine::Ref;
using engine::SceneObject;

// Drives small scene components one at a time on objects built in code, inside a started but
// otherwise plain room. A typical test builds an object, sets its fields, activates it, lets
// simulated time run and reads the result back from the object, the log or the store. Components
// that act on activation are added while their object is inactive, because their fields have to be
// in place before they wake. The derived fixtures add a self-pressing button and a sound clip.
class ComponentsTest : public comptest::RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        StartIn();
    }
};

TEST_F(ComponentsTest, MouseEventsRaiseOnTheColliderButNotUnderAPanel) {
    auto o = SceneObject::Create("Toy");
    o->AddComponent<engine::physics2d::BoxCollider>()->SetSize({1, 1});
    auto events = o->AddComponent<MouseEvents>();
    std::string seen;
    events->OnMouseDownEvent.AddListener(engine::Action<>([&] { seen += "d"; }));
    events->OnMouseUpAsButtonEvent.AddListener(engine::Action<>([&] { seen += "b"; }));
    // A frame passes before the tap so that the new collider is in the scene when the pointer
    // looks for it.
    Step();
    ASSERT_TRUE(test::Input::TapWorld({0, 0}));
    StepFrames(3);
    // Press and release are recorded in order, so the string checks the sequence as well as the
    // number of events.
    EXPECT_EQ(seen, "db");

    auto es = SceneObject::Create("EventSystem");
    es->AddComponent<engine::ui::EventSystem>();
    es->AddComponent<engine::ui::InputModule>();
    auto canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    auto c = canvas->AddComponent<engine::ui::Canvas>();
    canvas->AddComponent<engine::ui::GraphicHitTest>();
    // The canvas is brought up to date by hand before the panel is placed on it, as no frame has
    // run since the canvas was created.
    engine::ui::CanvasSpace::Update(*c);
    auto panel = SceneObject::Create("Panel");
    auto rt = panel->AddComponent<engine::RectTransform>();
    rt->SetParent(&canvas->GetTransform(), false);
    rt->SetAnchorMin({0.5f, 0.5f});
    rt->SetAnchorMax({0.5f, 0.5f});
    // Centred at 640, 360, a panel of 1280 by 720 covers x from 0 to 1280 and y from 0 to 720, so
    // the tap that reached the toy before now meets the panel first.
    rt->SetSizeDelta({1280, 720});
    rt->SetPosition({640, 360, 0});
    panel->AddComponent<engine::ui::Image>();
    StepFrames(2);
    seen.clear();
    test::Input::TapWorld({0, 0});
    StepFrames(3);
    EXPECT_EQ(seen, "");
}

class AutoClickTest : public ComponentsTest {
protected:
    void SetUp() override {
        ComponentsTest::SetUp();
        button = SceneObject::Create("Play");
        // The button stays inactive until the click component is on it, so its countdown begins at
        // the activation that closes this method.
        button->SetActive(false);
        button->AddComponent<engine::RectTransform>();
        button->AddComponent<engine::ui::Button>()->OnClick().AddListener(
            engine::Action<>([this] { clickedAt.push_back(engine::Time::Elapsed()); }));
        auto es = SceneObject::Create("EventSystem");
        es->AddComponent<engine::ui::EventSystem>();
        auto_ = button->AddComponent<Game::Scripts::AutoClickButtonAfterTime>();
        button->SetActive(true);
    }
    Ref<SceneObject> button;
    Ref<Game::Scripts::AutoClickButtonAfterTime> auto_;
    std::vector<float> clickedAt;
};

// The countdown already began in SetUp, but no frame runs between that activation and the reading
// of the start time, so both mark the same moment. The second run of 6 s shows that the press
// happens once and does not repeat.
TEST_F(AutoClickTest, PressesItselfAfterFiveSecondsWithAnErrorLevelLine) {
    const float start = engine::Time::Elapsed();
    RunFor(6);
    ASSERT_EQ(clickedAt.size(), 1u);
    EXPECT_NEAR(clickedAt[0] - start, 5, 0.05f);
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "StartTimer"));
    RunFor(6);
    EXPECT_EQ(clickedAt.size(), 1u);
}

// A reset restarts the full 5 s instead of adding to what is left: 4 + 5 = 9. The checks stand on
// both sides of that moment, at 8.9 s with no click and at 9.1 s with one.
TEST_F(AutoClickTest, ResetAtFourSecondsPostponesTheClickToNine) {
    const float start = engine::Time::Elapsed();
    RunFor(4);
    auto_->ResetTimer();
    RunFor(4.9f);
    EXPECT_TRUE(clickedAt.empty());
    RunFor(0.2f);
    ASSERT_EQ(clickedAt.size(), 1u);
    EXPECT_NEAR(clickedAt[0] - start, 9, 0.05f);
}

// The clock readings are cumulative. The scale is 2 at 1 s, peaks at 1.5 s, returns at 2 s, peaks
// again at 2.5 s and is back at 3 s. It still rests at 4.9 s and is growing or shrinking again at
// 6.5 s.
TEST_F(ComponentsTest, ScalingGrowsTwiceInTwoSecondsRestsAndDisableRestoresTheScale) {
    auto o = SceneObject::Create("Star");
    o->SetActive(false);
    o->GetTransform().SetLocalScale({2, 2, 1});
    auto s = o->AddComponent<Game::Scripts::Common::Scaling>();
    // The offset is added to the starting scale, not multiplied with it: 2 + 0.1 gives the
    // expected peak of 2.1, where a factor of 1.1 would give 2.2.
    s->_scaleOffset = {0.1f, 0.1f, 0};
    s->_playOnStart = true;
    o->SetActive(true);
    auto x = [&] { return o->GetTransform().LocalScale().x; };
    RunFor(1.0f);
    EXPECT_NEAR(x(), 2, 1e-4f) << "waits a second";
    RunFor(0.5f);
    EXPECT_NEAR(x(), 2.1f, 0.01f) << "up";
    RunFor(0.5f);
    EXPECT_NEAR(x(), 2, 0.01f) << "down";
    RunFor(0.5f);
    EXPECT_NEAR(x(), 2.1f, 0.01f);
    RunFor(0.5f);
    EXPECT_NEAR(x(), 2, 0.01f);
    RunFor(1.9f);
    EXPECT_NEAR(x(), 2, 0.01f) << "resting";
    RunFor(1.6f);
    EXPECT_GT(x(), 2.03f) << "the next round";
    // Switched off in the middle of a pulse, so the exact value of 2 has to come from the
    // disabling itself and not from the animation reaching its end.
    o->SetActive(false);
    EXPECT_FLOAT_EQ(x(), 2);
}

TEST_F(ComponentsTest, HiddenUntilItsKeyIsSavedAndNeverForAnEmptyKey) {
    struct Row {
        std::string key;
        bool saved;
        bool shown;
    };
    const Row rows[] = {{"", false, true}, {"Sticker1", false, false}, {"Sticker2", true, true}};
    for (const Row& r : rows) {
        // The key is written before the object is activated, because the component looks it up at
        // that moment.
        if (r.saved) engine::Store().SetInt(r.key, 1);
        auto o = SceneObject::Create("Item");
        o->SetActive(false);
        o->AddComponent<TibbyManor::DisableIfHasntSavedKey>()->SavedKey = r.key;
        // No frame follows, so an object whose key is missing has to switch itself off within this
        // call. Sticker1 was not saved and ends up inactive, while Sticker2 was saved and stays
        // on.
        o->SetActive(true);
        EXPECT_EQ(o->ActiveSelf(), r.shown) << "'" << r.key << "'";
    }
}

TEST_F(ComponentsTest, DeveloperSceneDropdownFiltersButtonsByCharacter) {
    auto root = SceneObject::Create("Debug");
    // The controller's root stays inactive until the dropdown and the buttons' parent are
    // assigned, since it collects the buttons and fills the options as it wakes.
    root->SetActive(false);
    auto dropdown = SceneObject::Create("Dropdown");
    dropdown->AddComponent<engine::RectTransform>();
    auto dd = dropdown->AddComponent<engine::ui::Dropdown>();
    auto parent = SceneObject::Create("Buttons");
    // Two owners are the same and one is a later character, so the filter has to show several
    // matches and hide those on either side of them.
    const Enums::Characters owners[] = {Enums::Characters::TibbyStar, Enums::Characters::Zinnie,
                                        Enums::Characters::Zinnie, Enums::Characters::Dad};
    for (auto who : owners) {
        auto b = SceneObject::Create("Scene");
        b->GetTransform().SetParent(&parent->GetTransform(), false);
        b->AddComponent<DebugScene::SceneButton>()->Character = who;
    }
    auto controller = root->AddComponent<DebugScene::SceneController>();
    controller->m_DropDown = dd;
    controller->m_ButtonsParent = parent;
    root->SetActive(true);
    ASSERT_EQ(controller->m_SceneButtons.size(), 4u);
    std::vector<std::string> names;
    for (auto& o : dd->Options()) names.push_back(o.Text());
    // The options follow the order of the characters, which lets the selected index stand for the
    // character: index 2 is Zinnie.
    EXPECT_EQ(names, (std::vector<std::string>{"None", "TibbyStar", "Zinnie", "Mom", "Dad", "Grandma", "Grandpa"}));

    auto shown = [&] {
        std::vector<bool> out;
        for (auto& b : controller->m_SceneButtons) out.push_back(b->GetSceneObject().ActiveSelf());
        return out;
    };
    dd->SetValue(2);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, true, false})) << "Zinnie's only";
    // Index 0 is None, which lifts the filter instead of looking for buttons owned by nobody.
    dd->SetValue(0);
    EXPECT_EQ(shown(), (std::vector<bool>(4, true)));

    // Coins belongs to none of the scene buttons, so its removal shows that clearing goes beyond
    // the keys this scene itself might use.
    engine::Store().SetInt("Coins", 5);
    controller->ClearAllSavedKeys();
    EXPECT_FALSE(engine::Store().HasKey("Coins"));
}

}  // namespace

namespace {

class PhotoTest : public ComponentsTest {
protected:
    void SetUp() override {
        // Filled before the base set-up runs, because that is where the room is started and the
        // clip has to be listed by then.
        clips = {"polaroid"};
        ComponentsTest::SetUp();
    }
};

TEST_F(PhotoTest, FlashSoundsAndFadesFromOpaqueWhite) {
    auto o = SceneObject::Create("Flash");
    auto r = o->AddComponent<engine::SpriteRenderer>();
    // Starts fully transparent, so the alpha of 1 checked right after Play, with no frame between,
    // can only come from Play.
    r->SetColor({1, 1, 1, 0});
    auto flash = o->AddComponent<PhotoEffect>();
    flash->m_SpriteRenderer = r;
    flash->Play(0.3f);
    EXPECT_FLOAT_EQ(r->Color().a, 1);
    // Playing sources are counted instead of just looked for, so a sound started twice fails too.
    // The clip is tested before its name is read, as a source may have none.
    int polaroid = 0;
    for (auto* s : engine::audio::Source::AllEnabled())
        polaroid += s->IsPlaying() && s->Clip() && s->Clip()->Name() == "polaroid";
    EXPECT_EQ(polaroid, 1);
    // A little more than the 0.3 s given to Play, so the fade has ended whichever frame it
    // finishes on.
    RunFor(0.35f);
    EXPECT_FLOAT_EQ(r->Color().a, 0);
}

}  // namespace
