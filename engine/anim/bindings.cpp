/*
 * Holds the shared maps that turn a curve's type and property strings into target finders and
 * setters, and fills them with the engine's transform, sprite, UI and material properties during
 * static initialisation. Resolving a curve takes two steps: FindTarget walks from the animated
 * root to an Object, then FindFloat or FindReference gives the setter to call on it. The steps
 * share nothing but the binding's strings, so typed setters cast the object again and do nothing
 * on a mismatch. Vectors and colours are split into one float setter per component. The last lines
 * expose some Animator methods by name.
 */
#include "engine/anim/bindings.h"

#include <map>
#include <utility>

#include "engine/anim/animator.h"
#include "engine/core/component_registry.h"
#include "engine/core/transform.h"
#include "engine/events/scene_event.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace engine::anim {

namespace {

// Float and reference setters live in separate maps, so one (type, property) pair may have a
// setter of each kind.
struct Table {
    std::map<std::string, TargetFinder, std::less<>> types;
    std::map<std::pair<std::string, std::string>, FloatSetter, std::less<>> floats;
    std::map<std::pair<std::string, std::string>, ReferenceSetter, std::less<>> references;
};

Table& T() {
    static Table t;
    return t;
}

// An entry for the exact type wins over the "*" entry, so a type can override a wildcard property.
// For example, ("Image", "enabled") has no entry of its own here and falls through to ("*",
// "enabled"). The result points into the map; later insertions leave it valid, because std::map
// nodes do not move.
template <class Map>
const typename Map::mapped_type* Lookup(const Map& map, const CurveBinding& b) {
    if (auto it = map.find(std::pair{b.type, b.property}); it != map.end()) return &it->second;
    if (auto it = map.find(std::pair{std::string("*"), b.property}); it != map.end()) return &it->second;
    return nullptr;
}

}  // namespace

// Registering a name again replaces the earlier finder. The constant result only lets the call
// initialise a namespace-scope variable, which is how the macros run it before main code.
int PropertyBindings::RegisterType(std::string type, TargetFinder find) {
    T().types[std::move(type)] = std::move(find);
    return 0;
}

int PropertyBindings::RegisterFloat(std::string type, std::string property, FloatSetter set) {
    T().floats[{std::move(type), std::move(property)}] = std::move(set);
    return 0;
}

int PropertyBindings::RegisterReference(std::string type, std::string property, ReferenceSetter set) {
    T().references[{std::move(type), std::move(property)}] = std::move(set);
    return 0;
}

Object* PropertyBindings::FindTarget(SceneObject& root, const CurveBinding& binding) {
    SceneObject* object = &root;
    if (!binding.path.empty()) {
        Transform* t = root.GetTransform().Find(binding.path);
        if (!t) return nullptr;
        object = t->SceneObjectOrNull();
        if (!object) return nullptr;
    }
    // A registered finder has the last word: if it returns null, the component names below are not
    // tried.
    if (auto it = T().types.find(binding.type); it != T().types.end()) return it->second(*object);
    // With several components of the same name, the first in the object's list is taken.
    for (const auto& c : object->Components())
        if (ComponentRegistry::NameOf(*c) == binding.type) return c.get();
    return nullptr;
}

const FloatSetter* PropertyBindings::FindFloat(const CurveBinding& binding) {
    return Lookup(T().floats, binding);
}

const ReferenceSetter* PropertyBindings::FindReference(const CurveBinding& binding) {
    return Lookup(T().references, binding);
}

namespace {

// Registers property.x, .y and .z as separate setters. Each reads the whole vector, replaces one
// axis and writes it back, so curves on different axes don't disturb each other: with a position
// of (1, 2, 3), "localPosition.y" at 5 writes (1, 5, 3). The getter, setter and index are captured
// by value because the stored lambda outlives this call.
template <class C, class Get, class Set>
void Vector3Axes(const char* type, const char* property, Get get, Set set) {
    const char* axes[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        PropertyBindings::RegisterFloatOf<C>(type, std::string(property) + "." + axes[i],
                                             [get, set, i](C& c, float v) {
                                                 Vector3 value = get(c);
                                                 (i == 0 ? value.x : i == 1 ? value.y : value.z) = v;
                                                 set(c, value);
                                             });
    }
}

// Same read, change and write back as for vectors; the index order must match the names, so i = 3
// writes "a".
template <class C, class Get, class Set>
void ColorChannels(const char* type, const char* property, Get get, Set set) {
    const char* channels[] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i) {
        PropertyBindings::RegisterFloatOf<C>(
            type, std::string(property) + "." + channels[i], [get, set, i](C& c, float v) {
                Color value = get(c);
                (i == 0 ? value.r : i == 1 ? value.g : i == 2 ? value.b : value.a) = v;
                set(c, value);
            });
    }
}

template <class C, class Get, class Set>
void Vector2Axes(const char* type, const char* property, Get get, Set set) {
    const char* axes[] = {"x", "y"};
    for (int i = 0; i < 2; ++i) {
        PropertyBindings::RegisterFloatOf<C>(type, std::string(property) + "." + axes[i],
                                             [get, set, i](C& c, float v) {
                                                 Vector2 value = get(c);
                                                 (i == 0 ? value.x : value.y) = v;
                                                 set(c, value);
                                             });
    }
}

