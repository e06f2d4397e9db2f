/*
 * Checks that a movie path names a regular file and, if so, appends the request to a list that
 * lasts until the static reset.
 */
#include "engine/services/movie.h"

#include <filesystem>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"

namespace engine {
namespace {
std::vector<MovieRequest> g_Played;
ENGINE_STATIC_RESET([] { g_Played.clear(); });
}  // namespace

void MoviePlayer::Play(const std::string& path, Color background, bool showControls, MovieScaling scaling) {
    // With an error code, a failed file lookup counts as not found instead of throwing.
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        Log::Warning("Movie file not found: " + path);
        return;
    }
    g_Played.push_back({path, background, showControls, scaling});
}

std::vector<MovieRequest> MoviePlayer::Played() { return g_Played; }

}  // namespace engine
