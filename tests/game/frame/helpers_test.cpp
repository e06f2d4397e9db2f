/*
 * Drives helpers for routines, tweens, indexes, hit tests and shuffled sequences, and compares
 * what their callbacks recorded with worked values. Time moves only when a test steps it, so
 * delays can be checked to within a frame. Routines are started on a host component and depend on
 * its object staying active. Hit tests are asked from inside a component's Update, because a tap
 * is already over when stepping returns to the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/time/time.h"
#include "engine/physics2d/collider.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/ease.h"
#include "engine/ui/scroll_view.h"
#include "game/frame/coroutine_extensions.h"
#include "game/frame/extensions.h"
#include "game/frame/sequences.h"
#include "game/frame/tween_extensions.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// Has no behaviour of its own; it only gives routines a component to run on.
class Host : public engine::Behaviour {};

// A marker type, so that a search by component type has something to find.
class Target : public engine::Behaviour {};

// Asks the hit test every frame while a finger is down.
class Probe : public engine::Behaviour {
public:
    const Target* target = nullptr;
    bool all = false;
    // One answer for each frame with a touch, oldest first. It must be cleared before a new tap,
    // or the first entry would belong to the previous case.
    std::vector<bool> answers;
    void Update() override {
        if (engine::Input::TouchCount() > 0) answers.push_back(Extensions::IsHit(target, all));
    }
};

class HelpersTest : public uitest::UiTest {
protected:
    Ref<Host> MakeHost() { return SceneObject::Create("Host")->AddComponent<Host>(); }
};

// With delay 1 and interval 3 the calls fall at 1 + 3 = 4, then 7 and 10. The tolerance is just
// over one 0.05 step, and the run stops before a fourth call at 13.
TEST_F(HelpersTest, RepeatingCallFirstAfterDelayPlusInterval) {
    auto host = MakeHost();
    std::vector<float> at;
    CoroutineExtensions::RepeatingCall(*host, 1, 3, [&] { at.push_back(engine::Time::Elapsed()); });
    RunFor(10.5f, 0.05f);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_NEAR(at[0], 4, 0.06f);
    EXPECT_NEAR(at[1], 7, 0.06f);
    EXPECT_NEAR(at[2], 10, 0.06f);
}

TEST_F(HelpersTest, DelayedCallRunsOnGameTimeAndDiesWithItsHost) {
    auto host = MakeHost();
    int calls = 0;
    CoroutineExtensions::DelayedCall(*host, 2, [&] { ++calls; });
    RunFor(1.9f);
    EXPECT_EQ(calls, 0);
    RunFor(0.2f);
    EXPECT_EQ(calls, 1);

    // At scale 0 game time stands still, so five seconds of stepping do not use up the two second
    // delay.
    engine::Time::SetTimeScale(0);
    CoroutineExtensions::DelayedCall(*host, 2, [&] { ++calls; });
    RunFor(5);
    EXPECT_EQ(calls, 1);
    engine::Time::SetTimeScale(1);

    CoroutineExtensions::DelayedCall(*host, 1, [&] { ++calls; });
    // Two calls are pending here, the one held up by the stopped clock and the new one. Three
    // seconds would be enough for both, so an unchanged count shows that deactivating the host
    // dropped them.
    host->GetSceneObject().SetActive(false);
    RunFor(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(HelpersTest, LerpUpdateEndsOnExactlyTheEasedEnd) {
    auto host = MakeHost();
    std::vector<float> values;
    int completes = 0;
    // Maps 0 to 0 and 1 to 1 and never falls between them, which is what the exact end value and
    // the sorted check rely on.
    auto ease = [](float t) { return t * t; };
    CoroutineExtensions::LerpUpdate(
        *host, 0.5f, [&](float v) { values.push_back(v); }, ease, [&] { ++completes; });
    ASSERT_EQ(values.size(), 1u);  // the first value comes inside the call
    EXPECT_EQ(values[0], 0.0f);
    RunFor(1, 1.0f / 30);
    // Half a second at 30 frames a second is about 15 updates, plus the one made inside the call;
    // the range leaves room for rounding at the end.
    EXPECT_GE(values.size(), 15u);
    EXPECT_LE(values.size(), 18u);
    EXPECT_EQ(values.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(completes, 1);
}

TEST_F(HelpersTest, FrameWaitsAndWaitAll) {
    auto host = MakeHost();
    // Zero frames to wait means the routine has already ended when the call returns.
    auto none = CoroutineExtensions::WaitForEndOfFrames(*host, 0);
    EXPECT_FALSE(none.IsRunning());
    auto three = CoroutineExtensions::WaitForEndOfFrames(*host, 3);
    auto delayed = CoroutineExtensions::DelayedCall(*host, 0.5f, [] {});
    bool allDone = false;
    // A static function with parameters, not a lambda with captures: a coroutine keeps its
    // parameters in its own frame, while captures would die with the lambda object. The flag is
    // reached by pointer and must outlive the routine.
    struct Waiter {
        static engine::Routine Run(engine::Routine all, bool* done) {
            co_yield std::move(all);
            *done = true;
        }
    };
    host->StartCoroutine(Waiter::Run(CoroutineExtensions::WaitAll(*host, {three, delayed}), &allDone));
    // Three frames finish the frame wait but not the half second delay, so the combined wait must
    // still be open.
    StepFrames(3);
    EXPECT_FALSE(three.IsRunning());
    EXPECT_FALSE(allDone);
    RunFor(0.6f);
    EXPECT_TRUE(allDone);

    auto again = CoroutineExtensions::WaitForEndOfFrames(*host, 100);
    CoroutineExtensions::StopCoroutineIfNotNull(*host, again);
    // An empty handle is accepted and does nothing, so callers need no check of their own.
    CoroutineExtensions::StopCoroutineIfNotNull(*host, {});
    EXPECT_FALSE(again.IsRunning());
}

TEST_F(HelpersTest, JumpMakesItsArcsAndLands) {
    // Zero jumps are treated as one, hence the expected peak count of max(jumps, 1).
    for (int jumps : {0, 3}) {
        SCOPED_TRACE(jumps);
        auto o = SceneObject::Create("Jumper");
        o->GetTransform().SetPosition({0, 0, 0});
        TweenExtensions::DOJump(o->GetTransform(), {6, 2, 1}, 1, jumps, 1);
        std::vector<float> ys;
        for (int i = 0; i < 70; ++i) {
            Step(1.0f / 60);
            ys.push_back(o->GetTransform().Position().y);
            // This is the 30th of 60 frames, half the time. An ease-out of 1 - 0.5 * 0.5 = 0.75
            // puts x at 0.75 * 6 = 4.5, where even motion would give 3.
            if (i == 29) {
                EXPECT_NEAR(o->GetTransform().Position().x, 4.5f, 0.05f) << "the whole jump eases out";
            }
        }
        int peaks = 0;
        for (size_t i = 1; i + 1 < ys.size(); ++i)
            if (ys[i] > ys[i - 1] && ys[i] >= ys[i + 1]) ++peaks;
        EXPECT_EQ(peaks, std::max(jumps, 1));
        const Vector3 end = o->GetTransform().Position();
        EXPECT_NEAR(end.x, 6, 1e-4f);
        EXPECT_NEAR(end.y, 2, 1e-4f);
        EXPECT_NEAR(end.z, 1, 1e-4f);
    }
}

TEST_F(HelpersTest, ShowContentPeeksAQuarterUpAndBack) {
    auto canvas = MakeCanvas("Canvas");
    auto viewObject = MakeRect(canvas, "View", {0, 0, 400, 400});
    auto view = viewObject->AddComponent<engine::ui::ScrollView>();
    auto content = MakeRect(viewObject, "Content", {0, 0, 400, 800});
    auto rect = content->GetComponent<engine::RectTransform>();
    rect->SetAnchoredPosition({0, 0});
    view->SetContent(rect);
    TweenExtensions::DoShowContent(*view);
    RunFor(0.5f);
    // A quarter of the 800 high content is 200, reached at half time; the rest of the second
    // brings it back to 0.
    EXPECT_NEAR(rect->AnchoredPosition().y, 200, 1);
    RunFor(0.55f);
    EXPECT_NEAR(rect->AnchoredPosition().y, 0, 1e-3f);
}

TEST_F(HelpersTest, IndexParityAndSequenceHelpers) {
    // Both bounds belong to the range: stepping up from 3 gives 0, and stepping down from 0 gives
    // 3.
    EXPECT_EQ(Extensions::IncrementIndexRange(3, 0, 3), 0);
    EXPECT_EQ(Extensions::IncrementIndexRange(1, 0, 3), 2);
    EXPECT_EQ(Extensions::DecrementIndexRange(0, 0, 3), 3);
    EXPECT_EQ(Extensions::DecrementIndexRange(2, 0, 3), 1);
    for (int even : {0, -2, 4}) EXPECT_TRUE(Extensions::isEven(even)) << even;
    // In C++ -3 % 2 is -1, not 1, so negative odd numbers need a case of their own.
    for (int odd : {-3, 1}) EXPECT_FALSE(Extensions::isEven(odd)) << odd;

    const std::vector<int> odds{3, 5, 7};
    EXPECT_EQ(Extensions::FindIndex(odds, [](int v) { return v > 4; }), 1);
    EXPECT_EQ(Extensions::FindIndex(odds, [](int v) { return v > 9; }), -1);
    // The counter proves that the predicate is never called for an empty sequence.
    int asked = 0;
    EXPECT_EQ(Extensions::FindIndex(std::vector<int>{}, [&](int) { return ++asked > 0; }), -1);
    EXPECT_EQ(asked, 0);
    // An empty function is refused with an argument error, not with the standard library's bad
    // call exception.
    EXPECT_THROW(Extensions::FindIndex(odds, std::function<bool(int)>()), engine::ArgumentNullException);
    EXPECT_EQ(Extensions::IndexOf(std::list<std::string>{"a", "b", "a"}, std::string("a")), 0);
    EXPECT_EQ(Extensions::IndexOf(odds, 8), -1);

    EXPECT_EQ(Extensions::Flip(std::list<int>{1, 2, 3}), (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(Extensions::Flip(std::vector<int>{}).empty());

    std::vector<int> seen;
    // The exception leaves ForEach unchanged and stops the walk: 3 was seen, 5 threw and 7 is
    // never reached.
    EXPECT_THROW(Extensions::ForEach(odds,
                                     [&](int v) {
                                         if (v == 5) throw std::runtime_error("stop");
                                         seen.push_back(v);
                                     }),
                 std::runtime_error);
    EXPECT_EQ(seen, std::vector<int>{3});
}

TEST_F(HelpersTest, HitTestNeedsATouchNoUiAndTheTopColliderUnlessAll) {
    auto cam = SceneObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    // From z = -10 the object at z = -1 is nearer than the one at z = 1, so Front covers Back at
    // the same x and y.
    cam->GetTransform().SetPosition({0, 0, -10});
    cam->AddComponent<engine::Camera>();
    auto make = [](const char* name, float z) {
        auto o = SceneObject::Create(name);
        o->GetTransform().SetPosition({0, 0, z});
        o->AddComponent<engine::physics2d::BoxCollider>()->SetSize({1, 1});
        return o->AddComponent<Target>();
    };
    auto back = make("Back", 1);
    auto front = make("Front", -1);
    auto probe = SceneObject::Create("Probe")->AddComponent<Probe>();

    struct Case {
        const Target* target;
        bool all;
        bool expected;
    };
    // Back is hidden by Front, so it is hit only when all colliders are asked for.
    for (Case c : std::vector<Case>{{front.Get(), false, true}, {back.Get(), false, false}, {back.Get(), true, true}}) {
        probe->target = c.target;
        probe->all = c.all;
        probe->answers.clear();
        ASSERT_TRUE(test::Input::TapWorld({0, 0}));
        StepFrames(3);
        ASSERT_FALSE(probe->answers.empty());
        EXPECT_EQ(probe->answers.front(), c.expected) << c.target->Name() << " all=" << c.all;
    }
    EXPECT_FALSE(Extensions::IsHit(front.Get()));  // no touch now

    // An image over the whole screen, together with an event system, makes the same tap on Front
    // land on the interface, so IsHit must now say no.
    MakeEventSystem();
    MakeImage(MakeCanvas("Canvas"), "Blocker", {0, 0, 1280, 720});
    probe->target = front.Get();
    probe->answers.clear();
    test::Input::TapWorld({0, 0});
    StepFrames(3);
    ASSERT_FALSE(probe->answers.empty());
    EXPECT_FALSE(probe->answers.front());
    // The search by type takes a world point, so it needs no touch and is not stopped by the
    // image. Probe has no collider and is not found.
    EXPECT_TRUE(Extensions::IsHitType<Target>({0, 0, 0}));
    EXPECT_FALSE(Extensions::IsHitType<Probe>({0, 0, 0}));
}

TEST_F(HelpersTest, CheckBordersPullsASpriteIntoTheView) {
    auto cam = SceneObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition({0, 0, -10});
    cam->AddComponent<engine::Camera>();  // size 5 at 16:9: x within +-8.889, y within +-5
    auto o = SceneObject::Create("Sprite");
    auto sprite = o->AddComponent<engine::SpriteRenderer>();
    sprite->SetSprite(engine::Sprite::CreatePlaceholder("Box", 200, 100));  // 2 x 1 units
    struct Case {
        Vector3 at, expected;
    };
    // Half the view width is 5 * 16 / 9 = 8.889. The sprite's half size of 1 by 0.5 is taken off,
    // so x stays within 7.889 and y within 4.5: (20, 6) becomes (7.889, 4.5). The z value passes
    // through unchanged.
    const float right = 8.8888889f;
    for (Case c : std::vector<Case>{{{0, 0, 3}, {0, 0, 3}},
                                    {{-9, 0, 3}, {-right + 1, 0, 3}},
                                    {{20, 6, 0}, {right - 1, 4.5f, 0}},
                                    {{0, -5, 0}, {0, -4.5f, 0}}}) {
        o->GetTransform().SetPosition(c.at);
        const Vector3 got = Extensions::CheckBorders(*sprite);
        EXPECT_NEAR(got.x, c.expected.x, 1e-3f) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(got.y, c.expected.y, 1e-3f) << c.at.x << "," << c.at.y;
        EXPECT_EQ(got.z, c.expected.z);
    }
}

TEST_F(HelpersTest, ShuffledViewsAreLazyPermutations) {
    using Sequences::EnumerableExtensions;
    EXPECT_TRUE(EnumerableExtensions::Randomize(std::vector<int>{}).ToList().empty());
    EXPECT_EQ(EnumerableExtensions::Randomize(std::vector<int>{7}).ToList(), std::vector<int>{7});

    std::vector<int> source{1, 2, 3};
    // The view refers to source instead of copying it, so source must outlive the view.
    auto view = EnumerableExtensions::Randomize(source);
    source.push_back(4);  // read at the first request, not at the call
    std::set<std::vector<int>> orders;
    // Every walk shuffles anew. With 24 possible orders, thirty equal walks are so unlikely that
    // more than one order can be demanded.
    for (int i = 0; i < 30; ++i) {
        auto walk = view.ToList();
        auto sorted = walk;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::vector<int>{1, 2, 3, 4}));
        orders.insert(walk);
    }
    EXPECT_GT(orders.size(), 1u);

    auto walk = view.GetEnumerator();
    EXPECT_TRUE(walk.MoveNext());
    // A started walk cannot be rewound; a new pass needs a new enumerator from the view.
    EXPECT_THROW(walk.Reset(), engine::NotSupportedException);

    for (int i = 0; i < 10; ++i) {
        // A value given as last is moved to the end, not repeated, so the size stays 4. Only the
        // part before it is sorted for the comparison, since its order is random.
        auto three = EnumerableExtensions::Randomize(std::vector<int>{1, 2, 3, 4}, 3).ToList();
        ASSERT_EQ(three.size(), 4u);
        EXPECT_EQ(three.back(), 3);
        std::sort(three.begin(), three.end() - 1);
        EXPECT_EQ(three, (std::vector<int>{1, 2, 4, 3}));

        // A last value that the source lacks is added, which makes five.
        auto nine = EnumerableExtensions::Randomize(std::vector<int>{1, 2, 3, 4}, 9).ToList();
        ASSERT_EQ(nine.size(), 5u);
        EXPECT_EQ(nine.back(), 9);

        // With a list as the last part, the source loses its duplicates and whatever the list
        // holds: a, b, a, c without c leaves a and b in random order, then c follows.
        auto letters = EnumerableExtensions::Randomize(std::vector<std::string>{"a", "b", "a", "c"},
                                                       std::vector<std::string>{"c"})
                           .ToList();
        ASSERT_EQ(letters.size(), 3u);
        EXPECT_EQ(letters.back(), "c");
        EXPECT_EQ((std::set<std::string>{letters[0], letters[1]}), (std::set<std::string>{"a", "b"}));
    }
    // An empty last list still hands out the shuffled distinct source.
    auto plain = EnumerableExtensions::Randomize(std::vector<int>{2, 1, 2}, std::vector<int>{}).ToList();
    std::sort(plain.begin(), plain.end());
    EXPECT_EQ(plain, (std::vector<int>{1, 2}));
}

}  // namespace
