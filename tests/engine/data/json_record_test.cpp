/*
 * Checks the conversion between records and JSON text, in both directions, through the records'
 * Fields methods. Writing is compared with exact strings, so field order and number format are
 * part of what is fixed. Reading is lenient about content and strict about form: a value that
 * doesn't fit leaves the field as it was, while text that isn't a JSON object throws. Most tests
 * use Everything, whose defaults tell an untouched field from one that was overwritten.
 */
#include "engine/formats/json_record.h"

#include <gtest/gtest.h>

#include "engine/base/exceptions.h"

namespace {

// The gap between 0 and 3 shows that an enum is written by its value and not by its position in
// the list.
ENGINE_ENUM(Mood, (Calm, 0), (Happy, 3))

struct Picture {
    // The key in the text is the string given to the visitor, prefix included.
    std::string m_Base64;
    void Fields(engine::FieldVisitor& v) { v("m_Base64", m_Base64); }
};

struct Names {
    std::vector<std::string> list;
    void Fields(engine::FieldVisitor& v) { v("list", list); }
};

struct Step {
    std::string name = "step";
    int count = 1;
    void Fields(engine::FieldVisitor& v) {
        v("name", name);
        v("count", count);
    }
    // Lets the tests compare single steps and whole lists of them with ==.
    bool operator==(const Step&) const = default;
};

// Holds one field for each kind of value under test. Several defaults are not zero (7, 0.5, 1 2
// 3), so a reader that reset a field instead of leaving it alone would be noticed.
struct Everything {
    bool flag = false;
    int number = 7;
    int64_t big = 0;
    float ratio = 0.5f;
    double precise = 0.25;
    std::string text;
    Mood mood = Mood::Calm;
    engine::Vector3 position;
    engine::Color tint = engine::Color::White();
    engine::LayerMask mask;
    Step step;
    std::vector<Step> steps;
    std::vector<int> values{1, 2, 3};
    engine::Ref<engine::Object> target;
    std::vector<engine::Ref<engine::Object>> targets;

    void Fields(engine::FieldVisitor& v) {
        v("flag", flag);
        v("number", number);
        v("big", big);
        v("ratio", ratio);
        v("precise", precise);
        v("text", text);
        v("mood", mood);
        v("position", position);
        v("tint", tint);
        // Visited before mask although declared after it: the order of these calls, not of the
        // declarations, sets the order in the text.
        v("target", target);
        v("mask", mask);
        v("step", step);
        v("steps", steps);
        v("values", values);
        v("targets", targets);
    }
};

TEST(JsonRecord, WritesExactCompactText) {
    // Plus, slash and equals sign must come out as they are; JSON permits an escaped slash, but
    // the exact comparison doesn't.
    EXPECT_EQ(engine::json::ToJson(Picture{"iVBORw0KGgo+/="}), R"({"m_Base64":"iVBORw0KGgo+/="})");
    EXPECT_EQ(engine::json::ToJson(Picture{}), R"({"m_Base64":""})");
    EXPECT_EQ(engine::json::ToJson(Names{{"a", "b"}}), R"({"list":["a","b"]})");

    Everything e;
    e.flag = true;
    // This is 2^53 + 1, which a double can't hold, so it survives only if integers never pass
    // through floating point.
    e.big = 9007199254740993;
    // Expected as 0.1, the shortest text that gives the same float back; widened to double first
    // it would print as 0.10000000149011612.
    e.ratio = 0.1f;
    e.precise = 1.0 / 3.0;
    e.text = "q\"\\\n\x01Привет";
    e.mood = Mood::Happy;
    e.position = {1.5f, -2, 1e20f};
    e.mask = -1;
    e.steps = {{"a", 2}};
    // The reference is set, yet neither target nor targets appears in the expected text:
    // references are left out of JSON.
    e.target = std::make_shared<engine::Object>();
    EXPECT_EQ(engine::json::ToJson(e),
              R"({"flag":true,"number":7,"big":9007199254740993,"ratio":0.1,"precise":0.3333333333333333,)"
              R"("text":"q\"\\\n\u0001Привет","mood":3,"position":{"x":1.5,"y":-2,"z":1e+20},)"
              R"("tint":{"r":1,"g":1,"b":1,"a":1},"mask":-1,"step":{"name":"step","count":1},)"
              R"("steps":[{"name":"a","count":2}],"values":[1,2,3]})");
}

