/*
 * Reads a folder of JSON files into scene scripts and refuses anything it does not understand.
 * LoadFolder hands each file to Parse, which goes down through step lists, steps and conditions;
 * blocks of steps and the all, any and not conditions recurse. A problem at any depth is thrown as
 * invalid_argument, gains its step and visit number on the way up, and ends in LoadFolder as a
 * line of the error text beside the file's path. Find and Scenes only see what LoadFolder has
 * stored, so loading comes first.
 */
#include "tests/playthrough/script.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

namespace playthrough {

namespace {

using nlohmann::json;

[[noreturn]] void Refuse(const std::string& what) {
    throw std::invalid_argument(what);
}

// The name serves only the message. An empty text is refused like a missing one, so a parsed path,
// scene or note is never blank.
std::string Text(const json& j, const char* name) {
    if (!j.is_string() || j.get<std::string>().empty()) Refuse(std::string("\"") + name + "\" needs a text");
    return j.get<std::string>();
}

// Zero is allowed here; a member that needs more than zero has to check that itself, as "every"
// does.
float Seconds(const json& j, const char* name) {
    if (!j.is_number() || j.get<double>() < 0) Refuse(std::string("\"") + name + "\" needs seconds, 0 or more");
    return j.get<float>();
}

// A typo in a script would otherwise be a step that silently does nothing.
void OnlyKnown(const json& object, const std::set<std::string>& known, const std::string& where) {
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!known.count(it.key())) Refuse(where + ": unknown member \"" + it.key() + "\"");
}

Condition ParseCondition(const json& j) {
    if (!j.is_object()) Refuse("a condition is an object");
    static const std::map<std::string, Condition::Kind> kinds = {
        {"scene", Condition::Kind::Scene},       {"log", Condition::Kind::Log},
        {"key", Condition::Kind::Key},           {"missing", Condition::Kind::Missing},
        {"active", Condition::Kind::Active},     {"inactive", Condition::Kind::Inactive},
        {"onscreen", Condition::Kind::OnScreen},
        {"played", Condition::Kind::Played},     {"restarted", Condition::Kind::Restarted},
        {"coins", Condition::Kind::Coins},       {"tickets", Condition::Kind::Tickets},
        {"all", Condition::Kind::All},           {"any", Condition::Kind::Any},
        {"not", Condition::Kind::Not},
    };
    Condition c;
    // Counts the members that name a kind. {"key": "A", "equals": 3} gives 1; {} gives 0 and
    // {"scene": "Map", "coins": 5} gives 2, and both are refused after the loop.
    int found = 0;
    for (auto it = j.begin(); it != j.end(); ++it) {
        // Left for after the loop, when the kind is known: the library walks an object's keys in
        // sorted order, so "equals" comes up before "key".
        if (it.key() == "equals") continue;
        const auto kind = kinds.find(it.key());
        if (kind == kinds.end()) Refuse("unknown condition \"" + it.key() + "\"");
        ++found;
        c.kind = kind->second;
        const json& v = it.value();
        switch (c.kind) {
            case Condition::Kind::All:
            case Condition::Kind::Any:
                if (!v.is_array() || v.empty()) Refuse("\"" + it.key() + "\" needs a list of conditions");
                for (auto& part : v) c.parts.push_back(ParseCondition(part));
                break;
            // Always exactly one part, which may itself be an "all" or "any".
            case Condition::Kind::Not: c.parts.push_back(ParseCondition(v)); break;
            case Condition::Kind::Restarted:
                if (!v.is_boolean()) Refuse("\"restarted\" needs true or false");
                c.flag = v.get<bool>();
                break;
            case Condition::Kind::Coins:
            case Condition::Kind::Tickets:
                if (!v.is_number_integer()) Refuse("\"" + it.key() + "\" needs a whole number");
                c.least = v.get<int>();
                break;
            // The remaining kinds (scene, log, key, missing, active, inactive, onscreen, played)
            // each carry one non-empty text.
            default: c.text = Text(v, it.key().c_str());
        }
    }
    if (found != 1) Refuse("a condition names exactly one of scene, log, key, missing, active, inactive, onscreen, played, "
                           "restarted, coins, tickets, all, any, not");
    if (j.contains("equals")) {
        if (c.kind != Condition::Kind::Key) Refuse("\"equals\" belongs to a \"key\" condition");
        const json& v = j["equals"];
        if (!v.is_number_integer() && !v.is_string()) Refuse("\"equals\" needs a whole number or a text");
        // The JSON value is kept as it is, so the number 3 and the text "3" remain different
        // values to compare with.
        c.equals = v;
    }
    return c;
}

// A single path becomes a list of one, so the rest of the code deals only with lists. The order of
// the script is kept, and one bad entry refuses the whole list.
std::vector<std::string> Targets(const json& j, const char* name) {
    std::vector<std::string> out;
    if (j.is_string()) {
        out.push_back(Text(j, name));
    } else if (j.is_array() && !j.empty()) {
        for (auto& t : j) out.push_back(Text(t, name));
    } else {
        Refuse(std::string("\"") + name + "\" needs an object path or a list of them");
    }
    return out;
}

// Declared ahead because a step may hold a block of steps, so the two functions call each other.
std::vector<Step> ParseSteps(const json& j);

Step ParseStep(const json& j) {
    if (!j.is_object()) Refuse("a step is an object");
    OnlyKnown(j, {"tap", "touch", "drag", "to", "by", "rub", "trace", "back", "wait", "finish", "restart", "camera", "when", "before",
                  "until", "within", "every", "after", "pays", "note", "steps"},
              "step");
    Step s;
    // Each action below adds one, so a step with both "tap" and "wait" counts 2 and is refused
    // instead of letting the last one win. A count of 0 leaves the action at None, which is a pure
    // wait for a condition.
    int actions = 0;
    if (j.contains("tap")) s.action = Step::Action::Tap, s.targets = Targets(j["tap"], "tap"), ++actions;
    if (j.contains("touch")) {
        const json& t = j["touch"];
        // The order of the tests matters: the size is checked before the elements are touched, and
        // their type before their value is read, since reading a non-number would throw the
        // library's own error instead of this message.
        if (!t.is_array() || t.size() != 2 || !t[0].is_number() || !t[1].is_number() || t[0].get<double>() < 0 ||
            t[0].get<double>() > 1 || t[1].get<double>() < 0 || t[1].get<double>() > 1)
            Refuse("\"touch\" needs [x, y] as fractions of the screen, 0 to 1");
        s.action = Step::Action::Touch, s.point = {t[0].get<float>(), t[1].get<float>()}, ++actions;
    }
    if (j.contains("drag")) s.action = Step::Action::Drag, s.targets = Targets(j["drag"], "drag"), ++actions;
    if (j.contains("rub")) s.action = Step::Action::Rub, s.targets = Targets(j["rub"], "rub"), ++actions;
    if (j.contains("trace")) s.action = Step::Action::Trace, s.targets = Targets(j["trace"], "trace"), ++actions;
    // For back, finish and restart only the presence of the member counts; its value is not read.
    if (j.contains("back")) s.action = Step::Action::Back, ++actions;
    if (j.contains("wait")) s.action = Step::Action::Wait, s.seconds = Seconds(j["wait"], "wait"), ++actions;
    if (j.contains("finish")) s.action = Step::Action::Finish, ++actions;
    if (j.contains("restart")) s.action = Step::Action::Restart, ++actions;
    // Errors inside a block carry both positions, for example "step 2: step 1: ...".
    if (j.contains("steps")) s.action = Step::Action::Block, s.steps = ParseSteps(j["steps"]), ++actions;
    if (actions > 1) Refuse("a step does one of tap, touch, drag, rub, trace, back, wait, finish, restart, steps");
    if (s.action == Step::Action::Drag) {
        // Equal answers mean both or neither were given, so this one test demands exactly one of
        // the two.
        if (j.contains("to") == j.contains("by")) Refuse("a drag goes \"to\" an object or \"by\" [dx, dy]");
        if (j.contains("to")) s.to = Targets(j["to"], "to");
        if (j.contains("by")) {
            const json& b = j["by"];
            if (!b.is_array() || b.size() != 2 || !b[0].is_number() || !b[1].is_number())
                Refuse("\"by\" needs [dx, dy] in world units");
            s.by = std::make_pair(b[0].get<float>(), b[1].get<float>());
        }
    } else if (j.contains("to") || j.contains("by")) {
        Refuse("\"to\" and \"by\" belong to a drag");
    }
    // Without an action and without "until" the step would have nothing to do and nothing to wait
    // for, as with one that holds only a note.
    if (s.action == Step::Action::None && !j.contains("until"))
        Refuse("a step without an action waits \"until\" something");
    if (j.contains("camera")) s.camera = Text(j["camera"], "camera");
    if (j.contains("when")) s.when = ParseCondition(j["when"]);
    if (j.contains("before")) s.before = ParseCondition(j["before"]);
    if (j.contains("until")) s.until = ParseCondition(j["until"]);
    if (j.contains("within")) s.within = Seconds(j["within"], "within");
    if (j.contains("every")) s.every = Seconds(j["every"], "every");
    // Seconds lets 0 through, so the stricter limit is set here. It is applied to the value the
    // step ends up with, whether that was given or is the default.
    if (s.every <= 0) Refuse("\"every\" needs more than 0 seconds");
    if (j.contains("after")) s.after = Seconds(j["after"], "after");
    if (j.contains("pays")) {
        const json& p = j["pays"];
        if (!p.is_object()) Refuse("\"pays\" needs {\"coins\": n, \"tickets\": n}");
        OnlyKnown(p, {"coins", "tickets"}, "pays");
        Pays pays;
        // Pairs each member name with the field it fills, so both amounts follow the same rules. A
        // member left out keeps the field's initial value, and there is no test of the sign, so a
        // step can also state a cost as a negative amount.
        for (auto [name, field] : {std::pair{"coins", &pays.coins}, std::pair{"tickets", &pays.tickets}})
            if (p.contains(name)) {
                if (!p[name].is_number_integer()) Refuse(std::string("\"pays\": \"") + name + "\" needs a whole number");
                *field = p[name].get<int>();
            }
        s.pays = pays;
    }
    if (j.contains("note")) s.note = Text(j["note"], "note");
    return s;
}

std::vector<Step> ParseSteps(const json& j) {
    if (!j.is_array()) Refuse("steps are a list");
    std::vector<Step> out;
    for (size_t i = 0; i < j.size(); ++i) {
        try {
            out.push_back(ParseStep(j[i]));
        } catch (const std::invalid_argument& e) {
            // Positions are told from 1, as a person counts them. Throwing the same type again
            // lets an enclosing block or visit put its own position in front.
            Refuse("step " + std::to_string(i + 1) + ": " + e.what());
        }
    }
    return out;
}

}  // namespace

