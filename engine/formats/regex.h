#pragma once
// Regular expressions in ECMAScript syntax (lookahead, no lookbehind).
// libstdc++ recurses per repetition, so inputs should stay line-sized.
#include <string>
#include <string_view>
#include <vector>

namespace engine::regex {

// The pieces between matches, empty pieces kept. Throws ArgumentException
// for an invalid pattern.
std::vector<std::string> Split(std::string_view text, std::string_view pattern);
bool IsMatch(std::string_view text, std::string_view pattern);
std::string Replace(std::string_view text, std::string_view pattern, std::string_view replacement);

}  // namespace engine::regex
