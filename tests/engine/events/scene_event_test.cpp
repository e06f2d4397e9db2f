/*
 * Exercises events whose calls are described by data: a target, a method name, an argument mode
 * and stored constants. Invoke looks up the method by name and parameter list, runs the persistent
 * calls in order and then the listeners added from code. The test methods write a line to the
 * shared g_Calls, which is compared with the expected sequence, while a log sink collects
 * warnings. A call that cannot be bound is skipped with one warning, however often the event is
 * invoked. The last tests read calls from JSON and reach components through a scene object.
 */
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

// Global because the registered methods have no other route to the running test; SetUp empties it
// for each one.
std::vector<std::string> g_Calls;

struct Lamp : Object {
    void TurnOn() { g_Calls.push_back(Name() + ".TurnOn"); }
    void SetLevel(int v) { g_Calls.push_back(Name() + ".SetLevel " + std::to_string(v)); }
    void SetBrightness(float v) { g_Calls.push_back(Name() + ".SetBrightness " + std::to_string(v)); }
    void SetLabel(const std::string& s) { g_Calls.push_back(Name() + ".SetLabel " + s); }
    // Prints "none" for an unset reference, so a lost argument shows up in the log and does not
    // crash the test.
    void Link(Ref<Lamp> other) { g_Calls.push_back(Name() + ".Link " + (other ? other->Name() : "none")); }
};

enum class Shade { Warm = 0, Cold = 1 };

// The casts drop any fraction, so the vectors in these tests use whole numbers.
std::string Text(Vector2 v) { return std::to_string(int(v.x)) + "," + std::to_string(int(v.y)); }

// Methods with the argument lists scene data wires.
struct Board : Object {
    // Two overloads share this name on purpose: the event's argument list or the call's mode has
    // to decide which one runs.
    void Score(int n, bool fly) { g_Calls.push_back("Score " + std::to_string(n) + (fly ? " fly" : "")); }
    void Score(int n) { g_Calls.push_back("Score " + std::to_string(n)); }
    void Pogo(const std::string& s, bool on) { g_Calls.push_back("Pogo " + s + (on ? " on" : " off")); }
    // Takes a raw pointer while the event carries a Ref<Lamp>, so the binding has to convert
    // between the two.
    void Wrench(int n, Lamp* l) { g_Calls.push_back("Wrench " + std::to_string(n) + " " + (l ? l->Name() : "none")); }
    void Scroll(Vector2 v, bool down) { g_Calls.push_back("Scroll " + Text(v) + (down ? " down" : "")); }
    void Spawn(Vector2 v) { g_Calls.push_back("Spawn " + Text(v)); }
    void Move(const Vector3& v) { g_Calls.push_back("Move " + Text({v.x, v.y}) + "," + std::to_string(int(v.z))); }
    void Tint(Shade s) { g_Calls.push_back("Tint " + std::to_string(int(s))); }
    void Pair(int a, int b) { g_Calls.push_back("Pair " + std::to_string(a + b)); }
};

struct Switch : Behaviour {
    void Flip(bool on) { g_Calls.push_back(std::string("Switch.Flip ") + (on ? "on" : "off")); }
};

}  // namespace

// Ties the method names used as strings in the calls to real functions. A new test method needs
// its own line here before a call can name it.
ENGINE_METHOD(Lamp, TurnOn);
ENGINE_METHOD(Lamp, SetLevel);
ENGINE_METHOD(Lamp, SetBrightness);
ENGINE_METHOD(Lamp, SetLabel);
ENGINE_METHOD(Lamp, Link);
ENGINE_METHOD(Switch, Flip);
// With two overloads &Board::Score alone would be ambiguous, so each registration spells out its
// signature.
ENGINE_METHOD_OF(Board, Score, void(int, bool));
ENGINE_METHOD_OF(Board, Score, void(int));
ENGINE_METHOD(Board, Pogo);
ENGINE_METHOD(Board, Wrench);
ENGINE_METHOD(Board, Scroll);
ENGINE_METHOD(Board, Spawn);
ENGINE_METHOD(Board, Move);
ENGINE_METHOD(Board, Tint);
ENGINE_METHOD(Board, Pair);
// This string is what a call puts in m_TargetType to pick the component on a scene object.
ENGINE_COMPONENT(Switch, "Test::Switch");

