/*
 * Gives each Object its id at construction and holds the throwing and logging paths of Ref, so the
 * Ref template's header needs no logging or type name includes.
 */
#include "engine/core/object.h"

#include <atomic>

#include "engine/base/log.h"
#include "engine/base/type_name.h"

namespace engine {
namespace {
// Never reset between runs: ids stay unique for the whole process.
std::atomic<int> g_NextInstanceId{1};
}  // namespace

// fetch_add returns the value before the increment: the first object gets 1, and constructions on
// several threads still get distinct ids.
Object::Object() : m_InstanceId(g_NextInstanceId.fetch_add(1)) {}
Object::~Object() = default;

void ThrowReferenceNotSet() {
    throw NullReferenceException("Reference not set");
}

void ReportUnowned(const Object& object) {
    Log::Error("A reference to " + ShortTypeName(typeid(object)) + " '" + object.Name() +
               "' was left unset: the object is not owned by the engine");
}

void ThrowDestroyed(const Object& object) {
    throw NullReferenceException(ShortTypeName(typeid(object)) + " '" + object.Name() +
                                 "' has been destroyed");
}

}  // namespace engine
