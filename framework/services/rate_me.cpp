/*
 * Runs the rate-me dialogue from opening to answer and decides when it may appear again.
 * SetDialogueState opens and hides it, either as an overlay panel or as a scene reached through
 * the offer class. The star, rate and close events end in OnReviewCompleted, which hides the
 * dialogue and then tells the close handlers whether the choice was positive. All of this shares
 * one static state, whose answer counters are loaded from the store by Start, so methods that need
 * them call Start first.
 */
#include "framework/services/rate_me.h"

#include <limits>
#include <mutex>
#include <vector>

#include "engine/platform/app.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/data/instantiate.h"
#include "engine/resources/assets.h"
#include "engine/net/reachability.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/core/catched_exception.h"
#include "framework/core/delayed_call_handler.h"
#include "framework/core/next_frame_call.h"
#include "framework/localization/languages.h"
#include "framework/localization/localization_manager.h"
#include "framework/localization/localization_storage.h"
#include "framework/localization/localization_text.h"
#include "framework/services/in_app_review.h"
#include "framework/ui/rate_me_components.h"

namespace RateMePlugin {

namespace {

struct State {
    bool started = false;
    int closed = 0;
    int negative = 0;
    int positive = 0;
    float dialogInterval = 60;
    // Holds the earliest time for the next dialogue, not the time of the last one. Hiding at 100
    // seconds with an interval of 60 stores 160, and CanShow then needs a later time than that.
    float lastDialogTime = 0;
    RateMeModule::DialogState dialogState = RateMeModule::DialogState::Hide;
    bool positiveChoice = false;
    Zell::Audio::PlayingSoundPtr activeSound;
    engine::RoutineHandle delayToAutoReciew;
    engine::Ref<engine::SceneObject> rate_me_panel;
};
State state;

// Guards closeHandlers alone; the fields of state are read and written without a lock.
std::mutex closeMutex;
std::vector<RateMeModule::CloseHandler> closeHandlers;

ENGINE_STATIC_RESET([] {
    state = {};
    std::lock_guard lock(closeMutex);
    closeHandlers.clear();
});

// Raises the counter in memory and in the store together, so the limits hold across runs.
void Count(int& counter, const char* key) {
    ++counter;
    engine::Store().SetInt(key, counter);
    Zell::NextFrameCall::SavePrefs();
}

void StopPendingReview() {
    if (!state.delayToAutoReciew.IsNone()) Zell::DelayedCallHandler::StopDelayedCall(state.delayToAutoReciew);
    state.delayToAutoReciew = {};
}

void RaiseClose(bool positive) {
    // Handlers run on a copy, outside the lock. OnCloseDialog removes its own handler during the
    // raise, which would otherwise lock the same mutex twice and disturb the loop. A handler
    // removed by another one meanwhile is still called this time.
    std::vector<RateMeModule::CloseHandler> handlers;
    {
        std::lock_guard lock(closeMutex);
        handlers = closeHandlers;
    }
    for (auto& h : handlers) {
        // Caught per handler, so one that throws does not keep the rest from hearing of the close.
        try {
            h(positive);
        } catch (const std::exception& e) {
            Zell::Utils::LogException(e, "RateMe");
        }
    }
}

// First use: the counters and the panel's events.
void Start() {
    // Without this guard every call would add the three event listeners again, and one click would
    // be counted several times.
    if (state.started) return;
    state.started = true;
    auto& store = engine::Store();
    state.closed = store.GetInt(RateMeModule::closedKey, 0);
    state.negative = store.GetInt(RateMeModule::negativeKey, 0);
    state.positive = store.GetInt(RateMeModule::positiveKey, 0);
    StarScript::OnStarClicked().Add(engine::Action<bool, float>(&RateMeModule::OnRateStarClicked));
    RateButtonScript::OnRateClicked().Add(engine::Action<>(&RateMeModule::OnRateButtonClicked));
    CloseButton::OnClose().Add(engine::Action<>(&RateMeModule::OnDialogClosed));
}

bool SupportedPlatform() {
    return engine::App::IsMobilePlatform() || engine::App::IsEditor();
}

}  // namespace

// ---- state ----

int RateMeModule::countOfCloseDialog() {
    Start();
    return state.closed;
}
int RateMeModule::countOfNegativeReview() {
    Start();
    return state.negative;
}
int RateMeModule::countOfPositiveReview() {
    Start();
    return state.positive;
}
float RateMeModule::dialogInterval() {
    return state.dialogInterval;
}
float RateMeModule::lastDialogTime() {
    return state.lastDialogTime;
}
RateMeModule::DialogState RateMeModule::dialogState() {
    return state.dialogState;
}
bool RateMeModule::positive() {
    return state.positiveChoice;
}
void RateMeModule::set_positive(bool value) {
    state.positiveChoice = value;
}
engine::Ref<engine::SceneObject> RateMeModule::rate_me_panel() {
    return state.rate_me_panel;
}
bool RateMeModule::HasPendingReview() {
    return !state.delayToAutoReciew.IsNone() && state.delayToAutoReciew.IsRunning();
}

void RateMeModule::SetInterval(float delay) {
    state.dialogInterval = delay;
}
void RateMeModule::SetIntervalNotScene(float delay) {
    state.dialogInterval = delay;
}

// ---- showing ----

bool RateMeModule::ShowDialogue(bool show, bool ignoreInternalDelay, bool load_scene) {
    Start();
    // Hiding this way raises no close event, and the result is false even though the hide took
    // place. OnReviewCompleted is the path that hides and notifies.
    if (!show) return SetDialogueState(DialogState::Hide);
    // Every refusal closes at once, so a caller waiting for the close goes on.
    if ((ignoreInternalDelay || CanShow(engine::Time::Elapsed())) &&
        SetDialogueState(load_scene ? DialogState::ShowWithScene : DialogState::ShowPrefabOnly))
        return true;
    RaiseClose(false);
    return false;
}

// ShowDialogue skips this whole test when told to ignore the delay, so the offline check and the
// answer limits are bypassed along with the interval.
bool RateMeModule::CanShow(float t) {
    return engine::net::Reachability() != engine::net::NetworkReachability::None && t > state.lastDialogTime &&
           IsValidEvaluation();
}

// One positive answer stops the dialogue for good. Otherwise 1 negative answer and 2 closes still
// pass, while a second negative or a third close blocks it.
bool RateMeModule::IsValidEvaluation() {
    Start();
    return state.positive <= 0 && state.negative < blockDialogAfterNegativeReviewLimit &&
           state.closed < blockDialogAfterCloseLimit;
}

bool RateMeModule::IsVisible() {
    return state.dialogState != DialogState::Hide;
}

// Returns true only when the dialogue was opened; a hide, an unsupported platform and a missing
// panel all give false.
bool RateMeModule::SetDialogueState(DialogState next) {
    Start();
    if (!SupportedPlatform()) return false;
    if (next == DialogState::Hide) {
        // Must run before dialogState changes below. A hide while already hidden leaves the time
        // alone, so repeated hides do not push the next dialogue further away.
        if (IsVisible()) state.lastDialogTime = engine::Time::Elapsed() + state.dialogInterval;
        PlaySound(false);
        if (state.dialogState == DialogState::ShowPrefabOnly && state.rate_me_panel)
            state.rate_me_panel->SetActive(false);
        state.dialogState = DialogState::Hide;
        return false;
    }
    // Each opening starts without a positive choice, so closing before a star is picked counts as
    // a close.
    state.positiveChoice = false;
    if (next == DialogState::ShowPrefabOnly) {
        LoadPrefab();
        // Leaves before dialogState is set, so a failed load does not make IsVisible true.
        if (!state.rate_me_panel) return false;
        state.rate_me_panel->SetActive(true);
    }
    state.dialogState = next;
    return true;
}

void RateMeModule::LoadPrefab() {
    // The panel is loaded once and reused, being switched on and off by SetDialogueState.
    if (state.rate_me_panel) return;
    auto original = engine::Resources::Load<engine::Template>(std::string(resourcesFolder) + "RateMeCanvas");
    if (!original) {
        engine::Log::Error("RateMeCanvas prefab not found in Resources/RateMeModuleRes/ directory.");
        return;
    }
    // The template's root is inactive, so the copy wakes only when shown.
    auto copy = engine::Instantiate(*original);
    if (!copy) return;
    copy->SetActive(false);
    // The overlay can be up while scenes change, and the cached ref relies on the object outliving
    // them.
    engine::SceneManager::KeepAcrossLoads(*copy);
    state.rate_me_panel = copy;
}

std::string RateMeModule::GetLocalisedText(const std::string& key) {
    if (!key.empty()) {
        if (const auto& table = Zell::LocalizationManager::localization_text()) {
            for (const auto& row : table->data)
                if (row.key == key) return row.text;
        }
    }
    // This fallback holds one line per language and none per key, so every key missing from the
    // table gets the same text.
    auto asset = engine::Resources::Load<engine::TextAsset>(std::string(resourcesFolder) + "RateMeText");
    if (!asset) {
        engine::Log::Error("RateMeText not found in Resources/RateMeModuleRes/ directory.");
        return {};
    }
    const std::string text = asset->Text();
    // A line is the language name, one separator character and the text. For "English=Rate us" the
    // name takes 7 characters and the text starts at index 8. Which character separates them is
    // not checked, and a line holding just the name is too short to match.
    auto lineFor = [&](const std::string& name, std::string& out) {
        size_t start = 0;
        // After a trailing line break start equals the size, which substr still accepts; the empty
        // line then matches nothing and the loop ends.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.size() > name.size() && line.compare(0, name.size(), name) == 0) {
                out = line.substr(name.size() + 1);
                return true;
            }
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return false;
    };
    const auto language = Languages::GetLanguage();
    const std::string name = Languages::Name(language);
    std::string out;
    if (lineFor(name, out)) return out;
    // English is tried a second time only if it was not the language that just failed.
    if (language != Languages::Language::English && lineFor("English", out)) return out;
    engine::Log::Error("RateMeText have no text for " + name + " language.");
    return {};
}

