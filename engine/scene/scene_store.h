#pragma once
// Engine-internal storage behind Scene handles. Scene data stays after an
// unload so handles of unloaded scenes still answer Name() and BuildIndex().
#include <memory>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace engine {

struct SceneData {
    int handle = 0;
    std::string name;
    int buildIndex = -1;
    bool loaded = false;
    bool kept = false;
    std::vector<std::shared_ptr<SceneObject>> roots;
};

struct SceneStore {
    static SceneData* Get(int handle);
    static int NewScene(const std::string& name, int buildIndex, bool kept = false);
    // Loaded scenes in load order, the kept scene excluded.
    static std::vector<int>& Loaded();
    static int Active();
    static void SetActive(int handle);
    // Created on first use.
    static int Kept();
    static int KeptIfAny();
    // New roots go here while a scene is being built.
    static void SetBuildTarget(int handle);
    static int BuildTarget();
    // Build target, else the active scene, else a new "Untitled" scene made active.
    static int SceneForNewObjects();

    static void AddRoot(int handle, std::shared_ptr<SceneObject> object, int index = -1);
    static std::shared_ptr<SceneObject> RemoveRoot(int handle, SceneObject* object);
    // Sets the scene handle of the whole subtree.
    static void SetSceneOfSubtree(SceneObject& object, int handle);
    static void Reset();
};

}  // namespace engine
