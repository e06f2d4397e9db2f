#include "engine/events/scene_event.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/json_fields.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"

namespace {

using namespace engine;

std::vector<std::string> g_Calls;

struct Lamp : Object {
    void TurnOn() { g_Calls.push_back(Name() + ".TurnOn"); }
    void SetLevel(int v) { g_Calls.push_back(Name() + ".SetLevel " + std::to_string(v)); }
    void SetBrightness(float v) { g_Calls.push_back(Name() + ".SetBrightness " + std::to_string(v)); }
    void SetLabel(const std::string& s) { g_Calls.push_back(Name() + ".SetLabel " + s); }
    void Link(Ref<Lamp> other) { g_Calls.push_back(Name() + ".Link " + (other ? other->Name() : "none")); }
};

struct Switch : Behaviour {
    void Flip(bool on) { g_Calls.push_back(std::string("Switch.Flip ") + (on ? "on" : "off")); }
};

}  // namespace

ENGINE_METHOD(Lamp, TurnOn);
ENGINE_METHOD(Lamp, SetLevel);
ENGINE_METHOD(Lamp, SetBrightness);
ENGINE_METHOD(Lamp, SetLabel);
ENGINE_METHOD(Lamp, Link);
ENGINE_METHOD(Switch, Flip);
ENGINE_COMPONENT(Switch, "Test::Switch");

namespace {

class SceneEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Calls.clear();
        Log::SetDefaultSinkEnabled(false);
        m_Sink = Log::AddSink([this](const LogEntry& e) {
            if (e.type == LogType::Warning) warnings.push_back(e.message);
        });
        lamp = std::make_shared<Lamp>();
        lamp->SetName("lamp");
        other = std::make_shared<Lamp>();
        other->SetName("other");
    }
    void TearDown() override {
        Log::RemoveSink(m_Sink);
        Log::SetDefaultSinkEnabled(true);
    }
    template <class T>
    static Ref<Object> AsRef(const std::shared_ptr<T>& p) {
        return Ref<T>(p);
    }
    static Ref<Object> AsRef(const Ref<SceneObject>& r) { return r; }
    static Ref<Object> AsRef(std::nullptr_t) { return {}; }
    template <class T>
    static PersistentCall Call(const T& target, const char* method,
                               PersistentMode mode = PersistentMode::None) {
        PersistentCall c;
        c.m_Target = AsRef(target);
        c.m_MethodName = method;
        c.m_Mode = mode;
        return c;
    }

    std::shared_ptr<Lamp> lamp, other;
    std::vector<std::string> warnings;

private:
    SinkId m_Sink = 0;
};

TEST_F(SceneEventTest, PersistentCallsThenListenersWithEveryArgumentMode) {
    SceneEvent<int> e;
    e.AddPersistentCall(Call(lamp, "TurnOn"));
    e.AddPersistentCall(Call(lamp, "SetLevel", PersistentMode::EventDefined));
    auto c = Call(lamp, "SetLevel", PersistentMode::Int);
    c.m_Arguments.m_IntArgument = 3;
    e.AddPersistentCall(c);
    c = Call(lamp, "SetBrightness", PersistentMode::Float);
    c.m_Arguments.m_FloatArgument = 0.5f;
    e.AddPersistentCall(c);
    c = Call(lamp, "SetLabel", PersistentMode::String);
    c.m_Arguments.m_StringArgument = "Свет";
    e.AddPersistentCall(c);
    c = Call(lamp, "Link", PersistentMode::Object);
    c.m_Arguments.m_ObjectArgument = Ref<Lamp>(other);
    e.AddPersistentCall(c);
    e.AddListener(Action<int>([](int v) { g_Calls.push_back("listener " + std::to_string(v)); }));
    e.Invoke(7);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"lamp.TurnOn", "lamp.SetLevel 7", "lamp.SetLevel 3",
                                                 "lamp.SetBrightness 0.500000", "lamp.SetLabel Свет",
                                                 "lamp.Link other", "listener 7"}));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SceneEventTest, RemovalTouchesListenersOnly) {
    SceneEvent<> e;
    e.AddPersistentCall(Call(lamp, "TurnOn"));
    Action<> listener(ActionKey{nullptr, "l"}, [] { g_Calls.push_back("listener"); });
    e.AddListener(listener);
    e.AddListener(listener);
    e.RemoveListener(listener);
    e.Invoke();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"lamp.TurnOn", "listener"}));
    e.RemoveAllListeners();
    g_Calls.clear();
    e.Invoke();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"lamp.TurnOn"}));
    EXPECT_EQ(e.PersistentCount(), 1);
}

