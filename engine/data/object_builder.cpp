/*
 * Turns JSON into live scene objects in two stages. Build creates an object, or copies a template
 * in its place, then BuildInto applies its settings, transform and components and calls Build
 * again for its children. References met on the way are not followed at once, because they may
 * name objects further down the file: they queue in m_Pending, with pointers into the JSON, until
 * ResolveReferences turns their texts into assets, objects or components. So the order is Build
 * for the roots first, then ResolveReferences, with the JSON still alive and unchanged. Malformed
 * input is logged and skipped or replaced by a default, so one bad entry does not stop the rest.
 */
#include "engine/data/object_builder.h"

#include <algorithm>
#include <string_view>

#include "engine/base/log.h"
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/instantiate.h"
#include "engine/data/json_fields.h"
#include "engine/reflect/type_key.h"
#include "engine/resources/assets.h"
#include "engine/resources/resources.h"

namespace engine::data {

using Json = nlohmann::ordered_json;

namespace {

std::string Quoted(std::string_view s) {
    std::string q = "'";
    q += s;
    q += "'";
    return q;
}

// The picker a reference field needs: the asset itself, the root object of a
// template, or the first fitting component on it.
Resources::Picker PickerFor(const FieldRef& field) {
    // The field is captured by copy, so the picker does not depend on the caller's variable. A
    // null result means that nothing in this asset fits, which lets the caller go on to its next
    // source.
    return [field](const std::shared_ptr<Object>& asset) -> std::shared_ptr<Object> {
        if (field.RefAccepts(*asset)) return asset;
        if (auto tpl = std::dynamic_pointer_cast<Template>(asset)) {
            SceneObject& root = tpl->Root();
            if (field.RefAccepts(root)) return root.shared_from_this();
            for (auto& c : root.Components())
                if (field.RefAccepts(*c)) return c;
        }
        return nullptr;
    };
}

}  // namespace

bool ResolveAssetReference(std::string_view text, const FieldRef& field) {
    std::shared_ptr<Object> found;
    if (text.starts_with("res:")) {
        found = Resources::Find(std::string(text.substr(4)), PickerFor(field), typeid(void));
        // A plain JSON file can stand for a data record of the field's type.
        if (!found) found = Resources::Find(std::string(text.substr(4)), PickerFor(field), field.RefTarget());
        // Missing art still shows: a placeholder named after the file.
        if (!found) found = Resources::StandInFor(std::string(text.substr(4)), PickerFor(field));
    } else if (text.starts_with("data:")) {
        // A data file that loads but holds nothing fitting leaves found null, which ends as false
        // just like a file that did not load.
        if (auto asset = Resources::LoadDataFile(std::string(text.substr(5))))
            found = PickerFor(field)(asset);
    } else {
        return false;
    }
    // Finding an asset is not enough: the result is true only if the field also took it.
    return found && field.RefSet(found);
}

// Ties the JSON field reader to the builder for the length of one component or transform read.
// Problems become warnings that name the object, component and field, and references are queued
// instead of resolved.
class ObjectBuilder::Context final : public JsonReadContext {
public:
    Context(ObjectBuilder& b, SceneObject& object, const std::string& component)
        : m_Builder(b), m_Object(object), m_Component(component) {}

    // Turns on the reader's scan for unknown members, which the base class leaves off. Without it
    // a misspelt field name would pass unreported.
    bool WantsUnknownFields() const override { return true; }
    void UnknownField(const FieldPath& path) override { Log::Warning(Where(path) + ": unknown field"); }
    void WrongKind(const FieldPath& path, const FieldRef& field) override {
        Log::Warning(Where(path) + ": value of the wrong kind (expected " + FieldKindName(field.kind) +
                     "), default kept");
    }
    void Reference(const FieldPath& path, const FieldRef& field, const Json& value) override {
        // Stores the address of the JSON value, not a copy, so the document must stay in place
        // until the references are resolved. The shared pointer keeps the object alive for as long
        // as the entry waits. The path is turned into text now because the FieldPath is reused by
        // the next read.
        m_Builder.m_Pending.push_back({field, &value,
                                       std::static_pointer_cast<SceneObject>(m_Object.shared_from_this()),
                                       &m_Component, path.ToString()});
    }

private:
    std::string Where(const FieldPath& path) const {
        return m_Builder.m_Label + ": object " + Quoted(m_Object.Path()) + ", component " + Quoted(m_Component) +
               ", field " + Quoted(path.ToString());
    }

