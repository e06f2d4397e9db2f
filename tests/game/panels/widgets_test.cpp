// Particle bursts, pop-up hearts, the touch effect and the small widgets on
// the fake clock, over the shipped templates.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/instantiate.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/resources/assets.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "framework/localization/localization_storage.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"
#include "game/frame/transform_utils.h"
#include "game/widgets/particle_burst.h"
#include "game/widgets/popup_particle.h"
#include "game/widgets/small_widgets.h"
#include "game/widgets/touch_effect.h"
#include "tests/game/tutorials/kit_fixture.h"
#include "tests/support/input.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// Runs the game's particle bursts, pop-up hearts, touch effect and small widgets frame by frame on
// a simulated clock and checks their state between steps. A test creates or instantiates its
// object, lets a frame pass so that it can start, triggers it by a call, a tap or an event on the
// bus, then uses RunFor to reach a known moment of the animation. Results are read straight from
// the widgets' own members, such as the particle pools and static instances. The heart pool and
// the touch particle are static, so they outlive the object or scene that used them.
class WidgetsTest : public test::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // The camera is orthographic, so a world point keeps its x and y on the way to the screen
        // and back whatever its depth. The tests that tap world positions rely on that.
        StartIn([](engine::Scene&) {
            Ref<SceneObject> cam = SceneObject::Create("Main Camera");
            cam->SetTag("MainCamera");
            cam->GetTransform().SetPosition({0, 0, -10});
            auto c = cam->AddComponent<engine::Camera>();
            c->SetOrthographic(true);
            c->SetOrthographicSize(5);
        });
    }
    // A missing template is reported with EXPECT because ASSERT macros return without a value and
    // so can't be used in a function that returns one.
    static Ref<CustomParticleSystem> Burst() {
        auto tpl = engine::Resources::Load<engine::Template>("Particles/ParticleBurst");
        EXPECT_TRUE(tpl);
        return engine::Instantiate(*tpl)->GetComponent<CustomParticleSystem>();
    }
    // Adds up the inner lists, so particles are counted whichever list holds them: lists of 12 and
    // 8 give 20.
    static size_t Count(const std::vector<std::vector<Ref<Particles>>>& lists) {
        size_t n = 0;
        for (auto& l : lists) n += l.size();
        return n;
    }
};

TEST_F(WidgetsTest, BurstFliesHalfThePoolUpwardAndShrinksBackIntoIt) {
    auto burst = Burst();
    Step();
    // The pool is full after the first frame, before anything is played. From here on active and
    // pooled particles must always add up to 40.
    ASSERT_EQ(Count(burst->m_ParticlesPool), 40u);
    burst->Play();
    EXPECT_EQ(Count(burst->m_ActiveParticles), 20u);
    EXPECT_EQ(Count(burst->m_ParticlesPool), 20u);
    EXPECT_EQ(Playing("Star1"), 1);
    RunFor(0.5f);
    // At 0 or 180 degrees the sine is about zero, so the height may come out a hair below it. The
    // tolerance of a thousandth allows for that rounding.
    for (auto& p : burst->m_ActiveParticles[0]) {
        EXPECT_GE(p->GetTransform().Position().y, -1e-3f) << "0 to 180 degrees never fly down";
        EXPECT_GT(Vector3::Distance(p->GetTransform().Position(), Vector3{}), 0.5f);
    }
    RunFor(0.75f);
    // Refers to the particle itself, not to its place in the list. It has to be taken now: 0.3 s
    // later the active list is empty, while the particle lives on in the pool and can still be
    // checked.
    auto& first = *burst->m_ActiveParticles[0].front();
    EXPECT_LT(first.GetTransform().LocalScale().x, 1) << "shrinking in the last half second";
    RunFor(0.3f);
    EXPECT_EQ(Count(burst->m_ActiveParticles), 0u);
    EXPECT_EQ(Count(burst->m_ParticlesPool), 40u);
    EXPECT_FALSE(first.GetSceneObject().ActiveSelf());
    EXPECT_EQ(first.GetTransform().Parent(), &burst->GetTransform());
}

