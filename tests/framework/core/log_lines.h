/*
 * Hooks a sink into the engine log for the lifetime of an object and copies the entries into a
 * vector, to be read whole or filtered by type. The default sink is switched off meanwhile.
 */
#pragma once
// Collects log lines for one test (until the shared runtime fixture covers a test).
#include <string>
#include <vector>

#include "engine/base/log.h"

namespace zelltest {

class LogLines {
public:
    LogLines() {
        engine::Log::SetDefaultSinkEnabled(false);
        // The sink keeps a pointer to this object, so the object must stay in place until the
        // destructor removes the sink.
        m_Id = engine::Log::AddSink([this](const engine::LogEntry& e) { m_Lines.push_back(e); });
    }
    ~LogLines() {
        engine::Log::RemoveSink(m_Id);
        engine::Log::SetDefaultSinkEnabled(true);
    }
    const std::vector<engine::LogEntry>& Lines() const { return m_Lines; }
    std::vector<std::string> Messages(engine::LogType type) const {
        std::vector<std::string> out;
        for (auto& e : m_Lines)
            if (e.type == type) out.push_back(e.message);
        return out;
    }
    void Clear() { m_Lines.clear(); }

private:
    engine::SinkId m_Id;
    std::vector<engine::LogEntry> m_Lines;
};

}  // namespace zelltest
