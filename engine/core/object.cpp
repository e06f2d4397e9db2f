#include "engine/core/object.h"

#include <atomic>

#include "engine/base/type_name.h"

namespace engine {
namespace {
// Never reset between runs: ids stay unique for the whole process.
std::atomic<int> g_NextInstanceId{1};
}  // namespace

Object::Object() : m_InstanceId(g_NextInstanceId.fetch_add(1)) {}
Object::~Object() = default;

void ThrowReferenceNotSet() {
    throw NullReferenceException("Reference not set");
}

void ThrowDestroyed(const Object& object) {
    throw NullReferenceException(ShortTypeName(typeid(object)) + " '" + object.Name() +
                                 "' has been destroyed");
}

}  // namespace engine
