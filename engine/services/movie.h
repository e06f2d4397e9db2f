#pragma once
// Full-screen movie player stand-in: records the request and returns at once;
// nothing is drawn and frames go on.
#include <string>
#include <vector>

#include "engine/math/color.h"

namespace engine {

enum class MovieScaling { None, AspectFit, FillCrop, Fill };

struct MovieRequest {
    std::string path;
    Color background;
    bool showControls = false;
    MovieScaling scaling = MovieScaling::FillCrop;
};

class MoviePlayer {
public:
    // A path that names no file logs a warning and plays nothing.
    static void Play(const std::string& path, Color background, bool showControls = false,
                     MovieScaling scaling = MovieScaling::FillCrop);
    static std::vector<MovieRequest> Played();
};

}  // namespace engine
