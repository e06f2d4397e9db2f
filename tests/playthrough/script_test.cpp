// Scene scripts are data written by hand: a mistake must be refused with a
// reason naming it, never played as a step that silently does nothing.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/playthrough/script.h"

namespace {

using playthrough::ScriptBook;
using playthrough::Step;

// Returns the text of the std::invalid_argument that Parse throws, or an empty string when the
// script is accepted. A syntax error in the JSON itself throws nlohmann's own exception type,
// which passes through and fails the test, so a typo in a case cannot pass for a refusal.
std::string Refusal(const std::string& text) {
    try {
        ScriptBook::Parse("Scene", nlohmann::json::parse(text));
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "";
}

// Each row pairs a script with a fragment its reason must contain, so the wording around the
// fragment may change freely. Reasons count visits and steps from 1: a fault in the first step of
// the second list reads "visit 2: step 1:", although Visit() takes that list as 1.
TEST(SceneScript, MistakesAreRefusedWithTheirReason) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"steps": [{"tap": "/A", "untill": {"scene": "Map"}}]})", "step 1: step: unknown member \"untill\""},
        {R"({"steps": [{"tap": "/A", "drag": "/B", "to": "/C"}]})", "does one of"},
        {R"({"steps": [{"drag": "/A"}]})", "a drag goes \"to\" an object or \"by\""},
        {R"({"steps": [{"drag": "/A", "to": "/B", "by": [1, 0]}]})", "a drag goes \"to\""},
        {R"({"steps": [{"tap": "/A", "to": "/B"}]})", "belong to a drag"},
        {R"({"steps": [{"note": "nothing to do"}]})", "waits \"until\""},
        {R"({"steps": [{"tap": "/A", "until": {"scene": "Map", "log": "x"}}]})", "exactly one of"},
        {R"({"steps": [{"tap": "/A", "until": {"sceen": "Map"}}]})", "unknown condition \"sceen\""},
        {R"({"steps": [{"tap": "/A", "until": {"scene": "Map", "equals": 1}}]})", "belongs to a \"key\""},
        {R"({"steps": [{"tap": "/A", "until": {"all": []}}]})", "needs a list of conditions"},
        {R"({"steps": [{"tap": "/A", "every": 0, "until": {"scene": "Map"}}]})", "more than 0 seconds"},
        {R"({"steps": [{"wait": -1}]})", "needs seconds"},
        {R"({"steps": [{"tap": ""}]})", "\"tap\" needs a text"},
        {R"({"steps": [{"tap": "/A", "pays": {"coins": 1.5}}]})", "needs a whole number"},
        {R"({"steps": [], "visits": [[]]})", "\"steps\" or \"visits\""},
        {R"({"visits": [[{"tap": "/A"}], [{"back": true, "wait": 1}]]})", "visit 2: step 1:"},
        {R"({"wall_clock": "stopped", "steps": [{"wait": 1}]})", "\"still\" or \"runs\""},
        {R"([])", "not an object"},
    };
    // An accepted script gives an empty reason, in which no fragment is found, so it fails here as
    // well. EXPECT lets the remaining rows run after a failure.
    for (const auto& [text, reason] : cases) EXPECT_NE(Refusal(text).find(reason), std::string::npos) << text << "\n-> " << Refusal(text);
}

// The script has two lists: entry 0 plays the tap, and entries 1, 2 and 7 must all play the drag.
TEST(SceneScript, LaterVisitsPlayTheirOwnStepsAndTheLastListRepeats) {
    const auto script = ScriptBook::Parse("Map", nlohmann::json::parse(R"({"budget": 40, "visits": [
        [{"tap": ["/A", "/B"], "until": {"not": {"key": "K", "equals": "v"}}, "within": 5, "every": 0.5}],
        [{"drag": "/C", "by": [1, -2], "pays": {"coins": -15}}]]})"));
    EXPECT_EQ(script.budget, 40);
    // ASSERT stops the test before the next line would index an empty list.
    ASSERT_EQ(script.Visit(0).size(), 1u);
    const Step& tap = script.Visit(0)[0];
    EXPECT_EQ(tap.targets, (std::vector<std::string>{"/A", "/B"}));
    ASSERT_TRUE(tap.until);
    EXPECT_EQ(tap.until->kind, playthrough::Condition::Kind::Not);
    EXPECT_EQ(tap.until->parts.at(0).equals, nlohmann::json("v"));
    // 1 is the second list's own entry, while 2 and 7 lie past the end. Starting over from the
    // first list would give the tap at 2.
    for (int later : {1, 2, 7}) {
        const Step& drag = script.Visit(later).at(0);
        EXPECT_EQ(drag.action, Step::Action::Drag);
        EXPECT_EQ(drag.by, std::make_pair(1.0f, -2.0f));
        // A negative amount must keep its sign, since it means the step spends 15 coins.
        EXPECT_EQ(drag.pays->coins, -15);
    }
}

}  // namespace
