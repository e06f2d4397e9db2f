/*
 * Keeps one process-wide AppState and answers the App calls from it. Callers reach it through
 * Get(), which resolves a default configuration on first use, so paths and identity can be read
 * before Configure runs; Configure then replaces them and loads the quality levels from the
 * resolved data folder. OpenURL records each address under the lock and, when the configuration
 * asks for it, passes it through two checks to xdg-open. The clipboard is a memory copy guarded by
 * the same lock, with an optional desktop backend called outside that lock.
 */
#include "engine/platform/app.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <system_error>
#include <utility>

#include "engine/platform/quality.h"
#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/base/static_reset.h"
#include "engine/base/workers.h"
#include "engine/core/lifecycle.h"

// Spawn passes this on so that xdg-open runs with the same environment variables as this process.
extern char** environ;

namespace engine {

namespace {

constexpr const char* kEngineVersion = "1.0.0";

// config holds the values as they were given, so a folder left empty there stays empty; the path
// strings beside it hold the resolved results.
struct AppState {
    AppConfig config;
    std::string dataPath, streamingAssetsPath, persistentDataPath, cachePath;
    std::function<void()> quitHandler;
    bool quitRequested = false;
    Event<> quitting;

    std::mutex lock;  // URLs and clipboard may be touched from worker callbacks
    std::vector<std::string> openedUrls;
    std::string clipboard;
    std::function<void(const std::string&)> clipboardSet;
    std::function<std::optional<std::string>()> clipboardGet;
};

// Returns the state without resolving the defaults. Initialisation and reset use it directly; the
// rest of the code goes through Get().
AppState& State() {
    static AppState state;
    return state;
}

// Stops at one character so that the root "/" survives; "/srv/game/" becomes "/srv/game".
std::string NoTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The XDG variable counts only when it holds an absolute path; an unset, empty or relative value
// falls through to HOME. The fallback is appended to HOME but not to the XDG value: HOME=/home/u
// with ".cache" gives /home/u/.cache. Without HOME the current directory stands in.
std::filesystem::path HomeFolder(const char* xdgVariable, const char* fallback) {
    const char* xdg = std::getenv(xdgVariable);
    if (xdg && *xdg == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / fallback;
    return std::filesystem::current_path() / fallback;
}

// Works out the path strings but touches no folder, so it can also run for the defaults and for a
// reset. The environment is read again on every call.
void Resolve(AppState& s, const AppConfig& config) {
    s.config = config;
    std::error_code ec;
    const std::filesystem::path dataRoot =
        config.dataRoot.empty() ? std::filesystem::path("data") : config.dataRoot;
    // The path is made absolute here, so a later change of working directory does not move it.
    // With /srv/game as the working directory, "./data/../assets/" normalises to
    // "/srv/game/assets/" and is stored as "/srv/game/assets".
    s.dataPath = NoTrailingSlash(std::filesystem::absolute(dataRoot, ec).lexically_normal().string());
    s.streamingAssetsPath = s.dataPath + "/StreamingAssets";
    const auto persistent = config.persistentDataPath.empty()
                                ? HomeFolder("XDG_DATA_HOME", ".local/share") / config.identifier
                                : config.persistentDataPath;
    const auto cache = config.temporaryCachePath.empty()
                           ? HomeFolder("XDG_CACHE_HOME", ".cache") / config.identifier
                           : config.temporaryCachePath;
    s.persistentDataPath =
        NoTrailingSlash(std::filesystem::absolute(persistent, ec).lexically_normal().string());
    s.cachePath = NoTrailingSlash(std::filesystem::absolute(cache, ec).lexically_normal().string());
}

// Returns to the default configuration and drops the handlers and subscribers, so callbacks from
// an earlier run are not called in the next one.
void ResetState() {
    auto& s = State();
    Resolve(s, AppConfig{});
    s.quitHandler = nullptr;
    s.quitRequested = false;
    s.quitting.Clear();
    std::lock_guard guard(s.lock);
    s.openedUrls.clear();
    s.clipboard.clear();
    s.clipboardSet = nullptr;
    s.clipboardGet = nullptr;
}

ENGINE_STATIC_RESET(ResetState);

// The comma expression runs Resolve once, while the static is being initialised, and the language
// makes other threads wait for it. It must use State() and not Get(), which would re-enter this
// same initialisation.
bool Initialised() {
    static const bool once = (Resolve(State(), AppConfig{}), true);
    return once;
}

AppState& Get() {
    Initialised();
    return State();
}

// xdg-open takes anything after a leading "-" as an option; only "scheme:rest" addresses go out.
bool SafeToSpawn(const std::string& url) {
    const auto colon = url.find(':');
    // A scheme needs at least one character and must begin with a letter, so a leading "-" is
    // refused here. The cast matters because isalpha is undefined for negative char values.
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return false;
    for (size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    // Control characters are refused in the whole address, not just the scheme. Reading the bytes
    // as unsigned lets UTF-8 bytes from 0x80 up pass instead of comparing as negative numbers.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

// The desktop opener would also run local files and other handlers: web, store and mail only.
bool AllowedScheme(const std::string& url) {
    // Spawn has already made sure that there is a colon. Schemes ignore case, so "HTTPS:" is
    // lowered before the comparison.
    std::string scheme = url.substr(0, url.find(':'));
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https" || scheme == "market" || scheme == "mailto";
}

// Starts xdg-open directly, without a shell, so the address arrives as one argument whatever
// characters it contains. The form check comes first because the scheme check relies on it.
void Spawn(const std::string& url) {
    if (!SafeToSpawn(url)) {
        Log::Error("OpenURL: not an address, not opened: \"" + url + "\"");
        return;
    }
    if (!AllowedScheme(url)) {
        Log::Error("OpenURL: only http, https, market and mailto addresses are opened, not \"" + url + "\"");
        return;
    }
    // argv takes writable char pointers, hence the local copies; they have to stay alive until the
    // spawn call returns.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // The program is looked up on PATH. The error number comes back as the result and not through
    // errno, which is why rc is what gets turned into a message.
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::Error("OpenURL: xdg-open could not be started: " + std::generic_category().message(rc));
        return;
    }
    // The child has to be waited for or it stays behind as a zombie. waitpid blocks until xdg-open
    // exits, so the wait is handed to Workers; its exit status is not looked at.
    Workers::Run([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    });
}

}  // namespace

std::string PlatformName(RuntimePlatform platform) {
    return EnumInfo<RuntimePlatform>::Name(platform);
}

namespace {
struct LanguageCode {
    const char* code;
    SystemLanguage language;
};
// Keys are lower case because LanguageFromLocale lowers its input before comparing. Several codes
// may share a language: "iw" and "in" are the older codes for Hebrew and Indonesian. "zh" here
// serves only locales whose territory did not settle the script.
constexpr LanguageCode kLanguageCodes[] = {
    {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},
    {"eu", SystemLanguage::Basque},        {"be", SystemLanguage::Belarusian},
    {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
    {"zh", SystemLanguage::Chinese},       {"cs", SystemLanguage::Czech},
    {"da", SystemLanguage::Danish},        {"nl", SystemLanguage::Dutch},
    {"en", SystemLanguage::English},       {"et", SystemLanguage::Estonian},
    {"fo", SystemLanguage::Faroese},       {"fi", SystemLanguage::Finnish},
    {"fr", SystemLanguage::French},        {"de", SystemLanguage::German},
    {"el", SystemLanguage::Greek},         {"he", SystemLanguage::Hebrew},
    {"iw", SystemLanguage::Hebrew},        {"hu", SystemLanguage::Hungarian},
    {"is", SystemLanguage::Icelandic},     {"id", SystemLanguage::Indonesian},
    {"in", SystemLanguage::Indonesian},    {"it", SystemLanguage::Italian},
    {"ja", SystemLanguage::Japanese},      {"ko", SystemLanguage::Korean},
    {"lv", SystemLanguage::Latvian},       {"lt", SystemLanguage::Lithuanian},
    {"no", SystemLanguage::Norwegian},     {"nb", SystemLanguage::Norwegian},
    {"nn", SystemLanguage::Norwegian},     {"pl", SystemLanguage::Polish},
    {"pt", SystemLanguage::Portuguese},    {"ro", SystemLanguage::Romanian},
    {"ru", SystemLanguage::Russian},       {"sh", SystemLanguage::SerboCroatian},
    {"sr", SystemLanguage::SerboCroatian}, {"hr", SystemLanguage::SerboCroatian},
    {"bs", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},
    {"sl", SystemLanguage::Slovenian},     {"es", SystemLanguage::Spanish},
    {"sv", SystemLanguage::Swedish},       {"th", SystemLanguage::Thai},
    {"tr", SystemLanguage::Turkish},       {"uk", SystemLanguage::Ukrainian},
    {"vi", SystemLanguage::Vietnamese},    {"hi", SystemLanguage::Hindi},
};
}  // namespace

std::string SystemLanguageName(SystemLanguage language) {
    const std::string name = EnumInfo<SystemLanguage>::Name(language);
    return name.empty() ? "Unknown" : name;
}

// For "pt_BR.UTF-8" end is 2 and stop is 5, giving language "pt" and territory "BR". In "de.UTF-8"
// the first separator is a dot, so the territory stays empty. With no separator the whole string
// is the language.
SystemLanguage LanguageFromLocale(const std::string& locale) {
    // language[_territory][.codeset][@modifier]
    const auto end = locale.find_first_of("_-.@");
    std::string language = locale.substr(0, end);
    for (auto& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string territory;
    if (end != std::string::npos && (locale[end] == '_' || locale[end] == '-')) {
        const auto stop = locale.find_first_of(".@", end + 1);
        territory = locale.substr(end + 1, stop == std::string::npos ? std::string::npos : stop - end - 1);
        for (auto& c : territory) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Chinese is the one language split by territory, and script names work too: "zh-Hant" is
    // raised to "HANT" and gives ChineseTraditional. A bare "zh" falls through to the table and
    // gives Chinese.
    if (language == "zh") {
        if (territory == "CN" || territory == "SG" || territory == "HANS")
            return SystemLanguage::ChineseSimplified;
        if (territory == "TW" || territory == "HK" || territory == "MO" || territory == "HANT")
            return SystemLanguage::ChineseTraditional;
    }
    for (const auto& entry : kLanguageCodes)
        if (language == entry.code) return entry.language;
    return SystemLanguage::Unknown;
}

void App::Configure(const AppConfig& config) {
    // Get() and not State(): the one-time default resolve has to happen before the new
    // configuration is applied, or the first later Get() would overwrite it.
    auto& s = Get();
    Resolve(s, config);
    for (const auto* folder : {&s.persistentDataPath, &s.cachePath}) {
        // A folder that already exists is not an error. A failure is logged and start-up goes on;
        // the data folder is only read from, so it is not created.
        std::error_code ec;
        std::filesystem::create_directories(*folder, ec);
        if (ec) Log::Error("App: folder " + *folder + " could not be created: " + ec.message());
    }
    // Comes after Resolve because it needs the resolved data path.
    Quality::Load(s.dataPath);
}

// A reference to the live configuration: a later Configure or reset changes what the caller sees.
const AppConfig& App::Config() {
    return Get().config;
}
RuntimePlatform App::Platform() {
    return Get().config.platform;
}
std::string App::PlatformName() {
    return engine::PlatformName(Platform());
}
bool App::IsMobilePlatform() {
    const auto p = Platform();
    return p == RuntimePlatform::Android || p == RuntimePlatform::IPhone;
}
bool App::IsDevelopmentBuild() {
    return Get().config.developmentBuild;
}
std::string App::Identifier() {
    return Get().config.identifier;
}
std::string App::Version() {
    return Get().config.version;
}
std::string App::EngineVersion() {
    return kEngineVersion;
}

// A configured language wins over LANG. LANG is read on each call, and an unset variable is
// treated as "", which gives Unknown.
SystemLanguage App::SystemLanguage() {
    const auto& config = Get().config;
    if (config.systemLanguage) return *config.systemLanguage;
    const char* lang = std::getenv("LANG");
    return LanguageFromLocale(lang ? lang : "");
}

std::string App::TemporaryCachePath() {
    return Get().cachePath;
}
std::string App::PersistentDataPath() {
    return Get().persistentDataPath;
}
std::string App::StreamingAssetsPath() {
    return Get().streamingAssetsPath;
}
std::string App::DataPath() {
    return Get().dataPath;
}

void App::OpenURL(const std::string& url) {
    auto& s = Get();
    {
        std::lock_guard guard(s.lock);
        // Recorded before any check, so the list also holds addresses that Spawn refuses. The lock
        // is released before the process is started.
        s.openedUrls.push_back(url);
    }
    if (s.config.openUrls) Spawn(url);
}

const std::vector<std::string>& App::OpenedUrls() {
    return Get().openedUrls;
}

void App::Quit() {
    auto& s = Get();
    // Set before the handler runs, so a handler that asks QuitRequested() already gets true. It
    // stays set even without a handler, until the static reset.
    s.quitRequested = true;
    if (s.quitHandler)
        s.quitHandler();
    else
        Log::Warning("App::Quit: no runtime is running; nothing to quit");
}

void App::SetQuitHandler(std::function<void()> handler) {
    Get().quitHandler = std::move(handler);
}
bool App::QuitRequested() {
    return Get().quitRequested;
}

Event<>& App::Quitting() {
    return Get().quitting;
}

void App::RaiseQuitting() {
    try {
        Get().quitting.Invoke();
    } catch (const std::exception& e) {
        Log::Exception(e);
    } catch (...) {
        Log::Error("Unknown exception in a quitting handler");
    }
}

void App::SetClipboardText(const std::string& text) {
    auto& s = Get();
    std::function<void(const std::string&)> set;
    {
        std::lock_guard guard(s.lock);
        // The memory copy is updated first, so readers on other threads see the new text before
        // the backend has it. The backend is copied out and called after the lock is released;
        // calling it inside would deadlock if it used the clipboard functions itself.
        s.clipboard = text;
        set = s.clipboardSet;
    }
    if (!set) return;
    if (MainThread::IsCurrent()) {
        Guarded([&] { set(text); });
    } else {
        // Desktop clipboards belong to the thread that owns the window.
        MainThread::Post([text] {
            // The backend is looked up again when the posted call runs, since it may have been
            // replaced or cleared by then. The text is captured by value because the caller's
            // string may be gone.
            auto& state = Get();
            if (state.clipboardSet) state.clipboardSet(text);
        });
    }
}

std::string App::GetClipboardText() {
    auto& s = Get();
    std::function<std::optional<std::string>()> get;
    {
        std::lock_guard guard(s.lock);
        // Off the main thread, or with no reader installed, the memory copy is the answer.
        if (!MainThread::IsCurrent() || !s.clipboardGet) return s.clipboard;
        get = s.clipboardGet;
    }
    std::optional<std::string> desktop;
    Guarded([&] { desktop = get(); });
    std::lock_guard guard(s.lock);
    // A desktop answer, even an empty string, replaces the memory copy, so worker threads later
    // read the same text. With no answer the old copy is returned.
    if (desktop) s.clipboard = *desktop;
    return s.clipboard;
}

// Either function may be empty: writing and reading test their own one, so a backend can support
// just one direction.
void App::SetClipboardBackend(std::function<void(const std::string&)> set,
                              std::function<std::optional<std::string>()> get) {
    auto& s = Get();
    std::lock_guard guard(s.lock);
    s.clipboardSet = std::move(set);
    s.clipboardGet = std::move(get);
}

}  // namespace engine
