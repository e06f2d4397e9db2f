#pragma once
// The framework runtime fixture with the settings, device language and
// platform of a localization test, and a way to change them between checks.
#include <ostream>
#include <string>

#include "engine/platform/app.h"
#include "engine/resources/resources.h"
#include "framework/core/zell_settings.h"
#include "framework/localization/languages.h"
#include "tests/framework/core/runtime_fixture.h"

namespace Languages {
// Names in test messages instead of bytes.
inline void PrintTo(Language language, std::ostream* os) {
    *os << Name(language);
}
}  // namespace Languages

namespace zelltest {

class LocalizationTest : public RuntimeTest {
protected:
    void Configure(engine::RuntimeOptions& options) override {
        RuntimeTest::Configure(options);
        options.systemLanguage = engine::SystemLanguage::English;
    }

    // Rewrites the settings resource and reloads the record (with a fresh resource cache).
    void Settings(const std::string& json) {
        WriteSettings(json);
        engine::Resources::Reset();
        Zell::ZellSettings::Init();
    }

    // The device the run reports from here on.
    void SetDevice(engine::SystemLanguage language,
                   engine::RuntimePlatform platform = engine::RuntimePlatform::LinuxDesktop) {
        engine::AppConfig config = engine::App::Config();
        config.systemLanguage = language;
        config.platform = platform;
        engine::App::Configure(config);
    }
};

}  // namespace zelltest
