#pragma once
// What a play-through shows afterwards: the summary table on the terminal
// and the contact sheet (index.html beside the screenshots).
#include <filesystem>
#include <string>

#include "tests/playthrough/player.h"

namespace playthrough {

// One line per visit, then the totals and the verdict.
std::string SummaryTable(const PlayResult& result);
// Writes <folder>/index.html; false when it cannot be written.
bool WriteContactSheet(const PlayResult& result, const std::filesystem::path& folder);
// Text made safe to stand inside HTML.
std::string HtmlEscape(const std::string& text);

}  // namespace playthrough