TEST(JsonRecord, InvalidUtf8AndNonFiniteStillGiveReadableJson) {
    Everything e;
    // 0xC3 opens a two-byte UTF-8 sequence that never gets its second byte, so the writer puts the
    // replacement character in its place.
    e.text = "a\xC3";
    // JSON has no spelling for infinity; it is written as null to keep the text parseable.
    e.ratio = std::numeric_limits<float>::infinity();
    std::string text = engine::json::ToJson(e);
    EXPECT_NE(text.find(R"("text":"a�")"), std::string::npos);
    EXPECT_NE(text.find(R"("ratio":null)"), std::string::npos);
    Everything back;
    engine::json::FromJson(text, back);
    EXPECT_EQ(back.ratio, 0.5f);  // null is a wrong kind: default stays
}

TEST(JsonRecord, RoundTripKeepsEveryValue) {
    Everything e;
    e.flag = true;
    e.number = -12;
    e.big = -9007199254740993;
    e.ratio = 3.14159274f;
    e.precise = 2.718281828459045;
    e.text = "Привет";
    e.mood = Mood::Happy;
    e.position = {0.1f, 0.2f, 0.3f};
    e.tint = {0.25f, 0.5f, 0.75f, 1};
    // Sets just the top bit, which makes the mask negative as a signed number; the sign has to
    // survive the trip.
    e.mask = 1 << 31;
    e.step = {"x", 9};
    e.steps = {{"a", 1}, {"b", 2}};
    // The default is {1, 2, 3}, so reading an empty array has to clear the list and not skip it.
    e.values = {};
    Everything back;
    engine::json::FromJson(engine::json::ToJson(e), back);
    EXPECT_EQ(back.flag, e.flag);
    EXPECT_EQ(back.number, e.number);
    EXPECT_EQ(back.big, e.big);
    EXPECT_EQ(back.ratio, e.ratio);
    EXPECT_EQ(back.precise, e.precise);
    EXPECT_EQ(back.text, e.text);
    EXPECT_EQ(back.mood, e.mood);
    EXPECT_EQ(back.position, e.position);
    EXPECT_EQ(back.tint.b, e.tint.b);
    EXPECT_EQ(back.mask, e.mask);
    EXPECT_EQ(back.step, e.step);
    EXPECT_EQ(back.steps, e.steps);
    EXPECT_TRUE(back.values.empty());
}

// A text and a predicate for the state after reading it into a fresh Everything.
struct ReadCase {
    const char* text;
    std::function<bool(const Everything&)> check;
};

TEST(JsonRecord, FromJsonRules) {
    const Everything d;
    // Numbers out of range are refused, not wrapped or clamped: 4294967296 is 2^32 and too big for
    // int, 18446744073709551615 is 2^64 - 1 and too big for int64_t, and 1e300 is beyond float.
    // The mask is the exception: 4294967295 is taken as the bit pattern of -1. One bad component,
    // as in [1e39,2], leaves the whole vector at its default.
    const ReadCase cases[] = {
        {R"({})", [&](const Everything& e) { return e.number == d.number && e.values == d.values; }},
        {R"({"unknown":1,"number":3})", [](const Everything& e) { return e.number == 3; }},
        {R"({"number":"3"})", [&](const Everything& e) { return e.number == d.number; }},
        {R"({"number":3.5})", [&](const Everything& e) { return e.number == d.number; }},
        {R"({"number":4294967296})", [&](const Everything& e) { return e.number == d.number; }},
        {R"({"big":18446744073709551615})", [&](const Everything& e) { return e.big == d.big; }},
        {R"({"flag":1})", [](const Everything& e) { return !e.flag; }},
        {R"({"text":null})", [](const Everything& e) { return e.text.empty(); }},
        {R"({"text":5,"flag":true})", [](const Everything& e) { return e.text.empty() && e.flag; }},
        {R"({"ratio":2})", [](const Everything& e) { return e.ratio == 2.0f; }},
        {R"({"ratio":1e300})", [](const Everything& e) { return e.ratio == 0.5f; }},
        {R"({"position":[1e39,2]})", [](const Everything& e) { return e.position == engine::Vector3(); }},
        {R"({"mood":"happy"})", [](const Everything& e) { return e.mood == Mood::Happy; }},
        {R"({"mood":3})", [](const Everything& e) { return e.mood == Mood::Happy; }},
        {R"({"mood":"Sad"})", [](const Everything& e) { return e.mood == Mood::Calm; }},
        {R"({"position":{"y":2}})",
         [](const Everything& e) { return e.position == engine::Vector3(0, 2, 0); }},
        {R"({"position":[1,2,3]})",
         [](const Everything& e) { return e.position == engine::Vector3(1, 2, 3); }},
        {R"({"position":"1,2"})", [](const Everything& e) { return e.position == engine::Vector3(); }},
        {R"({"mask":4294967295})", [](const Everything& e) { return e.mask == -1; }},
        {R"({"step":{"count":5}})",
         [](const Everything& e) {
             // A nested record is read over its present state, so the absent name keeps "step".
             return e.step == Step{"step", 5};
         }},
        {R"({"step":[]})", [](const Everything& e) { return e.step == Step{}; }},
        {R"({"steps":[{"name":"a"},7]})",
         [](const Everything& e) {
             // The wrong-kind element 7 still takes up its place, as a default Step, so later
             // indexes don't shift.
             return e.steps == std::vector<Step>{{"a", 1}, {}};
         }},
        {R"({"values":[5,"x"]})",
         [](const Everything& e) {
             // The list shrinks from three to two and is read over its old elements: "x" is
             // refused, so index 1 keeps the default 2.
             return e.values == std::vector<int>{5, 2};
         }},
        {R"({"values":{}})", [&](const Everything& e) { return e.values == d.values; }},
        {R"({"target":"/Somewhere"})", [](const Everything& e) { return !e.target.IsSet(); }},
    };
    for (const ReadCase& c : cases) {
        Everything e;
        engine::json::FromJson(c.text, e);
        EXPECT_TRUE(c.check(e)) << c.text;
    }
}

