/*
 * Collects log entries through a sink registered for the object's lifetime and answers queries on
 * them under one mutex. Finish, called directly or by the destructor, removes the sink and then
 * makes the optional error check.
 */
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

namespace test {

LogCapture::LogCapture() {
    // The sink captures this, so it has to be removed before the object goes away.
    m_Sink = engine::Log::AddSink([this](const engine::LogEntry& e) {
        std::lock_guard lock(m_Mutex);
        m_Entries.push_back(e);
    });
}

LogCapture::~LogCapture() {
    Finish();
}

void LogCapture::Finish() {
    // Makes the destructor harmless after an explicit Finish, so a failure is not reported twice.
    if (m_Finished) return;
    m_Finished = true;
    engine::Log::RemoveSink(m_Sink);
    if (m_ExpectNoErrors) {
        // Count and Dump lock m_Mutex themselves, so Finish must not hold it here.
        int errors = Count(engine::LogType::Error) + Count(engine::LogType::Assert) +
                     Count(engine::LogType::Exception);
        EXPECT_EQ(errors, 0) << "unexpected error lines:\n" << Dump();
    }
}

std::vector<engine::LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(m_Mutex);
    return m_Entries;
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(m_Mutex);
    std::vector<std::string> out;
    for (auto& e : m_Entries) out.push_back(e.message);
    return out;
}

bool LogCapture::Contains(engine::LogType type, const std::string& text) const {
    std::lock_guard lock(m_Mutex);
    for (auto& e : m_Entries)
        if (e.type == type && e.message.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(const std::string& text) const {
    std::lock_guard lock(m_Mutex);
    for (auto& e : m_Entries)
        if (e.message.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(engine::LogType type) const {
    std::lock_guard lock(m_Mutex);
    int n = 0;
    for (auto& e : m_Entries) n += e.type == type;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(m_Mutex);
    m_Entries.clear();
}

std::string LogCapture::Dump() const {
    // Indexed by the numeric value of LogType, so the order must follow that enum and a new type
    // needs a new tag.
    static const char* kTags[] = {"[I] ", "[W] ", "[E] ", "[A] ", "[X] "};
    std::lock_guard lock(m_Mutex);
    std::string out;
    for (auto& e : m_Entries) out += kTags[static_cast<int>(e.type)] + e.message + "\n";
    return out;
}

}  // namespace test