// The index counts from 0 and the text from 1: index 2 with the note "open the map" gives "step 3
// (open the map)".
std::string Step::Describe(size_t index) const {
    std::string text = "step " + std::to_string(index + 1);
    if (!note.empty()) text += " (" + note + ")";
    return text;
}

const std::vector<Step>& SceneScript::Visit(int n) const {
    // n counts from 0, unlike VisitRecord::visit, and visits past the end repeat the last list:
    // with two lists, n = 0 takes the first and n = 1 or 5 the second. The list of visits must not
    // be empty, or size() - 1 would wrap around; Parse makes sure of that for the scripts it
    // builds.
    return visits[std::min(static_cast<size_t>(n), visits.size() - 1)];
}

SceneScript ScriptBook::Parse(const std::string& scene, const json& file) {
    if (!file.is_object()) Refuse("the script is not an object");
    OnlyKnown(file, {"scene", "budget", "steps", "visits", "note", "wall_clock"}, "script");
    SceneScript s;
    s.scene = scene;
    if (file.contains("budget")) s.budget = Seconds(file["budget"], "budget");
    if (file.contains("wall_clock")) {
        const json& c = file["wall_clock"];
        // A value that is not a text compares unequal to both words, so it is refused here without
        // a separate type check.
        if (c != "still" && c != "runs") Refuse("\"wall_clock\" is \"still\" or \"runs\"");
        s.stillClock = c == "still";
    }
    if (file.contains("steps") == file.contains("visits")) Refuse("a script has \"steps\" or \"visits\"");
    if (file.contains("steps")) {
        // Plain "steps" become a single visit, and Visit then returns that same list however often
        // the scene comes up.
        s.visits.push_back(ParseSteps(file["steps"]));
    } else {
        const json& visits = file["visits"];
        // An empty list is refused because Visit relies on there being at least one entry. A
        // single visit may still have an empty list of steps.
        if (!visits.is_array() || visits.empty()) Refuse("\"visits\" needs a list of step lists");
        for (size_t v = 0; v < visits.size(); ++v) {
            try {
                s.visits.push_back(ParseSteps(visits[v]));
            } catch (const std::invalid_argument& e) {
                Refuse("visit " + std::to_string(v + 1) + ": " + e.what());
            }
        }
    }
    return s;
}

