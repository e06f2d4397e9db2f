/*
 * Keeps each scene as a record behind an integer handle and carries out loads and unloads as a
 * queue worked off at frame boundaries. A request is checked, queued and later picked up by
 * ProcessFrameBoundary, which tears down old scenes where needed, builds the new one from a
 * registered builder or a scene file, wakes its objects, raises the scene events and then finishes
 * the operation. Scene values hold just the handle and look the record up at each call. The store
 * and the manager each keep their state in a function-local static, and SceneManager::Reset clears
 * both.
 */
#include "engine/scene/scene.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/base/log.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/data/scene_file.h"
#include "engine/scene/load_error.h"
#include "engine/scene/scene_store.h"

namespace engine {

// ---- scene store ----

namespace {

// Handles count up from 1, so 0 can mean "none" in active, kept and buildTarget. A map keeps each
// SceneData at the same address while other scenes are added, so a pointer from Get outlives a
// NewScene call.
struct StoreState {
    std::map<int, SceneData> scenes;
    std::vector<int> loaded;
    int active = 0;
    int kept = 0;
    int buildTarget = 0;
    int nextHandle = 1;
};

// Built on the first call, so static initialisers in other files can reach the store in whatever
// order they run.
StoreState& S() {
    static StoreState s;
    return s;
}

}  // namespace

SceneData* SceneStore::Get(int handle) {
    if (handle == 0) return nullptr;
    auto& s = S();
    auto it = s.scenes.find(handle);
    return it == s.scenes.end() ? nullptr : &it->second;
}

// The record is marked loaded at once but does not join Loaded(). Callers add the handle
// themselves, and Kept() leaves it out on purpose.
int SceneStore::NewScene(const std::string& name, int buildIndex, bool kept) {
    auto& s = S();
    int h = s.nextHandle++;
    SceneData& d = s.scenes[h];
    d.handle = h;
    d.name = name;
    d.buildIndex = buildIndex;
    d.loaded = true;
    d.kept = kept;
    return h;
}

std::vector<int>& SceneStore::Loaded() {
    return S().loaded;
}
int SceneStore::Active() {
    return S().active;
}
void SceneStore::SetActive(int handle) {
    S().active = handle;
}

// The kept scene stays out of the loaded list, which is why SceneCount, GetSceneAt and a
// single-mode load pass it by.
int SceneStore::Kept() {
    auto& s = S();
    if (!s.kept) s.kept = NewScene("KeptAcrossLoads", -1, true);
    return s.kept;
}

int SceneStore::KeptIfAny() {
    return S().kept;
}
void SceneStore::SetBuildTarget(int handle) {
    S().buildTarget = handle;
}
int SceneStore::BuildTarget() {
    return S().buildTarget;
}

// The build target comes before the active scene, so objects made while an additive scene is being
// built land in that scene although another one is active.
int SceneStore::SceneForNewObjects() {
    auto& s = S();
    if (s.buildTarget) return s.buildTarget;
    if (s.active) return s.active;
    int h = NewScene("Untitled", -1);
    s.loaded.push_back(h);
    s.active = h;
    return h;
}

// A negative index, or one at or past the end, appends. With three roots, index 1 inserts before
// the second and index 3 appends. The object's own scene handle is not touched here;
// SetSceneOfSubtree does that.
void SceneStore::AddRoot(int handle, std::shared_ptr<SceneObject> object, int index) {
    SceneData* d = Get(handle);
    if (!d) return;
    if (index < 0 || index >= static_cast<int>(d->roots.size()))
        d->roots.push_back(std::move(object));
    else
        d->roots.insert(d->roots.begin() + index, std::move(object));
}

// Ownership passes to the caller, so the returned pointer must be held for as long as the object
// is needed. Null means an unknown handle or an object that is not a root of that scene.
std::shared_ptr<SceneObject> SceneStore::RemoveRoot(int handle, SceneObject* object) {
    SceneData* d = Get(handle);
    if (!d) return nullptr;
    // From the back: a new object leaves the roots right after joining them when it gets a parent.
    for (auto it = d->roots.rbegin(); it != d->roots.rend(); ++it) {
        if (it->get() == object) {
            auto self = std::move(*it);
            // A reverse iterator's base() points one past its element, so the next one's base() is
            // the element itself. For roots a, b, c with it at b, it.base() is c and
            // std::next(it).base() is b.
            d->roots.erase(std::next(it).base());
            return self;
        }
    }
    return nullptr;
}

// Changes the stored handle and not the root lists, so moving a tree between scenes also takes
// RemoveRoot and AddRoot, as in KeepAcrossLoads.
void SceneStore::SetSceneOfSubtree(SceneObject& object, int handle) {
    object.m_Scene = handle;
    for (auto& ch : object.m_Children) SetSceneOfSubtree(*ch, handle);
}

// Numbering starts again at 1, so a Scene value kept from before a reset may name a different
// scene afterwards.
void SceneStore::Reset() {
    S() = StoreState{};
}

// ---- scene handle ----

const std::string& Scene::Name() const {
    // The name is returned by reference, so the fallback has to outlive the call.
    static const std::string empty;
    SceneData* d = SceneStore::Get(m_Handle);
    return d ? d->name : empty;
}

int Scene::BuildIndex() const {
    SceneData* d = SceneStore::Get(m_Handle);
    return d ? d->buildIndex : -1;
}

// Stays true after an unload, because records remain until a reset. IsLoaded is the test for a
// scene that still stands.
bool Scene::IsValid() const {
    return SceneStore::Get(m_Handle) != nullptr;
}


bool Scene::IsLoaded() const {
    SceneData* d = SceneStore::Get(m_Handle);
    return d && d->loaded;
}

std::vector<Ref<SceneObject>> Scene::GetRootObjects() const {
    std::vector<Ref<SceneObject>> out;
    if (SceneData* d = SceneStore::Get(m_Handle))
        for (auto& r : d->roots) out.emplace_back(r);
    return out;
}

int Scene::RootCount() const {
    SceneData* d = SceneStore::Get(m_Handle);
    return d ? static_cast<int>(d->roots.size()) : 0;
}

// ---- async operation ----

namespace {
// SceneManager::Reset leaves this counter alone, so operations made after a reset do not reuse
// earlier ids.
int g_NextOperationId = 1;
}

AsyncOperation::AsyncOperation() : m_Id(g_NextOperationId++) {}

// An empty function is dropped here, since calling one later would throw.
void AsyncOperation::Completed(std::function<void(AsyncOperation&)> handler) {
    if (!handler) return;
    if (m_Done) {
        Guarded([&] { handler(*this); });
        return;
    }
    m_Completed.push_back(std::move(handler));
}

// Done is set before the handlers run, so a handler that calls Completed gets its new function run
// at once and the list being walked does not grow. The list is emptied first, so a second Finish
// has no handlers to repeat.
void AsyncOperation::Finish() {
    m_Progress = 1;
    m_Done = true;
    auto handlers = std::move(m_Completed);
    m_Completed.clear();
    for (auto& h : handlers) Guarded([&] { h(*this); });
}

// ---- manager ----

namespace {

// framesLeft counts the boundaries a load still spends reading, and read marks that phase as over.
// An unload uses unloadHandle and leaves mode and buildIndex at their defaults.
struct PendingOp {
    enum class Kind { Load, Unload };
    Ref<AsyncOperation> op;
    Kind kind = Kind::Load;
    std::string name;
    int buildIndex = -1;
    LoadMode mode = LoadMode::Single;
    int framesLeft = 1;
    bool read = false;
    int unloadHandle = 0;
};

struct ManagerState {
    std::vector<std::string> buildList;
    std::map<std::string, SceneRegistry::Builder> builders;
    std::deque<PendingOp> ops;
    Event<Scene, LoadMode> loaded;
    Event<Scene> unloaded;
    // Invoked with the previous scene first and the new one second.
    Event<Scene, Scene> activeChanged;
    int loadFrames = 1;
    std::string scenesFolder = std::string(TIBBY_DATA_DIR) + "/scenes";
    std::map<std::string, std::string> sceneFiles;  // name -> file name, where they differ
    std::map<int, std::string> loadErrors;          // scene handle -> why its file could not be built
};

ManagerState& M() {
    static ManagerState m;
    return m;
}

void NotInBuild(const std::string& name) {
    Log::Error("Scene '" + name + "' is not in the build list.");
}

// A copy of the root pointers, so the store's vector may change while the lifecycle works through
// the list. The pointers own nothing.
std::vector<SceneObject*> RootsOf(int handle) {
    std::vector<SceneObject*> out;
    if (SceneData* d = SceneStore::Get(handle))
        for (auto& r : d->roots) out.push_back(r.get());
    return out;
}

// A failed file still leaves a loaded, empty scene with its reason in loadErrors, and the callers
// go on to raise the loaded event. Code that must tell the two cases apart asks SceneLoadError.
void Build(int handle, const std::string& name) {
    Scene scene(handle);
    {
        HookDeferral defer;
        // Saved and put back so that a load started from inside a builder returns the outer scene
        // as the target for the rest of that builder.
        int previousTarget = SceneStore::BuildTarget();
        SceneStore::SetBuildTarget(handle);
        auto it = M().builders.find(name);
        if (it != M().builders.end()) {
            // Copied, so a builder that registers its own name again or clears the registry does
            // not destroy the function that is running.
            auto builder = it->second;
            Guarded([&] { builder(scene); });
        } else {
            auto file = M().sceneFiles.find(name);
            std::string path =
                M().scenesFolder + "/" + (file != M().sceneFiles.end() ? file->second : name + ".scene.json");
            // The file's first error says why it failed; callers decide where to go instead.
            std::string firstError;
            // Log entries can come from other threads. Comparing ids keeps an unrelated error from
            // being recorded as this file's reason.
            const auto thread = std::this_thread::get_id();
            SinkId sink = Log::AddSink([&firstError, thread](const LogEntry& e) {
                if (e.thread == thread && e.type == LogType::Error && firstError.empty()) firstError = e.message;
            });
            bool built = false;
            Guarded([&] { built = data::LoadSceneFile(path, scene); });
            // The sink holds a reference to firstError, so it must be gone before that string
            // leaves scope.
            Log::RemoveSink(sink);
            if (!built)
                M().loadErrors[handle] =
                    firstError.empty() ? "Scene file '" + path + "' cannot be built" : firstError;
        }
        SceneStore::SetBuildTarget(previousTarget);
    }
    // Runs once the build target is back to its former value. In an additive load, root objects
    // made by the hooks therefore go to the active scene, not to the one just built.
    Lifecycle::Awaken(RootsOf(handle));
}

void RaiseUnloaded(Scene s) {
    Guarded([&] { M().unloaded.Invoke(s); });
}

// Destroys the scene's objects and marks it unloaded (not removed from the loaded list).
void DestroySceneObjects(int handle) {
    // The record itself stays, so unload handlers can still ask the handle for its name and build
    // index.
    Lifecycle::DestroyRootsNow(RootsOf(handle));
    if (SceneData* d = SceneStore::Get(handle)) {
        d->roots.clear();
        d->loaded = false;
    }
}

// Works on a copy of the loaded list, because the list is emptied before the unload events are
// raised. Objects in the kept scene survive, as that scene is not in the list. The previous scene
// given to activeChanged is already unloaded.
void ActivateSingle(const std::string& name, int buildIndex) {
    Scene previous(SceneStore::Active());
    // (1) every object of every loaded scene, scene by scene; (2) the unload notifications.
    std::vector<int> old = SceneStore::Loaded();
    for (int h : old) DestroySceneObjects(h);
    SceneStore::Loaded().clear();
    // ActiveScene() gives an invalid scene while the unload handlers run.
    SceneStore::SetActive(0);
    for (int h : old) RaiseUnloaded(Scene(h));
    // (3) the new scene is active while it is built and woken.
    int h = SceneStore::NewScene(name, buildIndex);
    SceneStore::Loaded().push_back(h);
    SceneStore::SetActive(h);
    Time::Driver::SceneLoaded();
    Build(h, name);
    // (4), (5); Starts run in the next frame.
    Guarded([&] { M().activeChanged.Invoke(previous, Scene(h)); });
    Guarded([&] { M().loaded.Invoke(Scene(h), LoadMode::Single); });
}

// The active scene is left as it is, so no activeChanged event follows.
void ActivateAdditive(const std::string& name, int buildIndex) {
    int h = SceneStore::NewScene(name, buildIndex);
    SceneStore::Loaded().push_back(h);
    Build(h, name);
    Guarded([&] { M().loaded.Invoke(Scene(h), LoadMode::Additive); });
}

// Repeats the checks of UnloadSceneAsync, since earlier operations may have changed the list. With
// A and B loaded and both unloads requested in one frame, A goes and B is refused as the last
// scene. The operation still finishes in either case.
void Unload(int handle) {
    auto& loaded = SceneStore::Loaded();
    auto it = std::find(loaded.begin(), loaded.end(), handle);
    if (it == loaded.end()) return;
    if (loaded.size() == 1) {
        Log::Error("UnloadSceneAsync: '" + Scene(handle).Name() + "' is the only loaded scene");
        return;
    }
    bool wasActive = SceneStore::Active() == handle;
    DestroySceneObjects(handle);
    // Searched again because destroying objects may have changed the list and made the first
    // iterator stale.
    loaded.erase(std::find(loaded.begin(), loaded.end(), handle));
    RaiseUnloaded(Scene(handle));
    if (wasActive) {
        // The longest-loaded scene that remains takes over. Until this point the unloaded handle
        // is still the active one, also while the unload handlers run.
        int next = loaded.empty() ? 0 : loaded.front();
        SceneStore::SetActive(next);
        Guarded([&] { M().activeChanged.Invoke(Scene(handle), Scene(next)); });
    }
}

Ref<AsyncOperation> Enqueue(PendingOp op) {
    op.op = Ref<AsyncOperation>(std::make_shared<AsyncOperation>());
    if (op.read) op.op->SetProgress(0.9f);
    // Copied before op is moved into the queue; the caller's reference and the queued one share
    // the same operation.
    auto ref = op.op;
    M().ops.push_back(std::move(op));
    return ref;
}

}  // namespace

// An error outlives the scene's unload and stays until Reset, and handles are not reused before
// then.
const std::string& SceneLoadError(const Scene& scene) {
    static const std::string none;
    auto it = M().loadErrors.find(scene.Handle());
    return it == M().loadErrors.end() ? none : it->second;
}

Scene SceneManager::ActiveScene() {
    return Scene(SceneStore::Active());
}

// The kept scene is refused as well. Choosing the scene that is already active succeeds without
// raising an event.
bool SceneManager::SetActiveScene(Scene scene) {
    SceneData* d = SceneStore::Get(scene.Handle());
    if (!d || !d->loaded || d->kept) return false;
    Scene previous = ActiveScene();
    if (previous == scene) return true;
    SceneStore::SetActive(scene.Handle());
    Guarded([&] { M().activeChanged.Invoke(previous, scene); });
    return true;
}

int SceneManager::SceneCount() {
    return static_cast<int>(SceneStore::Loaded().size());
}

Scene SceneManager::GetSceneAt(int index) {
    auto& l = SceneStore::Loaded();
    if (index < 0 || index >= static_cast<int>(l.size()))
        throw ArgumentOutOfRangeException("Scene index out of range");
    return Scene(l[static_cast<size_t>(index)]);
}

// The first match in load order wins, which matters when one scene was loaded additively twice.
// Loaded handles have a record until a reset clears both, so Get needs no null check.
Scene SceneManager::GetSceneByName(const std::string& name) {
    for (int h : SceneStore::Loaded())
        if (SceneStore::Get(h)->name == name) return Scene(h);
    return {};
}

int SceneManager::SceneCountInBuild() {
    return static_cast<int>(M().buildList.size());
}

int SceneManager::BuildIndexOf(const std::string& name) {
    auto& b = M().buildList;
    for (size_t i = 0; i < b.size(); ++i)
        if (b[i] == name) return static_cast<int>(i);
    return -1;
}

// An index out of range gives an empty name, which the index overloads of the load calls read as
// not in the build list.
std::string SceneManager::NameOfBuildIndex(int index) {
    auto& b = M().buildList;
    if (index < 0 || index >= static_cast<int>(b.size())) return {};
    return b[static_cast<size_t>(index)];
}

const std::vector<std::string>& SceneManager::BuildList() {
    return M().buildList;
}
void SceneManager::SetBuildList(std::vector<std::string> names) {
    M().buildList = std::move(names);
}

// True means queued, not loaded: the old scene stands until the next boundary, or longer if an
// earlier operation holds up the queue.
bool SceneManager::LoadScene(const std::string& name, LoadMode mode) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        NotInBuild(name);
        return false;
    }
    PendingOp op;
    op.name = name;
    op.buildIndex = index;
    op.mode = mode;
    op.framesLeft = 0;
    op.read = true;
    Enqueue(std::move(op));
    return true;
}

