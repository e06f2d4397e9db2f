// The bundle manifest as a server sends it: refused with a logged reason or
// read whole; every listed bundle answers its hash lookup.
#include <cstdlib>

#include "engine/bundles/manifest.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    auto manifest = engine::bundles::Manifest::Parse(std::string(fuzz::Text(data, size)), "fuzz");
    if (!manifest) return 0;
    for (const auto& name : manifest->AllBundles()) manifest->GetBundleHash(name);
    manifest->GetBundleHash("");
    return 0;
}