TEST_F(WidgetsTest, BurstsBeyondThePoolFlyWhatIsIdle) {
    auto burst = Burst();
    Step();
    burst->Play();
    // The second burst takes the 20 particles still idle. The third finds none and must neither
    // create new ones nor restart those in flight, so the count stays at 40.
    burst->Play();
    EXPECT_EQ(Count(burst->m_ActiveParticles), 40u);
    burst->Play();
    EXPECT_EQ(Count(burst->m_ActiveParticles), 40u);
    // Raised while nothing is idle, so it has no particle to launch. After 1.6 s the pool is back
    // at exactly 40, which shows that the extra requests did not make it grow.
    EventAggregator::Invoke(EventsContainer::OnPlayCustomParticle{});
    RunFor(1.6f);
    EXPECT_EQ(Count(burst->m_ParticlesPool), 40u);
    EventAggregator::Invoke(EventsContainer::OnPlayCustomParticle{});
    EXPECT_EQ(Count(burst->m_ActiveParticles), 20u) << "the bus plays a burst";
}

TEST_F(WidgetsTest, TappedParticleRaisesOneEventAndVanishes) {
    auto holder = SceneObject::Create("Burst");
    // The component is added and filled in while its holder is inactive, so that it comes to life
    // with the one-particle setup already in place.
    holder->SetActive(false);
    auto burst = holder->AddComponent<CustomParticleSystem>();
    burst->m_Particles = {engine::Resources::Load<Particles>("Particles/StarParticle")};
    // A count of 1 gives a pool of 2, of which one flies per burst, the same half-and-half split
    // as 20 out of 40 in the shipped template.
    burst->m_CountParticles = 1;
    holder->SetActive(true);
    Step();
    int taps = 0;
    // Only the address of this variable matters: it names the listener, so that the same address
    // can remove it at the end. The listener captures locals by reference and must not outlive the
    // test.
    int key = 0;
    EventAggregator::AddListener<EventsContainer::OnTapPatricles>(
        &key, [&](const EventsContainer::OnTapPatricles&) { ++taps; });
    burst->Play();
    RunFor(0.3f);
    // Kept as its own reference because the particle is checked again after the tap. Its position
    // is read right before tapping, since it is still moving.
    auto p = burst->m_ActiveParticles[0].front();
    Vector3 at = p->GetTransform().Position();
    ASSERT_TRUE(test::Input::TapWorld({at.x, at.y}));
    StepFrames(3);
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(p->GetSceneObject().ActiveSelf()) << "vanishes at once";
    // A tapped particle is switched off but not handed back early: it counts as active until its
    // burst ends. After a further 1.2 s both particles are in the pool, and that return must not
    // raise a second tap event.
    EXPECT_EQ(Count(burst->m_ActiveParticles), 1u) << "its slot comes back with its burst";
    RunFor(1.2f);
    EXPECT_EQ(Count(burst->m_ParticlesPool), 2u);
    EXPECT_EQ(taps, 1);
    EventAggregator::RemoveListener<EventsContainer::OnTapPatricles>(&key);
}

TEST_F(WidgetsTest, PopUpHeartsReuseFinishedCopiesAndStartAfreshInANewScene) {
    // The second argument is the delay in seconds. The first heart is still busy when the second
    // is requested, so the pool has to supply another copy.
    auto a = PopUpParticle::Play({1, 1, 0}, 0, false);
    auto b = PopUpParticle::Play({2, 1, 0}, 0.3f, false);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a == b);
    Step();
    EXPECT_EQ(a->GetTransform().Position(), (Vector3{1, 1, 0}));
    EXPECT_FALSE(b->GetTransform().Position() == (Vector3{2, 1, 0})) << "moves only when its delay is over";
    // Together with the earlier frame this passes the 0.3 s delay, and only then does the second
    // heart jump to its place.
    RunFor(0.35f);
    EXPECT_EQ(b->GetTransform().Position(), (Vector3{2, 1, 0}));
    RunFor(3);
    // Three seconds later both hearts have finished, and the pool hands out the first one again
    // instead of making a third.
    EXPECT_EQ(PopUpParticle::Play({0, 0, 0}, 0, false), a);

    engine::SceneManager::LoadScene("Next");
    StepFrames(2);
    auto fresh = PopUpParticle::Play({0, 0, 0}, 0, false);
    EXPECT_TRUE(fresh);
    EXPECT_FALSE(fresh == a);
    // The pool is static and survives the scene change, but its old entries must not. A size of 1
    // shows that both former hearts were dropped before the new one was added.
    EXPECT_EQ(PopUpParticle::m_PopUpPool().size(), 1u);
}