bool SceneManager::LoadScene(int buildIndex, LoadMode mode) {
    std::string name = NameOfBuildIndex(buildIndex);
    if (name.empty()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " is not in the build list.");
        return false;
    }
    return LoadScene(name, mode);
}

Ref<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadMode mode) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        NotInBuild(name);
        return {};
    }
    PendingOp op;
    op.name = name;
    op.buildIndex = index;
    op.mode = mode;
    // With 1, the first boundary brings the count to 0 and activates the scene in the same pass.
    // With 3, two boundaries just count down and the third activates. With 0 the load behaves like
    // LoadScene.
    op.framesLeft = std::max(0, M().loadFrames);
    op.read = op.framesLeft == 0;
    return Enqueue(std::move(op));
}

Ref<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadMode mode) {
    std::string name = NameOfBuildIndex(buildIndex);
    if (name.empty()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " is not in the build list.");
        return {};
    }
    return LoadSceneAsync(name, mode);
}

Ref<AsyncOperation> SceneManager::UnloadSceneAsync(Scene scene) {
    SceneData* d = SceneStore::Get(scene.Handle());
    if (!d || !d->loaded || d->kept || SceneCount() <= 1) return {};
    PendingOp op;
    op.kind = PendingOp::Kind::Unload;
    op.name = d->name;
    op.unloadHandle = scene.Handle();
    op.framesLeft = 0;
    op.read = true;
    auto ref = Enqueue(std::move(op));
    // Enqueue set 0.9 because the operation counts as read. An unload has no reading phase, so it
    // shows 0 until Finish sets 1.
    ref->SetProgress(0);
    return ref;
}

