/*
 * Checks the vibration bridge against a fake Java class that records calls: which ones arrive,
 * with which arguments, and when none may arrive. Two conditions shape the results, the player's
 * stored setting and an internal state that the first failing call turns invalid for the rest of
 * the run. Stored values are therefore written before Start, and the fake class is registered
 * before the first vibration call. Later tests cover saving, handlers that throw and a platform
 * without vibration.
 */
#include "framework/services/vibration.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/android/java_registry.h"
#include "tests/framework/core/runtime_fixture.h"
#include "tests/support/fake_java.h"

namespace {

using engine::LogType;
using engine::android::JavaArgs;
using engine::android::JavaValue;
using Zell::Vibration;

// Has to equal the class name the bridge calls, since both the fake registration and the call
// filter depend on it.
constexpr const char* kPlugin = "com.zellplugins.nativevibration.Vibration";

class VibrationTest : public zelltest::RuntimeTest {
protected:
    void Configure(engine::RuntimeOptions& options) override {
        // The base settings go in first, so the platform chosen by the test has the last word.
        RuntimeTest::Configure(options);
        options.platform = platform;
    }

    // Registers the three static methods the bridge uses. Call it before the first vibration call,
    // as a missing class disables the bridge for good.
    void RegisterPlugin() {
        test::FakeJava::Register(kPlugin).Static("Vibrate").Static("VibratePattern").Static("Stop");
    }

    std::vector<engine::android::JavaCall> PluginCalls() {
        std::vector<engine::android::JavaCall> out;
        // The fake records calls to all classes in one list, so other classes are filtered out
        // before counting.
        for (auto& c : test::FakeJava::Calls())
            if (c.className == kPlugin) out.push_back(c);
        return out;
    }

    // Searching backwards from position 0 matches only at the start of a line, so text after the
    // first line break may differ.
    int ClassNotFoundLines() {
        int n = 0;
        for (auto& line : Messages(LogType::Exception))
            if (line.rfind(std::string("Vibration: ") + kPlugin + " class not found!\n", 0) == 0) ++n;
        return n;
    }

    engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
};

struct StoredCase {
    // Without a value the key is not written, and vibration is then enabled.
    std::optional<int> stored;
    bool enabled;
};

class VibrationStoredTest : public VibrationTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(VibrationStoredTest, StoredSettingDecidesWhetherEnabled) {
    if (GetParam().stored) store->SetInt("vibroEnabled", *GetParam().stored);
    Start();
    EXPECT_EQ(Vibration::IsEnabled(), GetParam().enabled);
}

// Only a stored 1 means enabled. The case with 2 shows that a nonzero value is not enough.
INSTANTIATE_TEST_SUITE_P(Stored, VibrationStoredTest,
                         ::testing::Values(StoredCase{std::nullopt, true}, StoredCase{1, true},
                                           StoredCase{0, false}, StoredCase{2, false}));

TEST_F(VibrationTest, CallsReachThePluginWithTheirArguments) {
    Start();
    RegisterPlugin();
    Vibration::Vibrate(20);
    Vibration::VibratePattern({0, 100, 50, 100});
    Vibration::Cancel();

    auto calls = PluginCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].method, "Vibrate");
    ASSERT_EQ(calls[0].args.size(), 1u);
    EXPECT_EQ(std::get<int64_t>(calls[0].args[0]), 20);
    EXPECT_EQ(calls[1].method, "VibratePattern");
    ASSERT_EQ(calls[1].args.size(), 1u);
    // The whole pattern travels as one argument, an array of 64-bit numbers, not as one argument
    // per step.
    EXPECT_EQ(std::get<std::vector<int64_t>>(calls[1].args[0]), (std::vector<int64_t>{0, 100, 50, 100}));
    EXPECT_EQ(calls[2].method, "Stop");
    EXPECT_TRUE(calls[2].args.empty());
    log().ExpectNoErrors();
}

TEST_F(VibrationTest, SwitchedOffByThePlayerCallsNothing) {
    store->SetInt("vibroEnabled", 0);
    Start();
    RegisterPlugin();
    Vibration::Vibrate(20);
    EXPECT_TRUE(PluginCalls().empty());

    // Calls refused by the setting do not harm the bridge: after switching on, the next call
    // arrives, and the total of 1 shows that the earlier one was not kept for later.
    Vibration::SetEnabled(true);
    Vibration::Vibrate(20);
    EXPECT_EQ(PluginCalls().size(), 1u);
}

