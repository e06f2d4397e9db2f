// XML records as text tables and settings come: malformed text, a DOCTYPE or
// a missing root may only throw ArgumentException.
#include "engine/base/exceptions.h"
#include "engine/formats/xml_record.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    fuzz::Record record;
    try {
        engine::xml::FromXml(fuzz::Text(data, size), record);
    } catch (const engine::ArgumentException&) {
    }
    return 0;
}
