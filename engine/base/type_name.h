#pragma once
// Type names for messages and logs: short = unqualified class name
// ("ServiceFade"), full = namespaces and class joined with "." ("Zell.ServiceFade").
#include <string>
#include <typeinfo>

namespace engine {

std::string ShortTypeName(const std::type_info& type);
std::string FullTypeName(const std::type_info& type);

template <class T>
std::string TypeName() {
    return ShortTypeName(typeid(T));
}
template <class T>
std::string FullTypeName() {
    return FullTypeName(typeid(T));
}

}  // namespace engine
