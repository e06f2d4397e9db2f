#pragma once
// Data fields of components and records, declared once per type:
//
//   void Fields(engine::FieldVisitor& v) { v("m_Sequence", m_Sequence); v("nextScene", nextScene); }
//
// Every visitor (JSON and XML readers, JSON writer, copy, reference clear and
// remap, debug dumps) walks that one list. A visitor sees each field as a
// FieldRef: its kind plus type-erased access to the value, so a new visitor is
// one class with one virtual method and a switch over FieldKind.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/data/layer_mask.h"
#include "engine/math/animation_curve.h"
#include "engine/math/color.h"
#include "engine/math/gradient.h"
#include "engine/math/quat.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/reflect/enum_info.h"

namespace engine {

class FieldVisitor;
struct FieldRef;

// Any type with `void Fields(FieldVisitor&)`: components, nested records, events.
template <class T>
concept FieldRecord = requires(T& t, FieldVisitor& v) {
    t.Fields(v);
};

// Fields for a value type that cannot declare them itself:
//   template <> struct FieldAdapter<Keyframe> { static void Fields(Keyframe&, FieldVisitor&); };
// kViaCopy: Fields visits a temporary and writes it back (types with private
// state and setters); such values are copied whole and must hold no Ref.
template <class T>
struct FieldAdapter;

template <class T>
concept AdaptedRecord = requires(T& t, FieldVisitor& v) {
    FieldAdapter<T>::Fields(t, v);
};

enum class FieldKind : uint8_t {
    Bool,
    Int,
    Int64,
    Float,
    Double,
    String,
    Enum,  // stored by value; name table when declared with ENGINE_ENUM
    Vector2,
    Vector3,
    Vector4,
    Color,
    Rect,
    Quat,
    LayerMask,
    List,    // std::vector of any kind
    Record,  // nested record
    Ref,     // Ref<T> to an object, component or asset
};

const char* FieldKindName(FieldKind kind);

// Operations behind a FieldRef; only those of its kind are set.
struct FieldOps {
    const std::type_info* type = nullptr;
    // Copy between two values of this type; null when it is not copy-assignable.
    void (*assign)(void* to, const void* from) = nullptr;

    const EnumTable* (*enumTable)() = nullptr;  // null for enums without a name table
    int64_t (*enumGet)(const void*) = nullptr;
    void (*enumSet)(void*, int64_t) = nullptr;

    FieldKind elementKind = FieldKind::Bool;  // lists: kind of the elements
    bool onlyRefs = false;                    // a Ref, or a list whose elements hold only refs
    size_t (*listSize)(const void*) = nullptr;
    void (*listResize)(void*, size_t) = nullptr;
    FieldRef (*listElement)(void*, size_t) = nullptr;

    void (*recordFields)(void*, FieldVisitor&) = nullptr;
    bool viaCopy = false;  // records seen through a temporary (FieldAdapter::kViaCopy)

    const std::type_info* refTarget = nullptr;
    std::shared_ptr<Object> (*refGet)(const void*) = nullptr;
    bool (*refAccepts)(const Object&) = nullptr;
    bool (*refSet)(void*, const std::shared_ptr<Object>&) = nullptr;
};

// One field value seen through a visitor.
struct FieldRef {
    FieldKind kind;
    void* value;
    const FieldOps* ops;

    // The value as its C++ type (Bool -> bool, ..., Vector3 -> Vector3, String -> std::string).
    template <class T>
    T& As() const {
        return *static_cast<T*>(value);
    }
    bool SameType(const FieldRef& other) const {
        return kind == other.kind && *ops->type == *other.ops->type;
    }

    // Enum
    const EnumTable* EnumNames() const { return ops->enumTable ? ops->enumTable() : nullptr; }
    int64_t EnumValue() const { return ops->enumGet(value); }
    void SetEnumValue(int64_t raw) const { ops->enumSet(value, raw); }

    // List
    FieldKind ElementKind() const { return ops->elementKind; }
    // A Ref, or a list (of lists) of Refs: nothing a record text can hold.
    bool HoldsOnlyRefs() const { return ops->onlyRefs; }
    size_t Size() const { return ops->listSize(value); }
    void Resize(size_t n) const { ops->listResize(value, n); }
    FieldRef Element(size_t i) const { return ops->listElement(value, i); }

    // Record
    void VisitFields(FieldVisitor& v) const { ops->recordFields(value, v); }
    // The FieldRefs a visit of this record hands out live only during the visit.
    bool ViaCopy() const { return ops->viaCopy; }