TEST_F(SceneEventTest, BrokenCallsAreSkippedWithOneWarningEach) {
    SceneEvent<> e;
    e.AddPersistentCall(Call(nullptr, "TurnOn"));
    e.AddPersistentCall(Call(lamp, "NoSuchMethod"));
    e.AddPersistentCall(Call(lamp, "SetLevel", PersistentMode::String));  // wrong argument
    auto gone = std::make_shared<Lamp>();
    e.AddPersistentCall(Call(gone, "TurnOn"));
    gone->MarkDestroyed();
    e.AddPersistentCall(Call(other, "TurnOn"));
    e.Invoke();
    e.Invoke();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"other.TurnOn", "other.TurnOn"}));
    EXPECT_EQ(warnings.size(), 4u);
}

TEST_F(SceneEventTest, ExceptionPropagates) {
    SceneEvent<> e;
    e.AddListener(Action<>([] { throw InvalidOperationException("boom"); }));
    e.AddListener(Action<>([] { g_Calls.push_back("after"); }));
    EXPECT_THROW(e.Invoke(), InvalidOperationException);
    EXPECT_TRUE(g_Calls.empty());
}

// Resolves "m_Target"/"m_ObjectArgument" values by name, as a scene loader would.
class NamedRefs : public data::JsonReadContext {
public:
    std::map<std::string, std::shared_ptr<Object>> objects;
    void Reference(const data::FieldPath&, const FieldRef& field,
                   const nlohmann::ordered_json& value) override {
        if (value.is_string() && objects.count(value.get<std::string>()))
            field.RefSet(objects[value.get<std::string>()]);
    }
};

TEST_F(SceneEventTest, PersistentCallsComeFromData) {
    SceneEvent<> e;
    auto json = nlohmann::ordered_json::parse(R"({"m_PersistentCalls": [
        {"m_Target": "lamp", "m_MethodName": "SetLevel", "m_Mode": 3, "m_Arguments": {"m_IntArgument": 9}},
        {"m_Target": "lamp", "m_MethodName": "Link", "m_Mode": 2, "m_Arguments": {"m_ObjectArgument": "other"}}
    ]})");
    NamedRefs refs;
    refs.objects = {{"lamp", lamp}, {"other", other}};
    data::FieldPath path;
    data::ReadRecord(json, MakeFieldRef(e), refs, path);
    ASSERT_EQ(e.PersistentCount(), 2);
    e.Invoke();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"lamp.SetLevel 9", "lamp.Link other"}));
}

TEST_F(SceneEventTest, ComponentByTypeAndTheEnginesOwnMethods) {
    RuntimeOptions options;
    options.buildList = std::vector<std::string>{};
    Runtime runtime(options);
    runtime.Start();
    SceneManager::SetActiveScene(SceneManager::CreateScene("Events"));
    Ref<SceneObject> object = SceneObject::Create("panel");
    Ref<Switch> sw = object->AddComponent<Switch>();

    SceneEvent<bool> e;
    auto flip = Call(object, "Flip", PersistentMode::EventDefined);
    flip.m_TargetType = "Test::Switch";
    e.AddPersistentCall(flip);
    auto disable = Call(object, "SetEnabled", PersistentMode::Bool);
    disable.m_TargetType = "Test::Switch";
    e.AddPersistentCall(disable);
    e.AddPersistentCall(Call(object, "SetActive", PersistentMode::EventDefined));
    e.Invoke(false);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"Switch.Flip off"}));
    EXPECT_FALSE(sw->Enabled());
    EXPECT_FALSE(object->ActiveSelf());
    EXPECT_TRUE(warnings.empty());
}

}  // namespace
