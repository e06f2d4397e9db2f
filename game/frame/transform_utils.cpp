#include "game/frame/transform_utils.h"

engine::Quat TransformContainer::EulerAngles() const {
    return engine::Quat::Euler(Rotation);
}
