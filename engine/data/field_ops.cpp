#include "engine/data/field_ops.h"

namespace engine::data {

void ClearReferenceFields(Component&) {}

}  // namespace engine::data
