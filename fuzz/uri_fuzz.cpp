// Addresses from settings and servers: any text is taken or refused, and a
// taken address answers every part.
#include "engine/net/uri.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string text(fuzz::Text(data, size));
    engine::Uri::IsWellFormedUriString(text);
    engine::Uri uri;
    if (!engine::Uri::TryCreateAbsolute(text, uri)) return 0;
    uri.IsWellFormed();
    (void)uri.Scheme().size();
    (void)uri.Host().size();
    (void)uri.Port();
    (void)uri.AbsolutePath().size();
    (void)uri.Query().size();
    (void)uri.Fragment().size();
    return 0;
}
