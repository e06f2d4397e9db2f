/*
 * Builds zip archives as byte vectors, writing them with libzip to a temporary file and reading
 * that back. The bundle builders only gather a list of paths and contents, one from asset
 * descriptions and the other from a folder on disk, and both hand it to MakeZip. The remaining
 * helpers locate fixture folders and write bytes to disk.
 */
#include "tests/support/bundle_maker.h"

#include <stdlib.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace test {

// Entries keep the order of the list, but a later file with the same path replaces the earlier
// one. Libzip writes no archive without entries, so an empty list gives an empty result. Failures
// throw std::runtime_error.
std::vector<std::uint8_t> MakeZip(const std::vector<ZipFile>& files) {
    std::string temp = (std::filesystem::temp_directory_path() / "bundle-XXXXXX").string();
    // mkstemp overwrites the X characters in place and creates the file, which reserves the name.
    // The descriptor is not needed after that, because libzip opens the file by name.
    int fd = ::mkstemp(temp.data());
    if (fd < 0) throw std::runtime_error("MakeZip: no temporary file");
    ::close(fd);
    int error = 0;
    // ZIP_TRUNCATE makes libzip disregard the empty file left by mkstemp instead of reading it as
    // an archive.
    zip_t* archive = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("MakeZip: cannot create archive");
    for (const auto& file : files) {
        // libzip frees the copy when it is done with it; an empty file needs none.
        void* copy = nullptr;
        if (!file.bytes.empty()) {
            // The copy must come from malloc, because libzip releases it with free.
            copy = std::malloc(file.bytes.size());
            std::memcpy(copy, file.bytes.data(), file.bytes.size());
        }
        zip_source_t* source = zip_source_buffer(archive, copy, file.bytes.size(), copy ? 1 : 0);
        if (!source ||
            zip_file_add(archive, file.path.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            // zip_file_add takes over the source only when it succeeds, so after a failure it
            // still has to be freed here.
            if (source) zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("MakeZip: cannot add " + file.path);
        }
    }
    // Libzip reads the sources and writes the archive only on closing, so the file cannot be read
    // back before this.
    if (zip_close(archive) != 0) throw std::runtime_error("MakeZip: cannot write archive");
    std::ifstream in(temp, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(temp);
    return bytes;
}

std::vector<std::uint8_t> MakeBundle(const std::string& name, const std::vector<BundleAsset>& assets) {
    nlohmann::json index = {{"name", name}, {"assets", nlohmann::json::array()}};
    std::vector<ZipFile> files;
    for (const auto& a : assets) {
        index["assets"].push_back({{"name", a.name}, {"type", a.type}, {"path", a.path}});
        files.push_back({a.path, a.bytes});
    }
    // The index goes in last, so it replaces any asset whose path is also "index.json".
    files.push_back({"index.json", index.dump(2)});
    return MakeZip(files);
}

std::vector<std::uint8_t> MakeBundleFromFolder(const std::filesystem::path& folder) {
    std::vector<ZipFile> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The path is relative to the folder: <folder>/a/b.txt becomes "a/b.txt".
        files.push_back(
            {std::filesystem::relative(entry.path(), folder).generic_string(),
             std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())});
    }
    // Directory iteration has no fixed order; sorting by path keeps the entry order the same
    // between runs.
    std::sort(files.begin(), files.end(), [](const ZipFile& a, const ZipFile& b) { return a.path < b.path; });
    return MakeZip(files);
}

std::filesystem::path BundleFixture(const std::string& name) {
    return std::filesystem::path(TIBBY_TEST_FIXTURES) / "bundles" / name;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace test