TEST_F(WidgetsTest, ItemRecipesPlayTheirBurstThroughTheHeartPool) {
    auto item = SceneObject::Create("Toy")->AddComponent<ActionItemBase>();
    item->GetTransform().SetPosition({3, 2, 0});
    Step();
    TransformUtils::TakeItem(*item, 0.2f, true, 0, 40);
    Step();
    // One entry in the static pool shows that the item recipe borrows its heart from the same
    // place as a direct Play call. The heart appears at (3, 2, 0), where the item stood when it
    // was taken.
    ASSERT_EQ(PopUpParticle::m_PopUpPool().size(), 1u);
    auto heart = PopUpParticle::m_PopUpPool()[0].particle;
    EXPECT_EQ(heart->GetTransform().Position(), (Vector3{3, 2, 0}));
    EXPECT_TRUE(heart->IsPlaying());
}

TEST_F(WidgetsTest, TouchOnTheWorldPlaysTheEffectThereAndNotOverTheInterface) {
    // The effect exists before any tap: it is one static particle that is moved to the touched
    // point, not a copy made per touch.
    ASSERT_TRUE(TouchDetection::m_TouchParticle);
    SceneObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    Step();
    ASSERT_TRUE(test::Input::TapWorld({2, 1}));
    StepFrames(2);
    EXPECT_NEAR(TouchDetection::m_TouchParticle->GetTransform().Position().x, 2, 1e-3);
    EXPECT_NEAR(TouchDetection::m_TouchParticle->GetTransform().Position().y, 1, 1e-3);
    // The camera stands at z = -10, so an exact zero shows that the effect is put on the world
    // plane and not at the camera's depth.
    EXPECT_EQ(TouchDetection::m_TouchParticle->GetTransform().Position().z, 0);
    EXPECT_TRUE(TouchDetection::m_TouchParticle->IsPlaying());
    EXPECT_TRUE(TouchDetection::m_TouchParticle->GetSceneObject().ActiveInHierarchy());

    // Over the interface: no effect.
    TouchDetection::m_TouchParticle->Stop();
    // The first effect is ended by hand, so that if IsPlaying is true after the next tap, only
    // that tap can have caused it.
    TouchDetection::m_TouchParticle->Clear();
    StepFrames(2);
    auto canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    auto c = canvas->AddComponent<engine::ui::Canvas>();
    canvas->AddComponent<engine::ui::GraphicHitTest>();
    engine::ui::CanvasSpace::Update(*c);
    auto panel = SceneObject::Create("Panel");
    auto rt = panel->AddComponent<engine::RectTransform>();
    rt->SetParent(&canvas->GetTransform(), false);
    // With both anchors on the same point the size delta is the panel's full size. Centred on
    // (640, 360), 1280 by 720 covers x from 0 to 1280 and y from 0 to 720, so the next tap must
    // land on the panel.
    rt->SetAnchorMin({0.5f, 0.5f});
    rt->SetAnchorMax({0.5f, 0.5f});
    rt->SetSizeDelta({1280, 720});
    rt->SetPosition({640, 360, 0});
    panel->AddComponent<engine::ui::Image>();
    StepFrames(2);
    ASSERT_TRUE(test::Input::TapWorld({-2, -1}));
    StepFrames(2);
    // Still 2 from the first tap and not -2: a touch over the interface neither moves the effect
    // nor starts it.
    EXPECT_NEAR(TouchDetection::m_TouchParticle->GetTransform().Position().x, 2, 1e-3);
    EXPECT_FALSE(TouchDetection::m_TouchParticle->IsPlaying());

    engine::SceneManager::LoadScene("Next");
    StepFrames(2);
    EXPECT_TRUE(TouchDetection::m_TouchParticle) << "kept across scenes";
}