engine::Ref<engine::audio::Clip> RateMeModule::GetLocalisedAudio() {
    engine::Ref<engine::audio::Clip> clip;
    if (const auto& storage = Zell::LocalizationManager::storage()) {
        // An empty shared list answers "found" with no clip.
        if (storage->TryGetSoundLang(voiceName, clip) && clip) return clip;
        if (storage->TryGetSoundNonLang(voiceName, clip) && clip) return clip;
    }
    const std::string name = Languages::GetLanguageName();
    clip = engine::Resources::Load<engine::audio::Clip>(std::string(resourcesFolder) + "rateme_" + name);
    if (clip) return clip;
    engine::Log::Error("Sound rateme_" + name + " not found in Resources/RateMeModuleRes/ directory.");
    // Can still be empty if the English clip is missing too, which PlaySound takes as silence.
    return engine::Resources::Load<engine::audio::Clip>(std::string(resourcesFolder) + "rateme_English");
}

void RateMeModule::PlaySound(bool play) {
    // The earlier voice stops in either case, so two never overlap, and PlaySound(false) serves as
    // a plain stop.
    if (state.activeSound) state.activeSound->Stop();
    state.activeSound.reset();
    if (!play) return;
    auto clip = GetLocalisedAudio();
    if (!clip) return;
    auto request = Zell::Audio::AudioControllerBase::Play(clip);
    Zell::AudioHandlerExtensions::SetGroup(request, Zell::StreamGroup::VOICE);
    state.activeSound = request.Start();
}