Ref<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    return UnloadSceneAsync(GetSceneByName(name));
}

Scene SceneManager::CreateScene(const std::string& name) {
    if (GetSceneByName(name).IsValid()) {
        Log::Error("CreateScene: a scene named '" + name + "' is already loaded");
        return {};
    }
    int h = SceneStore::NewScene(name, -1);
    SceneStore::Loaded().push_back(h);
    // The new scene becomes active just when no other is. No scene event is raised for it either
    // way.
    if (!SceneStore::Active()) SceneStore::SetActive(h);
    return Scene(h);
}

// A child cannot be kept alone, so the whole tree under its root moves. self holds the root
// between leaving the old list and joining the kept one; without it the object could be destroyed
// on the way.
void SceneManager::KeepAcrossLoads(SceneObject& object) {
    SceneObject* root = &object;
    if (object.Parent()) {
        root = &object.Root();
        Log::Warning("KeepAcrossLoads: '" + object.Name() + "' is not a root object; its root '" +
                     root->Name() + "' is kept");
    }
    int kept = SceneStore::Kept();
    if (root->SceneHandle() == kept) return;
    auto self = SceneStore::RemoveRoot(root->SceneHandle(), root);
    if (!self) return;
    SceneStore::SetSceneOfSubtree(*root, kept);
    SceneStore::AddRoot(kept, std::move(self));
}

