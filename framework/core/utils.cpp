/*
 * Implements the toolbox's non-template helpers for motion speed, MD5 digests and stripping
 * numeric character references from text.
 */
#include "framework/core/utils.h"

#include <cmath>

#include "engine/formats/md5.h"

namespace Zell::Utils {

float CalcMultiplier(float current, float target, float duration) {
    // Guards the division below. Going from 2 to 8 in 3 seconds gives 6 / 3 = 2.
    if (duration == 0.0f) return 0.0f;
    return std::fabs(target - current) / duration;
}

float CalcMultiplier(engine::Vector3 current, engine::Vector3 target, float duration) {
    if (duration == 0.0f) return 0.0f;
    return engine::Vector3::Distance(current, target) / duration;
}

std::string Md5Sum(const std::string& text) {
    return engine::md5::Hex(text);
}

std::string UnencodeHtml(std::string text) {
    size_t from = 0;
    while (true) {
        size_t start = text.find("&#", from);
        if (start == std::string::npos) break;
        size_t end = text.find(';', start);
        if (end == std::string::npos) break;
        text.erase(start, end - start + 1);
        // The erase moved the rest of the text down to start, so the scan resumes there: "a&#39;b"
        // becomes "ab" with from = 1, at the "b".
        from = start;
    }
    return text;
}

}  // namespace Zell::Utils