void RateMeModule::RateApplication() {
    // Passes no completion action, so this neither counts an answer nor hides the dialogue.
    Zell::Services::InAppReview::Launch();
}

void RateMeModule::AddOnCloseDialogue(const CloseHandler& handler) {
    if (!handler) return;
    std::lock_guard lock(closeMutex);
    // A handler equal to a listed one is ignored, so adding it twice does not bring two calls per
    // close.
    for (auto& h : closeHandlers)
        if (h == handler) return;
    closeHandlers.push_back(handler);
}

void RateMeModule::RemoveOnCloseDialogue(const CloseHandler& handler) {
    std::lock_guard lock(closeMutex);
    for (auto it = closeHandlers.begin(); it != closeHandlers.end(); ++it)
        if (*it == handler) {
            closeHandlers.erase(it);
            return;
        }
}

// ---- answers ----

void RateMeModule::OnRateStarClicked(bool positive, float) {
    state.positiveChoice = positive;
    // Any new star cancels the waiting review: a second positive star restarts the second, and a
    // negative one leaves the player to press rate or close.
    StopPendingReview();
    // A positive star alone does not close the dialogue: the review follows a second later.
    if (positive)
        state.delayToAutoReciew =
            Zell::DelayedCallHandler::Invoke(engine::Action<>(&RateMeModule::OnRateButtonClicked), 1.0f, true, false);
}

void RateMeModule::OnRateButtonClicked() {
    Start();
    // A press by hand within that second would otherwise be followed by the delayed call, and the
    // same answer would count twice.
    StopPendingReview();
    if (state.positiveChoice) {
        // Counted before the review starts, so it stands whatever comes of the review. The
        // dialogue stays up until the completion action arrives.
        Count(state.positive, positiveKey);
        Zell::Services::InAppReview::Launch(engine::Action<>(&RateMeModule::OnReviewCompleted));
    } else {
        Count(state.negative, negativeKey);
        OnReviewCompleted();
    }
}

void RateMeModule::OnDialogClosed() {
    Start();
    // Closing after a positive star counts as rating: positive rises by one and closed stays.
    // After a negative star it counts as a close, not as a negative answer.
    if (state.positiveChoice) {
        OnRateButtonClicked();
        return;
    }
    Count(state.closed, closedKey);
    OnReviewCompleted();
}

