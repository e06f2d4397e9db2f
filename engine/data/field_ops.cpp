/*
 * Applies generic operations to values known only by a FieldRef, choosing the action by field
 * kind. Lists and records recurse into their elements and fields, while the remaining kinds are
 * handled whole as leaves. Copying collects the fields of both records and pairs them by position;
 * the reference walk and the text dump work during the visit itself. Records marked ViaCopy take
 * separate routes when copied or searched for references, because refs to their fields do not
 * outlive a visit.
 */
#include "engine/data/field_ops.h"

#include "engine/base/exceptions.h"
#include "engine/core/component.h"
#include "engine/data/json_fields.h"
#include "engine/reflect/type_key.h"

namespace engine {

const char* FieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool:
            return "bool";
        case FieldKind::Int:
            return "int";
        case FieldKind::Int64:
            return "int64";
        case FieldKind::Float:
            return "float";
        case FieldKind::Double:
            return "double";
        case FieldKind::String:
            return "string";
        case FieldKind::Enum:
            return "enum";
        case FieldKind::Vector2:
            return "Vector2";
        case FieldKind::Vector3:
            return "Vector3";
        case FieldKind::Vector4:
            return "Vector4";
        case FieldKind::Color:
            return "Color";
        case FieldKind::Rect:
            return "Rect";
        case FieldKind::Quat:
            return "Quat";
        case FieldKind::LayerMask:
            return "LayerMask";
        case FieldKind::List:
            return "list";
        case FieldKind::Record:
            return "record";
        case FieldKind::Ref:
            return "reference";
    }
    // Reached only by a value outside the cases above; leaving out a default lets compilers warn
    // when a new kind is missing.
    return "?";
}

