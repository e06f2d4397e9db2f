/*
 * Reads binary fixtures, decodes base64 text and records log entries for tests that check decoded
 * data or expected messages.
 */
#pragma once
// Helpers of the render tests.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/log.h"

namespace rendertest {

// Throws when the file can't be opened, so a missing fixture isn't mistaken for empty data.
inline std::vector<std::uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(std::string(TIBBY_TEST_FIXTURES) + "/png/" + name, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Expects no characters outside the alphabet before the '=' padding, which ends decoding.
inline std::vector<std::uint8_t> DecodeBase64(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=') break;
        bits = (bits << 6) | static_cast<unsigned>(alphabet.find(c));
        // count is the number of bits not yet written out. For "TQ==" the values 19 and 16 make 12
        // bits, 1232; shifting right by the remaining 4 gives 77, the byte 'M', and the 4 left
        // over are dropped.
        if ((count += 6) >= 8) out.push_back(static_cast<std::uint8_t>(bits >> (count -= 8)));
    }
    return out;
}

// Registered for its whole lifetime. The sink holds this, so copying is deleted: a copy would
// remove the same sink id again.
class LogCapture {
public:
    LogCapture() {
        m_Id = engine::Log::AddSink([this](const engine::LogEntry& e) { m_Entries.push_back(e); });
    }
    ~LogCapture() { engine::Log::RemoveSink(m_Id); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    void Clear() { m_Entries.clear(); }
    int Count(engine::LogType type) const {
        int n = 0;
        for (const auto& e : m_Entries) n += e.type == type;
        return n;
    }
    const std::vector<engine::LogEntry>& Entries() const { return m_Entries; }

private:
    engine::SinkId m_Id;
    std::vector<engine::LogEntry> m_Entries;
};

}  // namespace rendertest
