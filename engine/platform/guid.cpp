/*
 * Creates, parses and prints 128-bit identifiers. NewGuid asks the installed source if there is
 * one and otherwise fills 16 bytes from the operating system and stamps the version and variant
 * bits. Parse and ToString convert between those bytes, in order, and the 36-character text.
 */
#include "engine/platform/guid.h"

#include <sys/random.h>

#include <cerrno>
#include <fstream>
#include <mutex>
#include <random>

#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"

namespace engine {

namespace {

std::mutex& SourceLock() {
    static std::mutex lock;
    return lock;
}
std::function<Guid()>& Source() {
    static std::function<Guid()> source;
    return source;
}
ENGINE_STATIC_RESET([] {
    std::lock_guard guard(SourceLock());
    Source() = nullptr;
});

// getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
// continues from what is filled. Another error leads to /dev/urandom, and then to
// std::random_device.
void OsRandom(std::array<uint8_t, 16>& bytes) {
    size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n > 0) {
            filled += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            break;
        }
    }
    if (filled == bytes.size()) return;
    std::ifstream in("/dev/urandom", std::ios::binary);
    if (in.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) return;
    Log::Error("Guid: the OS random source failed; using std::random_device");
    std::random_device device;
    for (auto& b : bytes) b = static_cast<uint8_t>(device());
}

// Returns -1 for a character that is not a hex digit; Parse relies on that.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Guid Guid::NewGuid() {
    {
        std::lock_guard guard(SourceLock());
        // The source runs with the lock held, so calls to it never overlap, but it must not call
        // NewGuid or SetSource itself. Its result is returned as it is, without the version bits.
        if (Source()) return Source()();
    }
    std::array<uint8_t, 16> bytes{};
    OsRandom(bytes);
    // Only the top four bits of byte 6 and the top two of byte 8 are replaced: 0xab becomes 0x4b,
    // and 0xff becomes 0xbf.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    return Guid(bytes);
}

void Guid::SetSource(std::function<Guid()> source) {
    std::lock_guard guard(SourceLock());
    Source() = std::move(source);
}

Guid Guid::Parse(const std::string& text) {
    // The fixed length also keeps text[i + 1] below in range: the last pair starts at 34.
    if (text.size() != 36)
        throw FormatException("Guid should be 32 hex digits as 8-4-4-4-12: \"" + text + "\"");
    std::array<uint8_t, 16> bytes{};
    size_t b = 0;
    for (size_t i = 0; i < text.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                throw FormatException("Guid should be 32 hex digits as 8-4-4-4-12: \"" + text + "\"");
            ++i;
            continue;
        }
        const int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            throw FormatException("Guid should be 32 hex digits as 8-4-4-4-12: \"" + text + "\"");
        bytes[b++] = static_cast<uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return Guid(bytes);
}

std::string Guid::ToString() const {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < m_Bytes.size(); ++i) {
        // Dashes go before bytes 4, 6, 8 and 10, which puts them at characters 8, 13, 18 and 23,
        // where Parse expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(kHex[m_Bytes[i] >> 4]);
        text.push_back(kHex[m_Bytes[i] & 0x0f]);
    }
    return text;
}

}  // namespace engine
