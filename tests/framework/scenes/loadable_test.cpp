// Queued loading work: the runner's order and progress, failures, nesting, the
// queue operations and the size text.
#include "framework/scenes/loadable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/text.h"
#include "framework/core/coroutine_handler.h"
#include "framework/scenes/scene_loader_base.h"
#include "framework/ui/service_message.h"
#include "tests/framework/scenes/scene_fixture.h"
#include "tests/framework/scenes/work_helpers.h"
#include "engine/runtime/runtime.h"

namespace scenetest {
namespace {

using engine::LogType;
using Zell::LoadableObject;

// Exercises the loader's queue of work that runs between scenes, mostly by starting its runner as
// a coroutine without a real transition. Work enters the queue through LoadForNextScene or
// AddLoadable; RunQueue then takes the runner from LoadResourcesAction and steps frames until it
// ends. The runner takes entries in turn, reports progress as it goes and passes over finished or
// failing ones. Later tests cover work tied to certain scenes, the text for sizes, address checks
// and the wrapper around engine operations.
class LoadableTest : public SceneLoaderTest {
protected:
    // Runs the queue the way a transition does, outside of one.
    void RunQueue(float limit = 10) {
        // The runner is null when nothing is waiting, so at least one unfinished entry must be
        // queued before this is called.
        auto runner = SceneLoaderBase::LoadResourcesAction();
        ASSERT_NE(runner, nullptr);
        auto handle = Zell::CoroutineHandler::Start(runner, false);
        ASSERT_TRUE(RunUntil([&] { return !handle.IsRunning(); }, limit));
    }
};

TEST_F(LoadableTest, EntriesRunInTurnAndShareTheProgress) {
    StartScenes();
    auto a = std::make_shared<StepWork>("a", 40);
    auto b = std::make_shared<StepWork>("b", 40);
    // Each entry owns half of the whole range. Held at 0.5, a can reach (0 + 0.5) / 2 = 0.25 and b
    // (1 + 0.5) / 2 = 0.75.
    a->fixedProgress = b->fixedProgress = 0.5f;
    a->LoadForNextScene();
    b->LoadForNextScene();
    std::vector<std::pair<float, bool>> values;  // progress, during a
    SceneLoaderBase::AddOnLoadProgressChange(
        engine::Action<float>([&](float p) { values.emplace_back(p, !a->isDone()); }));
    RunQueue();

    ASSERT_FALSE(values.empty());
    float last = 0, maxA = 0, maxB = 0;
    for (auto [p, duringA] : values) {
        // Progress may move by at most 1/60 per report, with a small margin for rounding. Climbing
        // to 0.25 takes 15 reports and from there to 0.75 another 30, so 40 steps per entry are
        // enough to reach both.
        EXPECT_LE(std::fabs(p - last), 1.0f / 60.0f + 1e-5f);
        last = p;
        (duringA ? maxA : maxB) = std::max(duringA ? maxA : maxB, p);
    }
    EXPECT_FLOAT_EQ(maxA, 0.25f);
    EXPECT_FLOAT_EQ(maxB, 0.75f);
    EXPECT_EQ(a->runs, 1);
    EXPECT_EQ(b->runs, 1);
    EXPECT_EQ(b->done, 40);
    EXPECT_TRUE(SceneLoaderBase::loaddable_list().empty());
    EXPECT_TRUE(Logged(LogType::Log, "Load resources for scene done!"));
}

TEST_F(LoadableTest, QueuedTwiceRunsOnceAndDoneWorkIsNotQueued) {
    StartScenes();
    auto work = std::make_shared<StepWork>("twice", 2);
    work->LoadForNextScene();
    SceneLoaderBase::AddLoadable(work);
    // The queue itself does not filter duplicates. The second copy is passed over at run time,
    // because the work is done by then.
    EXPECT_EQ(SceneLoaderBase::loaddable_list().size(), 2u);
    RunQueue();
    EXPECT_EQ(work->runs, 1);

    // Finished work is refused with a logged error and not an exception, and the queue stays
    // empty.
    work->LoadForNextScene();
    EXPECT_TRUE(
        Logged(LogType::Error, "LoadableObject already loaded, but you try call LoadForNextScene()."));
    EXPECT_TRUE(SceneLoaderBase::loaddable_list().empty());
    EXPECT_FALSE(SceneLoaderBase::IsResourcesAreWaiting());
    EXPECT_EQ(SceneLoaderBase::LoadResourcesAction(), nullptr);
}

// Work whose routine fails part of the way through. It reports no progress and relies on the base
// class to mark it done.
class ThrowingWork : public LoadableObject {
public:
    using LoadableObject::LoadableObject;
    float progress() override { return 0; }

protected:
    std::shared_ptr<engine::IEnumerator> GetInstruction() override {
        return std::make_shared<engine::Routine>(Run());
    }

private:
    static engine::Routine Run() {
        // Yielding once first makes the exception come out of a later step of the running routine
        // and not out of its first one.
        co_yield nullptr;
        throw engine::InvalidOperationException("broken download");
    }
};

TEST_F(LoadableTest, FailingWorkIsLoggedAndTheNextEntryRuns) {
    StartScenes();
    auto broken = std::make_shared<ThrowingWork>("broken");
    auto after = std::make_shared<StepWork>("after", 2);
    broken->LoadForNextScene();
    after->LoadForNextScene();
    RunQueue();
    EXPECT_TRUE(Logged(LogType::Exception, "Loadable"));
    EXPECT_TRUE(broken->isDone());  // its loader ended, also by the exception
    EXPECT_EQ(after->done, 2);
}

// A hand-written routine that first yields its child, then waits `steps` frames.
class Level : public engine::IEnumerator {
public:
    Level(int steps_, std::shared_ptr<engine::IEnumerator> child_, int* stepped_)
        : steps(steps_), child(std::move(child_)), stepped(stepped_) {}
    bool MoveNext() override {
        // Worked out anew on each step, so that Current hands out the child on exactly one step
        // and a plain wait on the others.
        giving = child && !childGiven;
        if (giving) {
            childGiven = true;
            return true;
        }
        // With steps at 2 this gives two waits and then ends; further calls keep returning false
        // as the counter goes below zero.
        if (steps-- <= 0) return false;
        // Counts only the waits, not the step that hands over the child.
        ++*stepped;
        return true;
    }
    engine::Yield Current() const override { return giving ? engine::Yield(child) : engine::Yield(); }
    void Reset() override {}