namespace {

class SceneEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Calls.clear();
        Log::SetDefaultSinkEnabled(false);
        // The sink captures this and writes into the fixture, so it must not outlive it; TearDown
        // removes it by its id. Other message types are ignored.
        m_Sink = Log::AddSink([this](const LogEntry& e) {
            if (e.type == LogType::Warning) warnings.push_back(e.message);
        });
        lamp = std::make_shared<Lamp>();
        lamp->SetName("lamp");
        other = std::make_shared<Lamp>();
        other->SetName("other");
        board = std::make_shared<Board>();
        board->SetName("board");
    }
    void TearDown() override {
        Log::RemoveSink(m_Sink);
        // The default sink is switched off for the whole process and not per fixture, so it has to
        // be turned on again for the tests that follow.
        Log::SetDefaultSinkEnabled(true);
    }
    template <class T>
    static Ref<Object> AsRef(const std::shared_ptr<T>& p) {
        // Goes through Ref<T> first, and the return then converts that to the base type.
        return Ref<T>(p);
    }
    static Ref<Object> AsRef(const Ref<SceneObject>& r) { return r; }
    // Lets a test write Call(nullptr, ...) to describe a call whose target was never set.
    static Ref<Object> AsRef(std::nullptr_t) { return {}; }
    // Builds a call as scene data would describe it. The constants and m_TargetType stay at their
    // defaults, and a test that needs them fills them in before adding the call.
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
    std::shared_ptr<Board> board;
    std::vector<std::string> warnings;

private:
    SinkId m_Sink = 0;
};

TEST_F(SceneEventTest, PersistentCallsThenListenersWithEveryArgumentMode) {
    SceneEvent<int> e;
    e.AddPersistentCall(Call(lamp, "TurnOn"));
    // Same method as the next call but another source: EventDefined forwards the 7 given to
    // Invoke, while Int ignores it and passes the stored 3.
    e.AddPersistentCall(Call(lamp, "SetLevel", PersistentMode::EventDefined));
    // c is overwritten for each further call, so the event has to keep its own copy of what was
    // added earlier.
    auto c = Call(lamp, "SetLevel", PersistentMode::Int);
    c.m_Arguments.m_IntArgument = 3;
    e.AddPersistentCall(c);
    c = Call(lamp, "SetBrightness", PersistentMode::Float);
    // std::to_string prints six decimals, hence "0.500000" in the expected list.
    c.m_Arguments.m_FloatArgument = 0.5f;
    e.AddPersistentCall(c);
    c = Call(lamp, "SetLabel", PersistentMode::String);
    c.m_Arguments.m_StringArgument = "Свет";
    e.AddPersistentCall(c);
    c = Call(lamp, "Link", PersistentMode::Object);
    c.m_Arguments.m_ObjectArgument = Ref<Lamp>(other);
    e.AddPersistentCall(c);
    // The listener is expected last, behind all persistent calls.
    e.AddListener(Action<int>([](int v) { g_Calls.push_back("listener " + std::to_string(v)); }));
    e.Invoke(7);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"lamp.TurnOn", "lamp.SetLevel 7", "lamp.SetLevel 3",
                                                 "lamp.SetBrightness 0.500000", "lamp.SetLabel Свет",
                                                 "lamp.Link other", "listener 7"}));
    EXPECT_TRUE(warnings.empty());
}

// Each event forwards its own argument list, and the list picks the overload: <int, bool> reaches
// the two-parameter Score, and <int> alone reaches the other one.
TEST_F(SceneEventTest, TheEventsOwnArgumentListsReachTheMethod) {
    SceneEvent<int, bool> score;
    score.AddPersistentCall(Call(board, "Score", PersistentMode::EventDefined));
    SceneEvent<int> health;
    health.AddPersistentCall(Call(board, "Score", PersistentMode::EventDefined));
    SceneEvent<std::string, bool> pogo;
    pogo.AddPersistentCall(Call(board, "Pogo", PersistentMode::EventDefined));
    SceneEvent<int, Ref<Lamp>> wrench;
    wrench.AddPersistentCall(Call(board, "Wrench", PersistentMode::EventDefined));
    SceneEvent<Vector2, bool> scroll;
    scroll.AddPersistentCall(Call(board, "Scroll", PersistentMode::EventDefined));
    SceneEvent<Vector2> spawn;
    spawn.AddPersistentCall(Call(board, "Spawn", PersistentMode::EventDefined));
    SceneEvent<Vector3> move;
    move.AddPersistentCall(Call(board, "Move", PersistentMode::EventDefined));
    SceneEvent<Shade> tint;
    tint.AddPersistentCall(Call(board, "Tint", PersistentMode::EventDefined));

    score.Invoke(-1, true);
    health.Invoke(3);
    pogo.Invoke("Pogo", false);
    wrench.Invoke(2, Ref<Lamp>(other));
    scroll.Invoke({4, 5}, true);
    spawn.Invoke({6, 7});
    move.Invoke({1, 2, 3});
    tint.Invoke(Shade::Cold);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"Score -1 fly", "Score 3", "Pogo Pogo off", "Wrench 2 other",
                                                 "Scroll 4,5 down", "Spawn 6,7", "Move 1,2,3", "Tint 1"}));
    EXPECT_TRUE(warnings.empty());

    // A list no method of that name takes is skipped, once.
    SceneEvent<bool, int> swapped;
    // Score exists as (int, bool) and (int). A (bool, int) event fits neither, and its arguments
    // are not swapped or converted to make it fit.
    swapped.AddPersistentCall(Call(board, "Score", PersistentMode::EventDefined));
    SceneEvent<int, int, int> three;
    three.AddPersistentCall(Call(board, "Pair", PersistentMode::EventDefined));
    g_Calls.clear();
    swapped.Invoke(true, 1);
    swapped.Invoke(true, 1);
    three.Invoke(1, 2, 3);
    EXPECT_TRUE(g_Calls.empty());
    // swapped fires twice but warns once, and three adds its own warning, which makes 2.
    EXPECT_EQ(warnings.size(), 2u);
}

