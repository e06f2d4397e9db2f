// Helpers the physics world's files share: the Box2D bridge and the
// affine seen in a transform. Not for use outside physics2d/.
#pragma once

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/transform.h"
#include "engine/physics2d/collider.h"

namespace engine::physics2d::internal {

// A global count of transform writes lets the sync skip unchanged frames; without it every sync walks
// everything.
template <class T = Transform>
constexpr bool kHasWriteCount = requires {
    T::WriteCount();
};

template <class T = Transform>
inline uint64_t TransformWrites() {
    if constexpr (kHasWriteCount<T>)
        return static_cast<uint64_t>(T::WriteCount());
    else
        return 0;
}

struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vector2 Apply(Vector2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    float MaxScale() const { return std::max(std::sqrt(a * a + c * c), std::sqrt(b * b + d * d)); }
    bool ZeroAxis() const { return std::sqrt(a * a + c * c) < 1e-6f || std::sqrt(b * b + d * d) < 1e-6f; }
};

struct Pose {
    float x = 0, y = 0, angle = 0;
    bool operator==(const Pose&) const = default;
};

inline Affine AffineOf(const Transform& t) {
    Matrix4x4 m = t.LocalToWorld();
    return {m.m[0][0], m.m[0][1], m.m[1][0], m.m[1][1], m.m[0][3], m.m[1][3]};
}

inline Pose PoseOf(const Affine& A) {
    float angle = (A.a == 0 && A.c == 0) ? 0.0f : std::atan2(A.c, A.a);
    return {A.tx, A.ty, angle};
}

inline Collider* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider*>(f->GetUserData().pointer);
}
inline b2Vec2 B2(Vector2 v) {
    return {v.x, v.y};
}
inline Vector2 V2(const b2Vec2& v) {
    return {v.x, v.y};
}

class QueryCollector : public b2QueryCallback {
public:
    std::vector<b2Fixture*> fixtures;
    bool ReportFixture(b2Fixture* f) override {
        if (std::find(fixtures.begin(), fixtures.end(), f) == fixtures.end()) fixtures.push_back(f);
        return true;
    }
};

}  // namespace engine::physics2d::internal
