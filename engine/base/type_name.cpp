/*
 * Turns a std::type_info into a readable name: demangle it, drop the template arguments, then keep
 * the last part or join all parts with dots.
 */
#include "engine/base/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {
namespace {

std::string Demangle(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence free as the deleter; if it fails, the
    // mangled name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                 std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// Drops template arguments so "a::B<c::D>" reads as "a::B".
std::string WithoutTemplateArguments(const std::string& name) {
    std::string out;
    int depth = 0;
    for (char c : name) {
        // Depth rises before the test and falls after it, so the brackets themselves are dropped
        // too.
        if (c == '<') ++depth;
        if (depth == 0) out += c;
        if (c == '>') --depth;
    }
    return out;
}

}  // namespace

std::string ShortTypeName(const std::type_info& type) {
    std::string name = WithoutTemplateArguments(Demangle(type));
    // With the arguments gone, a "::" inside them cannot pass for the last separator: "a::B<c::D>"
    // gives "B".
    auto pos = name.rfind("::");
    return pos == std::string::npos ? name : name.substr(pos + 2);
}

std::string FullTypeName(const std::type_info& type) {
    std::string name = WithoutTemplateArguments(Demangle(type));
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += name[i];
        }
    }
    return out;
}

}  // namespace engine