// In Constants mode each parameter takes the stored constant of its kind, whatever its position:
// Wrench(int, Lamp*) draws on m_IntArgument and m_ObjectArgument. There is one slot per kind, so
// Pair with its two ints cannot be filled.
TEST_F(SceneEventTest, ConstantsFillTheParametersByKind) {
    SceneEvent<> e;
    auto c = Call(board, "Pogo", PersistentMode::Constants);
    c.m_Arguments.m_StringArgument = "Jump";
    c.m_Arguments.m_BoolArgument = true;
    e.AddPersistentCall(c);
    c = Call(board, "Wrench", PersistentMode::Constants);
    c.m_Arguments.m_IntArgument = 4;
    c.m_Arguments.m_ObjectArgument = Ref<Lamp>(lamp);
    e.AddPersistentCall(c);
    // A fresh call, so the bool set for Pogo does not carry over. Scroll gets the default false
    // and logs no "down".
    c = Call(board, "Scroll", PersistentMode::Constants);
    c.m_Arguments.m_Vector2Argument = {8, 9};
    e.AddPersistentCall(c);
    c = Call(board, "Move", PersistentMode::Constants);
    c.m_Arguments.m_Vector3Argument = {1, 1, 2};
    e.AddPersistentCall(c);
    c = Call(board, "Score", PersistentMode::Int);  // the one-int overload
    c.m_Arguments.m_IntArgument = 5;
    e.AddPersistentCall(c);
    e.AddPersistentCall(Call(board, "Pair", PersistentMode::Constants));  // two ints: refused
    e.AddPersistentCall(Call(board, "Pogo", PersistentMode::String));    // one constant for two
    e.Invoke();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"Pogo Jump on", "Wrench 4 lamp", "Scroll 8,9", "Move 1,1,2",
                                                 "Score 5"}));
    // Fatal because the next lines index the vector. The warnings follow the order of the calls
    // and quote the parameter list of the method that could not be bound.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("(int, int)"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("(string, bool)"), std::string::npos) << warnings[1];
}

TEST_F(SceneEventTest, RemovalTouchesListenersOnly) {
    SceneEvent<> e;
    e.AddPersistentCall(Call(lamp, "TurnOn"));
    Action<> listener(ActionKey{nullptr, "l"}, [] { g_Calls.push_back("listener"); });
    e.AddListener(listener);
    e.AddListener(listener);
    // The same listener was added twice and one Remove takes away one entry, so exactly one
    // "listener" line remains.
    e.RemoveListener(listener);
    e.Invoke();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"lamp.TurnOn", "listener"}));
    // Clears what code has added and leaves calls that came with the scene: TurnOn still runs and
    // PersistentCount stays 1.
    e.RemoveAllListeners();
    g_Calls.clear();
    e.Invoke();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"lamp.TurnOn"}));
    EXPECT_EQ(e.PersistentCount(), 1);
}

// Four ways to break a call: no target, no such method, a constant of the wrong kind and a
// destroyed target. None of them may stop the intact call at the end of the list.
TEST_F(SceneEventTest, BrokenCallsAreSkippedWithOneWarningEach) {
    SceneEvent<> e;
    e.AddPersistentCall(Call(nullptr, "TurnOn"));
    e.AddPersistentCall(Call(lamp, "NoSuchMethod"));
    e.AddPersistentCall(Call(lamp, "SetLevel", PersistentMode::String));  // wrong argument
    auto gone = std::make_shared<Lamp>();
    e.AddPersistentCall(Call(gone, "TurnOn"));
    // Marked only after the call was added, so the check has to happen when the event is invoked.
    // The shared_ptr stays in scope, so the mark is what counts and not freed memory.
    gone->MarkDestroyed();
    e.AddPersistentCall(Call(other, "TurnOn"));
    e.Invoke();
    e.Invoke();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"other.TurnOn", "other.TurnOn"}));
    // Two invocations with four broken calls give 4 warnings and not 8.
    EXPECT_EQ(warnings.size(), 4u);
}

