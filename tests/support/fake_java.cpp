/*
 * Describes fake Java classes to JavaRegistry and plays the Java side of callbacks. A
 * FakeJavaClass holds only a name, and its chained calls edit the registry entry of that name, so
 * two objects with the same name change the same class. Code under test hands over a proxy in a
 * call; LastProxyArg finds it and CallProxy then invokes it.
 */
#include "tests/support/fake_java.h"

#include <thread>

namespace test {

using namespace engine::android;

// Setting the same method again replaces the earlier function.
FakeJavaClass& FakeJavaClass::Static(const std::string& method, JavaMethod fn) {
    JavaRegistry::Edit(m_Name, [&](JavaClassDef& def) { def.statics[method] = std::move(fn); });
    return *this;
}

FakeJavaClass& FakeJavaClass::Static(const std::string& method) {
    return Static(method, [](const JavaArgs&) { return JavaValue(); });
}

FakeJavaClass& FakeJavaClass::StaticField(const std::string& field, JavaValue value) {
    JavaRegistry::Edit(m_Name, [&](JavaClassDef& def) { def.staticFields[field] = std::move(value); });
    return *this;
}

FakeJavaClass& FakeJavaClass::Method(const std::string& method, JavaInstanceMethod fn) {
    JavaRegistry::Edit(m_Name, [&](JavaClassDef& def) { def.methods[method] = std::move(fn); });
    return *this;
}

FakeJavaClass& FakeJavaClass::Throws(const std::string& method, const std::string& javaExceptionText) {
    JavaRegistry::Edit(m_Name, [&](JavaClassDef& def) { def.throws[method] = javaExceptionText; });
    return *this;
}

FakeJavaClass FakeJava::Register(const std::string& className) {
    JavaRegistry::Edit(className, [](JavaClassDef&) {});
    return FakeJavaClass(className);
}

std::optional<JavaValue> FakeJava::CallProxy(const std::shared_ptr<JavaProxy>& proxy, const std::string& method,
                                             const JavaArgs& args, OnThread thread) {
    if (!proxy) return std::nullopt;
    if (thread == OnThread::Caller) return proxy->OnCall(method, args);
    std::optional<JavaValue> result;
    // The join makes the result ready to read without a lock. OnCall must not wait for the calling
    // thread, which is blocked here, nor throw, since an exception leaving a std::thread ends the
    // process.
    std::thread worker([&] { result = proxy->OnCall(method, args); });
    worker.join();
    return result;
}

std::shared_ptr<JavaProxy> FakeJava::LastProxyArg(const std::string& method, size_t index) {
    auto calls = Calls();
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        // Calls without a proxy at this index are passed over: after launch(proxy) and then
        // launch("x"), index 0 still gives the proxy of the first.
        if (it->method != method || index >= it->args.size()) continue;
        if (auto* p = std::get_if<std::shared_ptr<JavaProxy>>(&it->args[index])) return *p;
    }
    return nullptr;
}

}  // namespace test
