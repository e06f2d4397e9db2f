/*
 * Gives types their short and full names, preferring a declared pair and otherwise deriving the
 * name from the C++ type. All functions share one map guarded by a mutex.
 */
#include "engine/reflect/type_key.h"

#include <map>
#include <mutex>
#include <typeindex>
#include <utility>

#include "engine/base/type_name.h"
#include "engine/core/object.h"

namespace engine {
namespace {

struct Declared {
    std::mutex mutex;
    std::map<std::type_index, std::pair<std::string, std::string>> names;
};

// A local static, because ENGINE_TYPE_NAME runs during static start-up, when a global map in this
// file might not be constructed yet.
Declared& DeclaredNames() {
    static Declared declared;
    return declared;
}

// The pointer outlives the lock because map nodes do not move and none is erased. Declaring a type
// again overwrites its strings in place.
const std::pair<std::string, std::string>* Find(const std::type_info& type) {
    Declared& d = DeclaredNames();
    std::lock_guard lock(d.mutex);
    auto it = d.names.find(type);
    return it == d.names.end() ? nullptr : &it->second;
}

}  // namespace

void DeclareTypeName(const std::type_info& type, std::string shortName, std::string fullName) {
    Declared& d = DeclaredNames();
    std::lock_guard lock(d.mutex);
    d.names[type] = {std::move(shortName), std::move(fullName)};
}

std::string TypeNameOf(const std::type_info& type) {
    if (auto* names = Find(type)) return names->first;
    return ShortTypeName(type);
}

std::string FullTypeNameOf(const std::type_info& type) {
    if (auto* names = Find(type)) return names->second;
    return FullTypeName(type);
}

std::string TypeNameOf(const Object& object) {
    return TypeNameOf(typeid(object));
}
std::string FullTypeNameOf(const Object& object) {
    return FullTypeNameOf(typeid(object));
}

}  // namespace engine
