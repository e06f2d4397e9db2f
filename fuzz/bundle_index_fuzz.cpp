// The bundle reader on arbitrary bytes. The first byte picks the target: odd
// values feed the rest as a whole archive, even ones wrap it as the
// "index.json" of a well-formed archive that also holds "a.txt" and "b.clip",
// so the fuzzer reaches the index rules without having to build zip files.
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/bundles/bundle.h"

namespace {

std::vector<uint8_t> ArchiveWithIndex(const uint8_t* index, size_t size) {
    std::vector<uint8_t> out;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    static const char kText[] = "text";
    static const char kClip[] = "RIFF";
    zip_file_add(archive, "index.json", zip_source_buffer(archive, index, size, 0), 0);
    zip_file_add(archive, "a.txt", zip_source_buffer(archive, kText, sizeof kText - 1, 0), 0);
    zip_file_add(archive, "b.clip", zip_source_buffer(archive, kClip, sizeof kClip - 1, 0), 0);
    if (zip_close(archive) == 0 && zip_source_open(buffer) == 0) {
        zip_source_seek(buffer, 0, SEEK_END);
        out.resize(static_cast<size_t>(zip_source_tell(buffer)));
        zip_source_seek(buffer, 0, SEEK_SET);
        zip_source_read(buffer, out.data(), out.size());
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    zip_error_fini(&error);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        // Log lines are written at once on the main thread and kept off the console.
        engine::MainThread::SetCurrent();
        engine::Log::SetDefaultSinkEnabled(false);
        return true;
    }();
    (void)quiet;
    if (size == 0) return 0;
    std::vector<uint8_t> bytes =
        (data[0] & 1) ? std::vector<uint8_t>(data + 1, data + size) : ArchiveWithIndex(data + 1, size - 1);
    auto bundle = engine::bundles::Bundle::Open(std::move(bytes), "fuzz", "fuzz");
    if (!bundle) return 0;
    // Every listed asset must be reachable; decoding may refuse, never crash.
    for (const auto& asset : bundle->Assets()) {
        bundle->LoadAsset<engine::Object>(asset.name);
        bundle->LoadAsset<engine::Object>(asset.path);
    }
    bundle->Unload(true);
    return 0;
}
