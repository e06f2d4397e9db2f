#pragma once
// Base64 with the standard alphabet and '=' padding, no line breaks.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::base64 {

std::string Encode(std::span<const uint8_t> bytes);
std::string Encode(std::string_view bytes);
// Throws FormatException on a character outside the alphabet, bad padding
// or a length that is not a multiple of 4.
std::vector<uint8_t> Decode(std::string_view text);
std::optional<std::vector<uint8_t>> TryDecode(std::string_view text);

}  // namespace engine::base64
