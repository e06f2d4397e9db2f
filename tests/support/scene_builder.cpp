/*
 * Records a tree of named nodes and turns it into live scene objects when a scene is built. Root
 * and Child hand back references for filling in a node, and Register hands the recipe to the scene
 * registry. BuildInto then creates the objects depth first and runs the Then callbacks last, so
 * they can look up any built object with Find.
 */
#include "tests/support/scene_builder.h"

#include "engine/core/transform.h"

namespace test {
SceneBuilder::Node& SceneBuilder::Node::Child(std::string name) {
    m_Children.push_back(std::make_unique<Node>());
    m_Children.back()->m_Name = std::move(name);
    return *m_Children.back();
}

SceneBuilder::SceneBuilder(std::string sceneName) : m_Data(std::make_shared<Data>()) {
    m_Data->name = std::move(sceneName);
}

SceneBuilder::Node& SceneBuilder::Root(std::string name) {
    m_Data->roots.push_back(std::make_unique<Node>());
    m_Data->roots.back()->m_Name = std::move(name);
    return *m_Data->roots.back();
}

SceneBuilder& SceneBuilder::Then(std::function<void(engine::Scene&)> fn) {
    m_Data->then.push_back(std::move(fn));
    return *this;
}

void SceneBuilder::Register() {
    // The copy shares m_Data, so the builder may go out of scope before the scene loads.
    SceneBuilder copy = *this;
    engine::SceneRegistry::Register(m_Data->name, [copy](engine::Scene& scene) { copy.BuildInto(scene); });
}

void SceneBuilder::BuildInto(engine::Scene& scene) const {
    struct Walk {
        static void Build(const Node& node, engine::Transform* parent) {
            auto o = engine::SceneObject::Create(node.m_Name);
            if (parent) o->GetTransform().SetParent(parent, false);
            o->SetActive(node.m_Active);
            o->SetLayer(node.m_Layer);
            o->SetTag(node.m_Tag);
            o->GetTransform().SetLocalPosition(node.m_Position);
            // Setup callbacks see their object's parent, tag and position already set, but none of
            // its children.
            for (auto& add : node.m_Components) add(*o);
            for (auto& child : node.m_Children) Build(*child, &o->GetTransform());
        }
    };
    for (auto& root : m_Data->roots) Walk::Build(*root, nullptr);
    for (auto& fn : m_Data->then) fn(scene);
}

engine::SceneObject* SceneBuilder::Find(const engine::Scene& scene, const std::string& path) {
    std::string rest = path;
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    size_t slash = rest.find('/');
    std::string rootName = rest.substr(0, slash);
    for (auto& r : scene.GetRootObjects()) {
        if (r->Name() != rootName) continue;
        if (slash == std::string::npos) return r.Get();
        // For "/Root/A/B" the root name is "Root" and "A/B" is searched below it; only the first
        // root with that name is tried.
        auto* t = r->GetTransform().Find(rest.substr(slash + 1));
        return t ? &t->GetSceneObject() : nullptr;
    }
    return nullptr;
}

}  // namespace test
