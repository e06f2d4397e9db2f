#pragma once
// Scenes made in code and registered by name (they stand for scene files).
//
//   test::SceneBuilder b("Level");
//   auto& root = b.Root("Root");
//   root.With<test::HookRecorder>([hooks](test::HookRecorder& r) { r.Setup(hooks); });
//   root.Child("Hidden").Active(false).With<test::HookRecorder>(...);
//   b.Then([](engine::Scene& s) { /* wire references with test::SceneBuilder::Find */ });
//   b.Register();                      // joins the build list when missing
//   engine::SceneManager::LoadScene("Level");
//
// Objects are created in file order inside the loader's hook deferral, so
// component setup runs before any Awake, like fields read from a scene file.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/math/vector.h"
#include "engine/scene/scene.h"

namespace test {

class SceneBuilder {
public:
    class Node {
    public:
        Node& Active(bool active) {
            m_Active = active;
            return *this;
        }
        Node& Layer(int layer) {
            m_Layer = layer;
            return *this;
        }
        Node& Tag(std::string tag) {
            m_Tag = std::move(tag);
            return *this;
        }
        Node& Position(engine::Vector3 p) {
            m_Position = p;
            return *this;
        }
        template <class T>
        Node& With(std::function<void(T&)> setup = {}) {
            m_Components.push_back([setup](engine::SceneObject& o) {
                auto c = o.AddComponent<T>();
                if (setup) setup(*c);
            });
            return *this;
        }
        // A child object, in file order after this one's earlier children.
        Node& Child(std::string name);

    private:
        friend class SceneBuilder;
        std::string m_Name;
        bool m_Active = true;
        int m_Layer = 0;
        std::string m_Tag = "Untagged";
        engine::Vector3 m_Position;
        std::vector<std::function<void(engine::SceneObject&)>> m_Components;
        std::vector<std::unique_ptr<Node>> m_Children;
    };

    explicit SceneBuilder(std::string sceneName);
    Node& Root(std::string name);
    // Runs after every object exists, still before Awake (references between objects).
    SceneBuilder& Then(std::function<void(engine::Scene&)> fn);
    void Register();
    // Builds into the scene now (what the registered builder does).
    void BuildInto(engine::Scene& scene) const;

    // "/Root/Child" in the scene; null when missing.
    static engine::SceneObject* Find(const engine::Scene& scene, const std::string& path);

private:
    struct Data {
        std::string name;
        std::vector<std::unique_ptr<Node>> roots;
        std::vector<std::function<void(engine::Scene&)>> then;
    };
    std::shared_ptr<Data> m_Data;
};

}  // namespace test
