#pragma once
#include <string>
#include <string_view>

namespace engine::md5 {

// 32 lower-case hex digits of the MD5 digest of the bytes.
std::string Hex(std::string_view utf8);

}  // namespace engine::md5
