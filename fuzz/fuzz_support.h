#pragma once
// Shared by the fuzz targets: a quiet engine (log lines written at once on
// the main thread, kept off the console), one run for readers that need it,
// the record every field kind lives in, and a view of the input as text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/math/vector.h"
#include "engine/net/reachability.h"
#include "engine/reflect/enum_info.h"
#include "engine/runtime/runtime.h"

namespace fuzz {

inline void Quiet() {
    static const bool done = [] {
        engine::MainThread::SetCurrent();
        engine::Log::SetDefaultSinkEnabled(false);
        return true;
    }();
    (void)done;
}

// One run for the whole fuzzing process, for readers that reach the
// settings, the store or resources: offline, kept data in a folder of its own.
inline engine::Runtime& Run() {
    Quiet();
    static engine::Runtime* runtime = [] {
        const auto folder = std::filesystem::temp_directory_path() / ("tibby-fuzz-" + std::to_string(::getpid()));
        engine::RuntimeOptions options;
        options.buildList = std::vector<std::string>{};
        options.persistentDataPath = folder / "data";
        options.temporaryCachePath = folder / "cache";
        options.reachability = engine::net::NetworkReachability::None;
        auto* made = new engine::Runtime(options);
        // The run is torn down at exit while the engine's statics still stand
        // (an object made first brings up the ones objects use), so templates
        // an input left cached are released into a live engine.
        engine::DestroyImmediate(*engine::SceneObject::Create("Warm-up"));
        std::atexit([] { delete runtime; });
        return made;
    }();
    return *runtime;
}

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

ENGINE_ENUM(Mood, (Calm, 0), (Happy, 3), (Sleepy, 7))

struct Item {
    std::string key;
    float weight = 1;
    int64_t stamp = 0;
    void Fields(engine::FieldVisitor& v) {
        v("key", key);
        v("weight", weight);
        v("stamp", stamp);
    }
};

// One of every field kind a stored record uses.
struct Record {
    std::string name = "default";
    int count = 5;
    bool on = false;
    double ratio = 0.5;
    Mood mood = Mood::Calm;
    engine::Vector2 offset;
    engine::Vector3 place;
    std::vector<int> numbers;
    std::vector<std::string> tags;
    std::vector<Mood> moods;
    std::vector<Item> items;
    Item main;
    void Fields(engine::FieldVisitor& v) {
        v("name", name);
        v("count", count);
        v("on", on);
        v("ratio", ratio);
        v("mood", mood);
        v("offset", offset);
        v("place", place);
        v("numbers", numbers);
        v("tags", tags);
        v("moods", moods);
        v("items", items);
        v("main", main);
    }
};

}  // namespace fuzz
