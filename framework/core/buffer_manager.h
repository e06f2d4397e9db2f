#pragma once
// Named values handed from one scene to the next; they live until the
// application quits and are never saved.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace Zell {

namespace detail {
template <class T>
struct SharedPointee {
    using type = void;
};
template <class T>
struct SharedPointee<std::shared_ptr<T>> {
    using type = T;
};
}  // namespace detail

class BufferManager {
public:
    template <class T>
    static void SetVar(const std::string& key, T value) {
        if (!buffer) buffer = std::make_unique<Table>();
        Entry entry;
        using U = typename detail::SharedPointee<T>::type;
        if constexpr (std::is_class_v<U>) {
            // A throw of the pointer is caught as any public base: reads as a base find it.
            entry.owner = std::const_pointer_cast<void>(std::static_pointer_cast<const void>(value));
            U* raw = value.get();
            entry.throwPointer = [raw] { throw raw; };
        }
        entry.value = std::any(std::move(value));
        (*buffer)[key] = std::move(entry);
    }
    static void SetVar(const std::string& key, const char* value) { SetVar(key, std::string(value)); }

    // Numbers, bools and enums only when stored as exactly that type (an int does not
    // read as an enum or a bool); a shared object also as any of its bases; the
    // caller's default otherwise.
    template <class T>
    static T GetVar(const std::string& key, T defVar = T{}) {
        if (!buffer) return defVar;
        auto it = buffer->find(key);
        if (it == buffer->end()) return defVar;
        const T* value = std::any_cast<T>(&it->second.value);
        if (!value) {
            using U = typename detail::SharedPointee<T>::type;
            if constexpr (std::is_class_v<U>) return AsBase<U>(it->second, defVar);
            return defVar;
        }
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
    struct Entry {
        std::any value;
        std::shared_ptr<void> owner;           // shared objects only
        std::function<void()> throwPointer;  // throws the object's own pointer
    };

    template <class B>
    static std::shared_ptr<B> AsBase(const Entry& entry, const std::shared_ptr<B>& defVar) {
        if (!entry.throwPointer || !entry.owner) return defVar;
        try {
            entry.throwPointer();
        } catch (B* base) {
            if (base) return std::shared_ptr<B>(entry.owner, base);
        } catch (...) {
        }
        return defVar;
    }

    using Table = std::unordered_map<std::string, Entry>;
    static std::unique_ptr<Table> buffer;
};

}  // namespace Zell