namespace data {

namespace {

// Drops the names, so a field is known by its position alone. The refs are kept past the visit and
// must still be valid then.
class Collector final : public FieldVisitor {
public:
    std::vector<FieldRef> fields;
    void Visit(std::string_view, const FieldRef& field) override { fields.push_back(field); }
};

// Shared by the vectors and Quat; the count in FloatMembers says how many names apply.
const char* const kXyzw[] = {"x", "y", "z", "w"};
const char* const kRgba[] = {"r", "g", "b", "a"};
const char* const kRect[] = {"x", "y", "width", "height"};

}  // namespace

// The pointers lead into the value itself, so writing through them changes the field, and they
// last only as long as it does.
FloatMembers FloatMembersOf(const FieldRef& f) {
    switch (f.kind) {
        case FieldKind::Vector2: {
            auto& x = f.As<Vector2>();
            return {{&x.x, &x.y}, kXyzw, 2};
        }
        case FieldKind::Vector3: {
            auto& x = f.As<Vector3>();
            return {{&x.x, &x.y, &x.z}, kXyzw, 3};
        }
        case FieldKind::Vector4: {
            auto& x = f.As<Vector4>();
            return {{&x.x, &x.y, &x.z, &x.w}, kXyzw, 4};
        }
        case FieldKind::Quat: {
            auto& x = f.As<Quat>();
            return {{&x.x, &x.y, &x.z, &x.w}, kXyzw, 4};
        }
        case FieldKind::Color: {
            auto& x = f.As<Color>();
            return {{&x.r, &x.g, &x.b, &x.a}, kRgba, 4};
        }
        case FieldKind::Rect: {
            auto& x = f.As<Rect>();
            return {{&x.x, &x.y, &x.width, &x.height}, kRect, 4};
        }
        default:
            // The count is 0 here, so a loop over the members does nothing.
            return {};
    }
}

std::vector<FieldRef> CollectFields(const FieldRef& record) {
    Collector c;
    record.VisitFields(c);
    // A member of a local is not moved implicitly on return, so without std::move the vector would
    // be copied.
    return std::move(c.fields);
}

// The type check runs before this level writes anything. A reference takes the default branch, so
// the target shares the object and gets no copy of it.
void CopyValue(const FieldRef& to, const FieldRef& from) {
    if (to.value == from.value) return;
    if (!to.SameType(from)) throw ArgumentException("CopyValue: fields of different types");
    switch (to.kind) {
        case FieldKind::List: {
            size_t n = from.Size();
            // Resized first so that every target element exists; elements then recurse, which
            // covers lists of lists and lists of records.
            to.Resize(n);
            for (size_t i = 0; i < n; ++i) CopyValue(to.Element(i), from.Element(i));
            return;
        }
        case FieldKind::Record:
            // Such a record is assigned whole, since its field refs cannot be collected for later
            // use.
            if (to.ViaCopy())
                to.ops->assign(to.value, from.value);
            else
                CopyRecordFields(to, from);
            return;
        default:
            to.ops->assign(to.value, from.value);
            return;
    }
}

void CopyRecordFields(const FieldRef& to, const FieldRef& from) {
    if (to.value == from.value) return;
    if (to.ViaCopy() && to.SameType(from) && to.ops->assign) {
        to.ops->assign(to.value, from.value);
        return;
    }
    std::vector<FieldRef> src = CollectFields(from);
    std::vector<FieldRef> dst = CollectFields(to);
    // Only the number of fields is compared here; CopyValue checks the type of each pair as it
    // gets there. A mismatch at the third field therefore throws with the first two already
    // copied.
    if (src.size() != dst.size()) throw ArgumentException("CopyFields: records of different types");
    for (size_t i = 0; i < src.size(); ++i) CopyValue(dst[i], src[i]);
}

// Walks depth first in declaration order and does not enter the referenced objects, so reference
// cycles cannot trap it. The callback may change a reference, but must not resize a list being
// walked, because its size is read once.
void ForEachRef(const FieldRef& field, const std::function<void(const FieldRef&)>& fn) {
    switch (field.kind) {
        case FieldKind::Ref:
            fn(field);
            return;
        case FieldKind::List: {
            size_t n = field.Size();
            for (size_t i = 0; i < n; ++i) ForEachRef(field.Element(i), fn);
            return;
        }
        case FieldKind::Record: {
            if (field.ViaCopy()) return;  // holds no references
            FieldFunctionVisitor visitor([&](std::string_view, const FieldRef& f) { ForEachRef(f, fn); });
            field.VisitFields(visitor);
            return;
        }
        default:
            return;
    }
}

namespace {

// A reference prints as a short label and is not followed, so objects that point at each other
// still give finite text. A destroyed one reads like "<Type 'name' destroyed>".
void Dump(std::string& out, const FieldRef& f) {
    switch (f.kind) {
        case FieldKind::Ref: {
            std::shared_ptr<Object> o = f.RefGet();
            if (!o) {
                out += "null";
            } else {
                std::string text =
                    "<" + TypeNameOf(*o) + " '" + o->Name() + "'" + (o->IsDestroyed() ? " destroyed>" : ">");
                WriteString(out, text);
            }
            return;
        }
        case FieldKind::List: {
            out += '[';
            for (size_t i = 0, n = f.Size(); i < n; ++i) {
                if (i) out += ',';
                Dump(out, f.Element(i));
            }
            out += ']';
            return;
        }
        case FieldKind::Record: {
            out += '{';
            bool first = true;
            // The flag lives outside the lambda because it must persist between fields: every
            // field but the first gets a comma before it. Each field is written during the visit,
            // so ViaCopy records work here too.
            FieldFunctionVisitor visitor([&](std::string_view name, const FieldRef& field) {
                if (!first) out += ',';
                first = false;
                WriteString(out, name);
                out += ':';
                Dump(out, field);
            });
            f.VisitFields(visitor);
            out += '}';
            return;
        }
        default:
            WriteValue(out, f);
            return;
    }
}

}  // namespace

std::string DumpFields(const FieldRef& record) {
    std::string out;
    Dump(out, record);
    return out;
}

// Covers references in nested records and lists as well. A list keeps its length and ends up
// holding null references.
void ClearReferenceFields(Component& component) {
    ForEachRef(MakeFieldRef(component), [](const FieldRef& ref) { ref.RefSet(nullptr); });
}

}  // namespace data
}  // namespace engine
