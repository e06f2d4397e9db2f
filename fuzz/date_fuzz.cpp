// Date texts from saves and servers, in the round-trip form and in each
// culture's general form. A text that is read must write back to a text that
// reads as the same moment.
#include <cstdlib>

#include "engine/formats/culture.h"
#include "engine/time/date_time.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string_view text = fuzz::Text(data, size);
    engine::DateTime read;
    if (engine::DateTime::TryParseRoundTrip(text, read)) {
        engine::DateTime again;
        if (!engine::DateTime::TryParseRoundTrip(read.ToRoundTrip(), again) || !(again == read)) std::abort();
    }
    for (const char* name : {"", "en-US", "ru-RU", "de-DE"}) {
        const engine::Culture& culture = engine::Culture::Get(name);
        if (!engine::DateTime::TryParse(text, culture, read)) continue;
        engine::DateTime again;
        if (!engine::DateTime::TryParse(read.ToString(culture), culture, again) || !(again == read)) std::abort();
    }
    return 0;
}