// One bad file does not end the loading: its message is added to the error and the next file is
// read, so a single attempt shows the problems of several scripts. Scripts that parsed stay stored
// even when the result is false.
bool ScriptBook::LoadFolder(const std::string& folder, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "the script folder " + folder + " does not exist";
        return false;
    }
    error.clear();
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".json") continue;
        try {
            std::ifstream in(entry.path());
            // Broken JSON throws the library's own exception type, and so does a file that could
            // not be opened, since it reads as empty. That is why the catch below takes
            // std::exception and not only invalid_argument.
            const json file = json::parse(in);
            // A script names its scene when the file is named after the scene's file instead.
            const std::string scene = file.is_object() && file.contains("scene") && file["scene"].is_string()
                                          ? file["scene"].get<std::string>()
                                          : entry.path().stem().string();
            // Parse runs before the map entry is made, so a refused script leaves no empty entry
            // behind. A second file for the same scene replaces the script stored before it.
            m_Scripts[scene] = Parse(scene, file);
        } catch (const std::exception& e) {
            error += entry.path().string() + ": " + e.what() + "\n";
        }
    }
    // Said only when nothing else went wrong; if files were found but refused, their own messages
    // are the better explanation.
    if (m_Scripts.empty() && error.empty()) error = "the script folder " + folder + " holds no <Scene>.json";
    return error.empty();
}

std::vector<std::string> ScriptBook::Scenes() const {
    std::vector<std::string> out;
    for (const auto& [scene, script] : m_Scripts) out.push_back(scene);
    return out;
}

// Null means the scene has no script. The pointer leads into the map and stays valid while other
// scripts are added, as long as the book itself lives and this entry is not removed.
const SceneScript* ScriptBook::Find(const std::string& scene) const {
    auto it = m_Scripts.find(scene);
    return it == m_Scripts.end() ? nullptr : &it->second;
}

}  // namespace playthrough
