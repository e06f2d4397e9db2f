/*
 * Plays the game by script, one scene visit after another, in a headless runtime on a fake clock.
 * Run looks up the active scene's script and hands it to PlayVisit, which waits out the entry and
 * lets PlaySteps and PlayStep act and poll conditions through Holds. Game time advances through
 * Frame, which also counts it, takes the timed pictures and enforces the visit's budget. A Failure
 * thrown below Run unwinds to it and becomes the result's failure text. m_Recording points at the
 * current visit's record and is null between visits, which turns off per-visit counting, pictures
 * and the budget.
 */
#include "tests/playthrough/player.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "engine/base/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/texture.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"
#include "engine/services/ads.h"
#include "engine/store/key_value_store.h"
#include "engine/time/clock.h"
#include "engine/ui/event_system.h"
#include "framework/scenes/scene_loader_base.h"
#include "game/frame/data_manager.h"
#include "tests/support/input.h"
#include "tests/support/scene_builder.h"

namespace playthrough {

namespace {

using Game::Scripts::DataManager::DataManager;
using Zell::SceneManagement::SceneLoaderBase;

// Waits below are counted in these steps and not in real time, so a run depends on frames and not
// on the speed of the machine.
constexpr float kDt = 1.0f / 60.0f;
// The cover of a scene change takes the pointer until it has faded.
constexpr float kEntrySettle = 1.5f;
constexpr float kAdvertSeconds = 3.0f;
// Seconds of visit time without any picture after which Frame takes one by itself.
constexpr double kShotEvery = 5.0;

// Ends the visit and the run with a text for the reader. Having its own type lets Run tell a
// script that did not work out from other exceptions.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string Active() {
    return engine::SceneManager::ActiveScene().Name();
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", s);
    return text;
}

// Puts a condition into words for failure texts, going down into its parts. An Any of the scene
// Map and 5 coins reads "(the scene Map or 5 coins)". Not takes its first part and so needs at
// least one.
std::string Describe(const Condition& c) {
    auto list = [](const std::vector<Condition>& parts, const char* join) {
        std::string out;
        for (auto& p : parts) out += (out.empty() ? "" : join) + Describe(p);
        return out;
    };
    switch (c.kind) {
        case Condition::Kind::Scene: return "the scene " + c.text;
        case Condition::Kind::Log: return "the log line \"" + c.text + "\"";
        case Condition::Kind::Key: return "the stored key " + c.text + (c.equals ? " = " + c.equals->dump() : "");
        case Condition::Kind::Missing: return "no stored key " + c.text;
        case Condition::Kind::Active: return c.text + " shown";
        case Condition::Kind::Inactive: return c.text + " hidden";
        case Condition::Kind::OnScreen: return c.text + " on the screen";
        case Condition::Kind::Played: return c.text + " played";
        case Condition::Kind::Restarted: return c.flag ? "the restart" : "no restart yet";
        case Condition::Kind::Coins: return std::to_string(c.least) + " coins";
        case Condition::Kind::Tickets: return std::to_string(c.least) + " tickets";
        case Condition::Kind::All: return "(" + list(c.parts, " and ") + ")";
        case Condition::Kind::Any: return "(" + list(c.parts, " or ") + ")";
        case Condition::Kind::Not: return "not " + Describe(c.parts.front());
    }
    return "?";
}

// The names are store keys, and their positions are cast to Enums::Characters in Run, so the order
// has to match that enum.
const char* const kMembers[] = {"TibbyStar", "Zinnie", "Mom", "Dad", "Grandma", "Grandpa"};

// Guards m_StepLog, which OnLog fills, PlayStep clears and Holds searches. No log call may be made
// while it is held, since OnLog takes the same lock and std::mutex cannot be locked twice by one
// thread.
std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

Player::Player(PlayOptions options) : m_Options(std::move(options)) {
    if (m_Options.dataRoot.empty()) m_Options.dataRoot = engine::DefaultDataRoot();
    if (m_Options.scriptFolder.empty()) m_Options.scriptFolder = TIBBY_PLAYTHROUGH_SCRIPTS;
}

// The runtime goes first so that lines logged by its quit frame still reach the sink. The sink
// captures this player and must not outlive it.
Player::~Player() {
    StopRuntime();
    if (m_Sink) engine::Log::RemoveSink(m_Sink);
}

// Every message goes into the step's log for Log conditions. Errors are counted for the whole run,
// but their texts and the warnings are kept only while a visit is recorded.
void Player::OnLog(const engine::LogEntry& e) {
    std::lock_guard lock(LogMutex());
    m_StepLog.push_back(e.message);
    const bool error = e.type == engine::LogType::Error || e.type == engine::LogType::Assert ||
                       e.type == engine::LogType::Exception;
    if (error) ++m_Result.errorLines;
    if (m_Recording) {
        if (error) m_Recording->errors.push_back(e.message);
        if (e.type == engine::LogType::Warning) m_Recording->warnings.push_back(e.message);
    }
}

// Used for the first start and again for the restart. Both use the same clock and the same save
// folder, which is how the second runtime finds what the first one stored. Run has to create
// m_Clock beforehand.
void Player::StartRuntime() {
    engine::RuntimeOptions o;
    o.dataRoot = m_Options.dataRoot;
    o.clock = m_Clock;
    o.seed = m_Options.seed;
    o.culture = "en-US";
    o.screen.width = m_Options.width;
    o.screen.height = m_Options.height;
    o.persistentStore = true;
    o.storePath = m_Options.saveDir / "prefs.sqlite";
    o.persistentDataPath = m_Options.saveDir;
    o.temporaryCachePath = m_Options.saveDir / "cache";
    o.appIdentifier = "com.tibbystar.game";
    o.headless = true;
    m_Runtime = std::make_unique<engine::Runtime>(std::move(o));
    // Adverts as the desktop program shows them in its window: a test screen
    // for a few seconds, after which a rewarded video pays.
    engine::ads::TestScreen::SetSeconds(kAdvertSeconds);
    m_Runtime->Start();
}

// Closed as a player closes the game: the quit frame saves what is unsaved.
void Player::StopRuntime() {
    // Makes a second call harmless: Run stops the runtime at its end and the destructor calls this
    // again.
    if (!m_Runtime) return;
    if (!m_Runtime->HasQuit()) {
        m_Runtime->Quit();
        // The quit is only requested above. This frame of zero length carries it out without
        // moving game time.
        m_Runtime->Step(0);
    }
    m_Runtime.reset();
}

// Throws once the visit's budget is spent, which also bounds the loops that have no limit of their
// own, such as waiting for an advert to close or for a finished script's scene to lead on.
void Player::Frame() {
    m_Runtime->Step(kDt);
    ++m_Result.frames;
    m_Result.seconds += kDt;
    if (!m_Recording) return;
    ++m_Recording->frames;
    m_Recording->seconds += kDt;
    // Measured from the newest picture of either kind: with a step's picture at 12 s and a timed
    // one at 10 s, the next is due at 17 s. With no step picture yet, nothing is taken, so the
    // entry is left out.
    if (!m_Shots.empty() && m_Recording->seconds - std::max(m_Shots.back().at, m_TimedShots.empty() ? 0.0 : m_TimedShots.back().at) >= kShotEvery)
        Shoot(m_TimedShots);
    if (m_Recording->seconds > m_Budget)
        throw Failure(m_VisitScene + " did not reach its end within its budget of " + Seconds(m_Budget) + " s");
}


// During a load the active scene may still be the old one, so its name counts only when no load is
// running.
bool Player::Settled() const {
    return !SceneLoaderBase::IsLoadingLevel() && !Active().empty();
}

// Returns without stepping a frame if the scene is already settled. The name passed in serves only
// the failure text.
void Player::WaitSettled(const std::string& from) {
    for (float t = 0; !Settled(); t += kDt) {
        if (t > m_Options.entryLimit)
            throw Failure("the scene after " + from + " did not open within " + Seconds(m_Options.entryLimit) + " s");
        Frame();
    }
}

engine::SceneObject* Player::Find(const std::string& path) const {
    return test::SceneBuilder::Find(engine::SceneManager::ActiveScene(), path);
}

// Looks under every root with the path's first name, where Find gives a single object. For
// "/Ball/Skin" with two roots named Ball, the result holds the Skin of each. Below a root, one
// match is taken.
std::vector<engine::SceneObject*> Player::FindAll(const std::string& path) const {
    std::vector<engine::SceneObject*> out;
    const std::string rest = path.empty() || path[0] != '/' ? path : path.substr(1);
    const size_t slash = rest.find('/');
    for (auto& root : engine::SceneManager::ActiveScene().GetRootObjects()) {
        if (root->Name() != rest.substr(0, slash)) continue;
        if (slash == std::string::npos) {
            out.push_back(root.Get());
        } else if (auto* t = root->GetTransform().Find(rest.substr(slash + 1))) {
            out.push_back(&t->GetSceneObject());
        }
    }
    return out;
}

// Points exactly on an edge count as on the screen.
bool Player::OnScreen(engine::Vector2 p) const {
    return p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(m_Options.width) &&
           p.y <= static_cast<float>(m_Options.height);
}

// The interface takes a touch before the world does: a world object under a
// button or panel is out of a finger's reach (a balloon behind the back button).
bool Player::UnderInterface(const engine::SceneObject& object, const std::string& camera) const {
    // An interface element is not tested for being covered by another one; the ray is for world
    // objects only.
    if (test::Input::UiPoint(object)) return false;
    const engine::Vector2 p = ScreenPoint(object, camera);
    auto system = engine::ui::EventSystem::Current();
    // Without a current event system the graphics are searched directly. Any hit at the point
    // means that the object is covered.
    return !(system ? system->RaycastAll(p) : engine::ui::EventSystem::RaycastGraphics(p)).empty();
}

bool Player::Reachable(const engine::SceneObject& object, const std::string& camera) const {
    return OnScreen(ScreenPoint(object, camera)) && !UnderInterface(object, camera);
}

// Gives the place where a finger would touch the object. It throws when there is no camera to see
// it through, so callers that only want to report must catch Failure.
engine::Vector2 Player::ScreenPoint(const engine::SceneObject& object, const std::string& camera) const {
    // A named camera sees even a UI element, as some canvases are drawn through one.
    if (camera.empty())
        if (auto ui = test::Input::UiPoint(object)) return *ui;
    engine::Ref<engine::Camera> cam = engine::Camera::Main();
    if (!camera.empty()) {
        auto* holder = Find(camera);
        // A missing holder and a holder without a camera both end as an empty reference and share
        // one failure.
        cam = holder ? holder->GetComponent<engine::Camera>() : engine::Ref<engine::Camera>();
        if (!cam) throw Failure(m_VisitScene + ": no camera " + camera);
    }
    if (!cam) throw Failure(m_VisitScene + ": no main camera to see " + object.Name());
    return engine::Vector2(cam->WorldToScreenPoint(object.GetTransform().Position()));
}

// Tests the condition as things stand, without stepping a frame. Callers poll it between frames.
bool Player::Holds(const Condition& c) const {
    switch (c.kind) {
        case Condition::Kind::Scene: return Settled() && Active() == c.text;
        case Condition::Kind::Log: {
            std::lock_guard lock(LogMutex());
            return std::any_of(m_StepLog.begin(), m_StepLog.end(),
                               [&](const std::string& l) { return l.find(c.text) != std::string::npos; });
        }
        // A key without an expected value only has to exist. Otherwise the type of the expected
        // value decides whether the store is read as a string or as an integer.
        case Condition::Kind::Key: {
            auto& store = engine::Store();
            if (!store.HasKey(c.text)) return false;
            if (!c.equals) return true;
            if (c.equals->is_string()) return store.GetString(c.text) == c.equals->get<std::string>();
            return store.GetInt(c.text) == c.equals->get<int>();
        }
        case Condition::Kind::Missing: return !engine::Store().HasKey(c.text);
        case Condition::Kind::Active: {
            auto* o = Find(c.text);
            return o && o->ActiveInHierarchy();
        }
        // An object that is not in the scene counts as hidden, so this also holds once a thing is
        // destroyed.
        case Condition::Kind::Inactive: {
            auto* o = Find(c.text);
            return !o || !o->ActiveInHierarchy();
        }
        case Condition::Kind::OnScreen: {
            auto* o = Find(c.text);
            return o && o->ActiveInHierarchy() && OnScreen(ScreenPoint(*o, ""));
        }
        // A scene is added here when its visit has ended well, so the visit in progress does not
        // count on a first play.
        case Condition::Kind::Played: return m_Result.played.count(c.text) > 0;
        case Condition::Kind::Restarted: return m_Result.restarted == c.flag;
        case Condition::Kind::Coins: return DataManager::Coins() >= c.least;
        case Condition::Kind::Tickets: return DataManager::Tickets() >= c.least;
        // With no parts All holds and Any does not, as the standard algorithms define it.
        case Condition::Kind::All:
            return std::all_of(c.parts.begin(), c.parts.end(), [&](const Condition& p) { return Holds(p); });
        case Condition::Kind::Any:
            return std::any_of(c.parts.begin(), c.parts.end(), [&](const Condition& p) { return Holds(p); });
        case Condition::Kind::Not: return !Holds(c.parts.front());
    }
    return false;
}

// One try of the step's move; the frames its input takes are stepped here.
void Player::Act(const Step& step, size_t attempt) {
    // An advert takes the screen and the pointer until it closes.
    while (engine::ads::TestScreen::IsVisible()) Frame();
    if (step.action == Step::Action::Back) {
        test::Input::Back();
        Frame(), Frame();
        return;
    }
    if (step.action == Step::Action::Touch) {
        // The script gives fractions of the screen with y from the top, while input counts y from
        // the bottom. At a height of 1000, y = 0.25 becomes 750.
        test::Input::Tap({step.point.first * m_Options.width, (1 - step.point.second) * m_Options.height});
        Frame(), Frame(), Frame();
        return;
    }
    if (step.action == Step::Action::Trace) {
        Trace(step);
        return;
    }
    // The remaining actions have no input of their own. A step that only waits gets its frames
    // from PlayStep.
    if (step.action != Step::Action::Tap && step.action != Step::Action::Drag && step.action != Step::Action::Rub)
        return;
    // "/Parent/*" stands for each shown child of the parent, as things a scene makes have no fixed names.
    // A path stands for every object at it: copies a scene makes share their name.
    std::vector<engine::SceneObject*> shown;
    for (const std::string& target : step.targets) {
        if (target.size() > 2 && target.compare(target.size() - 2, 2, "/*") == 0) {
            for (auto* parent : FindAll(target.substr(0, target.size() - 2)))
                for (int c = 0; c < parent->GetTransform().ChildCount(); ++c) {
                    auto& child = parent->GetTransform().GetChild(c).GetSceneObject();
                    if (child.ActiveInHierarchy()) shown.push_back(&child);
                }
        } else {
            for (auto* o : FindAll(target))
                if (o->ActiveInHierarchy()) shown.push_back(o);
        }
    }
    // A finger reaches only what is on the screen and not under the interface.
    shown.erase(std::remove_if(shown.begin(), shown.end(),
                               [&](engine::SceneObject* o) { return !Reachable(*o, step.camera); }),
                shown.end());
    // Retries move on to the next object: with three in reach, attempts 0 to 3 take the first,
    // second, third and first again. The list is built anew for each attempt, so objects that have
    // gone are not picked.
    engine::SceneObject* object = shown.empty() ? nullptr : shown[attempt % shown.size()];
    if (!object) {
        // While the step waits for something, its object may still come.
        if (step.until) return;
        throw Failure(m_VisitScene + ": none of " + step.targets.front() + (step.targets.size() > 1 ? " …" : "") +
                      " is on the screen" + TargetsSeen(step));
    }
    const engine::Vector2 from = ScreenPoint(*object, step.camera);
    std::vector<engine::Vector2> path;
    if (step.action == Step::Action::Tap) {
        test::Input::Tap(from);
        Frame(), Frame(), Frame();
        return;
    }
    // The named camera needs no check here, because ScreenPoint has already thrown if it was
    // missing.
    auto world = [&](engine::Vector3 p) {
        engine::Ref<engine::Camera> cam = step.camera.empty() ? engine::Camera::Main()
                                                               : Find(step.camera)->GetComponent<engine::Camera>();
        return engine::Vector2(cam->WorldToScreenPoint(p));
    };
    if (step.action == Step::Action::Drag) {
        engine::Vector2 to;
        // The offset is in screen units for an interface element seen without a named camera, and
        // in world units otherwise. World offsets have to go through the camera to become a screen
        // point.
        if (step.by) {
            const engine::Vector3 p = object->GetTransform().Position();
            to = step.camera.empty() && test::Input::UiPoint(*object) ? from + engine::Vector2{step.by->first, step.by->second}
                                               : world({p.x + step.by->first, p.y + step.by->second, p.z});
        } else {
            // The drop target changes only after each shown object has had a turn. With two
            // objects, attempts 0 and 1 use the first target and 2 and 3 the second, so in time
            // every pair is tried.
            const std::string& onto = step.to[(attempt / shown.size()) % step.to.size()];
            auto* target = Find(onto);
            if (!target) throw Failure(m_VisitScene + ": no object " + onto + " to drag onto");
            to = ScreenPoint(*target, step.camera);
        }
        // Thirteen points, with both ends included, so the drag passes over what lies between and
        // ends exactly on the target.
        for (int i = 0; i <= 12; ++i) path.push_back(from + (to - from) * (static_cast<float>(i) / 12));
    } else {
        // A zigzag over the picture, as a finger colours it in.
        engine::Bounds b;
        // A one by one square around the object, used only if no renderer is found. The first
        // renderer's bounds replace it, so it does not widen the real picture.
        b.center = object->GetTransform().Position(), b.extents = {0.5f, 0.5f, 0};
        bool first = true;
        for (auto& renderer : object->GetComponentsInChildren<engine::Renderer>()) {
            if (first) b = renderer->Bounds(); else b.Encapsulate(renderer->Bounds());
            first = false;
        }
        const int cols = 16, rows = 12;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                // Odd rows run backwards so that the finger never jumps across the picture: row 0
                // ends at column 15 and row 1 begins there.
                const int cc = r % 2 ? cols - 1 - c : c;
                // The half cell keeps the points in the middle of their cells. The first column
                // lies 1/32 of the width inside the left edge and the last as far inside the right
                // one.
                const float x = b.center.x - b.extents.x + (cc + 0.5f) * 2 * b.extents.x / cols;
                const float y = b.center.y - b.extents.y + (r + 0.5f) * 2 * b.extents.y / rows;
                path.push_back(world({x, y, b.center.z}));
            }
    }
    test::Input::Drag(path);
    // One frame for each point and two more for the end of the drag. The zigzag's 16 x 12 = 192
    // points take 194 frames.
    for (size_t i = 0; i < path.size() + 2; ++i) Frame();
}

