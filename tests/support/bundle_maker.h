#pragma once
// Builds bundle archives for tests: a zip with "index.json" and the asset files.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test {

struct ZipFile {
    std::string path;
    std::string bytes;
};

struct BundleAsset {
    std::string name;
    std::string type;  // "text", "clip", "sprite", "template", "manifest"
    std::string path;
    std::string bytes;
};

// Exactly these files, nothing added (malformed archives too).
std::vector<std::uint8_t> MakeZip(const std::vector<ZipFile>& files);
// index.json {"name": name, "assets": [...]} plus every asset's file.
std::vector<std::uint8_t> MakeBundle(const std::string& name, const std::vector<BundleAsset>& assets);
// Every file under folder (its own index.json included), "/"-separated relative paths.
std::vector<std::uint8_t> MakeBundleFromFolder(const std::filesystem::path& folder);
// The bundle fixture folder tests/fixtures/bundles/<name>.
std::filesystem::path BundleFixture(const std::string& name);

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace test
