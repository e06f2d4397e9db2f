#pragma once
// 128-bit identifiers, version 4, drawn from the OS random source.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class Guid {
public:
    Guid() = default;
    explicit Guid(const std::array<uint8_t, 16>& bytes) : m_Bytes(bytes) {}

    static Guid NewGuid();
    // "8-4-4-4-12" hexadecimal, either case; throws FormatException otherwise.
    static Guid Parse(const std::string& text);
    // Tests install a fixed sequence; an empty function restores the OS source.
    static void SetSource(std::function<Guid()> source);

    // Lower-case "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
    std::string ToString() const;
    const std::array<uint8_t, 16>& Bytes() const { return m_Bytes; }
    bool operator==(const Guid& other) const = default;

private:
    std::array<uint8_t, 16> m_Bytes{};
};

}  // namespace engine
