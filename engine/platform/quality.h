#pragma once
// Quality levels, named by <dataRoot>/quality.json:
//   {"levels": ["Low", "Medium", "High"], "default": 2}
// The software renderer draws the same at every level; the level is only kept.
#include <string>
#include <vector>

namespace engine {

class Quality {
public:
    static int Count();
    static const std::vector<std::string>& Names();
    static int Level();
    // Out-of-range levels are clamped (with a warning).
    static void SetLevel(int level, bool applyExpensiveChanges = true);

    // Reads the levels of a data root; a missing file gives the built-in three levels.
    static void Load(const std::string& dataRoot);
};

}  // namespace engine
