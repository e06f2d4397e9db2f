/*
 * Keeps a device id and time stamps as text in the key-value store. Writers change the store at
 * once and leave the saving to NextFrameCall. HasTimePassed parses the decimal text that
 * SetCurrentTimeToPref writes, so the two must keep the same format.
 */
#include <charconv>

#include "engine/platform/guid.h"
#include "engine/store/key_value_store.h"
#include "engine/time/date_time.h"
#include "framework/core/next_frame_call.h"
#include "framework/core/utils.h"

namespace Zell::Utils {
namespace {

const char* const kUidKey = "UID";

void SaveAtNextFrame() {
    NextFrameCall::SavePrefs();
}

}  // namespace

std::string GetUID() {
    auto& store = engine::Store();
    // The key's presence decides, not its content, so an existing entry is returned as it stands.
    if (store.HasKey(kUidKey)) return store.GetString(kUidKey);
    std::string uid = engine::Guid::NewGuid().ToString();
    store.SetString(kUidKey, uid);
    SaveAtNextFrame();
    return uid;
}

void SetCurrentTimeToPref(const std::string& prefKey) {
    engine::Store().SetString(prefKey, std::to_string(engine::DateTime::Now().ToBinary()));
    SaveAtNextFrame();
}

bool HasTimePassed(const std::string& prefKey, engine::TimeSpan delay, bool defVal) {
    std::string text = engine::Store().GetString(prefKey, "");
    if (text.empty()) return defVal;
    int64_t binary = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, binary);
    // The whole text must be a number: "12x" parses as 12 but stops at the "x", so it gives the
    // default.
    if (ec != std::errc() || ptr != end) return defVal;
    try {
        engine::DateTime stamp = engine::DateTime::FromBinary(binary).ToLocalTime();
        // The comparison is strict: a stamp of 10:00 with a one-hour delay is still false at
        // exactly 11:00.
        return engine::DateTime::Now() > stamp.Add(delay);
    } catch (const engine::Exception&) {
        return defVal;  // a number that is no date-time
    }
}

bool HasTimePassed(const std::string& prefKey, int days, bool defVal) {
    return HasTimePassed(prefKey, engine::TimeSpan(days, 0, 0, 0), defVal);
}

}  // namespace Zell::Utils
