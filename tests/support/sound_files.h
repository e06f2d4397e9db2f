#pragma once
// Placeholder clips in a test's own data folder, as the resources read them.
#include <filesystem>
#include <string>

namespace test {

// Resources/Sounds/NonLanguage/<name>.clip.json, or MultiLanguage/<language>/ when a language is given.
void WriteSoundClip(const std::filesystem::path& dataRoot, const std::string& name, float length,
                    const std::string& language = "");

}  // namespace test