// One finger down at the first object, through each of the others in turn, lifted at the last.
void Player::Trace(const Step& step) {
    std::vector<engine::Vector2> way;
    for (const std::string& target : step.targets) {
        auto* o = Find(target);
        if (!o || !o->ActiveInHierarchy()) throw Failure(m_VisitScene + ": the trace's " + target + " is not shown");
        way.push_back(ScreenPoint(*o, step.camera));
    }
    std::vector<engine::Vector2> path;
    // The first object gives one point and each later one gives four, from a quarter of the way up
    // to the object itself. Starting at k = 1 avoids doubling the joints. Three targets make 1 + 4
    // + 4 = 9 points.
    for (size_t i = 0; i < way.size(); ++i)
        for (int k = i == 0 ? 0 : 1; k <= (i == 0 ? 0 : 4); ++k)
            path.push_back(way[i - (i > 0)] + (way[i] - way[i - (i > 0)]) * (static_cast<float>(k) / 4));
    test::Input::Drag(path);
    for (size_t i = 0; i < path.size() + 2; ++i) Frame();
}

// Does nothing without a picture folder or outside a visit. Pictures stay in memory as PNG data,
// since which of them are written is known only when the visit ends.
void Player::Shoot(std::vector<Shot>& into) {
    if (m_Options.shotDir.empty() || !m_Recording) return;
    if (auto shot = engine::Screenshot::CaptureScreen()) into.push_back({m_Recording->seconds, shot->EncodeToPNG()});
}