    int steps;
    std::shared_ptr<engine::IEnumerator> child;
    int* stepped;
    bool childGiven = false;
    bool giving = false;
};

// Work made of three routines, each inside the next, sharing one step counter. It becomes done
// only through Dispose, not by its routine ending, and every read of its progress is counted.
class NestedWork : public Zell::ILoadable {
public:
    std::string identifier() override { return "nested"; }
    bool isDone() override { return finished; }
    float progress() override {
        ++progressReads;
        return 0.5f;
    }
    std::string GetProgressBytesString() override { return {}; }
    std::shared_ptr<engine::IEnumerator> GetEnumerator() override {
        auto inner = std::make_shared<Level>(2, nullptr, &stepped);
        auto middle = std::make_shared<Level>(2, inner, &stepped);
        // The outer routine gives out the middle one and that gives out the inner one, so the
        // waits run from the inside out: 2 + 2 + 2 = 6. The routines hold a plain pointer to the
        // counter, so the work must outlive them.
        return std::make_shared<Level>(2, middle, &stepped);
    }
    void Dispose() override { finished = true; }

    int stepped = 0;
    int progressReads = 0;
    bool finished = false;
};

TEST_F(LoadableTest, NestedRoutinesAllRunAndReportEveryStep) {
    StartScenes();
    auto work = std::make_shared<NestedWork>();
    SceneLoaderBase::AddLoadable(work);
    auto runner = SceneLoaderBase::LoadResourcesAction();
    auto handle = Zell::CoroutineHandler::Start(runner, false);
    // An entry still not done after its routine runs again: finish it by hand once it has run.
    ASSERT_TRUE(RunUntil([&] { return work->stepped >= 6; }, 5));
    // Must happen right after the sixth step, before the runner starts the routine again and
    // pushes the counters past the expected values.
    work->Dispose();
    ASSERT_TRUE(RunUntil([&] { return !handle.IsRunning(); }, 5));
    EXPECT_EQ(work->stepped, 6);
    EXPECT_EQ(work->progressReads, 8);  // two child hand-overs and six waits
}

TEST_F(LoadableTest, RemovingByIdentifierDisposesEveryCopy) {
    StartScenes();
    class BadDispose : public StepWork {
    public:
        using StepWork::StepWork;
        // Throws to show that a failing clean-up is logged and neither keeps its own entry in the
        // queue nor stops the removal of others.
        void Dispose() override { throw engine::InvalidOperationException("dispose failed"); }
    };
    auto a = std::make_shared<StepWork>("same", 1);
    auto b = std::make_shared<BadDispose>("same", 1);
    auto other = std::make_shared<StepWork>("other", 1);
    SceneLoaderBase::AddLoadable(a);
    SceneLoaderBase::AddLoadable(other);
    // Queued behind an entry of another name, so the removal has to search the whole list and
    // leave the middle one in place.
    SceneLoaderBase::AddLoadable(b);
    SceneLoaderBase::RemoveLoadable("same");
    EXPECT_TRUE(a->isDone());
    EXPECT_TRUE(Logged(LogType::Exception, "Loadable"));
    ASSERT_EQ(SceneLoaderBase::loaddable_list().size(), 1u);
    EXPECT_EQ(SceneLoaderBase::FindLoadable<StepWork>(), other);
}

TEST_F(LoadableTest, DownloadSizeShowsInTheServiceMessage) {
    std::filesystem::copy_file(engine::DefaultDataRoot() / "Resources" / "ServiceMessage.template.json",
                               root / "Resources" / "ServiceMessage.template.json");
    StartScenes();
    bool shown = false;
    std::string during;
    engine::Vector2 anchor;
    // The callback samples the message while the work runs, since it is hidden again once the work
    // ends. The message may not exist yet at a given call, and a later call overwrites what an
    // earlier one saw.
    auto work = std::make_shared<StepWork>("bundle", 3, [&] {
        auto message = Zell::ServiceMessage::Instance();
        if (!message) return;
        shown = message->GetSceneObject().ActiveSelf();
        during = message->message->GetText();
        anchor = message->GetSceneObject().GetRectTransform()->AnchorMin();
    });
    // 0.75 of 2048 bytes is 1536 bytes, which is 1.5 Kb of 2 Kb in the expected text.
    work->content_length = 2048;
    work->fixedProgress = 0.75f;
    work->LoadForNextScene();
    RunQueue();
    EXPECT_TRUE(shown);
    EXPECT_EQ(during, "1.5/2 Kb Please wait, the update is downloading.");
    EXPECT_EQ(anchor, engine::Vector2(0.5f, 0)) << "lower centre";
    auto message = Zell::ServiceMessage::Instance();
    ASSERT_TRUE(message);
    EXPECT_FALSE(message->GetSceneObject().ActiveSelf()) << "hidden when the work ends";
}

TEST_F(LoadableTest, WorkNeededBySomeScenesRunsOnlyOnTheWayThere) {
    StartScenes();
    auto work = std::make_shared<StepWork>("for B", 2);
    // Naming the scenes also registers the work as an offer, as the next line checks. It enters
    // the run through the offers, so no call to LoadForNextScene is needed.
    work->SetNecessaryFor({"B"});
    ASSERT_NE(SceneLoaderBase::FindOffer<StepWork>(), nullptr);
    SceneLoaderBase::SwitchToScene("A", 0);
    ASSERT_TRUE(SettleOn("A"));
    EXPECT_EQ(work->runs, 0);
    SceneLoaderBase::SwitchToScene("B", 0);
    ASSERT_TRUE(SettleOn("B"));
    EXPECT_EQ(work->runs, 1);
    EXPECT_TRUE(work->isDone());
    // Done work is invalid as an offer and leaves the list when next asked.
    SceneLoaderBase::CheckAllOffers("B", "A");
    EXPECT_EQ(SceneLoaderBase::FindOffer<StepWork>(), nullptr);
}

TEST(LoadableText, BytesToString) {
    struct Case {
        int64_t current, total;
        const char* text;
    };
    // The total chooses the unit for both numbers. A total of 1000 is below 1024 and stays in
    // bytes, while 5 of 204800 is given in Kb, where 5 / 1024 is about 0.005 and rounds to 0.
    // Trailing zeros are dropped, so 3.00 reads as 3.
    const Case cases[] = {
        {1536, 2048, "1.5/2 Kb"},
        {524288, 1048576, "0.5/1 Mb"},
        {0, 0, "0/0 b"},
        {512, 1000, "512/1000 b"},
        {5, 1024 * 200, "0/200 Kb"},
        {1024LL * 1024 * 1024 * 3, 1024LL * 1024 * 1024 * 3, "3/3 Gb"},
        {1152, 2048, "1.12/2 Kb"},  // 1.125: a half goes to the even neighbour
    };
    for (const auto& c : cases) EXPECT_EQ(LoadableObject::BytesToString(c.current, c.total), c.text);
}

TEST(LoadableText, OnlyWellFormedHttpsAddressesAreValid) {
    struct Case {
        const char* address;
        bool valid;
    };
    const Case cases[] = {{"https://cdn.example/bundles/main", true},
                          {"http://cdn.example/bundles/main", false},
                          {"bundles/main", false},
                          {"", false}};
    for (const auto& c : cases) {
        // The name given to the work doubles as the address that is checked. Plain http and a
        // relative path are both refused.
        auto work = std::make_shared<StepWork>(c.address, 1);
        EXPECT_EQ(work->IsValidURL(), c.valid) << c.address;
    }
}

TEST_F(LoadableTest, OperationWrapperWithoutOperationIsBornDone) {
    StartScenes();
    auto wrapper = std::make_shared<Zell::LoadableAsyncOperation>();
    EXPECT_TRUE(wrapper->isDone());
    EXPECT_EQ(wrapper->identifier(), "");
    wrapper->LoadForNextScene();
    EXPECT_TRUE(SceneLoaderBase::loaddable_list().empty());
    bool called = false;
    // With no operation to wait for, the callback runs at once, inside this call, and gets a null
    // operation, so callbacks must be ready for null.
    wrapper->OnComplete([&](engine::AsyncOperation* op) { called = op == nullptr; });
    EXPECT_TRUE(called);
    EXPECT_THROW(wrapper->OnComplete(nullptr), engine::ArgumentNullException);
}

TEST_F(LoadableTest, OperationWrapperWaitsForTheEngineLoad) {
    StartScenes();
    auto op = engine::SceneManager::LoadSceneAsync("A", engine::LoadMode::Additive);
    int completions = 0;
    // The extension wraps an engine load that has already been started and attaches the callback
    // to it. The queue then only waits for that load, and the callback must run exactly once.
    auto wrapper = Zell::LoadableExtensions::OnComplete(op, [&](engine::AsyncOperation*) { ++completions; });
    wrapper->LoadForNextScene();
    EXPECT_FALSE(wrapper->isDone());
    RunQueue();
    EXPECT_TRUE(wrapper->isDone());
    EXPECT_EQ(completions, 1);
}

}  // namespace
}  // namespace scenetest
