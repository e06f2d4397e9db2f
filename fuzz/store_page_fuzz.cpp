// Store pages as a hostile server may answer: the application page of each
// store and the account page; any bytes give a record or nothing.
#include <span>

#include "framework/store/store_pages.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Run();
    using namespace Zell::AppStore;
    const std::span<const std::uint8_t> page(data, size);
    ApplicationInfoLoader android(engine::RuntimePlatform::Android, nullptr);
    android.ParseAndroidPage(page);
    ApplicationInfoLoader ios(engine::RuntimePlatform::IPhone, nullptr);
    ios.ParseiOSPage(page);
    for (auto platform : {engine::RuntimePlatform::Android, engine::RuntimePlatform::IPhone})
        AccountInfo::ParseAccountPage(page, platform);
    return 0;
}
