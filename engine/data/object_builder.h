#pragma once
// Builds scene objects from their JSON form (scene files and templates; the
// format is described in engine/data/README.md). Callers hold a HookDeferral.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/field_visitor.h"
#include "engine/data/json_fields.h"

namespace engine {
class SceneObject;
class Template;
namespace data {

class ObjectBuilder {
public:
    // Makes a new empty root object with that name (scene or prototype).
    using Factory = std::function<std::shared_ptr<SceneObject>(const std::string& name)>;

    // `label` names the file in warnings.
    ObjectBuilder(std::string label, Factory factory);
    ~ObjectBuilder();

    // One object with its components and children; nullptr (logged) when
    // `json` is not an object. References are read where they stand: the
    // JSON must outlive ResolveReferences.
    std::shared_ptr<SceneObject> Build(const nlohmann::ordered_json& json, SceneObject* parent = nullptr);
    // Resolves the references collected so far against the roots built here.
    void ResolveReferences();

    const std::vector<std::shared_ptr<SceneObject>>& Roots() const { return m_Roots; }

    // Objects of one file nest at most this deep; deeper ones are not built.
    static constexpr int kMaxDepth = 256;
    // A template placing a template ...: at most this many at once.
    static constexpr int kMaxTemplateNesting = 8;

private:
    struct Pending {
        FieldRef field;
        const nlohmann::ordered_json* value;
        // Where it was read; the object's path is made only for a warning.
        std::shared_ptr<SceneObject> object;
        const std::string* component;
        std::string field_path;
    };
    // The first child of each name under each parent (null: the roots), sorted for lookup.
    struct Named {
        const SceneObject* parent;
        std::string_view name;
        SceneObject* object;
    };
    class Context;

    std::shared_ptr<SceneObject> Place(const nlohmann::ordered_json& ref, SceneObject* parent);
    void BuildInto(SceneObject& object, const nlohmann::ordered_json& json, bool placed);
    void ReadTransform(SceneObject& object, const nlohmann::ordered_json& json, bool rect);
    void AddComponent(SceneObject& object, const nlohmann::ordered_json& json, bool placed,
                      std::vector<std::pair<std::string, int>>& seen);
    void Resolve(const Pending& p);
    SceneObject* FindPath(std::string_view path);
    SceneObject* FindNamed(const SceneObject* parent, std::string_view name) const;
    std::string Where(const Pending& p) const;

    std::string m_Label;
    Factory m_Factory;
    std::vector<std::shared_ptr<SceneObject>> m_Roots;
    std::vector<Pending> m_Pending;
    std::vector<Named> m_Named;
    // Reused by every component and transform read, so a read allocates no path.
    FieldPath m_Path;
    bool m_NamedBuilt = false;
    int m_Depth = 0;
    bool m_DepthReported = false;
};

// Resolves a reference text outside any file: "res:Path" and "data:Path.ext";
// false when the text is of another form or nothing fitting was found.
bool ResolveAssetReference(std::string_view text, const FieldRef& field);

// A template from one object in the file format; its references resolve
// against its own hierarchy ("/Root/Child"). Null (logged) when it is not an object.
std::shared_ptr<Template> BuildTemplate(const nlohmann::ordered_json& json, const std::string& label);

}  // namespace data
}  // namespace engine
