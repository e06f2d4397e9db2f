#pragma once
// The game's own usage reports to the mobile analytics service: starts,
// scene visits and their length, discoveries, install source. Reports leave
// only while the remote switch is 2 and their name is whitelisted.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/formats/json_record.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"
#include "engine/scene/scene.h"
#include "engine/services/ads.h"
#include "engine/services/analytics.h"

namespace engine::ui {
class Button;
}

namespace Game::Scripts::Metrics {

// Activates the analytics SDK with the build's key.
class MetricsInit : public engine::Behaviour {
public:
    void Init();
    static bool IsFirstLaunch() { return true; }
    // The key of this build (environment TIBBY_METRICS_API_KEY first); empty when none was given.
    static std::string ApiKey();
};

template <class T>
struct JsonListWrapper {
    JsonListWrapper() = default;
    explicit JsonListWrapper(std::vector<T> items) : list(std::move(items)) {}
    void Fields(engine::FieldVisitor& v) { v("list", list); }

    std::vector<T> list;
};

class AnalyticsManager : public engine::Behaviour {
public:
    static constexpr const char* SessionCountKey = "session_count";
    static constexpr const char* SceneListKey = "scene_list";
    static constexpr const char* LifeTimeKey = "lifetime";
    static constexpr const char* InstallReferrerKey = "InstallReferrerInited";

    static int SessionCount;
    static bool IsFirstInit;

    // Never throws: a report that cannot be made is logged.
    static void ReportEvent(const std::string& name, const engine::json::Value& parameters);
    static void ReportEvent(const std::string& name);
    static void ReportAdRevenue(const engine::ads::Impression& meta, engine::analytics::AdKind adType,
                                bool ignoreConfig);

    void Init();
    void SendLoadAnalytics(const std::string& name);
    void ChangeSceneEvent(const std::string& sceneName, int time, bool isEnter);
    void OnSettingsPanel(bool isShow);
    void SaveData();
    void SendInstallReferrer();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    std::vector<std::string> _sceneList;
    std::string _currentScene;
    float _roomEnterTime = 0;
    int _sceneNumber = 0;
    int _lifeTime = 0;

private:
    void OnSceneLoaded(engine::Scene scene, engine::LoadMode mode);
    void OnSceneUnloaded(engine::Scene scene);
    void OnRemoteLoadingDone();
    void RestartCounter();
    engine::Routine Counter();
    std::string SceneListJson() const;

    engine::RoutineHandle m_Counter;
};

// Sits on a button for the click reports; its handler does nothing.
class MetricsClickButtonEvent : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    engine::Ref<engine::ui::Button> button;

private:
    void OnClick();
};

}  // namespace Game::Scripts::Metrics
