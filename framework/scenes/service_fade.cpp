/*
 * Darkens and clears the screen, either through the alpha of the fader's canvas group or through
 * the fill of an image. An entry point fetches the fader, finishes earlier jobs of both kinds and
 * prepares the visuals, then sets the end state at once or starts a job stepped by the coroutine
 * handler. Static state holds one slot for each kind of job and the receiver list. A job empties
 * its slot before its callback runs, so the callback can start the next fade. Without a fader, the
 * notifications and the callback still run, so callers waiting on them go on.
 */
#include "framework/scenes/service_fade.h"

#include <algorithm>
#include <cmath>

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/time/time.h"
#include "engine/math/mathf.h"
#include "framework/core/catched_exception.h"
#include "framework/core/coroutine_handler.h"
#include "framework/core/zell_debug.h"

namespace Zell {

namespace {

using Receivers = std::list<std::shared_ptr<IFadeCallbackReceiver>>;

struct FadeState {
    Receivers receivers;
    std::shared_ptr<ServiceFade::FadeJob> fadeJob;
    std::shared_ptr<ServiceFade::FadeJobFillAmount> fadeJobFillAmount;
};

FadeState& State() {
    static FadeState state;
    return state;
}

// Drops the receivers and both job slots in one assignment; it calls no pending callback itself.
ENGINE_STATIC_RESET([] { State() = FadeState{}; });

// Float sums of frame times land a hair short of their target.
constexpr float kTimeTolerance = 1e-5f;

// Lands exactly on the target instead of passing it: from 0.95 towards 1 with a step of 0.1 the
// result is 1, not 1.05. The jobs depend on this, as they compare with the target for exact
// equality.
float MoveTowards(float current, float target, float step) {
    if (std::fabs(target - current) <= step) return target;
    return current + (target > current ? step : -step);
}

void HideFader(const engine::Ref<engine::ui::CanvasGroup>& group) {
    if (group) group->GetSceneObject().SetActive(false);
}

// The end of a fade: a clear fader hides and says so, then the caller hears once.
void EndFade(bool clear, const engine::Ref<engine::ui::CanvasGroup>& target, engine::Action<>& callback) {
    // The fader is hidden before the receivers hear that the screen is clear, and the caller's
    // callback comes last.
    if (clear) {
        HideFader(target);
        ServiceFade::CallEventBecameFullyVisible();
    }
    // The callback is taken out of the job before it runs, so a re-entrant call finds nothing to
    // run a second time.
    auto call = std::move(callback);
    callback = nullptr;
    if (call) call();
}

}  // namespace

// ---- colour job ----

ServiceFade::FadeJob::FadeJob(engine::Ref<engine::ui::CanvasGroup> target_, float alpha_, float duration,
                              engine::Action<> callback_)
    : target(std::move(target_)), alpha(engine::math::Clamp01(alpha_)), callback(std::move(callback_)) {
    // The rate is distance over time: going from 0.25 to 1 in 0.5 s gives 1.5 per second. It stays
    // 0 when there is no group or the alpha is already right, and the job then ends on its first
    // step.
    if (duration > 0 && target) multiplier = std::fabs(alpha - target->Alpha()) / duration;
}

bool ServiceFade::FadeJob::MoveNext() {
    if (m_Ended) return false;
    // The step that reaches the target still returns true, so the end is handled one step later,
    // after the final alpha has been set.
    if (multiplier > 0 && target && target->Alpha() != alpha) {
        target->SetAlpha(MoveTowards(target->Alpha(), alpha, multiplier * engine::Time::UnscaledDelta()));
        return true;
    }
    m_Ended = true;
    auto& state = State();
    // The slot is emptied only if it still holds this job, since a newer fade may have taken it.
    // This comes before EndFade, or a fade started by the callback would treat this job as
    // interrupted.
    if (state.fadeJob.get() == this) state.fadeJob.reset();
    job = {};
    EndFade(alpha < 0.01f, target, callback);
    return false;
}

// ---- fill job ----

ServiceFade::FadeJobFillAmount::FadeJobFillAmount(engine::Ref<engine::ui::CanvasGroup> target_,
                                                  engine::Ref<engine::ui::Image> image_, float fill_amount_,
                                                  float duration_, engine::Action<> callback_,
                                                  bool visible_loading_ui_)
    : target(std::move(target_)),
      image(std::move(image_)),
      fill_amount(engine::math::Clamp01(fill_amount_)),
      duration(duration_),
      visible_loading_ui(visible_loading_ui_),
      callback(std::move(callback_)) {
    if (image) {
        image->GetSceneObject().SetActive(true);
        // The wipe gets half the duration and the hold the other half. A full wipe with a duration
        // of 1 s gives a rate of 2 per second; at 60 frames a second that is 0.033 a frame, which
        // MoveNext cuts to 0.02, so the wipe takes 50 frames, about 0.83 s, rather than 0.5 s.
        if (duration > 0) multiplier = std::fabs(fill_amount - image->FillAmount()) / (duration / 2);
    }
}

bool ServiceFade::FadeJobFillAmount::MoveNext() {
    const float dt = engine::Time::UnscaledDelta();
    if (m_Stage == 0) {
        if (multiplier > 0 && image && image->FillAmount() != fill_amount) {
            image->SetFillAmount(
                MoveTowards(image->FillAmount(), fill_amount, std::min(multiplier * dt, 0.02f)));
            return true;
        }
        // The loading elements appear only once the wipe has arrived, and only when it covers the
        // screen.
        if (visible_loading_ui && fill_amount > 0.5f) ShowLoadingUI();
        m_Stage = 1;
        // No hold time has been counted yet, so a covering fade waits here for the next step. A
        // wipe to 0 skips the hold and ends within this same step.
        if (fill_amount > 0 && time < duration / 2 - kTimeTolerance) return true;
    } else if (m_Stage == 1) {
        time += dt;
        // For a duration of 1 s the hold ends at 0.49999 s, so a sum of 0.499995 doesn't cost
        // another frame.
        if (time < duration / 2 - kTimeTolerance) return true;
    } else {
        return false;
    }
    m_Stage = 2;
    auto& state = State();
    if (state.fadeJobFillAmount.get() == this) state.fadeJobFillAmount.reset();
    job = {};
    EndFade(fill_amount < 0.01f, target, callback);
    return false;
}

// ---- the agent ----

void ServiceFade::OnAgentAwake() {
    auto& self = GetSceneObject();
    children.clear();
    // Child order matters: the first child must carry the wipe image, and all children together
    // are the loading elements.
    for (auto& child : self.Children()) children.emplace_back(child);
    fade_group = self.GetComponent<engine::ui::CanvasGroup>();
    background = self.GetComponent<engine::ui::Graphic>();
    imageFillAmount = children.empty() ? engine::Ref<engine::ui::Image>()
                                       : children.front()->GetComponent<engine::ui::Image>();
    // Read here, before any fade overwrites the background's colour; without a background the
    // default stays black.
    if (background) default_color = background->Color();
    self.SetActive(false);
}

engine::Ref<ServiceFade> ServiceFade::Fader() {
    if (!CheckUIAgent(kTemplatePath, true)) return {};
    auto fader = Instance();
    if (!fader) return {};
    return fader;
}

std::list<std::shared_ptr<IFadeCallbackReceiver>>& ServiceFade::fade_receivers() {
    return State().receivers;
}

std::shared_ptr<ServiceFade::FadeJob> ServiceFade::fadeJob() {
    return State().fadeJob;
}

std::shared_ptr<ServiceFade::FadeJobFillAmount> ServiceFade::fadeJobFillAmount() {
    return State().fadeJobFillAmount;
}

namespace {

void WarnInterrupted() {
    Utility::ZellDebugExtensions::Warning(
        Utility::ZellDebug::SceneLoader,
        "ServieFade \u25BA The current dimming operation is interrupted to start a new one.");
}

void CallFinished(engine::Action<> call) {
    if (!call) return;
    // A failing callback of the interrupted fade is logged, so the fade that replaces it can still
    // start.
    try {
        call();
    } catch (const std::exception& e) {
        Utils::LogException(e, "Service Fade Callback");
    }
}

}  // namespace

void ServiceFade::FinishJob() {
    // The local pointer keeps the job alive after its slot is emptied. An interrupted fade neither
    // jumps to its target nor reports a clear screen, but its caller still gets the callback.
    auto job = State().fadeJob;
    if (!job) return;
    WarnInterrupted();
    job->multiplier = 0;
    CoroutineHandler::Stop(job->job);
    // Emptied before the callback runs: a callback that starts a fade comes back into this method
    // and must not find the same job.
    State().fadeJob.reset();
    auto call = std::move(job->callback);
    job->callback = nullptr;
    CallFinished(std::move(call));
}

void ServiceFade::FinishFillJob() {
    auto job = State().fadeJobFillAmount;
    if (!job) return;
    WarnInterrupted();
    // With a zero rate, a step that still came would no longer move the image.
    job->multiplier = 0;
    CoroutineHandler::Stop(job->job);
    State().fadeJobFillAmount.reset();
    auto call = std::move(job->callback);
    job->callback = nullptr;
    CallFinished(std::move(call));
}

engine::RoutineHandle ServiceFade::FadeScreen(float target_alpha, float duration, engine::Action<> callback) {
    return FadeScreen(target_alpha, duration, std::move(callback), engine::Color(0, 0, 0, 0));
}

engine::RoutineHandle ServiceFade::FadeScreen(float target_alpha, float duration, engine::Action<> callback,
                                              engine::Color background_color) {
    if (auto fader = Fader())
        return fader->FadeAction(target_alpha, duration, std::move(callback), background_color);
    // The fade counts as done at once. A target in between, such as 0.5, notifies no receiver but
    // still runs the callback.
    if (target_alpha > 0.99f)
        CallEventBeganToGetDark();
    else if (target_alpha < 0.1f)
        CallEventBecameFullyVisible();
    if (callback) callback();
    return {};
}

engine::RoutineHandle ServiceFade::FadeScreenFillAmount(float target, float duration,
                                                        engine::Action<> callback, bool visible_loading_ui) {
    if (auto fader = Fader())
        return fader->FadeActionFillAmount(target, duration, std::move(callback), visible_loading_ui);
    if (target > 0.99f)
        CallEventBeganToGetDark();
    else if (target < 0.1f)
        CallEventBecameFullyVisible();
    if (callback) callback();
    return {};
}

void ServiceFade::SetAlpha(float target_alpha) {
    auto fader = Fader();
    if (!fader) return;
    // Without this, the running job's next step would overwrite the alpha. The interrupted
    // callback runs here, before the new value is set; a fill job is left alone.
    FinishJob();
    if (fader->fade_group) fader->fade_group->SetAlpha(engine::math::Clamp01(target_alpha));
}

engine::RoutineHandle ServiceFade::SceneTransition(bool open, engine::Action<> callback, float fade_time) {
    return FadeScreen(open ? 0.0f : 1.0f, fade_time, std::move(callback));
}

void ServiceFade::ShowLoadingUI() {
    if (auto fader = Instance()) fader->SetLoadingUI(true);
}

void ServiceFade::HideLoadingUI() {
    if (auto fader = Instance()) fader->SetLoadingUI(false);
}

void ServiceFade::SetLoadingUI(bool visible) {
    // This includes the first child, so hiding the loading elements hides the wipe image too; a
    // new fill job activates it again.
    for (auto& child : children)
        if (child) child->SetActive(visible);
}

engine::RoutineHandle ServiceFade::FadeAction(float target_alpha, float duration, engine::Action<> callback,
                                              engine::Color color) {
    FinishJob();
    FinishFillJob();
    // A fill fade switches these two off, so a colour fade has to turn them back on, and it puts
    // the wipe image away.
    if (fade_group) fade_group->SetEnabled(true);
    if (background) background->SetEnabled(true);
    if (imageFillAmount) {
        imageFillAmount->SetFillAmount(1);
        imageFillAmount->GetSceneObject().SetActive(false);
    }
    // Only a colour with all four components near 0 is replaced. Opaque black has a squared sum of
    // 1 and is used as given.
    if (color.r * color.r + color.g * color.g + color.b * color.b + color.a * color.a < 1e-10f)
        color = default_color;
    if (background) background->SetColor(color);
    // Only darkening activates the fader; a fade to clear leaves a hidden one hidden.
    if (target_alpha > 0.9f) {
        CallEventBeganToGetDark();
        GetSceneObject().SetActive(true);
    }
    if (duration > 0) {
        auto job = std::make_shared<FadeJob>(fade_group, target_alpha, duration, std::move(callback));
        // Stored before the start, so that a job which ends within Start can empty its own slot.
        // Stored afterwards, a finished job would still look as if it were running.
        State().fadeJob = job;
        auto handle = CoroutineHandler::Start(job, false);
        if (!handle.IsRunning()) return {};
        job->job = handle;
        return handle;
    }
    // The immediate path keeps the order of EndFade: hide, notify, then the callback.
    if (fade_group) fade_group->SetAlpha(engine::math::Clamp01(target_alpha));
    if (target_alpha < 0.01f) {
        GetSceneObject().SetActive(false);
        CallEventBecameFullyVisible();
    }
    if (callback) callback();
    return {};
}

engine::RoutineHandle ServiceFade::FadeActionFillAmount(float target, float duration,
                                                        engine::Action<> callback, bool visible_loading_ui) {
    FinishJob();
    FinishFillJob();
    GetSceneObject().SetActive(true);
    // The colour parts are switched off so that the wipe works through the image alone.
    if (fade_group) fade_group->SetEnabled(false);
    if (background) background->SetEnabled(false);
    if (target > 0.9f) {
        CallEventBeganToGetDark();
        if (imageFillAmount) {
            imageFillAmount->GetSceneObject().SetActive(true);
            // Covering starts from the opposite fill, 0 for a target of 1. This must come before
            // the job is made, because its constructor takes the rate from the current fill.
            // Clearing starts from whatever fill is there.
            imageFillAmount->SetFillAmount(1 - target);
        }
    }
    if (duration > 0) {
        auto job = std::make_shared<FadeJobFillAmount>(fade_group, imageFillAmount, target, duration,
                                                       std::move(callback), visible_loading_ui);
        State().fadeJobFillAmount = job;
        auto handle = CoroutineHandler::Start(job, false);
        if (!handle.IsRunning()) return {};
        job->job = handle;
        return handle;
    }
    if (imageFillAmount) imageFillAmount->SetFillAmount(target);
    if (fade_group) fade_group->SetAlpha(engine::math::Clamp01(target));
    if (target < 0.01f) {
        GetSceneObject().SetActive(false);
        CallEventBecameFullyVisible();
    }
    if (callback) callback();
    return {};
}

// ---- receivers ----

void ServiceFade::AddReceiver(std::shared_ptr<IFadeCallbackReceiver> receiver) {
    if (!receiver) return;
    auto& list = fade_receivers();
    // A receiver added twice is kept once, so it hears each event once.
    if (std::find(list.begin(), list.end(), receiver) != list.end()) return;
    list.push_back(std::move(receiver));
}

void ServiceFade::RemoveReceiver(const IFadeCallbackReceiver* receiver) {
    if (!receiver) return;
    auto& list = fade_receivers();
    // Compared by address, so a receiver can remove itself by passing its own pointer.
    auto it = std::find_if(list.begin(), list.end(), [&](auto& r) { return r.get() == receiver; });
    if (it != list.end()) list.erase(it);
}

namespace {

template <class Call>
void TellReceivers(Call&& call) {
    // A copy: receivers may add or remove receivers while they are told.
    const Receivers snapshot = State().receivers;
    // The snapshot also keeps receivers alive during the round: one removed meanwhile is still
    // told, and one added hears only later events.
    for (auto& receiver : snapshot) {
        // Caught for each receiver, so one that throws doesn't keep the rest from being told.
        try {
            call(*receiver);
        } catch (const std::exception& e) {
            Utils::LogException(e, "ServiceFade");
        }
    }
}

}  // namespace

void ServiceFade::CallEventBeganToGetDark() {
    TellReceivers([](IFadeCallbackReceiver& r) { r.OnScreenBeganToGetDark(); });
}

void ServiceFade::CallEventBecameFullyVisible() {
    TellReceivers([](IFadeCallbackReceiver& r) { r.OnScreenBecameFullyVisible(); });
}

ENGINE_COMPONENT(ServiceFade, "Zell::ServiceFade");

}  // namespace Zell