// Where the step's objects are on the screen, to tell a moved or hidden object from a refused tap.
std::string Player::TargetsSeen(const Step& step) const {
    std::string out;
    for (const std::string& target : step.targets) {
        // A wildcard has no single object to look up, so it is listed by its path alone.
        auto* o = target.size() > 2 && target.compare(target.size() - 2, 2, "/*") == 0 ? nullptr : Find(target);
        out += (out.empty() ? "; " : ", ") + target;
        if (!o) {
            out += target.back() == '*' ? "" : " missing";
        } else if (!o->ActiveInHierarchy()) {
            out += " hidden";
        } else {
            // This text is built while another failure is being reported. A missing camera is
            // caught here so that it does not take that failure's place.
            try {
                const engine::Vector2 p = ScreenPoint(*o, step.camera);
                out += " at (" + std::to_string(static_cast<int>(p.x)) + ", " + std::to_string(static_cast<int>(p.y)) + ")";
                if (UnderInterface(*o, step.camera)) out += " under the interface";
            } catch (const Failure&) {
                out += " unseen";
            }
        }
    }
    return out;
}

// Returns true when the visit is over, with outcome saying how, and false when the next step
// should follow. A step that cannot do its part throws.
bool Player::PlayStep(const Step& step, size_t index, Outcome& outcome) {
    const std::string where = m_VisitScene + ", " + step.Describe(index);
    // Taken before the step's waiting as well as its move, so a reward that arrives during either
    // is part of what the step pays.
    const int coins = DataManager::Coins(), tickets = DataManager::Tickets();
    // The change has to match exactly, in coins and in tickets. Steps that declare no pay are not
    // checked and add nothing to the paid totals.
    auto checkPays = [&] {
        if (!step.pays) return;
        const int paid = DataManager::Coins() - coins, tick = DataManager::Tickets() - tickets;
        if (paid != step.pays->coins || tick != step.pays->tickets)
            throw Failure(where + ": paid " + std::to_string(paid) + " coins and " + std::to_string(tick) +
                          " tickets, not " + std::to_string(step.pays->coins) + " and " +
                          std::to_string(step.pays->tickets));
        m_Result.paidCoins += paid;
        m_Result.paidTickets += tick;
    };
    // A running load already counts as leaving, before the active scene's name has changed.
    auto left = [&] { return SceneLoaderBase::IsLoadingLevel() || Active() != m_VisitScene; };
    // A scene change ends the visit when the step waited for it, or did not wait for anything.
    auto settleLeaving = [&] {
        // The new scene has to be open first, because a Scene condition does not hold during a
        // load.
        WaitSettled(m_VisitScene);
        if (step.until && !Holds(*step.until))
            throw Failure(where + ": the game went to " + Active() + " instead of " + Describe(*step.until));
        checkPays();
        outcome = Outcome::Left;
        return true;
    };
    {
        // Log conditions match only lines from this step on. Without the clearing, a line from an
        // earlier step would satisfy them at once.
        std::lock_guard lock(LogMutex());
        m_StepLog.clear();
    }
    if (step.before) {
        for (float t = 0; !Holds(*step.before); t += kDt) {
            if (t > step.within) throw Failure(where + ": waited " + Seconds(step.within) + " s for " + Describe(*step.before));
            Frame();
            if (left()) return settleLeaving();
        }
    }
    switch (step.action) {
        case Step::Action::Finish: outcome = Outcome::Finish; return true;
        case Step::Action::Restart: outcome = Outcome::Restart; return true;
        case Step::Action::Block:
            // The inner steps share this outcome, so a Finish, a Restart or a scene change inside
            // the block ends the visit for the outer list too.
            if (PlaySteps(step.steps, outcome)) return true;
            break;
        case Step::Action::Wait:
            for (float t = 0; t < step.seconds; t += kDt) {
                Frame();
                if (left()) return settleLeaving();
            }
            break;
        default:
            // With nothing to wait for, the move is made once and not repeated.
            if (!step.until) {
                Act(step, 0);
                if (left()) return settleLeaving();
                break;
            }
            // If the condition already holds, no move is made at all.
            for (size_t attempt = 0; !Holds(*step.until); ++attempt) {
                // Act steps frames itself, so the interval is measured by the run's time from
                // before the move and not by counting the frames of the loop below.
                const double start = m_Result.seconds;
                Act(step, attempt);
                while (!Holds(*step.until) && m_Result.seconds - start < step.every) {
                    if (left()) return settleLeaving();
                    Frame();
                }
                if (left()) return settleLeaving();
                // Checked after a full try. With every = 2 and within = 5, two tries make 4 and go
                // on, the third makes 6 and fails.
                if (!Holds(*step.until) && (attempt + 1) * step.every > step.within)
                    throw Failure(where + ": no " + Describe(*step.until) + " within " + Seconds(step.within) + " s" +
                                  TargetsSeen(step));
            }
    }
    // The pause comes before the pay check, so a reward that arrives a little late still counts
    // for this step.
    for (float t = 0; t < step.after; t += kDt) {
        Frame();
        if (left()) return settleLeaving();
    }
    checkPays();
    return false;
}