void RateMeModule::OnReviewCompleted() {
    // Hidden first, so handlers already find IsVisible false and the next allowed time set. The
    // choice survives the hide and is still there to be passed on.
    SetDialogueState(DialogState::Hide);
    RaiseClose(state.positiveChoice);
}

// ---- scene offer ----

RataMeBaseOffer::RataMeBaseOffer() {
    allowOnSameScene = true;
}

bool RataMeBaseOffer::IsEmpty() {
    if (engine::App::IsMobilePlatform() || engine::App::IsEditor()) return SceneOfferBase::IsEmpty();
    return true;
}

bool RataMeBaseOffer::CanBeShown(const std::string& current_scene) {
    // The answer limits come first, ahead of the base rules and the two hooks that subclasses can
    // override. The network and interval tests of CanShow are not consulted on this path.
    if (!RateMeModule::IsValidEvaluation()) {
        engine::Log::Warning("Rate me dialogue display limits exceeded. Clear Player prefs to reset limits.");
        return false;
    }
    return SceneOfferBase::CanBeShown(current_scene) && ExtraConditions(current_scene, target_scene()) &&
           IsCanBeShown(current_scene);
}

// The target scene passed in is ignored; the hooks get the offer's own target_scene().
bool RataMeBaseOffer::CanBeShown(const std::string& current_scene, const std::string&) {
    return CanBeShown(current_scene);
}

bool RataMeBaseOffer::ExtraConditions(const std::string&, const std::string&) {
    return true;
}

void RataMeBaseOffer::OnShowDialog(const std::string&, const std::string&) {}

bool RataMeBaseOffer::IsCanBeShown(const std::string&) {
    return true;
}

Zell::OfferReply RataMeBaseOffer::OnShow(const std::string& current_scene) {
    // Skipped leaves no close handler behind, so OnComplete is not called through this path later.
    if (!RateMeModule::SetDialogueState(RateMeModule::DialogState::ShowWithScene)) return Zell::OfferReply::Skipped;
    // The handler sits in a static list and can outlive the offer. Once the offer is destroyed the
    // weak pointer no longer locks, and the captured this is not touched.
    std::weak_ptr<bool> alive = m_Alive;
    RateMeModule::AddOnCloseDialogue(RateMeModule::CloseHandler(engine::ActionKey(this, "RataMeBaseOffer"),
                                                                [this, alive](bool positive) {
                                                                    if (alive.lock()) OnCloseDialog(positive);
                                                                }));
    OnShowDialog(current_scene, target_scene());
    return Zell::OfferReply::ShownNoAds;
}

void RataMeBaseOffer::OnCloseDialog(bool) {
    // This lambda differs from the one added in OnShow, so the match rests on the ActionKey made
    // from the same object and name. Removing it before OnComplete keeps later closes from
    // completing the offer again.
    RateMeModule::RemoveOnCloseDialogue(
        RateMeModule::CloseHandler(engine::ActionKey(this, "RataMeBaseOffer"), [](bool) {}));
    OnComplete();
}

void RataMeBaseOffer::AddRateMeInfoToHiddenMenu(std::string& info) {
    info += "Rate Me ";
    try {
        std::shared_ptr<Zell::ISceneOffer> offer;
        // The loop does not stop at a match, so with several entries of that name the last one
        // created is described.
        for (auto& entry : Zell::SceneManagement::InitializeSceneOfferAttribute::Marked())
            if (entry.fullTypeName == "RateMePlugin.RateMeOffer" && entry.create) offer = entry.create();
        auto* rateMe = dynamic_cast<RataMeBaseOffer*>(offer.get());
        if (!rateMe) {
            info += "is <b>not defined!</b>";
        } else if (rateMe->IsEmpty()) {
            info += "is <b>disabled!</b>";
        } else {
            info += "after: <b>";
            for (auto& scene : rateMe->ScenesList()) info += scene + " ";
            info += "</b>scenes. ";
            const float interval = rateMe->Interval("");
            // The largest float marks an offer without a repeat. It has to be caught before the
            // cast below, as it does not fit into int64_t; other values lose their fraction, so
            // 90.5 prints as 90.
            if (interval == std::numeric_limits<float>::max())
                info += "<b>Once per session</b>";
            else
                info += "With interval: <b>" + std::to_string(static_cast<int64_t>(interval)) + "</b> sec";
        }
    } catch (const std::exception&) {
        info += "is <b>not defined!</b>";
    }
    info += "\n";
}

}  // namespace RateMePlugin
