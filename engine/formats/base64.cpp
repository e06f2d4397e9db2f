/*
 * Turns bytes into padded Base64 text and back. Both decoding entry points run the same checked
 * loop, which reports failure as a message pointer; one throws that message as a FormatException,
 * the other drops it and returns an empty optional. Encoding takes three bytes at a time and
 * handles one or two left over in a separate tail.
 */
#include "engine/formats/base64.h"

#include "engine/base/exceptions.h"

namespace engine::base64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of indexing kAlphabet. '=' gives -1 like any foreign character, so the decoder has to
// handle padding before it calls this.
int ValueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// nullptr message on success.
const char* DecodeInto(std::string_view text, std::vector<uint8_t>& out) {
    if (text.size() % 4 != 0)
        return "The input is not a valid Base-64 string: its length is not a multiple of 4.";
    // Looks at the last two characters alone: "QUI=" gives 1, "QQ==" gives 2. An '=' elsewhere is
    // left for the loop to refuse.
    size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int v[4];
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            if (c == '=') {
                // "Q=Q=" has padding 1, so the '=' at k = 1 is below 3 and fails.
                if (!last || k < 4 - static_cast<int>(padding))
                    return "The input is not a valid Base-64 string: bad padding.";
                v[k] = 0;
                continue;
            }
            v[k] = ValueOf(c);
            if (v[k] < 0)
                return "The input is not a valid Base-64 string: it contains a non-base 64 character.";
        }
        // "QUI=" yields 16, 20, 8, 0, which pack to 0x414200; with padding 1 the bytes 0x41 and
        // 0x42 are kept.
        uint32_t triple = (static_cast<uint32_t>(v[0]) << 18) | (static_cast<uint32_t>(v[1]) << 12) |
                          (static_cast<uint32_t>(v[2]) << 6) | static_cast<uint32_t>(v[3]);
        out.push_back(static_cast<uint8_t>(triple >> 16));
        if (!last || padding < 2) out.push_back(static_cast<uint8_t>(triple >> 8));
        if (!last || padding < 1) out.push_back(static_cast<uint8_t>(triple));
    }
    return nullptr;
}

}  // namespace

std::string Encode(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t t = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kAlphabet[t >> 18];
        out += kAlphabet[(t >> 12) & 63];
        out += kAlphabet[(t >> 6) & 63];
        out += kAlphabet[t & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The left-over bytes sit at the top of the 24 bits with zeros below: one byte gives two
        // characters and "==", two give three and "=".
        uint32_t t = uint32_t{bytes[i]} << 16;
        if (rest == 2) t |= uint32_t{bytes[i + 1]} << 8;
        out += kAlphabet[t >> 18];
        out += kAlphabet[(t >> 12) & 63];
        out += rest == 2 ? kAlphabet[(t >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Encode(std::string_view bytes) {
    return Encode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::vector<uint8_t> Decode(std::string_view text) {
    std::vector<uint8_t> out;
    if (const char* error = DecodeInto(text, out)) throw FormatException(error);
    return out;
}

std::optional<std::vector<uint8_t>> TryDecode(std::string_view text) {
    std::vector<uint8_t> out;
    if (DecodeInto(text, out)) return std::nullopt;
    return out;
}

}  // namespace engine::base64
