#pragma once
// Small helpers that scene code calls on its values: the touch hit tests of
// every tappable item, index wrapping, parity, angles, and generic sequence
// walks.
#include <cstddef>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/core/scene_object.h"
#include "engine/math/vector.h"
#include "engine/physics2d/collider.h"
#include "engine/physics2d/physics.h"

namespace engine {
class SpriteRenderer;
class Transform;
}  // namespace engine

class Extensions {
public:
    // The first touch's world point under the main camera; false without a touch or camera.
    static bool TouchWorldPoint(engine::Vector3& out);
    // A user-interface ray test at the pointer finds an element.
    static bool IsPointerOverUIObject();

    // Touch hit test: never over the user interface; true when the collider
    // under the touch (any collider there with raycastAll) carries obj as its T.
    template <class T>
    static bool IsHit(const T* obj, bool raycastAll = false, engine::Vector3 raycastFrom = {},
                      bool raycastFromObject = false) {
        if (IsPointerOverUIObject()) return false;
        engine::Vector3 point = raycastFrom;
        if (!raycastFromObject && !TouchWorldPoint(point)) return false;
        const engine::Vector2 at{point.x, point.y};
        if (!raycastAll) {
            auto hit = engine::physics2d::Physics::Raycast(at, engine::Vector2::Zero(), 0);
            return hit && ColliderCarries(hit.collider, obj);
        }
        for (auto& hit : engine::physics2d::Physics::RaycastAll(at, engine::Vector2::Zero(), 0))
            if (ColliderCarries(hit.collider, obj)) return true;
        return false;
    }

    // The first collider at the point carries a live T.
    template <class T>
    static bool IsHitType(engine::Vector3 Position) {
        auto hit = engine::physics2d::Physics::Raycast({Position.x, Position.y}, engine::Vector2::Zero(), 0);
        if (!hit || !hit.collider) return false;
        return static_cast<bool>(hit.collider->GetSceneObject().template GetComponent<T>());
    }

    // source + 1, wrapping to `from` past `to`.
    static int IncrementIndexRange(int source, int from, int to) { return source + 1 > to ? from : source + 1; }
    // source - 1, wrapping to `to` below `from`.
    static int DecrementIndexRange(int source, int from, int to) { return source - 1 < from ? to : source - 1; }
    static bool isEven(int source) { return source % 2 == 0; }
    static void IfTrue(bool source, const std::function<void()>& action) {
        if (source && action) action();
    }
    // Degrees of the vector from second to first.
    static float GetAngle(const engine::Transform& first, const engine::Transform& second);
    // The sprite's position moved so that its bounds lie inside the main camera's view.
    static engine::Vector3 CheckBorders(const engine::SpriteRenderer& sprite);

    // ---- sequences ----

    // An exception of the action ends the walk and reaches the caller.
    template <class Range, class F>
    static void ForEach(const Range& source, F&& action) {
        for (const auto& item : source) action(item);
    }

    template <class Range, class P>
    static int FindIndex(const Range& items, const P& predicate) {
        if constexpr (std::is_constructible_v<bool, const P&>)
            if (!static_cast<bool>(predicate)) throw engine::ArgumentNullException("predicate");
        int index = 0;
        for (const auto& item : items) {
            if (predicate(item)) return index;
            ++index;
        }
        return -1;
    }

    template <class Range, class T>
    static int IndexOf(const Range& items, const T& item) {
        return FindIndex(items, [&item](const auto& element) { return element == item; });
    }

    // A new list in reverse order; the source is unchanged.
    template <class Range>
    static auto Flip(const Range& list) {
        using T = std::decay_t<decltype(*std::begin(list))>;
        std::vector<T> out(std::begin(list), std::end(list));
        return std::vector<T>(out.rbegin(), out.rend());
    }

private:
    template <class T>
    static bool ColliderCarries(const engine::Ref<engine::physics2d::Collider>& collider, const T* obj) {
        if (!collider || !obj) return false;
        auto found = collider->GetSceneObject().template GetComponent<T>();
        return found && found.Get() == obj;
    }
};

class CustomExtensions {
public:
    static bool IsNullOrEmpty(const char* value) { return !value || !*value; }
    static bool IsNullOrEmpty(const std::string& value) { return value.empty(); }
    // A uniform value in [0, 1] above 0.5.
    static bool RandomBool();
    // 1 when a uniform value in [0, 1] times `value` is above 0.5, else -1.
    static int SetRandomSign(int value);
};
