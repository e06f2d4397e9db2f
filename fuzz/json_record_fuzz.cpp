// JSON kept in the store and read back: a record with every field kind, the
// generic value, and the store-page record. Malformed text may only throw
// ArgumentException; what a record writes must read back unchanged.
#include <cstdlib>

#include "engine/base/exceptions.h"
#include "engine/formats/json_record.h"
#include "framework/store/application_info.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string_view text = fuzz::Text(data, size);
    try {
        engine::json::Write(engine::json::Parse(text));
    } catch (const engine::ArgumentException&) {
    }
    fuzz::Record record;
    try {
        engine::json::FromJson(text, record);
    } catch (const engine::ArgumentException&) {
        return 0;
    }
    const std::string written = engine::json::ToJson(record);
    fuzz::Record again;
    engine::json::FromJson(written, again);
    if (engine::json::ToJson(again) != written) std::abort();
    Zell::AppStore::ApplicationInfo::FromJson(std::string(text));
    return 0;
}