TEST(JsonRecord, MalformedOrNonObjectThrows) {
    // Covers empty and cut-off text, a missing value, valid JSON whose top level is no object, and
    // a byte that is never valid in UTF-8.
    for (const char* text : {"", "{", R"({"a":})", "[1,2]", "3", R"("x")", "null", "{\"a\":\"\xFF\"}"}) {
        Everything e;
        try {
            engine::json::FromJson(text, e);
            // Reached when nothing was thrown; it records the failure without ending the loop, so
            // the remaining texts still run.
            ADD_FAILURE() << "no exception for " << text;
        } catch (const engine::ArgumentException& ex) {
            EXPECT_FALSE(ex.Message().empty());
        }
        // A failed read leaves the target as it was.
        EXPECT_EQ(e.number, 7);
    }
}

struct Shape {
    engine::AnimationCurve curve;
    engine::Gradient gradient;
    void Fields(engine::FieldVisitor& v) {
        v("curve", curve);
        v("gradient", gradient);
    }
};

TEST(JsonRecord, CurvesAndGradientsRoundTrip) {
    Shape s;
    s.curve = engine::AnimationCurve({{0, 0, 0, 1}, {1, 2, 0.5f, 0}});
    s.curve.SetPostWrapMode(engine::WrapMode::Loop);
    // Color keys come first, then a separate list with a single key.
    s.gradient.SetKeys({{engine::Color::Red(), 0}, {engine::Color::Blue(), 1}}, {{0.5f, 0.25f}});
    std::string text = engine::json::ToJson(s);
    // Only the part before the gradient is compared as text. The wrap mode set above shows up as
    // 2, while the untouched one has its default, 8.
    EXPECT_EQ(text.substr(0, text.find(",\"gradient\"")),
              R"({"curve":{"keys":[{"time":0,"value":0,"inTangent":0,"outTangent":1},)"
              R"({"time":1,"value":2,"inTangent":0.5,"outTangent":0}],"preWrapMode":8,"postWrapMode":2})");
    Shape back;
    engine::json::FromJson(text, back);
    EXPECT_EQ(back.curve, s.curve);
    EXPECT_EQ(back.gradient, s.gradient);
}

// A record that contains itself, so the text alone decides how deep the reader would recurse.
struct Tree {
    int id = 0;
    std::vector<Tree> children;
    void Fields(engine::FieldVisitor& v) {
        v("id", id);
        v("children", children);
    }
};

TEST(JsonRecord, DeeplyNestedTextStopsAtADepthLimit) {
    std::string text;
    // At 100000 levels, a reader that recursed without a limit would exhaust the stack.
    for (int i = 0; i < 100000; ++i) text += R"({"id":1,"children":[)";
    for (int i = 0; i < 100000; ++i) text += "]}";
    Tree t;
    engine::json::FromJson(text, t);
    int depth = 0;
    for (const Tree* n = &t; !n->children.empty(); n = &n->children[0]) ++depth;
    // The bounds are wide on purpose: the exact limit may change, as long as ordinary nesting is
    // read and the stack stays small. Going over the limit drops the deeper part and doesn't
    // throw.
    EXPECT_GT(depth, 10);
    EXPECT_LT(depth, 1000);
}

TEST(JsonValue, ParsesAndWritesCompactInOrder) {
    // The keys come back as z before a, so objects keep the order of the text and are not sorted.
    engine::json::Value v = engine::json::Parse(R"({ "z": [ "a", "b" ], "a": { "n": 1.5 } })");
    EXPECT_EQ(engine::json::Write(v), R"({"z":["a","b"],"a":{"n":1.5}})");
    EXPECT_THROW(engine::json::Parse("{,}"), engine::ArgumentException);
}

}  // namespace
