// The loader's progress event: failing handlers, and handlers added and removed
// from another thread while progress is raised.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/scenes/scene_loader_base.h"
#include "tests/framework/scenes/scene_fixture.h"

namespace scenetest {
namespace {

using engine::LogType;

// Raises the loader's progress event directly through ChangeLoadProgress, with no transition
// running, and watches what the subscribed handlers receive. The handlers write to locals of each
// test through captured references, so those locals must outlive the raises. Together the tests
// pin down three rules: a throwing handler does not break the raise for the caller, a removed
// handler stays silent, and the handler list may change on one thread while another raises.
class ProgressEventTest : public SceneLoaderTest {};

TEST_F(ProgressEventTest, FailingHandlerCostsOthersOnlyThatValue) {
    StartScenes();
    int failures = 1;
    std::vector<float> before, after;
    SceneLoaderBase::AddOnLoadProgressChange(engine::Action<float>([&](float p) { before.push_back(p); }));
    SceneLoaderBase::AddOnLoadProgressChange(engine::Action<float>([&](float) {
        // The first call sees 1 > 0 and throws, the second sees 0 > 0 and passes, so only the 0.2
        // raise fails.
        if (failures-- > 0) throw std::runtime_error("indicator gone");
    }));
    SceneLoaderBase::AddOnLoadProgressChange(engine::Action<float>([&](float p) { after.push_back(p); }));
    SceneLoaderBase::ChangeLoadProgress(0.2f);
    SceneLoaderBase::ChangeLoadProgress(0.4f);
    EXPECT_EQ(before, (std::vector<float>{0.2f, 0.4f}));
    // Handlers run in the order they were added and a throw ends that raise, so the one behind the
    // failing handler misses 0.2 but gets 0.4.
    EXPECT_EQ(after, (std::vector<float>{0.4f}));
    EXPECT_TRUE(Logged(LogType::Exception, "OnLoadProgressChange"));
}

TEST_F(ProgressEventTest, RemovedHandlerHearsNothingMore) {
    StartScenes();
    int calls = 0;
    // Kept in a variable because removal has to be given the same action that was added.
    const engine::Action<float> handler([&](float) { ++calls; });
    SceneLoaderBase::AddOnLoadProgressChange(handler);
    SceneLoaderBase::ChangeLoadProgress(0.5f);
    SceneLoaderBase::RemoveOnLoadProgressChange(handler);
    SceneLoaderBase::ChangeLoadProgress(0.6f);
    EXPECT_EQ(calls, 1);
}

TEST_F(ProgressEventTest, HandlersAddedAndRemovedFromAnotherThread) {
    StartScenes();
    std::atomic<int> steady{0};
    std::atomic<int> transient{0};
    SceneLoaderBase::AddOnLoadProgressChange(engine::Action<float>([&](float) { ++steady; }));
    std::atomic<bool> stop{false};
    std::thread other([&] {
        for (int i = 0; i < 2000 && !stop; ++i) {
            const engine::Action<float> h([&](float) { ++transient; });
            SceneLoaderBase::AddOnLoadProgressChange(h);
            // Each pass removes what it added, so stopping early leaves no transient handler
            // behind. How many raises those handlers catch depends on timing, so that count is not
            // checked.
            SceneLoaderBase::RemoveOnLoadProgressChange(h);
        }
    });
    constexpr int kRaises = 2000;
    for (int i = 0; i < kRaises; ++i) SceneLoaderBase::ChangeLoadProgress(float(i) / kRaises);
    stop = true;
    other.join();
    EXPECT_EQ(steady.load(), kRaises);
    SceneLoaderBase::ChangeLoadProgress(1);
    EXPECT_EQ(steady.load(), kRaises + 1);  // only the steady handler is left
}

}  // namespace
}  // namespace scenetest
