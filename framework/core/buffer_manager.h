#pragma once
// Named values handed from one scene to the next; they live until the
// application quits and are never saved.
#include <any>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace Zell {

class BufferManager {
public:
    template <class T>
    static void SetVar(const std::string& key, T value) {
        if (!buffer) buffer = std::make_unique<Table>();
        (*buffer)[key] = std::any(std::move(value));
    }
    static void SetVar(const std::string& key, const char* value) { SetVar(key, std::string(value)); }

    // The stored value only when it is exactly a T (an int does not read as an enum
    // or a bool); the caller's default otherwise.
    template <class T>
    static T GetVar(const std::string& key, T defVar = T{}) {
        if (!buffer) return defVar;
        auto it = buffer->find(key);
        if (it == buffer->end()) return defVar;
        const T* value = std::any_cast<T>(&it->second);
        if (!value) return defVar;
        if constexpr (std::is_constructible_v<bool, const T&> && !std::is_arithmetic_v<T> &&
                      !std::is_enum_v<T>) {
            if (!static_cast<bool>(*value)) return defVar;  // a stored null
        }
        return *value;
    }

    static void RemoveVar(const std::string& key);
    // Whether the table exists (it is dropped with its last key).
    static bool HasTable() { return buffer != nullptr; }
    // A fresh table, as at application start.
    static void RemoveAllForReset();

private:
    using Table = std::unordered_map<std::string, std::any>;
    static std::unique_ptr<Table> buffer;
};

}  // namespace Zell
