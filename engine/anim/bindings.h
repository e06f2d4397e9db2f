#pragma once
// The table of animatable properties. A curve's binding names a type
// ("Transform", "SpriteRenderer", a registered component name, ...) and a
// property ("localPosition.x"); the table says how to find the target on the
// animated object and how to write the value. Areas add their own types and
// properties at namespace scope in a .cpp:
//
//   ENGINE_ANIM_TYPE(Zell::Gauge, "Gauge");                       // the component on the object
//   ENGINE_ANIM_FLOAT(Zell::Gauge, "Gauge", "fill", [](Zell::Gauge& g, float v) { g.SetFill(v); });
//   ENGINE_ANIM_REFERENCE(Zell::Badge, "Badge", "icon", [](Zell::Badge& b, const Ref<Object>& o) { ... });
//
// Properties registered under type "*" apply to any target of a fitting kind
// ("enabled" on every behaviour and renderer). Types nobody registered are
// looked up among the registered component names.
#include <functional>
#include <string>
#include <string_view>

#include "engine/anim/clip.h"
#include "engine/core/scene_object.h"

namespace engine::anim {

using TargetFinder = std::function<Object*(SceneObject&)>;
// Setters receive the target the finder gave; "*" setters check the kind themselves.
using FloatSetter = std::function<void(Object&, float)>;
using ReferenceSetter = std::function<void(Object&, const Ref<Object>&)>;

class PropertyBindings {
public:
    static int RegisterType(std::string type, TargetFinder find);
    static int RegisterFloat(std::string type, std::string property, FloatSetter set);
    static int RegisterReference(std::string type, std::string property, ReferenceSetter set);

    template <class C>
    static int RegisterComponentType(std::string type) {
        return RegisterType(std::move(type),
                            [](SceneObject& o) -> Object* { return o.GetComponent<C>().Get(); });
    }
    template <class C, class F>
    static int RegisterFloatOf(std::string type, std::string property, F set) {
        return RegisterFloat(std::move(type), std::move(property), [set](Object& o, float v) {
            if (auto* c = dynamic_cast<C*>(&o)) set(*c, v);
        });
    }
    template <class C, class F>
    static int RegisterReferenceOf(std::string type, std::string property, F set) {
        return RegisterReference(std::move(type), std::move(property),
                                 [set](Object& o, const Ref<Object>& r) {
                                     if (auto* c = dynamic_cast<C*>(&o)) set(*c, r);
                                 });
    }

    // The object at the binding's path under `root` ("" = root itself), then its target; null when missing.
    static Object* FindTarget(SceneObject& root, const CurveBinding& binding);
    // Null when nobody registered the property for the binding's type (or "*").
    static const FloatSetter* FindFloat(const CurveBinding& binding);
    static const ReferenceSetter* FindReference(const CurveBinding& binding);
};

}  // namespace engine::anim

#define ENGINE_ANIM_CAT2(a, b) a##b
#define ENGINE_ANIM_CAT(a, b) ENGINE_ANIM_CAT2(a, b)
#define ENGINE_ANIM_TYPE(Type, Name)                                                  \
    [[maybe_unused]] static const int ENGINE_ANIM_CAT(engineAnimType_, __COUNTER__) = \
        ::engine::anim::PropertyBindings::RegisterComponentType<Type>(Name)
#define ENGINE_ANIM_FLOAT(Type, Name, Property, ...)                                   \
    [[maybe_unused]] static const int ENGINE_ANIM_CAT(engineAnimFloat_, __COUNTER__) = \
        ::engine::anim::PropertyBindings::RegisterFloatOf<Type>(Name, Property, __VA_ARGS__)
#define ENGINE_ANIM_REFERENCE(Type, Name, Property, ...)                             \
    [[maybe_unused]] static const int ENGINE_ANIM_CAT(engineAnimRef_, __COUNTER__) = \
        ::engine::anim::PropertyBindings::RegisterReferenceOf<Type>(Name, Property, __VA_ARGS__)
