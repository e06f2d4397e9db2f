#include "engine/formats/regex.h"

#include <regex>

#include "engine/base/exceptions.h"

namespace engine::regex {
namespace {

std::regex Compile(std::string_view pattern) {
    try {
        return std::regex(pattern.begin(), pattern.end(), std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
        throw ArgumentException("Invalid pattern '" + std::string(pattern) + "': " + e.what());
    }
}

}  // namespace

std::vector<std::string> Split(std::string_view text, std::string_view pattern) {
    std::regex re = Compile(pattern);
    std::vector<std::string> pieces;
    size_t last = 0;
    for (auto it = std::cregex_iterator(text.data(), text.data() + text.size(), re);
         it != std::cregex_iterator(); ++it) {
        size_t start = static_cast<size_t>(it->position(0));
        size_t length = static_cast<size_t>(it->length(0));
        pieces.emplace_back(text.substr(last, start - last));
        last = start + length;
    }
    pieces.emplace_back(text.substr(last));
    return pieces;
}

bool IsMatch(std::string_view text, std::string_view pattern) {
    std::regex re = Compile(pattern);
    return std::regex_search(text.begin(), text.end(), re);
}

std::string Replace(std::string_view text, std::string_view pattern, std::string_view replacement) {
    std::regex re = Compile(pattern);
    return std::regex_replace(std::string(text), re, std::string(replacement));
}

}  // namespace engine::regex
