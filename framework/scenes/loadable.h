#pragma once
// Loading work that must be finished before a new scene shows. Queued on the
// scene loader, run one entry after another while a transition has darkened
// the screen. Loadables are shared objects (std::shared_ptr); LoadableObject
// and LoadableAsyncOperation queue themselves, so make them with make_shared.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene.h"
#include "framework/scenes/scene_offer.h"

namespace Zell {

class ILoadable {
public:
    virtual ~ILoadable() = default;
    virtual std::string identifier() = 0;
    virtual bool isDone() = 0;
    // 0..1
    virtual float progress() = 0;
    // A size text such as "1.5/3 Mb"; empty when there is nothing to show.
    virtual std::string GetProgressBytesString() = 0;
    // The loading routine; null for none.
    virtual std::shared_ptr<engine::IEnumerator> GetEnumerator() = 0;
    virtual void Dispose() = 0;
};

// Work with a loading routine of its own (GetInstruction), run either on its
// own (LoadAsync) or inside the next transition. It can also stand in the
// offer list to queue itself for some scenes only (SetNecessaryFor).
class LoadableObject : public ILoadable,
                       public ISceneOffer,
                       public std::enable_shared_from_this<LoadableObject> {
public:
    static constexpr uint8_t modeNotLoad = 0;
    static constexpr uint8_t modeLoadAsync = 1;
    static constexpr uint8_t modeLoadForNextScene = 2;

    // A LoadableObject over a given routine, for work whose progress cannot be measured.
    class LoadableEnumerator;
    // Waits frame by frame until the loadable is done.
    class WaitUntilDone : public engine::IEnumerator {
    public:
        explicit WaitUntilDone(std::shared_ptr<ILoadable> loadable_) : loadable(std::move(loadable_)) {}
        bool MoveNext() override { return loadable && !loadable->isDone(); }
        engine::Yield Current() const override { return {}; }
        void Reset() override {}

        std::shared_ptr<ILoadable> loadable;
    };

    explicit LoadableObject(std::string identifier);

    std::string identifier() override { return _identifier; }
    bool isDone() override { return _isDone; }
    std::string GetProgressBytesString() override;
    std::shared_ptr<engine::IEnumerator> GetEnumerator() override;
    void Dispose() override { _isDone = true; }

    // As a scene offer: queues itself for its dependent scenes.
    bool IsEmpty() override { return false; }
    bool IsValid() override;
    int32_t priority() override { return 40; }
    OfferReply TryShow(const std::string& current_scene, const std::string& target_scene) override;
    bool CanBeShown(const std::string&, const std::string&) override { return false; }
    SceneNames ScenesList() override;
    std::string OfferScene() override { return {}; }
    bool type() override { return false; }

    std::shared_ptr<LoadableObject> LoadAsync();
    std::shared_ptr<LoadableObject> LoadOnZeroScene();
    std::shared_ptr<LoadableObject> LoadForNextScene();
    [[deprecated("use LoadForNextScene")]] std::shared_ptr<LoadableObject> Preload();
    [[deprecated("use LoadForNextScene")]] std::shared_ptr<LoadableObject> SetNecessaryAll();
    std::shared_ptr<LoadableObject> SetNecessaryFor(const SceneNames& necessary_for_scenes);
    std::shared_ptr<LoadableObject> ClearNecessaryAll();

    bool IsValidURL();
    static std::string BytesToString(int64_t current, int64_t total);

    uint8_t loadMode = modeNotLoad;
    // The default loader has started.
    bool loadPrepared = false;
    // Unset: not in the offer list.
    std::optional<SceneNames> dependent_scenes;
    // Download size in bytes; 0 = not given.
    int64_t content_length = 0;

protected:
    // The subclass's loading routine.
    virtual std::shared_ptr<engine::IEnumerator> GetInstruction() = 0;

    std::string _identifier;
    bool _isDone = false;

private:
    static engine::Routine DefaultLoader(std::shared_ptr<LoadableObject> self);
    std::shared_ptr<engine::IEnumerator> StartDefaultLoader();
};

class LoadableObject::LoadableEnumerator : public LoadableObject {
public:
    LoadableEnumerator(std::shared_ptr<engine::IEnumerator> instruction_, std::string identifier);
    // A saw tooth over game time: climbs from 0 to 1 every 3 1/3 s.
    float progress() override;

    std::shared_ptr<engine::IEnumerator> instruction;

protected:
    std::shared_ptr<engine::IEnumerator> GetInstruction() override { return instruction; }
};

// An engine operation as a loadable, and its own routine.
class LoadableAsyncOperation : public ILoadable,
                               public engine::IEnumerator,
                               public std::enable_shared_from_this<LoadableAsyncOperation> {
public:
    using Callback = std::function<void(engine::AsyncOperation*)>;

    // Without an operation the object is born done and is never queued.
    explicit LoadableAsyncOperation(engine::Ref<engine::AsyncOperation> operation_ = {});

    std::string identifier() override { return hashCode; }
    bool isDone() override;
    float progress() override;
    std::string GetProgressBytesString() override { return {}; }
    std::shared_ptr<engine::IEnumerator> GetEnumerator() override { return shared_from_this(); }
    void Dispose() override { disposed = true; }

    bool MoveNext() override { return !isDone(); }
    engine::Yield Current() const override { return {}; }
    void Reset() override { disposed = false; }

    // Any other operation with IsDone() and Progress(), such as a bundle's asset load;
    // it is kept alive until the loadable goes.
    template <class Operation>
    static std::shared_ptr<LoadableAsyncOperation> Over(std::shared_ptr<Operation> other) {
        auto loadable = std::make_shared<LoadableAsyncOperation>();
        if (!other) return loadable;
        loadable->disposed = false;
        loadable->hashCode = std::to_string(reinterpret_cast<std::uintptr_t>(other.get()));
        loadable->otherDone = [other] { return other->IsDone(); };
        loadable->otherProgress = [other] { return other->Progress(); };
        return loadable;
    }

    // Throws ArgumentNullException for a null callback.
    std::shared_ptr<LoadableAsyncOperation> OnComplete(Callback onComplete);
    std::shared_ptr<LoadableAsyncOperation> LoadForNextScene();

    engine::Ref<engine::AsyncOperation> operation;
    // Set by Over for an operation of another kind.
    std::function<bool()> otherDone;
    std::function<float()> otherProgress;
    bool disposed = false;
    std::string hashCode;
};

class LoadableExtensions {
public:
    static std::shared_ptr<LoadableAsyncOperation> OnComplete(engine::Ref<engine::AsyncOperation> operation,
                                                              LoadableAsyncOperation::Callback callback);
};

}  // namespace Zell