    // Ref
    const std::type_info& RefTarget() const { return *ops->refTarget; }
    std::shared_ptr<Object> RefGet() const { return ops->refGet(value); }
    // True when `object` fits the reference's type (checked down-cast).
    bool RefAccepts(const Object& object) const { return ops->refAccepts(object); }
    // Sets the reference when the object fits (nullptr clears); false, unchanged, otherwise.
    bool RefSet(const std::shared_ptr<Object>& object) const { return ops->refSet(value, object); }
};

namespace field_detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

template <class T>
constexpr bool IsFixed() {
    return std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, int64_t> ||
           std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, std::string> ||
           std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4> ||
           std::is_same_v<T, Color> || std::is_same_v<T, Rect> || std::is_same_v<T, Quat> ||
           std::is_same_v<T, LayerMask>;
}

template <class T>
constexpr bool IsField();

template <class T>
constexpr bool IsListOfFields() {
    if constexpr (IsVector<T>::value)
        return !std::is_same_v<typename T::value_type, bool> && IsField<typename T::value_type>();
    else
        return false;
}

template <class T>
constexpr bool IsField() {
    return IsFixed<T>() || std::is_enum_v<T> || IsListOfFields<T>() || IsRef<T>::value || FieldRecord<T> ||
           AdaptedRecord<T>;
}

template <class T>
constexpr FieldKind KindOf() {
    if constexpr (std::is_same_v<T, bool>)
        return FieldKind::Bool;
    else if constexpr (std::is_same_v<T, int>)
        return FieldKind::Int;
    else if constexpr (std::is_same_v<T, int64_t>)
        return FieldKind::Int64;
    else if constexpr (std::is_same_v<T, float>)
        return FieldKind::Float;
    else if constexpr (std::is_same_v<T, double>)
        return FieldKind::Double;
    else if constexpr (std::is_same_v<T, std::string>)
        return FieldKind::String;
    else if constexpr (std::is_same_v<T, Vector2>)
        return FieldKind::Vector2;
    else if constexpr (std::is_same_v<T, Vector3>)
        return FieldKind::Vector3;
    else if constexpr (std::is_same_v<T, Vector4>)
        return FieldKind::Vector4;
    else if constexpr (std::is_same_v<T, Color>)
        return FieldKind::Color;
    else if constexpr (std::is_same_v<T, Rect>)
        return FieldKind::Rect;
    else if constexpr (std::is_same_v<T, Quat>)
        return FieldKind::Quat;
    else if constexpr (std::is_same_v<T, LayerMask>)
        return FieldKind::LayerMask;
    else if constexpr (std::is_enum_v<T>)
        return FieldKind::Enum;
    else if constexpr (IsVector<T>::value)
        return FieldKind::List;
    else if constexpr (IsRef<T>::value)
        return FieldKind::Ref;
    else
        return FieldKind::Record;
}

template <class T>
FieldRef MakeRef(T& value);

template <class T>
constexpr bool OnlyRefs() {
    if constexpr (IsRef<T>::value)
        return true;
    else if constexpr (IsVector<T>::value)
        return OnlyRefs<typename T::value_type>();
    else
        return false;
}

template <class T>
constexpr FieldOps MakeOps() {
    FieldOps ops;
    ops.type = &typeid(T);
    ops.onlyRefs = OnlyRefs<T>();
    if constexpr (std::is_copy_assignable_v<T>)
        ops.assign = [](void* to, const void* from) { *static_cast<T*>(to) = *static_cast<const T*>(from); };
    if constexpr (std::is_enum_v<T>) {
        using U = std::underlying_type_t<T>;
        if constexpr (NamedEnum<T>) ops.enumTable = [] { return &EnumInfo<T>::Table(); };
        ops.enumGet = [](const void* v) {
            return static_cast<int64_t>(static_cast<U>(*static_cast<const T*>(v)));
        };
        ops.enumSet = [](void* v, int64_t raw) { *static_cast<T*>(v) = static_cast<T>(static_cast<U>(raw)); };
    } else if constexpr (IsVector<T>::value) {
        ops.elementKind = KindOf<typename T::value_type>();
        ops.listSize = [](const void* v) { return static_cast<const T*>(v)->size(); };
        ops.listResize = [](void* v, size_t n) { static_cast<T*>(v)->resize(n); };
        ops.listElement = [](void* v, size_t i) { return MakeRef((*static_cast<T*>(v))[i]); };
    } else if constexpr (IsRef<T>::value) {
        using Target = std::remove_cv_t<std::remove_reference_t<decltype(*std::declval<T&>().Get())>>;
        ops.refTarget = &typeid(Target);
        ops.refGet = [](const void* v) -> std::shared_ptr<Object> {
            return std::shared_ptr<Object>(static_cast<const T*>(v)->Shared());
        };
        ops.refAccepts = [](const Object& o) {
            if constexpr (std::is_base_of_v<Target, Object>)
                return true;
            else
                return dynamic_cast<const Target*>(&o) != nullptr;
        };
        ops.refSet = [](void* v, const std::shared_ptr<Object>& o) {
            if (!o) {
                static_cast<T*>(v)->Reset();
                return true;
            }
            auto cast = std::dynamic_pointer_cast<Target>(o);
            if (!cast) return false;
            *static_cast<T*>(v) = T(std::move(cast));
            return true;
        };
    } else if constexpr (AdaptedRecord<T>) {
        ops.recordFields = [](void* v, FieldVisitor& visitor) {
            FieldAdapter<T>::Fields(*static_cast<T*>(v), visitor);
        };
        if constexpr (requires { FieldAdapter<T>::kViaCopy; }) ops.viaCopy = FieldAdapter<T>::kViaCopy;
    } else if constexpr (!IsFixed<T>()) {
        ops.recordFields = [](void* v, FieldVisitor& visitor) { static_cast<T*>(v)->Fields(visitor); };
    }
    return ops;
}

template <class T>
inline constexpr FieldOps kOps = MakeOps<T>();

template <class T>
FieldRef MakeRef(T& value) {
    static_assert(IsField<T>(),
                  "not a field kind: use bool, int, int64_t, float, double, std::string, an enum, a math "
                  "type, LayerMask, a record with Fields, Ref<T> or a std::vector of those "
                  "(std::vector<bool> is not supported)");
    return FieldRef{KindOf<T>(), static_cast<void*>(&value), &kOps<T>};
}

}  // namespace field_detail

