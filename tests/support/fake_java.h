#pragma once
// Fake Java classes for the bridge:
//   test::FakeJava::Register("com.x.Bridge").Static("launch", fn).Throws("other", "java.lang.Exception: boom");
//   test::FakeJava::CallProxy(proxy, "onComplete", {}, test::OnThread::Worker);
#include <string>
#include <vector>

#include "engine/android/java_registry.h"

namespace test {

enum class OnThread { Caller, Worker };

class FakeJavaClass {
public:
    explicit FakeJavaClass(std::string name) : m_Name(std::move(name)) {}
    FakeJavaClass& Static(const std::string& method, engine::android::JavaMethod fn);
    // A static method that does nothing and returns nothing.
    FakeJavaClass& Static(const std::string& method);
    FakeJavaClass& StaticField(const std::string& field, engine::android::JavaValue value);
    FakeJavaClass& Method(const std::string& method, engine::android::JavaInstanceMethod fn);
    FakeJavaClass& Throws(const std::string& method, const std::string& javaExceptionText);

private:
    std::string m_Name;
};

class FakeJava {
public:
    static FakeJavaClass Register(const std::string& className);
    // Calls the proxy on the caller's thread or on a new worker thread (joined before returning).
    static std::optional<engine::android::JavaValue> CallProxy(const std::shared_ptr<engine::android::JavaProxy>& proxy,
                                                               const std::string& method,
                                                               const engine::android::JavaArgs& args = {},
                                                               OnThread thread = OnThread::Caller);
    static std::vector<engine::android::JavaCall> Calls() { return engine::android::JavaRegistry::Calls(); }
    // The proxy passed as argument `index` of the last call of `method`, or none.
    static std::shared_ptr<engine::android::JavaProxy> LastProxyArg(const std::string& method, size_t index = 0);
};

}  // namespace test