bool Player::PlaySteps(const std::vector<Step>& steps, Outcome& outcome) {
    for (size_t i = 0; i < steps.size(); ++i) {
        // Tested when the step's turn comes, so it sees what the earlier steps did. A skipped step
        // keeps its index, and the numbers in failure texts match the script.
        if (steps[i].when && !Holds(*steps[i].when)) continue;
        const auto action = steps[i].action;
        // The picture shows the screen before the step acts. A block takes none because its inner
        // steps take their own, and the two ending actions do not touch the screen.
        if (action != Step::Action::Finish && action != Step::Action::Restart && action != Step::Action::Block) Shoot(m_Shots);
        if (PlayStep(steps[i], i, outcome)) return true;
    }
    return false;
}

// Start, middle and end of the visit; a failed one's end is where it stuck.
void Player::SaveShots(VisitRecord& record) {
    if (m_Shots.empty() || m_Options.shotDir.empty()) return;
    // The middle: the shot nearest to half the visit's time, of either kind.
    std::vector<Shot>* all[] = {&m_Shots, &m_TimedShots};
    // On a tie the earlier candidate stays, because only a strictly nearer one replaces it. A
    // visit with a single picture uses it for all three names.
    const Shot* middle = &m_Shots.front();
    for (auto* list : all)
        for (const Shot& s : *list)
            if (std::abs(s.at - record.seconds / 2) < std::abs(middle->at - record.seconds / 2)) middle = &s;
    const std::pair<const char*, const Shot*> picks[] = {
        {"start", &m_Shots.front()}, {"middle", middle}, {"end", &m_Shots.back()}};
    char prefix[16];
    // The visit is already in the list when this runs, so numbering begins with 001, as in
    // "001-Map-start.png".
    std::snprintf(prefix, sizeof prefix, "%03zu-", m_Result.visits.size());
    for (auto& [name, shot] : picks) {
        const std::string file = prefix + record.scene + "-" + name + ".png";
        std::ofstream out(m_Options.shotDir / file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(shot->png.data()), static_cast<std::streamsize>(shot->png.size()));
        record.shots.push_back(file);
    }
    // The picks point into these lists, so they can be emptied only after the files are written.
    m_Shots.clear();
    m_TimedShots.clear();
}

