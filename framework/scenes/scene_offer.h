#pragma once
// Scene offers: things that may happen while a transition has darkened the
// screen (an advert, a scene of the offer's own, queued work for the target).
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/type_name.h"
#include "framework/scenes/offer_reply.h"

namespace Zell {

using SceneNames = std::set<std::string>;

class ISceneOffer {
public:
    virtual ~ISceneOffer() = default;
    // Nothing to do in this build: never registered. The question may have side effects.
    virtual bool IsEmpty() = 0;
    // False: removed the next time the loader asks.
    virtual bool IsValid() = 0;
    // Higher is asked first; negative marks an advert offer for the fade choice.
    virtual int32_t priority() = 0;
    virtual OfferReply TryShow(const std::string& current_scene, const std::string& target_scene) = 0;
    virtual bool CanBeShown(const std::string& current_scene, const std::string& target_scene) = 0;
    virtual SceneNames ScenesList() = 0;
    // The offer's own scene; empty for none.
    virtual std::string OfferScene() = 0;
    // false: asked on every transition; true: an advert offer, asked only when it can be shown.
    virtual bool type() = 0;
};

namespace SceneManagement {

// The marker of an offer class the loader creates by itself when it first
// builds its offer list:
//   ZELL_INITIALIZE_SCENE_OFFER(Zell::SceneManagement::SleeplessSceneOffer);
// at namespace scope in the class's source file.
class InitializeSceneOfferAttribute {
public:
    // Null: the class is no ISceneOffer.
    using Factory = std::function<std::shared_ptr<ISceneOffer>()>;
    struct Entry {
        int id = 0;
        std::string fullTypeName;
        Factory create;
    };

    static int Register(std::string fullTypeName, Factory create);
    static void Unregister(int id);
    template <class T>
    static int Mark() {
        return Register(engine::FullTypeName<T>(), []() -> std::shared_ptr<ISceneOffer> {
            if constexpr (std::is_base_of_v<ISceneOffer, T>)
                return std::make_shared<T>();
            else
                return nullptr;
        });
    }
    // The marked classes, in no particular order.
    static std::vector<Entry> Marked();
};

#define ZELL_OFFER_CAT2(a, b) a##b
#define ZELL_OFFER_CAT(a, b) ZELL_OFFER_CAT2(a, b)
#define ZELL_INITIALIZE_SCENE_OFFER(Type)                                            \
    [[maybe_unused]] static const int ZELL_OFFER_CAT(zellSceneOffer_, __COUNTER__) = \
        ::Zell::SceneManagement::InitializeSceneOfferAttribute::Mark<Type>()

class SceneOfferBase : public ISceneOffer {
public:
    static constexpr float default_interval = 65.0f;

    // The running transition's target, or the active scene when idle.
    std::string target_scene() const;

    bool IsValid() override;
    bool IsEmpty() override;
    virtual bool CanBeShown(const std::string& current_scene);
    bool CanBeShown(const std::string& current_scene, const std::string& target_scene) override;
    virtual float Interval(const std::string& current_scene);
    bool IsDelayShowPassed(const std::string& current_scene);
    OfferReply TryShow(const std::string& current_scene, const std::string& target_scene) final;

    // Called by the subclass when its scene or dialogue has ended.
    virtual void OnComplete();

    static bool IsInvalidScenesList(const SceneNames& list);
    bool IsInvalidOfferScene(const std::string& scene_name);
    bool SceneExistInBuild(const std::string& scene_name);

    // Game time of the last completed show.
    float last_show_time = std::numeric_limits<float>::lowest();
    bool allowOnSameScene = false;

protected:
    // Shows the offer; the base answers ShownNoAds.
    virtual OfferReply OnShow(const std::string& current_scene);
    virtual OfferReply OnClose();
};

class SceneOfferExtension {
public:
    // Hands the ended offer to the running transition, or starts the transition
    // to the scene held back while the offer's scene showed.
    static void CompleteOffer(ISceneOffer& offer);
};

}  // namespace SceneManagement
}  // namespace Zell