    ObjectBuilder& m_Builder;
    SceneObject& m_Object;
    // A reference whose address goes into the pending entries, so it must be bound to a string
    // that outlives this Context: a static name or the type text inside the JSON.
    const std::string& m_Component;
};

namespace {

// The templates being placed on this thread, outermost first.
thread_local std::vector<std::string> t_Placing;

}  // namespace

ObjectBuilder::ObjectBuilder(std::string label, Factory factory)
    : m_Label(std::move(label)), m_Factory(std::move(factory)) {}

ObjectBuilder::~ObjectBuilder() = default;

// Same wording as Context::Where, but made from a stored entry, since the Context is gone by the
// time references resolve.
std::string ObjectBuilder::Where(const Pending& p) const {
    return m_Label + ": object " + Quoted(p.object->Path()) + ", component " + Quoted(*p.component) +
           ", field " + Quoted(p.field_path);
}

std::shared_ptr<SceneObject> ObjectBuilder::Build(const Json& json, SceneObject* parent) {
    // A lambda, so the path text is put together only when a message needs it. A null parent is
    // shown as "/".
    auto under = [&] { return Quoted(parent ? parent->Path() : std::string("/")); };
    if (!json.is_object()) {
        Log::Warning(m_Label + ": an object under " + under() + " is not a JSON object; skipped");
        return nullptr;
    }
    // m_Depth counts the Build calls now open. An object with 255 ancestors built here enters at
    // 255 and is made; its child enters at 256 and is refused. The error is logged once per
    // builder, however many objects are cut off.
    if (m_Depth >= kMaxDepth) {
        // Deeper objects would exhaust the stack of every walk over the hierarchy.
        if (!m_DepthReported)
            Log::Error(m_Label + ": objects nest deeper than " + std::to_string(kMaxDepth) + " levels under " +
                       under() + "; the deeper ones are not built");
        m_DepthReported = true;
        return nullptr;
    }
    ++m_Depth;
    // Lowers the depth again on each way out, early returns included, so that siblings start from
    // the same count.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{m_Depth};

    auto nameIt = json.find("name");
    std::string name = "New Object";
    // Tells a name given in the JSON from the default. A placed template keeps its own name unless
    // the JSON gives one as a string.
    bool named = false;
    if (nameIt != json.end()) {
        if (nameIt->is_string()) {
            name = nameIt->get<std::string>();
            named = true;
        } else {
            Log::Warning(m_Label + ": object name under " + under() + " is not a string");
        }
    }
    std::shared_ptr<SceneObject> object;
    bool placed = false;
    if (auto t = json.find("template"); t != json.end()) {
        object = Place(*t, parent);
        placed = object != nullptr;
        if (placed && named) object->SetName(name);
    }
    // Reached without a template and also when placing one failed, so the children and components
    // in the JSON still get an object to sit on.
    if (!object) {
        object = m_Factory(name);
        if (!object) return nullptr;
        if (parent) object->GetTransform().SetParent(&parent->GetTransform(), false);
    }
    // Object paths start their search at these roots, so an object built under a given parent is
    // not listed here.
    if (!parent) m_Roots.push_back(object);
    BuildInto(*object, json, placed);
    return object;
}

// Copies the template named by ref under parent. Null means that the failure has been logged and
// Build should make a plain object instead.
std::shared_ptr<SceneObject> ObjectBuilder::Place(const Json& ref, SceneObject* parent) {
    auto fail = [&](const std::string& why) {
        Log::Error(m_Label + ": an object under " + Quoted(parent ? parent->Path() : std::string("/")) + ": " +
                   why + "; a plain object stands in");
        return nullptr;
    };
    if (!ref.is_string() || !ref.get_ref<const std::string&>().starts_with("res:"))
        return fail("'template' is not a \"res:\" path");
    const std::string& text = ref.get_ref<const std::string&>();
    std::string path = text.substr(4);
    // Finds loops through other templates too: if A places B and B places A, the list holds A and
    // B when A comes up again, and the inner A is refused.
    for (const std::string& outer : t_Placing)
        if (outer == path) return fail("template " + Quoted(text) + " places itself");
    if (static_cast<int>(t_Placing.size()) >= kMaxTemplateNesting)
        return fail("templates nest deeper than " + std::to_string(kMaxTemplateNesting) + " at " + Quoted(text));
    // Entered before the load, so that a builder running on this thread during the load or the
    // copy sees this path as already open.
    t_Placing.push_back(path);
    // Declared after the push, so it removes exactly that entry on success and on failure alike.
    struct Pop {
        ~Pop() { t_Placing.pop_back(); }
    } pop;
    Ref<Template> tpl = Resources::Load<Template>(path);
    if (!tpl) return fail("template " + Quoted(text) + " not found");
    return CopyTemplate(*tpl, parent, m_Factory);
}

void ObjectBuilder::BuildInto(SceneObject& object, const Json& json, bool placed) {
    auto warn = [&](const std::string& what) {
        Log::Warning(m_Label + ": object " + Quoted(object.Path()) + ": " + what);
    };
    // The larger parts are only noted in the loop and applied after it, so their order in the text
    // does not matter: transform first, then components, then children. If both transform keys are
    // present, the later one wins and sets rect.
    const Json* children = nullptr;
    const Json* components = nullptr;
    const Json* transform = nullptr;
    bool rect = false;
    for (const auto& item : json.items()) {
        const std::string_view key = item.key();
        const Json& v = item.value();
        // Already handled by Build; listed here so they are not reported as unknown.
        if (key == "name" || key == "template") {
        } else if (key == "active") {
            if (v.is_boolean())
                object.SetActive(v.get<bool>());
            else
                warn("'active' is not a bool");
        } else if (key == "layer") {
            // The range matches the 32 bits of a layer mask. The number must be written as an
            // integer, so 2.0 is refused just like 32.
            if (v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= 31)
                object.SetLayer(v.get<int>());
            else
                warn("'layer' is not a layer number 0..31");
        } else if (key == "tag") {
            if (v.is_string())
                object.SetTag(v.get<std::string>());
            else
                warn("'tag' is not a string");
        } else if (key == "transform" || key == "rectTransform") {
            transform = &v;
            rect = key == "rectTransform";
        } else if (key == "components") {
            components = &v;
        } else if (key == "children") {
            children = &v;
        } else {
            warn("unknown key " + Quoted(key));
        }
    }
    // Must come before ReadTransform, which accepts the anchor, pivot and size members only if the
    // object has a RectTransform by then.
    if (rect && !object.GetRectTransform()) object.AddComponent<RectTransform>();
    if (transform) ReadTransform(object, *transform, rect);
    if (components) {
        if (components->is_array()) {
            // Counts the entries of each type within this one array, so that repeated types on a
            // placed template reach successive components.
            std::vector<std::pair<std::string, int>> seen;
            for (const Json& c : *components) AddComponent(object, c, placed, seen);
        } else {
            warn("'components' is not an array");
        }
    }
    if (children) {
        if (children->is_array()) {
            // Recurses through Build, which applies the depth limit and returns null for a bad
            // child, leaving its siblings unaffected.
            for (const Json& c : *children) Build(c, &object);
        } else {
            warn("'children' is not an array");
        }
    }
}

void ObjectBuilder::ReadTransform(SceneObject& object, const Json& json, bool rect) {
    // Static because Context keeps a reference to the name and may pass its address on to a
    // pending entry.
    static const std::string kTransform = "engine::Transform";
    static const std::string kRect = "engine::RectTransform";
    Context context(*this, object, rect ? kRect : kTransform);
    if (!json.is_object()) {
        Log::Warning(m_Label + ": object " + Quoted(object.Path()) + ": transform is not a JSON object");
        return;
    }
    // Shared by all reads of this builder, so it is cleared first, and each Push below is matched
    // by a Pop.
    FieldPath& fp = m_Path;
    fp.Clear();
    Transform& t = object.GetTransform();
    RectTransform* r = object.GetRectTransform();
    // One pass finds the members; they are applied in a fixed order (rotation before euler, anchors
    // before the anchored position), and what is left is reported in the text's order.
    enum Member { kPosition, kRotation, kEuler, kScale, kAnchorMin, kAnchorMax, kPivot, kAnchored, kSize, kCount };
    // Must stay in the order of Member, since a name's position is used as its enum value.
    static constexpr std::string_view kNames[kCount] = {"position",  "rotation",  "euler",
                                                        "scale",     "anchorMin", "anchorMax",
                                                        "pivot",     "anchoredPosition", "sizeDelta"};
    // The four plain members come first in the list, so without a RectTransform the search stops
    // at kAnchorMin (4), and a "pivot" there counts as unknown. What decides is the component on
    // the object, not which key the JSON used.
    const int known = r ? kCount : kAnchorMin;
    const Json* found[kCount] = {};
    bool unknown = false;
    for (const auto& item : json.items()) {
        const std::string& key = item.key();
        int m = 0;
        while (m < known && kNames[m] != key) ++m;
        if (m < known)
            found[m] = &item.value();
        else
            unknown = true;
    }
    // Reads one member into a value of type T (made only when the member is there), then hands it to the setter.
    auto read = [&](Member m, auto current, auto set) {
        // An absent member leaves the transform untouched; its setter is not called.
        if (!found[m]) return;
        // The value is read into a copy that starts from the current state. ReadValue may leave a
        // value half set when it fails, and that copy is then dropped without reaching the
        // transform.
        auto value = current();
        fp.Push(kNames[m]);
        if (ReadValue(*found[m], MakeFieldRef(value), context, fp))
            set(value);
        else
            context.WrongKind(fp, MakeFieldRef(value));
        fp.Pop();
    };
    read(kPosition, [&] { return t.LocalPosition(); }, [&](Vector3 v) { t.SetLocalPosition(v); });
    // When both are given, rotation wins and euler is not read, even if rotation turns out to be
    // of the wrong kind.
    if (found[kRotation])
        read(kRotation, [&] { return t.LocalRotation(); }, [&](Quat q) { t.SetLocalRotation(q); });
    else
        read(kEuler, [&] { return t.LocalEulerAngles(); }, [&](Vector3 v) { t.SetLocalEulerAngles(v); });
    read(kScale, [&] { return t.LocalScale(); }, [&](Vector3 v) { t.SetLocalScale(v); });
    if (r) {
        read(kAnchorMin, [&] { return r->AnchorMin(); }, [&](Vector2 v) { r->SetAnchorMin(v); });
        read(kAnchorMax, [&] { return r->AnchorMax(); }, [&](Vector2 v) { r->SetAnchorMax(v); });
        read(kPivot, [&] { return r->Pivot(); }, [&](Vector2 v) { r->SetPivot(v); });
        read(kAnchored, [&] { return r->AnchoredPosition(); }, [&](Vector2 v) { r->SetAnchoredPosition(v); });
        read(kSize, [&] { return r->SizeDelta(); }, [&](Vector2 v) { r->SetSizeDelta(v); });
    }
    // The second pass over the JSON runs only if the first one met an unknown name.
    if (!unknown) return;
    for (const auto& item : json.items()) {
        const std::string& key = item.key();
        bool isKnown = false;
        for (int m = 0; m < known && !isKnown; ++m) isKnown = kNames[m] == key;
        if (!isKnown) {
            fp.Push(key);
            context.UnknownField(fp);
            fp.Pop();
        }
    }
}

// Finds or creates the component for one JSON entry, then applies its settings. The type is
// checked before anything is created, so an entry with a missing or unknown type leaves the object
// as it was.
void ObjectBuilder::AddComponent(SceneObject& object, const Json& json, bool placed,
                                 std::vector<std::pair<std::string, int>>& seen) {
    auto warn = [&](const std::string& what) {
        Log::Warning(m_Label + ": object " + Quoted(object.Path()) + ": " + what);
    };
    if (!json.is_object()) {
        warn("a component is not a JSON object; skipped");
        return;
    }
    auto typeIt = json.find("type");
    if (typeIt == json.end() || !typeIt->is_string()) {
        warn("a component has no type name; skipped");
        return;
    }
    const std::string& type = typeIt->get_ref<const std::string&>();
    if (!ComponentRegistry::Find(type)) {
        warn("unknown component type " + Quoted(type) + "; skipped");
        return;
    }
    Ref<Component> component;
    if (placed) {
        // On a placed template the n-th entry of a type sets the n-th component of it.
        int n = 0;
        // The first entry of a type leaves n at 0 and stores 1; the second takes n = 1 and stores
        // 2. In the loop below n drops only on a live component of that type, so n = 1 passes over
        // the first match and takes the second.
        auto it = std::find_if(seen.begin(), seen.end(), [&](const auto& e) { return e.first == type; });
        if (it == seen.end())
            seen.emplace_back(type, 1);
        else
            n = it->second++;
        for (auto& c : object.Components())
            if (!c->IsDestroyed() && ComponentRegistry::NameOf(*c) == type && n-- == 0) {
                component = Ref<Component>(c);
                break;
            }
    }
    // Covers ordinary objects, where each entry makes a new component, and placed templates with
    // more entries of a type than the template has components.
    if (!component.IsSet()) component = ComponentRegistry::Create(object, type);
    if (!component.IsSet()) {
        warn("component " + Quoted(type) + " could not be created");
        return;
    }
    // type refers to the string inside the JSON, so its address stays good for pending references
    // as long as the document does.
    Context context(*this, object, type);
    FieldPath& fp = m_Path;
    fp.Clear();
    for (const auto& item : json.items()) {
        const std::string_view key = item.key();
        const Json& v = item.value();
        if (key == "type") {
        } else if (key == "enabled") {
            // Null for components that have no enabled state. For those true is accepted silently,
            // as it changes nothing, while false gets a warning.
            auto* behaviour = dynamic_cast<Behaviour*>(component.Get());
            if (!v.is_boolean())
                warn("component " + Quoted(type) + ": 'enabled' is not a bool");
            else if (behaviour)
                behaviour->SetEnabled(v.get<bool>());
            else if (!v.get<bool>())
                warn("component " + Quoted(type) + " cannot be disabled");
        } else if (key == "fields") {
            // Values go straight into the live component. Reference members come back through
            // Context::Reference and are filled in later.
            if (v.is_object())
                ReadRecord(v, MakeFieldRef(*component), context, fp);
            else
                warn("component " + Quoted(type) + ": 'fields' is not a JSON object");
        } else {
            warn("component " + Quoted(type) + ": unknown key " + Quoted(key));
        }
    }
}

namespace {

bool NamedBefore(const SceneObject* pa, std::string_view na, const SceneObject* pb, std::string_view nb) {
    // std::less gives a consistent order for pointers to unrelated objects, which plain < does not
    // promise. The order itself means nothing; it only brings the children of one parent together,
    // with the roots under null.
    if (pa != pb) return std::less<const SceneObject*>()(pa, pb);
    return na < nb;
}

}  // namespace

SceneObject* ObjectBuilder::FindNamed(const SceneObject* parent, std::string_view name) const {
    // lower_bound stops at the first of equal entries, which is the first sibling of that name. It
    // may also stop at a different entry when there is no match, hence the check of parent and
    // name afterwards.
    auto it = std::lower_bound(m_Named.begin(), m_Named.end(), std::pair{parent, name},
                               [](const Named& e, const std::pair<const SceneObject*, std::string_view>& key) {
                                   return NamedBefore(e.parent, e.name, key.first, key.second);
                               });
    return it != m_Named.end() && it->parent == parent && it->name == name ? it->object : nullptr;
}

SceneObject* ObjectBuilder::FindPath(std::string_view path) {
    // "/Root/Child/Leaf": the first root of that name, then the first child of each name.
    if (!path.starts_with('/')) return nullptr;
    if (!m_NamedBuilt) {
        // Built once, when the first object path is resolved; names do not change while references resolve.
        m_NamedBuilt = true;
        // Walks the hierarchy with its own stack. Parents come up in no particular order, but the
        // children of one parent are added together and in sequence, which is what the stable sort
        // relies on.
        std::vector<SceneObject*> stack;
        for (auto& r : m_Roots) {
            m_Named.push_back({nullptr, r->Name(), r.get()});
            stack.push_back(r.get());
        }
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            for (auto& c : o->Children()) {
                m_Named.push_back({o, c->Name(), c.get()});
                stack.push_back(c.get());
            }
        }
        // Stable: of siblings with one name, the first stays first.
        std::stable_sort(m_Named.begin(), m_Named.end(), [](const Named& a, const Named& b) {
            return NamedBefore(a.parent, a.name, b.parent, b.name);
        });
    }
    path.remove_prefix(1);
    // Null stands for the level above the roots, so the first step looks among them. For
    // "/Root/Child" the loop finds "Root" under null, then "Child" under that object, and returns
    // it because no slash is left.
    SceneObject* current = nullptr;
    while (true) {
        size_t slash = path.find('/');
        SceneObject* next = FindNamed(current, path.substr(0, slash));
        if (!next) return nullptr;
        current = next;
        if (slash == std::string_view::npos) return current;
        path.remove_prefix(slash + 1);
    }
}