Player::Outcome Player::PlayVisit(const SceneScript& script, VisitRecord& record) {
    m_Shots.clear();
    m_TimedShots.clear();
    Outcome outcome = Outcome::Left;
    // Visits are counted from 1 in the record and from 0 in the script.
    const auto& steps = script.Visit(record.visit - 1);
    m_Clock->Freeze(script.stillClock);
    bool ended = false;
    // At 60 frames a second the 1.5 s are about 90 frames. They count towards the visit's time and
    // its budget.
    for (float t = 0; t < kEntrySettle && !ended; t += kDt) {
        Frame();
        if (!SceneLoaderBase::IsLoadingLevel() && Active() == m_VisitScene) continue;
        // A scene that leads on by itself at once: its script only waits for where it goes.
        WaitSettled(m_VisitScene);
        // Only the first step that applies is looked at. It must be a pure wait whose condition
        // holds in the new scene; anything else means that the game left before the script could
        // act.
        const auto first = std::find_if(steps.begin(), steps.end(), [&](const Step& s) { return !s.when || Holds(*s.when); });
        if (first == steps.end() || first->action != Step::Action::None || !Holds(*first->until))
            throw Failure(m_VisitScene + " went on to " + Active() + " before its script began");
        ended = true;
    }
    // Taken once the entry has faded. It is also the picture from which Frame starts timing its
    // own.
    if (!ended) Shoot(m_Shots);
    if (!ended && !PlaySteps(steps, outcome)) {
        // The script is done; the scene still has to lead on.
        while (!SceneLoaderBase::IsLoadingLevel() && Active() == m_VisitScene) Frame();
        WaitSettled(m_VisitScene);
    }
    // Reached only without a failure, so a record that lacks this flag belongs to a visit that got
    // stuck.
    record.reachedEnd = true;
    SaveShots(record);
    return outcome;
}