int RegisterBuiltIns() {
    using P = PropertyBindings;
    P::RegisterType("Transform", [](SceneObject& o) -> Object* { return &o.GetTransform(); });
    // May yield null, unlike the Transform finder, which takes the address of a reference.
    P::RegisterType("RectTransform", [](SceneObject& o) -> Object* { return o.GetRectTransform(); });
    P::RegisterType("SceneObject", [](SceneObject& o) -> Object* { return &o; });
    P::RegisterComponentType<SpriteRenderer>("SpriteRenderer");
    P::RegisterComponentType<Renderer>("Renderer");
    P::RegisterComponentType<ui::Image>("Image");
    P::RegisterComponentType<ui::Graphic>("Graphic");
    P::RegisterComponentType<ui::CanvasGroup>("CanvasGroup");

    // Lookup compares type names exactly and knows nothing of inheritance, so the shared transform
    // properties need an entry under both names.
    for (const char* type : {"Transform", "RectTransform"}) {
        Vector3Axes<Transform>(
            type, "localPosition", [](Transform& t) { return t.LocalPosition(); },
            [](Transform& t, Vector3 v) { t.SetLocalPosition(v); });
        Vector3Axes<Transform>(
            type, "localScale", [](Transform& t) { return t.LocalScale(); },
            [](Transform& t, Vector3 v) { t.SetLocalScale(v); });
        Vector3Axes<Transform>(
            type, "localEulerAngles", [](Transform& t) { return t.LocalEulerAngles(); },
            [](Transform& t, Vector3 v) { t.SetLocalEulerAngles(v); });
    }
    Vector2Axes<RectTransform>(
        "RectTransform", "anchoredPosition", [](RectTransform& t) { return t.AnchoredPosition(); },
        [](RectTransform& t, Vector2 v) { t.SetAnchoredPosition(v); });
    Vector2Axes<RectTransform>(
        "RectTransform", "sizeDelta", [](RectTransform& t) { return t.SizeDelta(); },
        [](RectTransform& t, Vector2 v) { t.SetSizeDelta(v); });

    ColorChannels<SpriteRenderer>(
        "SpriteRenderer", "color", [](SpriteRenderer& r) { return r.Color(); },
        [](SpriteRenderer& r, Color c) { r.SetColor(c); });
    // Reference curves deliver a plain Object, so it is narrowed to a Sprite before being set.
    P::RegisterReferenceOf<SpriteRenderer>(
        "SpriteRenderer", "sprite",
        [](SpriteRenderer& r, const Ref<Object>& o) { r.SetSprite(o.As<Sprite>()); });
    // Both names go through the Graphic interface; an Image target passes the setter's cast to its
    // base.
    for (const char* type : {"Image", "Graphic"})
        ColorChannels<ui::Graphic>(
            type, "color", [](ui::Graphic& g) { return g.Color(); },
            [](ui::Graphic& g, Color c) { g.SetColor(c); });
    P::RegisterReferenceOf<ui::Image>(
        "Image", "sprite", [](ui::Image& i, const Ref<Object>& o) { i.SetSprite(o.As<Sprite>()); });
    P::RegisterFloatOf<ui::CanvasGroup>("CanvasGroup", "alpha",
                                        [](ui::CanvasGroup& g, float v) { g.SetAlpha(v); });

    // Material colour on the renderer's own copy, as a material edit from code would.
    for (const char* type : {"SpriteRenderer", "Renderer"})
        ColorChannels<Renderer>(
            type, "material._Color", [](Renderer& r) { return r.GetMaterial()->GetColor("_Color"); },
            [](Renderer& r, Color c) { r.GetMaterial()->SetColor("_Color", c); });
    for (const char* type : {"Image", "Graphic"})
        ColorChannels<ui::Graphic>(
            type, "material._Color",
            [](ui::Graphic& g) { return g.Material() ? g.Material()->GetColor("_Color") : Color::White(); },
            [](ui::Graphic& g, Color c) {
                // Without a material the getter reports white and the changed colour is dropped
                // here, so the curve has no effect.
                if (g.Material()) g.Material()->SetColor("_Color", c);
            });

    // The float acts as a switch that is on strictly above 0.5: 1 activates, while 0.5 and 0
    // deactivate. SetActive is called only when the state differs, so sampling an unchanged value
    // repeatedly does not call it again.
    P::RegisterFloatOf<SceneObject>("SceneObject", "active", [](SceneObject& o, float v) {
        if (o.ActiveSelf() != (v > 0.5f)) o.SetActive(v > 0.5f);
    });
    // Being under "*", this can receive any kind of target, so it sorts them itself. Behaviours
    // are tried first, then renderers; anything else, such as a SceneObject, is left alone.
    P::RegisterFloat("*", "enabled", [](Object& o, float v) {
        bool on = v > 0.5f;
        if (auto* b = dynamic_cast<Behaviour*>(&o)) {
            if (b->Enabled() != on) b->SetEnabled(on);
        } else if (auto* r = dynamic_cast<Renderer*>(&o)) {
            if (r->Enabled() != on) r->SetEnabled(on);
        }
    });
    return 0;
}

// Initialising this constant is what runs the registrations. It sits beside the lookup functions,
// so a program that links those gets the built-in entries too.
[[maybe_unused]] const int s_BuiltIns = RegisterBuiltIns();

}  // namespace

}  // namespace engine::anim

// Scene events and clip events may drive the animator's parameters by name.
ENGINE_METHOD_OF(engine::anim::Animator, SetBool, void(const std::string&, bool));
// The spelled-out signature selects the overload taking a name, since Animator also has one taking
// an int hash.
ENGINE_METHOD_OF(engine::anim::Animator, SetInteger, void(const std::string&, int));
ENGINE_METHOD_OF(engine::anim::Animator, SetFloat, void(const std::string&, float));
ENGINE_METHOD_OF(engine::anim::Animator, SetTrigger, void(const std::string&));
ENGINE_METHOD_OF(engine::anim::Animator, ResetTrigger, void(const std::string&));
