/*
 * Writes a JSON description of a clip, without audio data, for tests that need a sound to exist.
 * The folders are created first because opening an ofstream does not make them.
 */
#include "tests/support/sound_files.h"

#include <fstream>

namespace test {

void WriteSoundClip(const std::filesystem::path& dataRoot, const std::string& name, float length,
                    const std::string& language) {
    const auto dir = dataRoot / "Resources" / "Sounds" /
                     (language.empty() ? std::string("NonLanguage") : "MultiLanguage/" + language);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / (name + ".clip.json")) << "{\"name\": \"" << name << "\", \"length\": " << length
                                               << ", \"channels\": 1, \"frequency\": 44100}";
}

}  // namespace test
