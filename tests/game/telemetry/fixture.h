/*
 * Builds the start scene in code and gives the tests direct references to its components, so that
 * they can drive start-up, remote values and scene changes step by step. A test first sets the
 * flags, the defaults and the store, then calls StartGame, which reads them while the scene is
 * built. Work on other threads reaches the game only through Settle, which joins the workers and
 * runs frames in turn. What the game reported is read back from the recorder through Sent and the
 * helpers based on it.
 */
#pragma once
// A run with the start-up services object built in code ("Start", then
// "MainMenu" and "Map"), the shipped defaults of the remote switches, an
// activated analytics stand-in and helpers that let worker answers land.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/workers.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/scene/scene.h"
#include "engine/services/analytics.h"
#include "engine/services/remote_config.h"
#include "game/telemetry/ads_analytics.h"
#include "game/telemetry/metrics.h"
#include "game/telemetry/remote_config.h"
#include "tests/support/engine_test.h"
#include "tests/support/fake_store.h"

namespace teltest {

using Game::Scripts::Metrics::AdsAnalytics;
using Game::Scripts::Metrics::AnalyticsManager;
using Game::Scripts::RemoteConfig::ConfigData;
using Game::Scripts::RemoteConfig::ConfigKey;
using Game::Scripts::RemoteConfig::RemoteConfigController;
using Game::Scripts::RemoteConfig::RemoteConfigStore;

inline std::vector<ConfigData> ShippedDefaults() {
    // The two metrics keys carry true and the seven A/B keys false. Tests check the total of nine,
    // so a new entry here changes their expectations.
    return {{ConfigKey::MetricsEnabled, "1", true},   {ConfigKey::MetricsOptions, "[]", true},
            {ConfigKey::AB_More_inter, "0", false},   {ConfigKey::AB_Remove_type, "0", false},
            {ConfigKey::AB_Force_play, "0", false},   {ConfigKey::AB_Only_custom, "0", false},
            {ConfigKey::AB_No_coins, "0", false},     {ConfigKey::AB_Cake_consistent, "0", false},
            {ConfigKey::AB_Inter_timeout, "0", false}};
}

class TelemetryTest : public test::EngineTest {
protected:
    void Configure(engine::RuntimeOptions& o) override {
        o.buildList = std::vector<std::string>{"Start", "MainMenu", "Map"};
        // The runtime and the test share one store object: values set before StartGame are what
        // the game loads, and what it saves can be read back directly. Overrides have to call this
        // version to keep that.
        o.store = store;
    }
    void TearDown() override {
        // A hold is lifted before the join, so that answers kept back are let go and their workers
        // end while the run still exists.
        engine::remoteconfig::Service::Instance().HoldCallbacks(false);
        engine::Workers::JoinAll();
        EngineTest::TearDown();
    }

    // Starts in "Start" with the services object; `extra` adds to it.
    void StartGame(std::function<void(engine::SceneObject&)> extra = {}) {
        // Registering only keeps the builder, which runs when the scene loads. It therefore holds
        // its own copy of `extra`, and it reads the flags and defaults at that later moment.
        engine::SceneRegistry::Register("Start", [this, extra](engine::Scene&) {
            auto root = engine::SceneObject::Create("ExternalServices");
            auto child = engine::SceneObject::Create("RemoteConfigStore");
            child->GetTransform().SetParent(&root->GetTransform());
            configStore = child->AddComponent<RemoteConfigStore>();
            configStore->_defaultConfigData = defaults;
            controller = root->AddComponent<RemoteConfigController>();
            if (withManager) manager = root->AddComponent<AnalyticsManager>();
            if (withAds) ads = root->AddComponent<AdsAnalytics>();
            // Runs last, so that it can look up the components added above with GetComponent.
            if (extra) extra(*root);
        });
        engine::SceneRegistry::Register("MainMenu", [](engine::Scene&) {});
        engine::SceneRegistry::Register("Map", [](engine::Scene&) {});
        // Done before the first scene runs, so that early reports find the SDK active. Tests of
        // the activation itself clear the flag.
        if (activate) engine::analytics::Mobile::Activate({});
        runtime().Start();
        Step();
    }
    // Lets the answers of worker threads reach the main thread.
    void Settle(int frames = 6) {
        // One pass carries one answer: the join waits for the workers, and the frame lets the main
        // thread take the result and perhaps start the next job. A chain such as the readiness
        // check followed by the fetch needs several passes. Each pass also moves game time on by a
        // frame.
        for (int i = 0; i < frames; ++i) {
            engine::Workers::JoinAll();
            Step();
        }
    }
    void Load(const std::string& scene) {
        engine::SceneManager::LoadScene(scene);
        Step();
    }
    static std::vector<engine::analytics::RecordedEvent> Sent() {
        std::vector<engine::analytics::RecordedEvent> out;
        for (auto& e : engine::analytics::Recorder::Events())
            if (e.service == "mobile") out.push_back(e);
        return out;
    }
    static std::vector<std::string> SentNames() {
        std::vector<std::string> out;
        for (auto& e : Sent()) out.push_back(e.name);
        return out;
    }
    // "name json" per sent event.
    static std::vector<std::string> SentLines() {
        std::vector<std::string> out;
        for (auto& e : Sent()) out.push_back(e.name + " " + e.json);
        return out;
    }
    static engine::remoteconfig::Service& Remote() { return engine::remoteconfig::Service::Instance(); }
    // Remote switches on with this whitelist, as the fetch would leave them.
    static void Allow(const std::string& options) {
        RemoteConfigStore::SetValue("MetricsEnabled", "2");
        // The whitelist is parsed once per run, so this has to come before the first report asks
        // for it; a later call no longer changes what is allowed.
        RemoteConfigStore::SetValue("MetricsOptions", options);
    }

    std::shared_ptr<test::FakeStore> store = std::make_shared<test::FakeStore>();
    std::vector<ConfigData> defaults = ShippedDefaults();
    bool withManager = true;
    bool withAds = false;
    bool activate = true;
    // Empty until the scene builder has run. `manager` and `ads` stay empty when their flag is
    // off.
    engine::Ref<RemoteConfigStore> configStore;
    engine::Ref<RemoteConfigController> controller;
    engine::Ref<AnalyticsManager> manager;
    engine::Ref<AdsAnalytics> ads;
};

}  // namespace teltest
