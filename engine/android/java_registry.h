#pragma once
// The classes the bridge can reach. Empty by default; tests register fakes
// (tests/support/fake_java.h). Guarded: fakes may be called from any thread.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/android/java.h"

namespace engine::android {

struct JavaInstance {
    std::string className;
    int id = 0;
    bool disposed = false;
    std::map<std::string, JavaValue> fields;
};

using JavaMethod = std::function<JavaValue(const JavaArgs&)>;
using JavaInstanceMethod = std::function<JavaValue(JavaInstance&, const JavaArgs&)>;

struct JavaClassDef {
    std::map<std::string, JavaMethod> statics;
    std::map<std::string, JavaValue> staticFields;
    std::map<std::string, JavaInstanceMethod> methods;
    std::map<std::string, std::string> throws;  // method -> "java.lang.Exception: text"
};

struct JavaCall {
    std::string className;
    std::string method;
    JavaArgs args;
};

class JavaRegistry {
public:
    static void Register(const std::string& className, JavaClassDef def);
    static void Unregister(const std::string& className);
    static bool Has(const std::string& className);
    // Edits a registered class in place (creates it when absent).
    static void Edit(const std::string& className, const std::function<void(JavaClassDef&)>& edit);
    static JavaObject NewInstance(const std::string& className);
    static std::vector<JavaCall> Calls();
    static void Clear();
};

}  // namespace engine::android
