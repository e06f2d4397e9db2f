#pragma once
// Absolute addresses (RFC 3986): parsing into parts and the well-formed test.
#include <string>

namespace engine {

class Uri {
public:
    Uri() = default;

    // True for an absolute address with a scheme; http and https also need a host.
    static bool TryCreateAbsolute(const std::string& text, Uri& result);

    // Lower case, without ":".
    const std::string& Scheme() const { return m_Scheme; }
    const std::string& Host() const { return m_Host; }
    // -1 when the address names no port.
    int Port() const { return m_Port; }
    const std::string& AbsolutePath() const { return m_Path; }
    // With the leading "?", empty when none.
    const std::string& Query() const { return m_Query; }
    const std::string& Fragment() const { return m_Fragment; }
    const std::string& OriginalString() const { return m_Text; }
    // Only RFC 3986 characters, every "%" followed by two hex digits.
    bool IsWellFormed() const;

    static bool IsWellFormedUriString(const std::string& text);

private:
    std::string m_Text;
    std::string m_Scheme;
    std::string m_Host;
    int m_Port = -1;
    std::string m_Path;
    std::string m_Query;
    std::string m_Fragment;
};

}  // namespace engine
