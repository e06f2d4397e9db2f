#pragma once
// A headless runtime with the fixture scenes and resources, and the warnings it logs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"

namespace datatest {

class DataTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Sink = engine::Log::AddSink([this](const engine::LogEntry& e) {
            if (e.type != engine::LogType::Log) m_Lines.push_back(e.message);
        });
        engine::RuntimeOptions options;
        options.buildList = std::vector<std::string>{"Loader"};
        m_Runtime = std::make_unique<engine::Runtime>(options);
        engine::SceneManager::SetScenesFolder(TIBBY_TEST_FIXTURES "/scenes");
        engine::Resources::SetRoot(TIBBY_TEST_FIXTURES "/resources");
    }
    void TearDown() override {
        m_Runtime.reset();
        engine::Log::RemoveSink(m_Sink);
    }
    bool Logged(const std::string& part) const {
        for (const auto& l : m_Lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::string AllLines() const {
        std::string s;
        for (const auto& l : m_Lines) s += l + "\n";
        return s;
    }

    std::unique_ptr<engine::Runtime> m_Runtime;
    std::vector<std::string> m_Lines;
    engine::SinkId m_Sink = 0;
};

}  // namespace datatest
