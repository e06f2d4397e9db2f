#pragma once
// The rate-me dialogue: stars, a rate and a close button, counted answers
// that limit how often it may appear, an overlay panel from the resources or
// a scene of its own reached through a scene offer.
#include <memory>
#include <string>

#include "engine/audio/clip.h"
#include "engine/core/object.h"
#include "engine/events/action.h"
#include "engine/routine/routine_handle.h"
#include "framework/audio/playing_sound.h"
#include "framework/scenes/scene_offer.h"

namespace engine {
class SceneObject;
}

namespace RateMePlugin {

class RateMeModule {
public:
    enum class DialogState { Hide = 0, ShowWithScene = 1, ShowPrefabOnly = 2 };
    using CloseHandler = engine::Action<bool>;

    static constexpr const char* resourcesFolder = "RateMeModuleRes/";
    static constexpr const char* voiceName = "zell_rateme_dialogue";
    static constexpr const char* closedKey = "RateMeModule:closed";
    static constexpr const char* negativeKey = "RateMeModule:negative";
    static constexpr const char* positiveKey = "RateMeModule:positive";
    static constexpr int blockDialogAfterNegativeReviewLimit = 2;
    static constexpr int blockDialogAfterCloseLimit = 3;

    // A dialogue that cannot show raises OnCloseDialogue(false), so callers that hid
    // themselves for it come back.
    static bool ShowDialogue(bool show, bool ignoreInternalDelay, bool load_scene);
    static bool CanShow(float t);
    static bool IsValidEvaluation();
    static bool IsVisible();
    static bool SetDialogueState(DialogState state);
    static void LoadPrefab();
    static std::string GetLocalisedText(const std::string& key);
    static engine::Ref<engine::audio::Clip> GetLocalisedAudio();
    static void PlaySound(bool play);
    static void SetInterval(float delay);
    static void SetIntervalNotScene(float delay);
    static void RateApplication();

    static void AddOnCloseDialogue(const CloseHandler& handler);
    static void RemoveOnCloseDialogue(const CloseHandler& handler);

    // Answers from the panel's components.
    static void OnRateStarClicked(bool positive, float value);
    static void OnRateButtonClicked();
    static void OnDialogClosed();
    static void OnReviewCompleted();

    static int countOfCloseDialog();
    static int countOfNegativeReview();
    static int countOfPositiveReview();
    static float dialogInterval();
    static float lastDialogTime();
    static DialogState dialogState();
    // The current choice counts as positive.
    static bool positive();
    static void set_positive(bool value);
    static engine::Ref<engine::SceneObject> rate_me_panel();
    static bool HasPendingReview();
};

// The offer that shows the dialogue as a scene of its own.
class RataMeBaseOffer : public Zell::SceneManagement::SceneOfferBase {
public:
    RataMeBaseOffer();

    int32_t priority() override { return 50; }
    bool type() override { return true; }
    bool IsEmpty() override;
    bool CanBeShown(const std::string& current_scene) override;
    bool CanBeShown(const std::string& current_scene, const std::string& target_scene) override;

    virtual bool ExtraConditions(const std::string& current, const std::string& target);
    virtual void OnShowDialog(const std::string& current, const std::string& target);
    virtual bool IsCanBeShown(const std::string& current);

    // Appends the rate-me line of the build information.
    static void AddRateMeInfoToHiddenMenu(std::string& info);

protected:
    Zell::OfferReply OnShow(const std::string& current_scene) override;

private:
    void OnCloseDialog(bool positive);
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

}  // namespace RateMePlugin
