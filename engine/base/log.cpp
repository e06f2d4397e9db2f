/*
 * Sends each log line to stderr, to the sinks and to the main-thread handlers. Write does the
 * console output and the sinks under one lock on the logging thread; handlers then run at once if
 * that is the main thread, otherwise the entry is queued until DeliverPending passes it on. The
 * sink and handler lists, the frame source and the id counter share that lock, while the queue has
 * its own. Only the console form is stripped of tags; sinks and handlers get the message as
 * written.
 */
#include "engine/base/log.h"
#include "engine/base/log_console.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/base/main_thread.h"

namespace engine {
namespace {

struct Registered {
    SinkId id;
    std::function<void(const LogEntry&)> fn;
};

struct LogState {
    // Recursive, because sinks and the frame source run with it held and may log themselves on the
    // same thread.
    std::recursive_mutex lock;
    std::vector<Registered> sinks;
    std::vector<Registered> handlers;
    std::vector<LogEntry> pending;  // lines of other threads awaiting the main thread
    std::mutex pendingLock;
    // Sinks and handlers draw from the same counter, so an id is unique across both lists.
    SinkId nextId = 1;
    std::atomic<bool> defaultSink{true};
    std::function<int()> frame;  // read on the main thread only: the frame counter is not atomic
    std::atomic<int> mainFrame{0};  // the last frame the main thread read, for other threads' lines
};

LogState& State() {
    static LogState state;
    return state;
}

const char* Prefix(LogType type) {
    switch (type) {
        case LogType::Log: return "[I] ";
        case LogType::Warning: return "[W] ";
        case LogType::Error: return "[E] ";
        case LogType::Assert: return "[A] ";
        case LogType::Exception: return "[X] ";
    }
    return "[?] ";
}

bool IsRichTextTag(std::string_view name) {
    for (std::string_view tag : {"b", "i", "u", "s", "color", "size", "material", "quad"})
        if (name == tag) return true;
    return false;
}

// Drops the markup the interface's texts understand; any other '<' stays.
std::string StripRichText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            // Matches an optional '/', a run of lowercase letters and, on an opening tag, '=' with
            // a value. "<color=red>Hi</color> <3" comes out as "Hi <3": when the match fails, only
            // the '<' is copied and scanning resumes right after it.
            size_t j = i + 1;
            if (j < text.size() && text[j] == '/') ++j;
            const size_t nameStart = j;
            while (j < text.size() && text[j] >= 'a' && text[j] <= 'z') ++j;
            const std::string_view name = text.substr(nameStart, j - nameStart);
            const bool closing = nameStart > i + 1;
            // The value also ends at '<' or a line break, so a tag left open stays as text and
            // does not swallow what follows.
            if (j < text.size() && text[j] == '=' && !closing)
                while (j < text.size() && text[j] != '>' && text[j] != '<' && text[j] != '\n') ++j;
            if (j < text.size() && text[j] == '>' && IsRichTextTag(name)) {
                i = j + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

void RunHandlers(const LogEntry& entry) {
    auto& s = State();
    std::vector<Registered> snapshot;
    {
        std::lock_guard guard(s.lock);
        // Handlers run from a copy, so they may add or remove handlers without disturbing this
        // loop; one removed meanwhile still gets this entry.
        snapshot = s.handlers;
    }
    for (auto& h : snapshot) {
        try {
            h.fn(entry);
        } catch (...) {
            // A failing log handler must never take logging down with it.
        }
    }
}

}  // namespace

void Log::Write(LogType type, const std::string& text, const std::string& stackTrace) {
    auto& s = State();
    LogEntry entry{type, text, stackTrace, std::this_thread::get_id(), 0};
    const bool onMain = MainThread::IsCurrent();
    {
        // Held while the sinks run, which gives stderr and the sinks the same order of lines from
        // different threads.
        std::lock_guard guard(s.lock);
        if (!onMain)
            entry.frame = s.mainFrame.load();
        else if (s.frame)
            s.mainFrame.store(entry.frame = s.frame());
        if (s.defaultSink.load()) {
            const std::string line = ConsoleText(type, text, stackTrace);
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
        for (auto& sink : s.sinks) sink.fn(entry);
    }
    // Handlers run after the lock is released, so other threads can keep logging while they work.
    if (onMain) {
        RunHandlers(entry);
    } else {
        std::lock_guard guard(s.pendingLock);
        s.pending.push_back(std::move(entry));
    }
}

void Log::Info(const std::string& text) { Write(LogType::Log, text); }
void Log::Warning(const std::string& text) { Write(LogType::Warning, text); }
void Log::Error(const std::string& text) { Write(LogType::Error, text); }
void Log::Assert(const std::string& text) { Write(LogType::Assert, text); }

void Log::Exception(const std::exception& e) {
    std::string trace;
    if (auto* ex = dynamic_cast<const engine::Exception*>(&e)) trace = ex->StackTrace();
    Write(LogType::Exception, ExceptionText(e), trace);
}

SinkId Log::AddSink(std::function<void(const LogEntry&)> sink) {
    auto& s = State();
    std::lock_guard guard(s.lock);
    SinkId id = s.nextId++;
    s.sinks.push_back({id, std::move(sink)});
    return id;
}

void Log::RemoveSink(SinkId id) {
    auto& s = State();
    std::lock_guard guard(s.lock);
    std::erase_if(s.sinks, [id](const Registered& r) { return r.id == id; });
}

SinkId Log::AddMainThreadHandler(std::function<void(const LogEntry&)> handler) {
    auto& s = State();
    std::lock_guard guard(s.lock);
    SinkId id = s.nextId++;
    s.handlers.push_back({id, std::move(handler)});
    return id;
}

void Log::RemoveMainThreadHandler(SinkId id) {
    auto& s = State();
    std::lock_guard guard(s.lock);
    std::erase_if(s.handlers, [id](const Registered& r) { return r.id == id; });
}

void Log::DeliverPending() {
    auto& s = State();
    {
        // Refreshed even when nothing is pending, so lines that other threads write from now on
        // carry this frame; without a frame source it is 0.
        std::lock_guard guard(s.lock);
        s.mainFrame.store(s.frame ? s.frame() : 0);
    }
    std::vector<LogEntry> lines;
    {
        std::lock_guard guard(s.pendingLock);
        // Swapping the queue out lets other threads keep adding while handlers run; what they add
        // waits for the next call.
        lines.swap(s.pending);
    }
    for (auto& entry : lines) RunHandlers(entry);
}

std::string ConsoleText(LogType type, const std::string& text, const std::string& stackTrace) {
    // The trace is appended after stripping, so template arguments in its names are not mistaken
    // for tags.
    std::string body = StripRichText(text);
    if (!stackTrace.empty()) body += "\n" + stackTrace;
    const std::string prefix = Prefix(type);
    const std::string indent(prefix.size(), ' ');
    std::vector<std::string_view> lines;
    std::string_view rest = body;
    while (true) {
        // On the last line end is npos, so substr takes the rest and the loop stops; even an empty
        // body yields one line.
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    // With type Log, "a\n\nb" becomes "[I] a" and then "b" behind four spaces: the blank line is
    // dropped and the indent is as wide as the prefix.
    std::string out = prefix;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            if (lines[i].empty()) continue;
            out += indent;
        }
        out += lines[i];
        out += '\n';
    }
    return out;
}

void Log::SetDefaultSinkEnabled(bool enabled) { State().defaultSink.store(enabled); }

void Log::SetFrameSource(std::function<int()> frame) {
    auto& s = State();
    std::lock_guard guard(s.lock);
    s.frame = std::move(frame);
    // Lines of other threads carry 0 until the main thread reads the new source, instead of a
    // number from the old one.
    s.mainFrame.store(0);
}

void Log::ResetMainThreadHandlers() {
    auto& s = State();
    {
        std::lock_guard guard(s.lock);
        s.handlers.clear();
    }
    // Queued lines must go as well, or the next DeliverPending would hand them to handlers
    // registered later.
    std::lock_guard guard(s.pendingLock);
    s.pending.clear();
}

}  // namespace engine
