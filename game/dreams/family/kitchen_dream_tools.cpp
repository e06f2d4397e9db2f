/*
 * Builds and clears the objects of a place box: corner markers as children of the box, and a row
 * of points worked out from where those markers stand. CreateFlags has to run before CreatePoints,
 * which finds the corners by name. ClearObjects removes the corners but leaves the points, since
 * those hang under the box's parent.
 */
#include "game/dreams/family/kitchen_dream_tools.h"

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"

ENGINE_COMPONENT(SinkPlaces, "SinkPlaces");
ENGINE_COMPONENT(SinkFlagBox, "SinkFlagBox");

void SinkPlaces::Fields(engine::FieldVisitor& v) {
    v("placeCount", placeCount);
}

void SinkPlaces::CreateFlags(engine::SceneObject& box) {
    struct Flag {
        const char* name;
        engine::Vector3 at;
    };
    for (const Flag& f : {Flag{"upR", {1, 1, 0}}, Flag{"upL", {-1, 1, 0}}, Flag{"downR", {1, -1, 0}},
                          Flag{"downL", {-1, -1, 0}}}) {
        auto flag = engine::SceneObject::Create(f.name);
        flag->GetTransform().SetParent(&box.GetTransform(), false);
        flag->GetTransform().SetLocalPosition(f.at);
    }
}

std::vector<engine::Ref<engine::SceneObject>> SinkPlaces::CreatePoints(engine::SceneObject& box, int count) {
    std::vector<engine::Ref<engine::SceneObject>> points;
    auto& t = box.GetTransform();
    auto* upL = t.Find("upL");
    auto* downL = t.Find("downL");
    auto* downR = t.Find("downR");
    // "upR" is not needed: the other three corners already give the origin, the width and the
    // height.
    if (!upL || !downL || !downR) {
        engine::Log::Warning("SinkPlaces '" + box.Name() + "': the corners are missing; make the flags first");
        return points;
    }
    if (count <= 0) return points;
    const auto origin = downL->Position();
    // The width is cut into count equal slots and each point stands in the middle of its slot:
    // width 2 and count 4 give w = 0.5 and offsets 0.25, 0.75, 1.25 and 1.75 from "downL".
    const float w = engine::Vector3::Distance(origin, downR->Position()) / static_cast<float>(count);
    const float halfHeight = engine::Vector3::Distance(origin, upL->Position()) / 2;
    for (int k = 0; k < count; ++k) {
        auto point = engine::SceneObject::Create("Point");
        point->GetTransform().SetParent(t.Parent(), false);
        point->GetTransform().SetPosition(origin + engine::Vector3{w / 2 + static_cast<float>(k) * w, halfHeight, 0});
        points.push_back(point);
    }
    return points;
}

void SinkPlaces::ClearObjects(engine::SceneObject& box) {
    auto& t = box.GetTransform();
    // Child 0 is a different object on each pass because the destroyed one has left the list; n
    // caps the passes at the starting child count.
    for (int n = t.ChildCount(); n > 0 && t.ChildCount() > 0; --n) engine::DestroyImmediate(t.GetChild(0).GetSceneObject());
}
