/*
 * Splits an absolute address into scheme, host, port, path, query and fragment, and separately
 * tests text for permitted characters. Parsing moves through the text from left to right and fills
 * a local Uri that reaches the caller's object only at the end, so a failed parse leaves that
 * object untouched. It refuses control characters but accepts others, such as a space, that the
 * well-formed test rejects, so an address can parse and still not be well formed.
 */
#include "engine/net/uri.h"

#include <cctype>
#include <cstring>

namespace engine {
namespace {

bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsUriChar(char c) {
    if (IsAlpha(c) || IsDigit(c)) return true;
    // strchr also matches the terminating zero of its list, so without the first test a zero byte
    // inside the text would pass.
    return c != '\0' && std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr;
}

}  // namespace

bool Uri::TryCreateAbsolute(const std::string& text, Uri& result) {
    if (text.empty()) return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;

    std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || !IsAlpha(text[0])) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        char c = text[i];
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }

    Uri uri;
    uri.m_Text = text;
    for (std::size_t i = 0; i < colon; ++i)
        uri.m_Scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));

    std::size_t pos = colon + 1;
    std::size_t end = text.find_first_of("?#", pos);
    if (end == std::string::npos) end = text.size();
    if (text.compare(pos, 2, "//") == 0) {
        std::size_t authStart = pos + 2;
        std::size_t authEnd = text.find_first_of("/?#", authStart);
        if (authEnd == std::string::npos) authEnd = text.size();
        std::string authority = text.substr(authStart, authEnd - authStart);
        // Drops user info up to the last "@": "user:pw@host:81" leaves "host:81". The original
        // string keeps it.
        if (auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
        std::string host = authority, port;
        if (!authority.empty() && authority[0] == '[') {
            auto close = authority.find(']');
            if (close == std::string::npos) return false;
            // Bracketed hosts are split first because their own colons would mislead the rfind
            // below. "[::1]:80" gives host "[::1]", brackets kept, and port "80".
            host = authority.substr(0, close + 1);
            if (close + 1 < authority.size()) {
                if (authority[close + 1] != ':') return false;
                port = authority.substr(close + 2);
            }
        } else if (auto pc = authority.rfind(':'); pc != std::string::npos) {
            host = authority.substr(0, pc);
            port = authority.substr(pc + 1);
        }
        // An empty port, as in "host:", is accepted and leaves m_Port at -1.
        if (!port.empty()) {
            // Five digits at most keep stoi within int: "99999" converts and then fails the range
            // test.
            if (port.size() > 5) return false;
            for (char c : port)
                if (!IsDigit(c)) return false;
            int value = std::stoi(port);
            if (value > 65535) return false;
            uri.m_Port = value;
        }
        for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        uri.m_Host = host;
        pos = authEnd;
    }
    if ((uri.m_Scheme == "http" || uri.m_Scheme == "https") && uri.m_Host.empty()) return false;

    // Without an authority, pos is still just after the scheme's colon, so "mailto:a@b?x=1" has
    // the path "a@b".
    end = text.find_first_of("?#", pos);
    if (end == std::string::npos) end = text.size();
    uri.m_Path = text.substr(pos, end - pos);
    if (uri.m_Path.empty() && !uri.m_Host.empty()) uri.m_Path = "/";
    if (end < text.size() && text[end] == '?') {
        std::size_t q = text.find('#', end);
        if (q == std::string::npos) q = text.size();
        uri.m_Query = text.substr(end, q - end);
        end = q;
    }
    if (end < text.size()) uri.m_Fragment = text.substr(end);
    result = std::move(uri);
    return true;
}

bool Uri::IsWellFormedUriString(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (!IsUriChar(c)) return false;
        // An escape cut off by the end of the text, such as "%4", fails the length test before the
        // digits are read.
        if (c == '%' && (i + 2 >= text.size() || !IsHex(text[i + 1]) || !IsHex(text[i + 2]))) return false;
    }
    return !text.empty();
}

bool Uri::IsWellFormed() const {
    return IsWellFormedUriString(m_Text);
}

}  // namespace engine
