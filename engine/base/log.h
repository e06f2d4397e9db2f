#pragma once
// Engine log: levels, a sink list and main-thread delivery. Lines are kept
// byte-exact (UTF-8, tags, Cyrillic text pass through unchanged).
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <thread>

namespace engine {

enum class LogType { Log, Warning, Error, Assert, Exception };

struct LogEntry {
    LogType type = LogType::Log;
    std::string message;
    std::string stackTrace;
    std::thread::id thread;
    int frame = 0;
};

using SinkId = int;

class Log {
public:
    static void Info(const std::string& text);
    static void Warning(const std::string& text);
    static void Error(const std::string& text);
    static void Assert(const std::string& text);
    // "<TypeName>: <message>" (with inner exceptions) and the stack trace.
    static void Exception(const std::exception& e);
    static void Write(LogType type, const std::string& text, const std::string& stackTrace = {});

    // Sinks run synchronously on the logging thread, one line at a time.
    static SinkId AddSink(std::function<void(const LogEntry&)> sink);
    static void RemoveSink(SinkId id);

    // Handlers see every line on the main thread: main-thread lines at once,
    // lines of other threads at the next frame start (DeliverPending).
    static SinkId AddMainThreadHandler(std::function<void(const LogEntry&)> handler);
    static void RemoveMainThreadHandler(SinkId id);
    static void DeliverPending();

    // The default sink writes "[I] message" etc. to stderr.
    static void SetDefaultSinkEnabled(bool enabled);
    // Called on the main thread only; other threads' lines carry the frame of the last frame start.
    static void SetFrameSource(std::function<int()> frame);
    // Clears handlers added at run time (sinks stay); called between runs.
    static void ResetMainThreadHandlers();
};

}  // namespace engine