template <class T>
FieldRef MakeFieldRef(T& value) {
    return field_detail::MakeRef(value);
}

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    template <class T>
    void operator()(std::string_view name, T& value) {
        Visit(name, field_detail::MakeRef(value));
    }

    virtual void Visit(std::string_view name, const FieldRef& field) = 0;
};

// A visitor from a callable: ForEachField(record, [](std::string_view name, const FieldRef& f) {...}).
template <class F>
class FieldFunctionVisitor final : public FieldVisitor {
public:
    explicit FieldFunctionVisitor(F f) : m_F(std::move(f)) {}
    void Visit(std::string_view name, const FieldRef& field) override { m_F(name, field); }

private:
    F m_F;
};

template <class R, class F>
requires FieldRecord<R> || AdaptedRecord<R>
void ForEachField(R& record, F&& f) {
    FieldFunctionVisitor<std::decay_t<F>> visitor(std::forward<F>(f));
    MakeFieldRef(record).VisitFields(visitor);
}

// ---- the math types with keys ----

template <>
struct FieldAdapter<Keyframe> {
    static void Fields(Keyframe& k, FieldVisitor& v) {
        v("time", k.time);
        v("value", k.value);
        v("inTangent", k.inTangent);
        v("outTangent", k.outTangent);
    }
};

template <>
struct FieldAdapter<AnimationCurve> {
    static constexpr bool kViaCopy = true;
    static void Fields(AnimationCurve& c, FieldVisitor& v) {
        std::vector<Keyframe> keys = c.Keys();
        WrapMode pre = c.PreWrapMode();
        WrapMode post = c.PostWrapMode();
        v("keys", keys);
        v("preWrapMode", pre);
        v("postWrapMode", post);
        c.SetKeys(std::move(keys));
        c.SetPreWrapMode(pre);
        c.SetPostWrapMode(post);
    }
};

template <>
struct FieldAdapter<GradientColorKey> {
    static void Fields(GradientColorKey& k, FieldVisitor& v) {
        v("color", k.color);
        v("time", k.time);
    }
};

template <>
struct FieldAdapter<GradientAlphaKey> {
    static void Fields(GradientAlphaKey& k, FieldVisitor& v) {
        v("alpha", k.alpha);
        v("time", k.time);
    }
};

template <>
struct FieldAdapter<Gradient> {
    static constexpr bool kViaCopy = true;
    static void Fields(Gradient& g, FieldVisitor& v) {
        std::vector<GradientColorKey> colorKeys = g.ColorKeys();
        std::vector<GradientAlphaKey> alphaKeys = g.AlphaKeys();
        GradientMode mode = g.Mode();
        v("colorKeys", colorKeys);
        v("alphaKeys", alphaKeys);
        v("mode", mode);
        g.SetKeys(std::move(colorKeys), std::move(alphaKeys));
        g.SetMode(mode);
    }
};

}  // namespace engine