// Does not create the kept scene, so the result is invalid until something has been kept.
Scene SceneManager::KeptScene() {
    return Scene(SceneStore::KeptIfAny());
}

Event<Scene, LoadMode>& SceneManager::SceneLoaded() {
    return M().loaded;
}
Event<Scene>& SceneManager::SceneUnloaded() {
    return M().unloaded;
}
Event<Scene, Scene>& SceneManager::ActiveSceneChanged() {
    return M().activeChanged;
}

void SceneManager::SetLoadFrames(int frames) {
    M().loadFrames = std::max(0, frames);
}
int SceneManager::LoadFrames() {
    return M().loadFrames;
}
// Given without a trailing slash, as Build adds one.
void SceneManager::SetScenesFolder(std::string folder) {
    M().scenesFolder = std::move(folder);
}

void SceneManager::SetSceneFiles(std::map<std::string, std::string> files) {
    M().sceneFiles = std::move(files);
}

// The first pass counts down every waiting load, even those behind a held one. The second
// activates from the front and stops at the first operation that is not ready, so scenes change in
// the order they were requested.
void SceneManager::ProcessFrameBoundary() {
    auto& ops = M().ops;
    if (ops.empty()) return;
    for (auto& op : ops) {
        if (op.read) continue;
        if (--op.framesLeft <= 0) {
            op.read = true;
            op.op->SetProgress(0.9f);
        }
    }
    // Operations requested while these activate wait for the next boundary.
    size_t budget = ops.size();
    // With two operations queued and the first one's handler requesting a third, two run now and
    // the third waits. The empty check covers a handler that clears the queue.
    while (budget-- > 0 && !ops.empty()) {
        PendingOp& front = ops.front();
        if (!front.read) break;
        // A load whose activation is held also blocks the loads and unloads queued behind it.
        if (front.kind == PendingOp::Kind::Load && !front.op->AllowSceneActivation()) break;
        // Taken off the queue before it runs, so handlers may queue or clear operations without
        // touching this one.
        PendingOp op = std::move(front);
        ops.pop_front();
        if (op.kind == PendingOp::Kind::Unload)
            Unload(op.unloadHandle);
        else if (op.mode == LoadMode::Single)
            ActivateSingle(op.name, op.buildIndex);
        else
            ActivateAdditive(op.name, op.buildIndex);
        op.op->Finish();
    }
}

