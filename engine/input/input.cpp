/*
 * Turns a queue of raw platform events into the input state that game code reads for one frame.
 * Producers append to a mutex-guarded queue; ApplyFrame drains it up to an end mark, updates the
 * held, pressed and released state, lets touch 0 and the left button stand in for each other, and
 * then builds the visible touches and the primary pointer. The getters only read that result, so
 * they change once per ApplyFrame call. The lock covers the queue alone: the frame state has none,
 * so ApplyFrame, Reset and the getters must not run concurrently.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <deque>
#include <vector>
#include <mutex>

#include "engine/base/exceptions.h"
#include "engine/base/static_reset.h"

namespace engine {
namespace {

// One shape for every kind of event; fields a kind does not use keep their defaults.
struct RawEvent {
    enum class Kind { MouseMove, MouseButton, Touch, Key, Text, EndFrame };
    explicit RawEvent(Kind k) : kind(k) {}
    Kind kind;
    int code = 0;  // button, finger id or key
    bool down = false;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position;
    std::string text;
};

// Holds both lasting state (held buttons and keys, positions, live touches) and one-frame state
// (down, up, typed, visible, pointer). ApplyFrame must clear or rebuild the second group on every
// call, otherwise a press would be reported again in the next frame.
struct State {
    bool mouseHeld[3] = {};
    bool mouseDown[3] = {};
    bool mouseUp[3] = {};
    Vector2 mousePosition;
    Vector2 lastMousePosition;
    bool hasMousePosition = false;
    // Touch 0 held by the mouse button, or the mouse button held by touch 0.
    bool emulatedTouch = false;
    Vector2 emulatedLast;
    // Set while button 0 is held on behalf of touch 0. It tells the end of that touch to release
    // the button, and keeps the button from being turned back into a touch.
    bool mouseFromTouch = false;

    // At most one entry per finger id, since a repeated Began overwrites the existing entry.
    // Finished touches stay for the frame they end in and are removed by the next ApplyFrame.
    std::vector<Touch> touches;  // real touches in the order they began
    std::vector<Touch> visible;  // what GetTouch reports this frame
    std::vector<int> keysHeld, keysDown, keysUp;
    std::string typed;
    bool touchFromMouse = true;
    Input::Pointer pointer;
};

// Function-local statics are built on first use, so code that runs during static initialization
// can already reach the state, the mutex and the queue.
State& S() {
    static State s;
    return s;
}

std::mutex& QueueMutex() {
    static std::mutex m;
    return m;
}

std::deque<RawEvent>& Queue() {
    static std::deque<RawEvent> q;
    return q;
}

void Push(RawEvent e) {
    std::lock_guard<std::mutex> lock(QueueMutex());
    Queue().push_back(std::move(e));
}

bool Has(const std::vector<int>& v, int k) {
    return std::find(v.begin(), v.end(), k) != v.end();
}

void Erase(std::vector<int>& v, int k) {
    v.erase(std::remove(v.begin(), v.end(), k), v.end());
}

bool Finished(TouchPhase p) {
    return p == TouchPhase::Ended || p == TouchPhase::Canceled;
}

Touch* FindTouch(int id) {
    for (auto& t : S().touches)
        if (t.fingerId == id) return &t;
    return nullptr;
}

// Applies one drained event to the state. EndFrame marks never arrive here because ApplyFrame
// consumes them while draining.
void ApplyEvent(const RawEvent& e) {
    State& s = S();
    switch (e.kind) {
        case RawEvent::Kind::MouseMove:
            s.mousePosition = e.position;
            s.hasMousePosition = true;
            break;
        case RawEvent::Kind::MouseButton: {
            // Other buttons are dropped whole, including their position; this also keeps the index
            // inside the three-element arrays.
            if (e.code < 0 || e.code > 2) break;
            s.mousePosition = e.position;
            s.hasMousePosition = true;
            // Only a real change of the held state counts: a second press without a release sets
            // no new down flag, and a release without a press sets no up flag.
            if (e.down && !s.mouseHeld[e.code]) {
                s.mouseHeld[e.code] = true;
                s.mouseDown[e.code] = true;
            } else if (!e.down && s.mouseHeld[e.code]) {
                s.mouseHeld[e.code] = false;
                s.mouseUp[e.code] = true;
            }
            break;
        }
        case RawEvent::Kind::Touch: {
            Touch* t = FindTouch(e.code);
            if (e.phase == TouchPhase::Began || !t) {
                if (e.phase != TouchPhase::Began) break;  // a move or end of an unknown finger
                // A Began for a finger already tracked restarts its touch in place, keeping its
                // position in the order and its id unique.
                if (t) {
                    *t = Touch{e.code, e.position, {}, TouchPhase::Began, 1};
                } else {
                    s.touches.push_back(Touch{e.code, e.position, {}, TouchPhase::Began, 1});
                }
                break;
            }
            // Once ended or canceled, a touch ignores further moves, so its final phase survives
            // until it has been reported.
            if (Finished(t->phase)) break;
            // The delta adds up over all moves of the frame and has to be computed before position
            // is overwritten. From x = 10, moves to 13 and 18 give 3 + 5 = 8.
            t->deltaPosition = t->deltaPosition + (e.position - t->position);
            t->position = e.position;
            if (e.phase == TouchPhase::Moved) {
                // A touch that has just begun keeps Began, so a move cannot hide its first frame.
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            } else if (Finished(e.phase)) {
                t->phase = e.phase;
            }
            break;
        }
        case RawEvent::Kind::Key:
            // Repeated down events for a held key are ignored, so keysDown records only the first
            // press. Unlike pointer events, a key's press and release may land in the same frame:
            // the key is then in both keysDown and keysUp but no longer in keysHeld.
            if (e.down && !Has(s.keysHeld, e.code)) {
                s.keysHeld.push_back(e.code);
                s.keysDown.push_back(e.code);
            } else if (!e.down && Has(s.keysHeld, e.code)) {
                Erase(s.keysHeld, e.code);
                s.keysUp.push_back(e.code);
            }
            break;
        case RawEvent::Kind::Text:
            s.typed += e.text;
            break;
        case RawEvent::Kind::EndFrame:
            break;
    }
}

ENGINE_STATIC_RESET([] { Input::Reset(); });

}  // namespace

int Input::TouchCount() {
    return static_cast<int>(S().visible.size());
}

// Indexes the visible list, which may hold the touch emulated from the mouse; index is a position
// in that list and not a finger id.
Touch Input::GetTouch(int index) {
    auto& v = S().visible;
    if (index < 0 || index >= static_cast<int>(v.size()))
        throw ArgumentOutOfRangeException("GetTouch: index " + std::to_string(index) + " is out of range");
    return v[static_cast<size_t>(index)];
}

bool Input::GetMouseButton(int b) {
    // The range test comes first, so an unknown button reads as false instead of indexing past the
    // array.
    return b >= 0 && b < 3 && S().mouseHeld[b];
}
bool Input::GetMouseButtonDown(int b) {
    return b >= 0 && b < 3 && S().mouseDown[b];
}
bool Input::GetMouseButtonUp(int b) {
    return b >= 0 && b < 3 && S().mouseUp[b];
}
Vector3 Input::MousePosition() {
    return Vector3(S().mousePosition);
}
bool Input::GetKey(KeyCode k) {
    return Has(S().keysHeld, static_cast<int>(k));
}
bool Input::GetKeyDown(KeyCode k) {
    return Has(S().keysDown, static_cast<int>(k));
}
bool Input::GetKeyUp(KeyCode k) {
    return Has(S().keysUp, static_cast<int>(k));
}
// Mouse buttons count too, and so does a press of touch 0 that drives button 0.
bool Input::AnyKeyDown() {
    const State& s = S();
    return !s.keysDown.empty() || s.mouseDown[0] || s.mouseDown[1] || s.mouseDown[2];
}
// Returns a reference to the live buffer, whose text is replaced by the next ApplyFrame; copy it
// to keep it longer.
const std::string& Input::InputString() {
    return S().typed;
}
bool Input::TouchFromMouse() {
    return S().touchFromMouse;
}
// Takes effect at the next ApplyFrame, since the visible list of the current frame is already
// built.
void Input::SetTouchFromMouse(bool enabled) {
    S().touchFromMouse = enabled;
}
const Input::Pointer& Input::PrimaryPointer() {
    return S().pointer;
}

// The order matters: expire last frame's one-shot state, drain the queue, apply the events, mirror
// touch to mouse, mirror mouse to touch, and derive the pointer from the outcome.
void Input::ApplyFrame() {
    State& s = S();
    for (int b = 0; b < 3; ++b) s.mouseDown[b] = s.mouseUp[b] = false;
    s.keysDown.clear();
    s.keysUp.clear();
    s.typed.clear();
    // Saved before any event is applied, so the hover delta below spans the whole frame.
    s.lastMousePosition = s.mousePosition;
    s.touches.erase(
        std::remove_if(s.touches.begin(), s.touches.end(), [](const Touch& t) { return Finished(t.phase); }),
        s.touches.end());
    // Surviving touches start the frame as unmoved; only events of this frame can change that.
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    if (s.emulatedTouch && !s.mouseHeld[0]) s.emulatedTouch = false;

    // Reused so a steady frame allocates nothing (an empty deque allocates in libstdc++).
    static std::vector<RawEvent> batch;
    batch.clear();
    {
        // The lock is held only while events are moved out, so producers do not wait while they
        // are applied.
        std::lock_guard<std::mutex> lock(QueueMutex());
        auto& q = Queue();
        // Each press and release is seen where it happened: once the batch holds one, the
        // pointer's later events (a quick click's release, a move after the press) wait for
        // the next frame. Their frame's end mark is dropped, so they join the next frame's
        // events instead of holding every later frame back by one.
        bool mouseChanged = false;
        static std::vector<int> changedFingers;
        changedFingers.clear();
        auto waits = [&](const RawEvent& f) {
            switch (f.kind) {
                case RawEvent::Kind::MouseMove:
                case RawEvent::Kind::MouseButton:
                    return mouseChanged;
                case RawEvent::Kind::Touch:
                    return std::find(changedFingers.begin(), changedFingers.end(), f.code) != changedFingers.end();
                default:
                    return false;
            }
        };
        bool deferred = false;
        // Example: press, key, release, end, move, end. The first call takes the press and the
        // key, stops at the release and drops the first end; the second takes the release, stops
        // at the move and drops the other end; the third takes the move. Stopping at the first
        // waiting event, whatever follows it, preserves the overall order.
        while (!q.empty()) {
            const RawEvent& f = q.front();
            if (waits(f)) {
                deferred = true;
                break;
            }
            // f refers into the queue, so these checks must come before the event is moved out and
            // popped. Buttons that ApplyEvent ignores do not hold back the pointer.
            if (f.kind == RawEvent::Kind::MouseButton && f.code >= 0 && f.code <= 2) mouseChanged = true;
            if (f.kind == RawEvent::Kind::Touch && f.phase != TouchPhase::Moved && f.phase != TouchPhase::Stationary)
                changedFingers.push_back(f.code);
            RawEvent e = std::move(q.front());
            q.pop_front();
            // The mark is already popped, so the next call starts with the following frame's
            // events. Without a mark the loop drains the whole queue.
            if (e.kind == RawEvent::Kind::EndFrame) break;
            batch.push_back(std::move(e));
        }
        if (deferred) {
            auto mark = std::find_if(q.begin(), q.end(), [](const RawEvent& e) { return e.kind == RawEvent::Kind::EndFrame; });
            if (mark != q.end()) q.erase(mark);
        }
    }
    for (auto& e : batch) ApplyEvent(e);
    batch.clear();

    // Touch 0 drives mouse button 0 and the mouse position.
    const Touch* first = nullptr;
    for (auto& t : s.touches)
        if (t.fingerId == 0) first = &t;
    // Runs after the events so that it sees the touch's final phase and position. A button already
    // held by the mouse is not taken over, and the end of the touch then leaves it alone.
    if (first) {
        s.mousePosition = first->position;
        s.hasMousePosition = true;
        if (first->phase == TouchPhase::Began && !s.mouseHeld[0]) {
            s.mouseHeld[0] = s.mouseDown[0] = true;
            s.mouseFromTouch = true;
        } else if (Finished(first->phase) && s.mouseFromTouch) {
            s.mouseHeld[0] = false;
            s.mouseUp[0] = true;
            s.mouseFromTouch = false;
        }
    } else if (s.mouseFromTouch) {
        s.mouseHeld[0] = false;
        s.mouseFromTouch = false;
    }

    s.visible.clear();
    // The left button drives touch 0 unless a real finger is down.
    if (s.touchFromMouse && !s.mouseFromTouch && s.touches.empty()) {
        // A press frame reports no delta, so the jump from the last hover position does not look
        // like a drag.
        Touch t;
        t.fingerId = 0;
        t.position = s.mousePosition;
        if (s.mouseDown[0]) {
            t.phase = s.mouseUp[0] ? TouchPhase::Ended : TouchPhase::Began;
            s.visible.push_back(t);
            s.emulatedTouch = !s.mouseUp[0];
        } else if (s.mouseHeld[0] || s.mouseUp[0]) {
            t.deltaPosition = s.mousePosition - s.emulatedLast;
            t.phase = s.mouseUp[0]
                          ? TouchPhase::Ended
                          : (t.deltaPosition.SqrMagnitude() > 0 ? TouchPhase::Moved : TouchPhase::Stationary);
            s.visible.push_back(t);
            s.emulatedTouch = !s.mouseUp[0];
        }
        // Updated even with no button held, so a drag's first delta starts from the position of
        // the frame before it.
        s.emulatedLast = s.mousePosition;
    }
    // Real and emulated touches never mix, as the emulated one is added only when this list is
    // empty.
    for (auto& t : s.touches) s.visible.push_back(t);

    Pointer p;
    if (!s.visible.empty()) {
        // The first visible touch is the pointer, whatever its finger id. When that finger lifts,
        // the next one in the order takes over in the following frame.
        const Touch& t = s.visible.front();
        p.present = true;
        p.position = t.position;
        p.delta = t.deltaPosition;
        p.down = t.phase == TouchPhase::Began;
        p.up = Finished(t.phase);
        p.held = !p.up;
        p.fromTouch = !s.touches.empty();
    } else {
        // With no touch visible, the mouse supplies the pointer, which lets it hover with no
        // button held.
        p.present = s.hasMousePosition;
        p.position = s.mousePosition;
        p.delta = s.mousePosition - s.lastMousePosition;
        p.down = s.mouseDown[0];
        p.up = s.mouseUp[0];
        p.held = s.mouseHeld[0];
        if (p.down && p.up) p.held = false;
    }
    s.pointer = p;
}

// Also restores the default of emulating touches from the mouse, and discards events still queued.
void Input::Reset() {
    S() = State{};
    PlatformInput::Clear();
}

void PlatformInput::MouseMove(Vector2 position) {
    RawEvent e{RawEvent::Kind::MouseMove};
    e.position = position;
    Push(std::move(e));
}

void PlatformInput::MouseButton(int button, bool down, Vector2 position) {
    RawEvent e{RawEvent::Kind::MouseButton};
    e.code = button;
    e.down = down;
    e.position = position;
    Push(std::move(e));
}

void PlatformInput::TouchEvent(int fingerId, TouchPhase phase, Vector2 position) {
    RawEvent e{RawEvent::Kind::Touch};
    e.code = fingerId;
    e.phase = phase;
    e.position = position;
    Push(std::move(e));
}

void PlatformInput::Key(KeyCode key, bool down) {
    RawEvent e{RawEvent::Kind::Key};
    e.code = static_cast<int>(key);
    e.down = down;
    Push(std::move(e));
}

void PlatformInput::Text(const std::string& utf8) {
    RawEvent e{RawEvent::Kind::Text};
    e.text = utf8;
    Push(std::move(e));
}

void PlatformInput::EndFrame() {
    Push(RawEvent{RawEvent::Kind::EndFrame});
}

// A lone end mark counts as pending as well.
bool PlatformInput::Pending() {
    std::lock_guard<std::mutex> lock(QueueMutex());
    return !Queue().empty();
}

void PlatformInput::Clear() {
    std::lock_guard<std::mutex> lock(QueueMutex());
    Queue().clear();
}

}  // namespace engine