// A missing class and a method that throws both switch the bridge off for the run; only the
// throwing call is logged (a device without the plug-in is normal).
class VibrationFailureTest : public VibrationTest, public ::testing::WithParamInterface<bool> {};

TEST_P(VibrationFailureTest, FirstFailingCallSwitchesTheBridgeOff) {
    const bool registered = GetParam();
    Start();
    if (registered) {
        RegisterPlugin();
        // Registers the same class again, so that Vibrate now throws while the class itself can be
        // found.
        test::FakeJava::Register(kPlugin).Throws("Vibrate", "java.lang.Exception: boom");
    }
    Vibration::Vibrate(20);
    EXPECT_EQ(Vibration::valid_state(), Vibration::code_invalid);
    EXPECT_FALSE(Vibration::IsEnabled());
    // These calls come after the failure and must stop inside the bridge. Otherwise the throwing
    // case would record more than its one call.
    Vibration::Vibrate(20);
    Vibration::VibratePattern({1, 2});
    Vibration::Cancel();
    // The logged text says "class not found" in the throwing case too. With a registered class one
    // line and one call are expected; without it, neither.
    EXPECT_EQ(ClassNotFoundLines(), registered ? 1 : 0);
    EXPECT_EQ(PluginCalls().size(), registered ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(MissingOrThrowing, VibrationFailureTest, ::testing::Bool());

TEST_F(VibrationTest, SettingAfterFailureIsStoredAndRaisedButStaysOff) {
    Start();
    std::vector<bool> raised;
    Vibration::AddOnVibroEnabled(
        engine::Action<bool>(engine::ActionKey(nullptr, "rec"), [&](bool on) { raised.push_back(on); }));
    // Makes the bridge invalid first, so that what follows tests the setting on its own.
    Vibration::Vibrate(20);  // no plug-in class
    ASSERT_EQ(Vibration::valid_state(), Vibration::code_invalid);

    Vibration::SetEnabled(true, true);
    EXPECT_EQ(raised, std::vector<bool>{true});
    // IsEnabled also depends on the bridge state, so a stored 1 cannot bring vibration back during
    // this run.
    EXPECT_FALSE(Vibration::IsEnabled());
    Step();
    ASSERT_TRUE(store->Saved().count("vibroEnabled"));
    EXPECT_EQ(store->Saved().at("vibroEnabled").i, 1);
}

TEST_F(VibrationTest, SavedChoiceSurvivesAKilledApp) {
    Start();
    Vibration::SetEnabled(false, true);
    EXPECT_FALSE(Vibration::IsEnabled());
    // The save is committed in this frame; a crash before it could lose the choice.
    Step();
    store->Crash();
    ASSERT_TRUE(store->Saved().count("vibroEnabled"));
    EXPECT_EQ(store->Saved().at("vibroEnabled").i, 0);
}

TEST_F(VibrationTest, ThrowingHandlerIsLoggedAndDoesNotReachTheCaller) {
    Start();
    Vibration::AddOnVibroEnabled(engine::Action<bool>(engine::ActionKey(nullptr, "bad"),
                                                      [](bool) { throw std::runtime_error("handler"); }));
    // The handler throws while the change is being announced, yet the new setting must hold and
    // the exception must end in the log.
    EXPECT_NO_THROW(Vibration::SetEnabled(false));
    EXPECT_FALSE(Vibration::IsEnabled());
    EXPECT_TRUE(log().Contains(LogType::Exception, "Vibration"));
}

class VibrationOffAndroidTest : public VibrationTest {
protected:
    // The base member starts as Android, and this body replaces it before Configure reads it.
    VibrationOffAndroidTest() { platform = engine::RuntimePlatform::LinuxDesktop; }
};

TEST_F(VibrationOffAndroidTest, CallsReturnAtOnceButTheSettingIsRead) {
    store->SetInt("vibroEnabled", 0);
    Start();
    RegisterPlugin();
    Vibration::Vibrate(20);
    Vibration::Cancel();
    EXPECT_TRUE(PluginCalls().empty());
    EXPECT_FALSE(Vibration::IsEnabled());
    // The answer depends on the platform passed in, not on the one running, so Android is allowed
    // even in this desktop run.
    EXPECT_FALSE(Vibration::IsAllowPlatform(engine::RuntimePlatform::IPhone));
    EXPECT_TRUE(Vibration::IsAllowPlatform(engine::RuntimePlatform::Android));
}

}  // namespace
