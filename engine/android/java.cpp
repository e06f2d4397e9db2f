/*
 * Answers the bridge's Java calls from a table of registered classes, kept with a call log in one
 * state object behind one mutex. A call arrives through a detail function, which finds the class,
 * logs the call, applies a configured throw and only then looks for the method. The callable is
 * copied out under the lock and run after its release. Field reads use the same table but are not
 * logged, and failed lookups become JavaException with the Java error name in the text.
 */
#include "engine/android/java.h"

#include <atomic>

#include "engine/android/java_registry.h"
#include "engine/base/static_reset.h"

namespace engine::android {

const char* const kActivityClass = "com.engine.player.GameActivity";

namespace {

struct RegistryState {
    // Recursive, so a thread that already holds it can enter again, as when an Edit callback asks
    // Has.
    std::recursive_mutex lock;
    std::map<std::string, JavaClassDef> classes;
    std::vector<JavaCall> calls;
    // Atomic because NewInstance takes a number without the lock. Numbering starts at 1, which
    // leaves the default 0 to handles made elsewhere, such as the fallback activity.
    std::atomic<int> nextId{1};
};

RegistryState& State() {
    static RegistryState state;
    return state;
}

ENGINE_STATIC_RESET([] { JavaRegistry::Clear(); });

[[noreturn]] void ThrowClassNotFound(const std::string& cls) {
    throw JavaException("java.lang.ClassNotFoundException: " + cls);
}

[[noreturn]] void ThrowNoSuchMethod(const std::string& method) {
    throw JavaException("java.lang.NoSuchMethodError: " + method);
}

// Runs `call` outside the lock so a fake may call back into the bridge.
template <class F>
JavaValue Dispatch(const std::string& cls, const std::string& method, const JavaArgs& args, F find) {
    auto& s = State();
    std::function<JavaValue()> call;
    {
        std::lock_guard guard(s.lock);
        auto it = s.classes.find(cls);
        if (it == s.classes.end()) ThrowClassNotFound(cls);
        // Logged before the throw and method checks, so a call that then fails on either is still
        // recorded; a call on an unknown class is not.
        s.calls.push_back({cls, method, args});
        // Keyed by method name alone, so one entry covers static and instance calls, and it wins
        // over a method registered under that name.
        auto thrown = it->second.throws.find(method);
        if (thrown != it->second.throws.end()) throw JavaException(thrown->second);
        // An empty function from `find` means the method is absent.
        call = find(it->second);
        if (!call) ThrowNoSuchMethod(method);
    }
    return call();
}

}  // namespace

JavaClass::JavaClass(std::string name) : m_Name(std::move(name)) {}

bool JavaClass::IsMissing() const { return !JavaRegistry::Has(m_Name); }

void JavaObject::Dispose() {
    if (m_Instance) detail::DisposeInstance(*m_Instance);
}

std::string JavaObject::ClassName() const { return m_Instance ? detail::ClassOf(*m_Instance) : std::string(); }

JavaObject CurrentActivity() {
    if (JavaRegistry::Has(kActivityClass)) return JavaRegistry::NewInstance(kActivityClass);
    // An activity handle exists on every host; calls on it fail as class-not-found.
    auto instance = std::make_shared<JavaInstance>();
    instance->className = kActivityClass;
    return JavaObject(instance);
}

namespace detail {

JavaValue CallStatic(const std::string& cls, const std::string& method, const JavaArgs& args) {
    return Dispatch(cls, method, args, [&](JavaClassDef& def) -> std::function<JavaValue()> {
        auto m = def.statics.find(method);
        if (m == def.statics.end()) return {};
        // The function and the arguments are copied, so the call still works if the class is
        // edited or unregistered once the lock is released.
        JavaMethod fn = m->second;
        return [fn, args] { return fn(args); };
    });
}

JavaValue GetStaticField(const std::string& cls, const std::string& field) {
    auto& s = State();
    std::lock_guard guard(s.lock);
    auto it = s.classes.find(cls);
    if (it == s.classes.end()) ThrowClassNotFound(cls);
    auto f = it->second.staticFields.find(field);
    if (f == it->second.staticFields.end()) throw JavaException("java.lang.NoSuchFieldError: " + field);
    return f->second;
}

JavaValue CallInstance(const JavaInstance& instance, const std::string& method, const JavaArgs& args) {
    // Handles pass the instance as const, but a fake method may change its fields.
    auto* self = const_cast<JavaInstance*>(&instance);
    return Dispatch(instance.className, method, args, [&](JavaClassDef& def) -> std::function<JavaValue()> {
        auto m = def.methods.find(method);
        if (m == def.methods.end()) return {};
        JavaInstanceMethod fn = m->second;
        // Only a raw pointer is captured, so the caller's handle must keep the instance alive
        // until the call returns.
        return [fn, self, args] { return fn(*self, args); };
    });
}

JavaValue GetInstanceField(const JavaInstance& instance, const std::string& field) {
    auto& s = State();
    std::lock_guard guard(s.lock);
    // The fields live in the instance, yet the class must still be registered for a read to
    // succeed.
    if (!s.classes.count(instance.className)) ThrowClassNotFound(instance.className);
    auto f = instance.fields.find(field);
    if (f == instance.fields.end()) throw JavaException("java.lang.NoSuchFieldError: " + field);
    return f->second;
}

void ThrowDisposed() { throw InvalidOperationException("The Java handle has been disposed"); }

void ThrowResultKind(const std::string& what) {
    throw InvalidCastException("Unexpected result kind from " + what);
}

bool IsDisposed(const JavaInstance& instance) {
    std::lock_guard guard(State().lock);
    return instance.disposed;
}

void DisposeInstance(JavaInstance& instance) {
    std::lock_guard guard(State().lock);
    // The flag sits on the shared instance, so every copy of the handle becomes disposed at once.
    instance.disposed = true;
}

std::string ClassOf(const JavaInstance& instance) { return instance.className; }

}  // namespace detail

void JavaRegistry::Register(const std::string& className, JavaClassDef def) {
    std::lock_guard guard(State().lock);
    // Replaces an earlier definition of the same name as a whole; Edit is the way to change a
    // part.
    State().classes[className] = std::move(def);
}

void JavaRegistry::Unregister(const std::string& className) {
    std::lock_guard guard(State().lock);
    State().classes.erase(className);
}

bool JavaRegistry::Has(const std::string& className) {
    std::lock_guard guard(State().lock);
    return State().classes.count(className) > 0;
}

void JavaRegistry::Edit(const std::string& className, const std::function<void(JavaClassDef&)>& edit) {
    std::lock_guard guard(State().lock);
    // The callback runs with the lock held, so other threads wait until it returns.
    edit(State().classes[className]);
}

// The name is not checked here; an instance of an unregistered class can be made, and calls on it
// fail later.
JavaObject JavaRegistry::NewInstance(const std::string& className) {
    auto instance = std::make_shared<JavaInstance>();
    instance->className = className;
    instance->id = State().nextId.fetch_add(1);
    return JavaObject(instance);
}

std::vector<JavaCall> JavaRegistry::Calls() {
    std::lock_guard guard(State().lock);
    return State().calls;
}

// The id counter is left alone, so instances made after a clear do not repeat earlier ids.
void JavaRegistry::Clear() {
    std::lock_guard guard(State().lock);
    State().classes.clear();
    State().calls.clear();
}

}  // namespace engine::android
