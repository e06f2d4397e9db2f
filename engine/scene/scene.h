#pragma once
// Scenes: value handles, the scene manager, asynchronous loads and the
// registry of scenes built in code. Scene name comparisons are exact.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/events/action.h"

namespace engine {

class SceneObject;

enum class LoadMode { Single, Additive };

class Scene {
public:
    Scene() = default;
    explicit Scene(int handle) : m_Handle(handle) {}

    const std::string& Name() const;
    // -1 for scenes made at run time.
    int BuildIndex() const;
    bool IsValid() const;
    bool IsLoaded() const;
    std::vector<Ref<SceneObject>> GetRootObjects() const;
    int RootCount() const;
    int Handle() const { return m_Handle; }
    bool operator==(const Scene& other) const { return m_Handle == other.m_Handle; }

private:
    int m_Handle = 0;
};

class AsyncOperation final : public Object {
public:
    // 0 until read, 0.9 once read (and while activation is held), 1 when done.
    float Progress() const { return m_Progress; }
    bool IsDone() const { return m_Done; }
    bool AllowSceneActivation() const { return m_AllowActivation; }
    void SetAllowSceneActivation(bool allow) { m_AllowActivation = allow; }
    // Runs after the scene notifications; at once when already done.
    void Completed(std::function<void(AsyncOperation&)> handler);
    int Id() const { return m_Id; }

    // Engine-internal.
    struct Request;
    void Finish();
    void SetProgress(float p) { m_Progress = p; }

    AsyncOperation();

private:
    std::vector<std::function<void(AsyncOperation&)>> m_Completed;
    float m_Progress = 0;
    bool m_Done = false;
    bool m_AllowActivation = true;
    int m_Id = 0;
};

class SceneManager {
public:
    static Scene ActiveScene();
    // False for an unloaded or invalid scene.
    static bool SetActiveScene(Scene scene);
    // Loaded scenes, the kept-across-loads scene not counted.
    static int SceneCount();
    static Scene GetSceneAt(int index);
    static Scene GetSceneByName(const std::string& name);

    static int SceneCountInBuild();
    // -1 when the name is not in the build list.
    static int BuildIndexOf(const std::string& name);
    static std::string NameOfBuildIndex(int index);
    static const std::vector<std::string>& BuildList();
    static void SetBuildList(std::vector<std::string> names);

    // The switch happens at the end of the current frame. False (error log) when not in the build.
    static bool LoadScene(const std::string& name, LoadMode mode = LoadMode::Single);
    static bool LoadScene(int buildIndex, LoadMode mode = LoadMode::Single);
    // Unset (error log) when not in the build.
    static Ref<AsyncOperation> LoadSceneAsync(const std::string& name, LoadMode mode = LoadMode::Single);
    static Ref<AsyncOperation> LoadSceneAsync(int buildIndex, LoadMode mode = LoadMode::Single);
    // Unset when the scene is not loaded or is the only loaded scene.
    static Ref<AsyncOperation> UnloadSceneAsync(Scene scene);
    static Ref<AsyncOperation> UnloadSceneAsync(const std::string& name);
    // An empty loaded scene (build index -1); error log and invalid scene when one of that name is loaded.
    static Scene CreateScene(const std::string& name);
    // Moves the object's root into the kept scene.
    static void KeepAcrossLoads(SceneObject& object);
    static Scene KeptScene();

    static Event<Scene, LoadMode>& SceneLoaded();
    static Event<Scene>& SceneUnloaded();
    static Event<Scene, Scene>& ActiveSceneChanged();

    // Frame boundaries an asynchronous load spends reading (default 1).
    static void SetLoadFrames(int frames);
    static int LoadFrames();
    // Folder holding <Name>.scene.json and build.json.
    static void SetScenesFolder(std::string folder);
    // Scenes whose file in that folder is not <Name>.scene.json: name -> file name.
    static void SetSceneFiles(std::map<std::string, std::string> files);

    // Engine-internal: frame step 13, and the synchronous first load of Runtime::Start.
    static void ProcessFrameBoundary();
    static void LoadNow(const std::string& name, LoadMode mode);
    static bool HasPendingOperations();
    // Destroys every object of every scene (kept one included) with hooks; quit and teardown.
    static void UnloadAll(bool raiseEvents);
    static void Reset();
};

// Scenes built in code stand for scene files (tests). A builder registered
// under a name wins over a file of that name; registering adds the name to
// the build list when it is missing.
class SceneRegistry {
public:
    using Builder = std::function<void(Scene&)>;
    static void Register(const std::string& name, Builder builder);
    static bool Has(const std::string& name);
    static void Clear();
};

}  // namespace engine