// Fills one field from its text: null clears it, "res:" and "data:" name assets, and a leading "/"
// names an object, optionally with "#Type" or "#Type[n]" for one of its components. Failures are
// logged with the place the reference was read from.
void ObjectBuilder::Resolve(const Pending& p) {
    const FieldRef& field = p.field;
    if (p.value->is_null()) {
        field.RefSet(nullptr);
        return;
    }
    if (!p.value->is_string()) {
        Log::Warning(Where(p) + ": a reference must be a path text or null");
        return;
    }
    const std::string& text = p.value->get_ref<const std::string&>();
    auto notFound = [&](const char* why) {
        Log::Warning(Where(p) + ": reference " + Quoted(text) + " " + why);
    };
    if (text.starts_with("res:") || text.starts_with("data:")) {
        if (!ResolveAssetReference(text, field)) notFound("found no asset of the field's type");
        return;
    }
    if (!text.starts_with('/')) {
        notFound("is neither an object path nor an asset path");
        return;
    }
    std::string_view objectPath = text;
    std::string_view typePart;
    int index = 0;
    // For "/Root/Arm#Joint[2]" the object path is "/Root/Arm", the type is "Joint" and the index
    // is 2. Without brackets the index stays 0, the first match.
    if (size_t hash = objectPath.find('#'); hash != std::string_view::npos) {
        typePart = objectPath.substr(hash + 1);
        objectPath = objectPath.substr(0, hash);
        if (size_t open = typePart.find('['); open != std::string_view::npos && typePart.ends_with(']')) {
            std::string_view digits = typePart.substr(open + 1, typePart.size() - open - 2);
            index = 0;
            for (char ch : digits) {
                // The size is tested before the next digit is added, so index is at most 100000
                // when multiplied and cannot overflow an int.
                if (ch < '0' || ch > '9' || index > 100000) {
                    notFound("has a bad component index");
                    return;
                }
                index = index * 10 + (ch - '0');
            }
            typePart = typePart.substr(0, open);
        }
    }
    SceneObject* target = FindPath(objectPath);
    if (!target) {
        notFound("names no object");
        return;
    }
    if (!typePart.empty()) {
        int seen = 0;
        for (auto& c : target->Components()) {
            bool match = ComponentRegistry::NameOf(*c) == typePart || TypeNameOf(*c) == typePart ||
                         FullTypeNameOf(*c) == typePart;
            // seen goes up only on a match, so the index counts components of that type and not
            // all components. The search ends at the chosen one even if the field refuses it.
            if (match && seen++ == index) {
                if (!field.RefSet(c)) notFound("names a component that does not fit the field");
                return;
            }
        }
        notFound("names no such component");
        return;
    }
    // An object path fills an object field, or the object's first fitting component.
    if (field.RefSet(target->shared_from_this())) return;
    for (auto& c : target->Components())
        if (field.RefAccepts(*c) && field.RefSet(c)) return;
    notFound("names an object without a component of the field's type");
}

void ObjectBuilder::ResolveReferences() {
    std::vector<Pending> pending;
    // Takes the whole list first, so a reference queued while these resolve would wait for the
    // next call instead of changing the list being walked.
    pending.swap(m_Pending);
    // Objects built since an earlier call count too.
    m_Named.clear();
    m_NamedBuilt = false;
    for (const Pending& p : pending) Resolve(p);
}

}  // namespace engine::data
