#pragma once
// Run-time type identity and names.
#include <cstddef>
#include <functional>
#include <string>
#include <typeinfo>

namespace engine {

class Object;

// Stable for the run, distinct for every type (each closed template too).
class TypeKey {
public:
    constexpr TypeKey() = default;
    template <class T>
    static TypeKey Of() {
        return TypeKey(&Tag<T>::id, &typeid(T));
    }
    const std::type_info* Info() const { return m_Info; }
    bool IsSet() const { return m_Id != nullptr; }
    friend bool operator==(const TypeKey& a, const TypeKey& b) { return a.m_Id == b.m_Id; }
    friend bool operator<(const TypeKey& a, const TypeKey& b) {
        return std::less<const void*>()(a.m_Id, b.m_Id);
    }
    size_t Hash() const { return std::hash<const void*>()(m_Id); }

private:
    template <class T>
    struct Tag {
        static constexpr char id = 0;
    };
    TypeKey(const void* id, const std::type_info* info) : m_Id(id), m_Info(info) {}
    const void* m_Id = nullptr;
    const std::type_info* m_Info = nullptr;
};

// Names declared for a type (template classes, whose C++ names carry
// arguments) win over the names derived from the C++ name.
void DeclareTypeName(const std::type_info& type, std::string shortName, std::string fullName);
// Short: the unqualified class name ("ScreenFade").
std::string TypeNameOf(const std::type_info& type);
// Full: namespaces and class joined with "." ("game.ScreenFade").
std::string FullTypeNameOf(const std::type_info& type);
// The dynamic type of the object.
std::string TypeNameOf(const Object& object);
std::string FullTypeNameOf(const Object& object);

}  // namespace engine

template <>
struct std::hash<engine::TypeKey> {
    size_t operator()(const engine::TypeKey& key) const { return key.Hash(); }
};

#define ENGINE_TYPE_NAME_CAT2(a, b) a##b
#define ENGINE_TYPE_NAME_CAT(a, b) ENGINE_TYPE_NAME_CAT2(a, b)
// ENGINE_TYPE_NAME(game::Holder<Foo>, "Holder", "game.Holder")  at namespace scope in a .cpp
#define ENGINE_TYPE_NAME(Type, shortName, fullName)                        \
    static const bool ENGINE_TYPE_NAME_CAT(engineTypeName_, __COUNTER__) = \
        (::engine::DeclareTypeName(typeid(Type), shortName, fullName), true)
