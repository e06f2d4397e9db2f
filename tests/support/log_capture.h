#pragma once
// Captures every log line of a test (test::EngineTest owns one).
//
//   EXPECT_TRUE(log().Contains(engine::LogType::Error, "is not in the build list"));
//   log().ExpectNoErrors();   // checked when the capture ends
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/log.h"

namespace test {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<engine::LogEntry> Entries() const;
    // Messages in logging order.
    std::vector<std::string> Lines() const;
    // True when a line of that type contains the text.
    bool Contains(engine::LogType type, const std::string& text) const;
    bool Contains(const std::string& text) const;
    int Count(engine::LogType type) const;
    void Clear();
    // Fails the running test at the end of the capture when an error, assert or
    // exception line was logged.
    void ExpectNoErrors(bool expect = true) { m_ExpectNoErrors = expect; }
    // Stops capturing and runs the ExpectNoErrors check now.
    void Finish();
    std::string Dump() const;

private:
    mutable std::mutex m_Mutex;
    std::vector<engine::LogEntry> m_Entries;
    engine::SinkId m_Sink = 0;
    bool m_ExpectNoErrors = false;
    bool m_Finished = false;
};

}  // namespace test
