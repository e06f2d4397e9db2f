/*
 * Exercises calls from C++ into Java against a fake registry. Tests register a class with scripted
 * answers, call it through JavaClass and JavaObject, and compare results, exception texts and the
 * recorded calls. One test goes the other way, with a C++ listener called back from another
 * thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/android/java.h"
#include "engine/base/static_reset.h"
#include "tests/support/fake_java.h"

namespace {

using namespace engine::android;

// The registry is static, so it is cleared on both sides of a test to keep fakes from leaking.
class JavaBridge : public ::testing::Test {
protected:
    void SetUp() override { JavaRegistry::Clear(); }
    void TearDown() override { JavaRegistry::Clear(); }
};

TEST_F(JavaBridge, MissingClassFailsEveryCallAsClassNotFound) {
    // Making the wrapper for an unknown class does not throw; the calls on it do.
    JavaClass cls("com.zellplugins.nativevibration.Vibration");
    EXPECT_TRUE(cls.IsMissing());
    try {
        cls.InvokeStatic("Vibrate", int64_t{50});
        FAIL() << "expected JavaException";
    } catch (const engine::android::JavaException& e) {
        EXPECT_EQ(e.Message(), "java.lang.ClassNotFoundException: com.zellplugins.nativevibration.Vibration");
        EXPECT_EQ(e.TypeName(), "JavaException");
    }
    EXPECT_THROW(cls.StaticField<int>("X"), engine::android::JavaException);
    EXPECT_THROW(CurrentActivity().Invoke("getPackageName"), engine::android::JavaException);
}

TEST_F(JavaBridge, FakeClassAnswersThrowsAndReportsMissingMethods) {
    // getDefault returns an instance of this same class, which is how the object calls below reach
    // getDisplayLanguage.
    test::FakeJava::Register("com.x.Locale")
        .Static("getDefault", [](const JavaArgs&) { return JavaValue(JavaRegistry::NewInstance("com.x.Locale")); })
        .StaticField("US", JavaValue(std::string("en_US")))
        .Method("getDisplayLanguage", [](JavaInstance&, const JavaArgs& a) {
            return JavaValue(std::get<std::string>(a.at(0)) == "ru" ? std::string("русский") : std::string("English"));
        })
        .Throws("boom", "java.lang.Exception: boom");

    JavaClass cls("com.x.Locale");
    EXPECT_FALSE(cls.IsMissing());
    auto locale = cls.InvokeStatic<JavaObject>("getDefault");
    EXPECT_EQ(locale.Invoke<std::string>("getDisplayLanguage", "ru"), "русский");
    EXPECT_EQ(cls.StaticField<std::string>("US"), "en_US");

    try {
        cls.InvokeStatic("boom");
        FAIL();
    } catch (const engine::android::JavaException& e) {
        EXPECT_EQ(e.Message(), "java.lang.Exception: boom");
    }
    // A method that was not registered fails with its own error, unlike boom, whose text is the
    // one given to Throws.
    try {
        cls.InvokeStatic("nothing");
        FAIL();
    } catch (const engine::android::JavaException& e) {
        EXPECT_EQ(e.Message(), "java.lang.NoSuchMethodError: nothing");
    }

    locale.Dispose();
    // Use after Dispose is an error of the caller, so the type is InvalidOperationException and
    // not JavaException.
    EXPECT_THROW(locale.Invoke<std::string>("getDisplayLanguage", "ru"), engine::InvalidOperationException);
    cls.Dispose();
    EXPECT_THROW(cls.InvokeStatic<JavaObject>("getDefault"), engine::InvalidOperationException);

    auto calls = test::FakeJava::Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "getDefault");
    EXPECT_EQ(calls[1].method, "getDisplayLanguage");
}

struct CountingListener : JavaProxy {
    CountingListener() : JavaProxy("com.zellplugins.review.AppReviewListener") {}
    std::optional<JavaValue> OnCall(const std::string& method, const JavaArgs&) override {
        if (method == "onComplete") {
            ++completed;
            caller = std::this_thread::get_id();
        }
        return std::nullopt;
    }
    // Atomic because OnCall runs on the worker while the test thread reads the results.
    std::atomic<int> completed{0};
    std::atomic<std::thread::id> caller{};
};

TEST_F(JavaBridge, ProxyPassedToFakeIsCalledBackOnWorkerThread) {
    test::FakeJava::Register("com.zellplugins.review.AppReviewBridge").Static("launch");
    auto listener = std::make_shared<CountingListener>();
    JavaClass("com.zellplugins.review.AppReviewBridge").InvokeStatic("launch", listener);

    auto proxy = test::FakeJava::LastProxyArg("launch");
    ASSERT_EQ(proxy, listener);
    // The count is read right after this, so the call must have finished when CallProxy returns.
    test::FakeJava::CallProxy(proxy, "onComplete", {}, test::OnThread::Worker);
    EXPECT_EQ(listener->completed.load(), 1);
    EXPECT_NE(listener->caller.load(), std::this_thread::get_id());
}

TEST_F(JavaBridge, StaticResetForgetsRegisteredClasses) {
    test::FakeJava::Register("com.x.Gone").Static("f");
    // The registry takes part in the static reset, so the class counts as missing again.
    engine::StaticResets::RunAll();
    EXPECT_TRUE(JavaClass("com.x.Gone").IsMissing());
}

}  // namespace