// An exception is not treated like a broken call: it leaves Invoke, and the listener behind it
// does not run.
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
    // Has to be filled before ReadRecord runs, since names are looked up during the read.
    std::map<std::string, std::shared_ptr<Object>> objects;
    void Reference(const data::FieldPath&, const FieldRef& field,
                   const nlohmann::ordered_json& value) override {
        // A value that is no string, or a name not in the map, leaves the field unset. count is
        // asked first because operator[] would insert an empty entry for an unknown name.
        if (value.is_string() && objects.count(value.get<std::string>()))
            field.RefSet(objects[value.get<std::string>()]);
    }
};

TEST_F(SceneEventTest, PersistentCallsComeFromData) {
    SceneEvent<> e;
    // The event passes no arguments, so the expected "SetLevel 9" and "Link other" show that the
    // modes written as 3 and 2 take the stored int and the stored object.
    auto json = nlohmann::ordered_json::parse(R"({"m_PersistentCalls": [
        {"m_Target": "lamp", "m_MethodName": "SetLevel", "m_Mode": 3, "m_Arguments": {"m_IntArgument": 9}},
        {"m_Target": "lamp", "m_MethodName": "Link", "m_Mode": 2, "m_Arguments": {"m_ObjectArgument": "other"}}
    ]})");
    NamedRefs refs;
    refs.objects = {{"lamp", lamp}, {"other", other}};
    data::FieldPath path;
    data::ReadRecord(json, MakeFieldRef(e), refs, path);
    // Fatal, as invoking a partly read event would only blur the cause of the failure.
    ASSERT_EQ(e.PersistentCount(), 2);
    e.Invoke();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"lamp.SetLevel 9", "lamp.Link other"}));

    // Modes by name; vectors as arrays.
    SceneEvent<> named;
    // The same record in its other spellings: the mode as a name, one vector as an array and one
    // as an object with x, y and z.
    json = nlohmann::ordered_json::parse(R"({"m_PersistentCalls": [
        {"m_Target": "board", "m_MethodName": "Scroll", "m_Mode": "Constants",
         "m_Arguments": {"m_Vector2Argument": [2, 3], "m_BoolArgument": true}},
        {"m_Target": "board", "m_MethodName": "Move", "m_Mode": "Constants",
         "m_Arguments": {"m_Vector3Argument": {"x": 4, "y": 5, "z": 6}}}
    ]})");
    // The first record used only the lamps, so the board is added just before the read that needs
    // it.
    refs.objects["board"] = board;
    data::ReadRecord(json, MakeFieldRef(named), refs, path);
    g_Calls.clear();
    named.Invoke();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"Scroll 2,3 down", "Move 4,5,6"}));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SceneEventTest, ComponentByTypeAndTheEnginesOwnMethods) {
    // Scene objects and components are used here, so a runtime is started and a scene made active
    // before anything is created. The build list is set but empty, so no scene is named in it.
    RuntimeOptions options;
    options.buildList = std::vector<std::string>{};
    Runtime runtime(options);
    runtime.Start();
    SceneManager::SetActiveScene(SceneManager::CreateScene("Events"));
    Ref<SceneObject> object = SceneObject::Create("panel");
    Ref<Switch> sw = object->AddComponent<Switch>();

    SceneEvent<bool> e;
    // The target is the scene object, but Flip belongs to a component on it; m_TargetType names
    // the component type to look for.
    auto flip = Call(object, "Flip", PersistentMode::EventDefined);
    flip.m_TargetType = "Test::Switch";
    e.AddPersistentCall(flip);
    // No constant is set, so the Bool mode passes the default false and the switch ends up
    // disabled.
    auto disable = Call(object, "SetEnabled", PersistentMode::Bool);
    disable.m_TargetType = "Test::Switch";
    e.AddPersistentCall(disable);
    // Without m_TargetType the method is taken from the object itself; SetActive receives the
    // event's own false.
    e.AddPersistentCall(Call(object, "SetActive", PersistentMode::EventDefined));
    e.Invoke(false);
    // Only Flip writes to g_Calls; the two engine methods are checked by the state they leave
    // behind.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"Switch.Flip off"}));
    EXPECT_FALSE(sw->Enabled());
    EXPECT_FALSE(object->ActiveSelf());
    EXPECT_TRUE(warnings.empty());
}

}  // namespace