TEST_F(WidgetsTest, DimmingTheLightAnnouncesItOnce) {
    auto tpl = engine::Resources::Load<engine::Template>("LampLightControl");
    ASSERT_TRUE(tpl);
    engine::Instantiate(*tpl);
    Step();
    ASSERT_TRUE(LampLightControl::instance);
    int offs = 0;
    int key = 0;
    EventAggregator::AddListener<EventsContainer::OnLightOff>(
        &key, [&](const EventsContainer::OnLightOff&) { ++offs; });
    // The fade takes about a second. Halfway through, no event may have been raised; just after
    // the end it has come exactly once, and waiting another second must not repeat it.
    LampLightControl::instance->DisableLight();
    RunFor(0.5f);
    EXPECT_EQ(offs, 0);
    RunFor(0.55f);
    // The alpha runs opposite to the light: 0.6 when dimmed and 0 when lit. Enabling the light
    // fades back to 0 without raising the off event.
    EXPECT_NEAR(LampLightControl::instance->m_Light->Color().a, 0.6f, 1e-3);
    EXPECT_EQ(offs, 1);
    RunFor(1);
    EXPECT_EQ(offs, 1);
    LampLightControl::instance->EnableLight();
    RunFor(1.05f);
    EXPECT_NEAR(LampLightControl::instance->m_Light->Color().a, 0, 1e-3);
    EXPECT_EQ(offs, 1);
    EventAggregator::RemoveListener<EventsContainer::OnLightOff>(&key);
}

TEST_F(WidgetsTest, PointsLabelUpdatesButPunchesOnceAtATime) {
    auto obj = SceneObject::Create("Indication");
    auto icon = SceneObject::Create("Icon");
    // A starting scale other than 1 shows that the punch works relative to the icon's own scale.
    icon->GetTransform().SetLocalScale({2, 2, 2});
    auto label = SceneObject::Create("Label")->AddComponent<engine::ui::Text>();
    auto ind = obj->AddComponent<InGameIndication>();
    ind->SetImage(icon->GetTransform());
    ind->m_PointsText = label;
    ind->Indication(5);
    RunFor(0.3f);
    // Comes while the first punch is still running. The text must change at once, but the
    // animation must not start again.
    ind->Indication(7);
    EXPECT_EQ(label->GetText(), "7");
    float peak = 0;
    // The scale is sampled on every frame because the peak lies somewhere inside the animation.
    // Forty frames also let it finish, so the final scale can be compared.
    for (int i = 0; i < 40; ++i) {
        Step();
        peak = std::max(peak, icon->GetTransform().LocalScale().x);
    }
    // The limit is 2 * 1.05 * 1.05 = 2.205. Afterwards the icon must be back at exactly 2, which a
    // punch begun from a half-grown scale would miss.
    EXPECT_LE(peak, 2 * 1.05f * 1.05f) << "one punch, never a second on top";
    EXPECT_FLOAT_EQ(icon->GetTransform().LocalScale().x, 2);
}

TEST_F(WidgetsTest, SpriteScaleOfAnInterfaceImage) {
    auto tex = std::make_shared<engine::Texture2D>(400, 200);
    auto sprite = engine::Sprite::Create(engine::Ref<engine::Texture2D>(tex), engine::Rect{0, 0, 400, 200},
                                         {0.5f, 0.5f}, 100);
    auto obj = SceneObject::Create("Image");
    auto img = obj->AddComponent<engine::ui::Image>();
    // Adding the Image gives the object a rectangle transform, so the cast has to come after it.
    auto* rect = dynamic_cast<engine::RectTransform*>(&obj->GetTransform());
    ASSERT_NE(rect, nullptr);
    rect->SetSizeDelta({200, 100});
    img->SetSprite(sprite);
    // At 100 pixels per unit the 400 by 200 sprite measures 4 by 2 units. Filling a rectangle of
    // 200 by 100 therefore takes 200 / 4 = 50 across and 100 / 2 = 50 upwards.
    Vector3 s = SpriteTransformation::GetVectorScaleOfRect(*img);
    EXPECT_NEAR(s.x, 50, 1e-3);
    EXPECT_NEAR(s.y, 50, 1e-3);
    EXPECT_EQ(s.z, 0);
}