// Skips the queue and the build list check: a name that is not listed still loads, with build
// index -1.
void SceneManager::LoadNow(const std::string& name, LoadMode mode) {
    int index = BuildIndexOf(name);
    if (mode == LoadMode::Single)
        ActivateSingle(name, index);
    else
        ActivateAdditive(name, index);
}

bool SceneManager::HasPendingOperations() {
    return !M().ops.empty();
}

void SceneManager::UnloadAll(bool raiseEvents) {
    std::vector<int> scenes = SceneStore::Loaded();
    for (int h : scenes) DestroySceneObjects(h);
    SceneStore::Loaded().clear();
    SceneStore::SetActive(0);
    // The kept scene goes last, and no unload event is raised for it.
    if (int kept = SceneStore::KeptIfAny()) DestroySceneObjects(kept);
    if (raiseEvents)
        for (int h : scenes) RaiseUnloaded(Scene(h));
}

// Queued operations are dropped without Finish, so their handlers do not run. Objects are not
// taken through the lifecycle here; UnloadAll does that and belongs before this call.
void SceneManager::Reset() {
    auto& m = M();
    m.buildList.clear();
    m.builders.clear();
    m.ops.clear();
    m.loaded.Clear();
    m.unloaded.Clear();
    m.activeChanged.Clear();
    m.loadFrames = 1;
    m.scenesFolder = std::string(TIBBY_DATA_DIR) + "/scenes";
    m.sceneFiles.clear();
    m.loadErrors.clear();
    SceneStore::Reset();
}

// A second registration replaces the builder but keeps the name's place in the build list.
void SceneRegistry::Register(const std::string& name, Builder builder) {
    M().builders[name] = std::move(builder);
    if (SceneManager::BuildIndexOf(name) < 0) M().buildList.push_back(name);
}

bool SceneRegistry::Has(const std::string& name) {
    return M().builders.count(name) > 0;
}
// The names stay in the build list, so a later load of one of them looks for a scene file.
void SceneRegistry::Clear() {
    M().builders.clear();
}

}  // namespace engine
