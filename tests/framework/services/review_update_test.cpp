/*
 * Plays the Java side of the review and update plug-ins and checks what the C++ services make of
 * its answers. A test registers a fake bridge class, starts the service, picks up the listener
 * that the service passed to Java and calls it from a worker thread. The result is then looked for
 * after a frame has run on the main thread. Bridges have to be registered before the service call,
 * and a missing or throwing bridge is a tested path of its own.
 */
#include "framework/services/in_app_review.h"

#include <gtest/gtest.h>

#include "engine/platform/app.h"
#include "engine/ui/text.h"
#include "framework/core/coroutine_handler.h"
#include "framework/scenes/scene_loader_base.h"
#include "framework/ui/warning_panel.h"
#include "tests/framework/panels/panel_fixture.h"
#include "tests/support/fake_java.h"

namespace {

using engine::android::JavaArgs;
using engine::android::JavaValue;
using test::FakeJava;
using test::OnThread;
using Zell::Services::InAppReview;
using Zell::Services::InAppUpdateAndroid;
using Zell::Services::InAppUpdateLoadable;
using Zell::WarningPanel;

constexpr const char* kReviewBridge = "com.zellplugins.review.AppReviewBridge";
constexpr const char* kUpdateBridge = "com.zellplugins.appupdate.AppUpdateBridge";

class ReviewTest : public paneltest::PanelTest {
protected:
    void Configure(engine::RuntimeOptions& o) override {
        PanelTest::Configure(o);
        o.platform = engine::RuntimePlatform::Android;
    }
    void SetUp() override {
        PanelTest::SetUp();
        // The panel is put in place before the runtime starts, because the launch under test shows
        // it at once.
        CopyWarningPanel();
        StartAndSettle();
    }
    // Builds the expected store address. The = and & inside the referrer value are written %3D and
    // %26, so the address carries two parameters, id and referrer, and not three.
    static std::string Store() {
        return "market://details?id=" + engine::App::Identifier() +
               "&referrer=utm_source%3DOpenSelf%26utm_medium%3Dzell_referral";
    }
};

TEST_F(ReviewTest, PluginAnswersOnItsOwnThreadReachTheMainThreadNextFrame) {
    struct Case {
        const char* label;
        const char* answer;  // null: the bridge class is missing
        bool opensStore;
    } cases[] = {{"complete", "onComplete", false}, {"failed", "onFailed", true}, {"no plug-in", nullptr, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Removes the bridge that the case before registered. Without this the "no plug-in" case
        // would still find the one from "failed".
        engine::android::JavaRegistry::Clear();
        if (c.answer) FakeJava::Register(kReviewBridge).Static("launch");
        // The list of opened addresses grows over the cases, so each case compares against its own
        // starting size.
        const size_t urlsBefore = engine::App::OpenedUrls().size();
        std::vector<std::string> order;
        InAppReview::Launch([&] {
            // Notes the panel's state at the moment of the call. One comparison below then proves
            // both that the callback ran once and that the panel had gone by then.
            order.push_back(WarningPanel::IsShown() ? "callback, panel up" : "callback");
        });
        auto panel = WarningPanel::Instance();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->warning_text->GetText(), "Please wait");
        if (c.answer) {
            auto listener = FakeJava::LastProxyArg("launch");
            ASSERT_TRUE(listener);
            EXPECT_EQ(listener->InterfaceName(), "com.zellplugins.review.AppReviewListener");
            FakeJava::CallProxy(listener, c.answer, {}, OnThread::Worker);
        } else {
            EXPECT_TRUE(log().Contains(engine::LogType::Exception, "Launch In-App review failed"));
        }
        // This holds for the missing bridge too: that failure also waits for the next frame
        // instead of calling back from inside Launch.
        EXPECT_TRUE(order.empty()) << "nothing runs on the plug-in's thread";
        Step();
        EXPECT_EQ(order, std::vector<std::string>{"callback"}) << "the panel hides first";
        EXPECT_TRUE(panel->IsDisposed());
        const auto& urls = engine::App::OpenedUrls();
        EXPECT_EQ(urls.size() - urlsBefore, c.opensStore ? 1u : 0u);
        if (c.opensStore) EXPECT_EQ(urls.back(), Store());
        RunFor(0.6f);
    }
}

class UpdateTest : public ReviewTest {
protected:
    // Runs the check as the loader would; true when it ended within `seconds`.
    bool RunCheck(const std::shared_ptr<InAppUpdateLoadable>& work, float seconds) {
        // The handle is kept in the fixture, so a test can go on watching the same routine after
        // this returns false. False means that the check is still waiting, which several tests
        // expect.
        handle = Zell::CoroutineHandler::Start(work->GetEnumerator(), false);
        return RunUntil([&] { return !handle.IsRunning(); }, seconds);
    }
    engine::RoutineHandle handle;
};

TEST_F(UpdateTest, SkipFromAWorkerThreadEndsTheCheck) {
    FakeJava::Register(kUpdateBridge).Static("check");
    auto work = std::make_shared<InAppUpdateLoadable>(std::make_shared<InAppUpdateAndroid>());
    EXPECT_EQ(work->identifier(), "Update application version");
    EXPECT_FALSE(RunCheck(work, 0.5f));
    auto listener = FakeJava::LastProxyArg("check");
    ASSERT_TRUE(listener);
    EXPECT_EQ(listener->InterfaceName(), "com.zellplugins.appupdate.AppUpdateListener");
    FakeJava::CallProxy(listener, "onSkippedAppUpdate", {}, OnThread::Worker);
    // The answer marks the work as done straight away on the worker thread, but the routine that
    // waits for it ends when the next frame runs it.
    EXPECT_TRUE(work->isDone());
    Step();
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(UpdateTest, DownloadProgressFromAWorkerThreadHoldsTheTransitionPastTheTimeOut) {
    FakeJava::Register(kUpdateBridge).Static("check");
    auto work = std::make_shared<InAppUpdateLoadable>(std::make_shared<InAppUpdateAndroid>());
    EXPECT_FALSE(RunCheck(work, 0.2f));
    auto listener = FakeJava::LastProxyArg("check");
    FakeJava::CallProxy(listener, "onLoadProgressAppUpdated", {JavaValue(int64_t{50})}, OnThread::Worker);
    EXPECT_EQ(work->progress(), 0.0f) << "no size yet: no division";
    // This call brings the total of 200, so the same 50 bytes now give 50 / 200 = 0.25.
    FakeJava::CallProxy(listener, "onBeginLoadAppUpdate", {JavaValue(int64_t{200})}, OnThread::Worker);
    FakeJava::CallProxy(listener, "onLoadProgressAppUpdated", {JavaValue(int64_t{50})}, OnThread::Worker);
    EXPECT_FLOAT_EQ(work->progress(), 0.25f);
    EXPECT_EQ(work->GetProgressBytesString(), Zell::LoadableObject::BytesToString(50, 200));
    // With the 0.2 s from before, this goes well past the 10 s after which a silent plug-in is
    // given up.
    EXPECT_FALSE(RunUntil([&] { return !handle.IsRunning(); }, 12.0f)) << "a download in progress is waited for";
    FakeJava::CallProxy(listener, "onSkippedAppUpdate", {}, OnThread::Worker);
    Step();
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(UpdateTest, SilentOrBrokenPluginEndsTheCheck) {
    // Silent: ends after ten seconds of real time, logged.
    FakeJava::Register(kUpdateBridge).Static("check");
    auto silent = std::make_shared<InAppUpdateLoadable>(std::make_shared<InAppUpdateAndroid>());
    // Together with the next wait this brackets the limit: still running at 9.5 s, ended by 10.5
    // s.
    EXPECT_FALSE(RunCheck(silent, 9.5f));
    EXPECT_TRUE(RunUntil([&] { return !handle.IsRunning(); }, 1.0f));
    EXPECT_TRUE(silent->isDone());
    EXPECT_TRUE(log().Contains(engine::LogType::Warning, "no answer from the update plug-in in 10 s, skipped"));

    // Throwing check: ends at its first step.
    FakeJava::Register(kUpdateBridge).Throws("check", "java.lang.Exception: store missing");
    auto broken = std::make_shared<InAppUpdateLoadable>(std::make_shared<InAppUpdateAndroid>());
    // A tenth of a second is far below the 10 s limit, so the end comes from the exception and not
    // from the time-out.
    EXPECT_TRUE(RunCheck(broken, 0.1f));
    EXPECT_TRUE(log().Contains(engine::LogType::Exception, "Check app version"));
}

// The body starts nothing itself. SetUp has already run the start-up with no bridge registered,
// and the test reads what that left behind.
TEST_F(UpdateTest, FirstTransitionCarriesTheCheckOnAndroid) {
    // The start-up routine queued the check; without the plug-in it failed and the game went on.
    EXPECT_TRUE(log().Contains(engine::LogType::Exception, "Check app version"));
    EXPECT_EQ(engine::SceneManager::ActiveScene().Name(), "Next");
}

}  // namespace