TEST_F(WidgetsTest, PointerLeavingThroughTheTrackedBorderOnly) {
    auto tex = std::make_shared<engine::Texture2D>(200, 200);
    auto sprite = engine::Sprite::Create(engine::Ref<engine::Texture2D>(tex), engine::Rect{0, 0, 200, 200},
                                         {0.5f, 0.5f}, 100);
    auto obj = SceneObject::Create("Image");
    auto img = obj->AddComponent<engine::ui::Image>();
    img->SetSprite(sprite);
    auto pe = obj->AddComponent<PointerEvents>();
    pe->m_OnPointerExitContainer.OnBorderExitTracking = true;
    pe->m_OnPointerExitContainer.Border = PointerEvents::Border::Left;
    int exits = 0;
    pe->m_OnPointerExitContainer.OnBorderExit.AddListener([&] { ++exits; });
    // The sprite is 200 / 100 = 2 units wide and high, so its edges lie 1 unit from the centre.
    // (0, 1.5) is beyond the top and (-1.5, 0) beyond the left, the one border being tracked.
    pe->PointerLeftAt({0, 1.5f, 0});
    EXPECT_EQ(exits, 0) << "out through the top";
    pe->PointerLeftAt({-1.5f, 0, 0});
    EXPECT_EQ(exits, 1);
}

TEST_F(WidgetsTest, FontFollowsTheLanguageAndComesFromTheResourceWhenUnset) {
    auto text = SceneObject::Create("Label")->AddComponent<engine::ui::Text>();
    auto lf = text->GetSceneObject().AddComponent<LangugeFont>();
    Step();
    ASSERT_TRUE(lf->m_LocalizationFonts) << "loaded from LanguageFonts";
    // Two separate font objects are enough, because the checks compare pointers. The shared
    // pointers keep both alive until the test ends.
    auto english = std::make_shared<engine::ui::Font>();
    auto russian = std::make_shared<engine::ui::Font>();
    lf->m_LocalizationFonts->m_EnglishFont = engine::Ref<engine::ui::Font>(english);
    lf->m_LocalizationFonts->m_RussianFont = engine::Ref<engine::ui::Font>(russian);
    // Raises the storage's language event directly, so the label has to follow the event itself,
    // in both directions.
    Zell::Localization::LocalizationStorage::OnLanguageLoaded().Invoke(Languages::Language::Russian);
    EXPECT_EQ(text->Font().Get(), russian.get());
    Zell::Localization::LocalizationStorage::OnLanguageLoaded().Invoke(Languages::Language::English);
    EXPECT_EQ(text->Font().Get(), english.get());
}

TEST_F(WidgetsTest, WaterTapRefusesTapsWhileRunning) {
    auto tap = SceneObject::Create("Tap")->AddComponent<InteractableObject>();
    auto water = SceneObject::Create("Water");
    water->SetActive(false);
    tap->interactableType = InteractableType::WaterTap;
    tap->waterTap = water;
    tap->clickAllowed = true;
    SceneObject::Create("Controller")->AddComponent<InteractableObjectsController>();
    Step();
    // Called directly, without a pointer tap. While the water runs, clickAllowed is false; 2.6 s
    // later the water is off and the flag is set again without outside help.
    tap->Action();
    EXPECT_TRUE(water->ActiveSelf());
    EXPECT_FALSE(tap->clickAllowed);
    RunFor(2.6f);
    EXPECT_FALSE(water->ActiveSelf());
    EXPECT_TRUE(tap->clickAllowed);
}

}  // namespace
