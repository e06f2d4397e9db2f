// make_bundle <folder> <output>: packs a bundle folder (its index.json and the
// files it lists, plus any other files) into one bundle archive.
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Returns the exit code, so main can report and stop in one statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "make_bundle: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Fail("usage: make_bundle <folder> <output>");
    const fs::path folder = argv[1], output = argv[2];

    std::ifstream indexFile(folder / "index.json");
    if (!indexFile) return Fail("no index.json in " + folder.string());
    // With exceptions turned off, a syntax error gives a discarded value, which the next check
    // catches.
    auto index = nlohmann::json::parse(indexFile, nullptr, false);
    if (index.is_discarded() || !index.is_object() || !index.contains("assets") ||
        !index["assets"].is_array())
        return Fail("index.json needs an \"assets\" list");
    // The whole list is checked before the archive is opened, so a bad index leaves an existing
    // output file untouched.
    for (const auto& asset : index["assets"]) {
        if (!asset.is_object() || !asset.contains("name") || !asset.contains("type") ||
            !asset.contains("path") || !asset["path"].is_string())
            return Fail("every asset needs \"name\", \"type\" and \"path\"");
        if (!fs::is_regular_file(folder / asset["path"].get<std::string>()))
            return Fail("listed file missing: " + asset["path"].get<std::string>());
    }

    // Collected from the disk, not from the index, so index.json and unlisted files are packed
    // too.
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting keeps the entry order the same between runs.
    std::sort(files.begin(), files.end());

    int error = 0;
    zip_t* archive = zip_open(output.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return Fail("cannot create " + output.string());
    for (const auto& file : files) {
        // Entry names are relative with forward slashes: bundle/img/a.png under bundle becomes
        // "img/a.png".
        std::string name = fs::relative(file, folder).generic_string();
        zip_source_t* source = zip_source_file(archive, file.c_str(), 0, -1);
        // A successful add hands the source to the archive; after a failed one it is still ours to
        // free.
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            if (source) zip_source_free(source);
            zip_discard(archive);
            return Fail("cannot add " + name);
        }
    }
    // libzip reads the sources and writes the output here, so read and disk errors can first
    // appear at this call.
    if (zip_close(archive) != 0) return Fail("cannot write " + output.string());
    return 0;
}