std::string Player::Wallet() const {
    return std::to_string(DataManager::Coins()) + " coins, " + std::to_string(DataManager::Tickets()) + " tickets";
}

// Returns the result for success and failure alike, and the caller reads ok and the failure text.
// Failures and standard exceptions from the play loop are caught here.
PlayResult Player::Run() {
    m_Result = {};
    std::string error;
    if (!m_Book.LoadFolder(m_Options.scriptFolder, error)) {
        m_Result.failure = error;
        return m_Result;
    }
    std::error_code ec;
    // Every run begins with an empty save. The error_code forms do not throw, which matters
    // because the try block has not begun yet.
    std::filesystem::remove_all(m_Options.saveDir, ec);
    std::filesystem::create_directories(m_Options.saveDir, ec);
    if (!m_Options.shotDir.empty()) std::filesystem::create_directories(m_Options.shotDir, ec);
    m_Clock = std::make_shared<engine::FakeClock>();
    // The sink is added once and stays for later runs; the destructor removes it.
    if (!m_Sink) m_Sink = engine::Log::AddSink([this](const engine::LogEntry& e) { OnLog(e); });
    try {
        StartRuntime();
        for (bool more = true; more;) {
            WaitSettled("the start");
            m_VisitScene = Active();
            const SceneScript* script = m_Book.Find(m_VisitScene);
            if (!script) throw Failure(m_VisitScene + " has no script in " + m_Options.scriptFolder);
            // The reference below stays valid through this pass, because the next element is added
            // only after m_Recording has been cleared.
            m_Result.visits.emplace_back();
            VisitRecord& record = m_Result.visits.back();
            record.scene = m_VisitScene;
            // The map starts a new scene at 0, so its first visit is number 1.
            record.visit = ++m_Visits[m_VisitScene];
            record.afterRestart = m_Result.restarted;
            record.coinsIn = DataManager::Coins();
            record.ticketsIn = DataManager::Tickets();
            m_Budget = script->budget;
            m_Recording = &record;
            Outcome outcome;
            try {
                outcome = PlayVisit(*script, record);
            } catch (const Failure& f) {
                record.failure = f.what();
                record.coinsOut = DataManager::Coins();
                record.ticketsOut = DataManager::Tickets();
                Shoot(m_Shots);
                SaveShots(record);
                m_Recording = nullptr;
                throw;
            }
            // Frames between visits, including those of a restart, then count for the run but for
            // no visit and no budget.
            m_Recording = nullptr;
            m_Result.played.insert(record.scene);
            record.coinsOut = DataManager::Coins();
            record.ticketsOut = DataManager::Tickets();
            if (m_Options.progress)
                m_Options.progress(record.scene + (record.visit > 1 ? " #" + std::to_string(record.visit) : "") + "  " +
                                   Seconds(record.seconds) + " s  " + std::to_string(record.frames) + " frames  " +
                                   std::to_string(record.coinsOut) + " coins");
            if (outcome == Outcome::Finish) more = false;
            if (outcome == Outcome::Restart) {
                // One restart is allowed in a run, which also keeps a script that always asks for
                // one from looping forever.
                if (m_Result.restarted) throw Failure(record.scene + ": a second restart");
                // Read before the runtime is stopped. After the restart the wallet comes from the
                // save, and any difference means that something was not stored.
                m_Result.coinsBeforeRestart = DataManager::Coins();
                m_Result.ticketsBeforeRestart = DataManager::Tickets();
                StopRuntime();
                m_Result.restarted = true;
                StartRuntime();
                Frame();
                m_Result.coinsAfterRestart = DataManager::Coins();
                m_Result.ticketsAfterRestart = DataManager::Tickets();
                if (m_Options.progress) m_Options.progress("restarted from the save: " + Wallet());
                if (m_Result.coinsAfterRestart != m_Result.coinsBeforeRestart ||
                    m_Result.ticketsAfterRestart != m_Result.ticketsBeforeRestart)
                    throw Failure("the restart read " + Wallet() + " from the save, not " +
                                  std::to_string(m_Result.coinsBeforeRestart) + " coins, " +
                                  std::to_string(m_Result.ticketsBeforeRestart) + " tickets");
            }
        }
        m_Result.coins = DataManager::Coins();
        m_Result.tickets = DataManager::Tickets();
        // A member counts as rested only if a state was stored and it is the default one. Without
        // the key test, a member who was never touched could pass as well.
        for (size_t m = 0; m < std::size(kMembers); ++m)
            m_Result.rested[kMembers[m]] =
                engine::Store().HasKey(kMembers[m]) &&
                DataManager::GetCharacterState(static_cast<Enums::Characters>(m)) == Enums::CharacterMission::Default;
        m_Result.ok = true;
    } catch (const Failure& f) {
        m_Result.failure = f.what();
        m_Result.failedScene = m_VisitScene;
    } catch (const std::exception& e) {
        m_Result.failure = m_VisitScene + ": " + e.what();
        m_Result.failedScene = m_VisitScene;
    }
    m_Recording = nullptr;
    // The runtime is empty if its construction threw, and then there is no wallet to read. After a
    // failure this is where the final balances come from.
    if (m_Runtime) {
        m_Result.coins = DataManager::Coins();
        m_Result.tickets = DataManager::Tickets();
    }
    // Lists the scripted scenes that no visit finished, whether the run succeeded or not. A scene
    // where the run failed is among them unless an earlier visit to it went through.
    for (const std::string& scene : m_Book.Scenes())
        if (!m_Result.played.count(scene)) m_Result.unplayed.push_back(scene);
    StopRuntime();
    return m_Result;
}

}  // namespace playthrough
