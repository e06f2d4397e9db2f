#pragma once
// Application services: platform, identity, folders, language, URLs, quit
// and the clipboard. The runtime fills AppConfig from its options.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/events/action.h"
#include "engine/reflect/enum_info.h"

namespace engine {

ENGINE_ENUM(RuntimePlatform, (Android, 0), (IPhone, 1), (WindowsDesktop, 2), (MacDesktop, 3),
            (LinuxDesktop, 4), (WindowsEditor, 5), (MacEditor, 6))

// The engine's numbering; stored and compared as numbers.
ENGINE_ENUM(SystemLanguage, (Afrikaans, 0), (Arabic, 1), (Basque, 2), (Belarusian, 3), (Bulgarian, 4),
            (Catalan, 5), (Chinese, 6), (Czech, 7), (Danish, 8), (Dutch, 9), (English, 10), (Estonian, 11),
            (Faroese, 12), (Finnish, 13), (French, 14), (German, 15), (Greek, 16), (Hebrew, 17),
            (Hungarian, 18), (Icelandic, 19), (Indonesian, 20), (Italian, 21), (Japanese, 22), (Korean, 23),
            (Latvian, 24), (Lithuanian, 25), (Norwegian, 26), (Polish, 27), (Portuguese, 28), (Romanian, 29),
            (Russian, 30), (SerboCroatian, 31), (Slovak, 32), (Slovenian, 33), (Spanish, 34), (Swedish, 35),
            (Thai, 36), (Turkish, 37), (Ukrainian, 38), (Vietnamese, 39), (ChineseSimplified, 40),
            (ChineseTraditional, 41), (Hindi, 42), (Unknown, 43))

std::string PlatformName(RuntimePlatform platform);
std::string SystemLanguageName(SystemLanguage language);
// "ru_RU.UTF-8" -> Russian; "zh_TW" -> ChineseTraditional; "C", "" or unmapped -> Unknown.
SystemLanguage LanguageFromLocale(const std::string& locale);

struct AppConfig {
    RuntimePlatform platform = RuntimePlatform::LinuxDesktop;
    bool developmentBuild = false;
    std::string identifier = "com.example.app";
    std::string version = "1.0";
    // Empty: derived from $LANG.
    std::optional<engine::SystemLanguage> systemLanguage;
    // DataPath(); StreamingAssetsPath() is <dataRoot>/StreamingAssets. Empty: "data".
    std::filesystem::path dataRoot;
    // Empty: $XDG_DATA_HOME/<identifier> (~/.local/share/<identifier>).
    std::filesystem::path persistentDataPath;
    // Empty: $XDG_CACHE_HOME/<identifier> (~/.cache/<identifier>).
    std::filesystem::path temporaryCachePath;
    // Hand opened URLs to xdg-open (the desktop program's --open-urls); off: only recorded.
    bool openUrls = false;
};

class App {
public:
    // Applies the configuration and creates the persistent and cache folders.
    static void Configure(const AppConfig& config);
    static const AppConfig& Config();

    static RuntimePlatform Platform();
    static std::string PlatformName();
    static bool IsMobilePlatform();
    static bool IsEditor() { return false; }
    static bool IsDevelopmentBuild();
    static std::string Identifier();
    static std::string Version();
    static std::string EngineVersion();
    static engine::SystemLanguage SystemLanguage();

    // Paths carry no trailing "/".
    static std::string TemporaryCachePath();
    static std::string PersistentDataPath();
    static std::string StreamingAssetsPath();
    static std::string DataPath();

    static void OpenURL(const std::string& url);
    static const std::vector<std::string>& OpenedUrls();

    // Asks the runtime to quit at the next frame boundary (through the quit handler).
    static void Quit();
    static void SetQuitHandler(std::function<void()> handler);
    static bool QuitRequested();

    // Raised by the runtime during quit, after OnApplicationQuit and before the store is saved.
    static Event<>& Quitting();
    // Invokes Quitting; an escaping exception is logged, not thrown.
    static void RaiseQuitting();

    // In memory unless a backend is set (the window program's desktop clipboard).
    // The backend is used on the main thread only; other threads see the memory
    // copy and their writes reach the backend at the next frame start.
    static void SetClipboardText(const std::string& text);
    static std::string GetClipboardText();
    // `get` answers nullopt when the desktop cannot be read (the memory copy is used).
    // Cleared by the runtime's static reset.
    static void SetClipboardBackend(std::function<void(const std::string&)> set,
                                    std::function<std::optional<std::string>()> get);
};

}  // namespace engine
