/*
 * Arms a full-screen cover before a scene change and wipes it away after the next load. FadeAction
 * decides whether the cover may appear, then sets isNeededHide and starts a wipe; OnSceneLoaded
 * acts on that flag and, after a delay, starts the wipe down to empty. Both pass their request
 * through target and duration, which the Wipe coroutine reads, so these must be set before
 * StartWipe. A single instance survives scene loads and owns the load handler.
 */
#include "game/widgets/fill_wipe_fade.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/scene/scene.h"
#include "engine/ui/image.h"
#include "framework/ads/ads_manager.h"
#include "framework/core/delayed_call_handler.h"
#include "engine/formats/text.h"

engine::Ref<FadeScreenByFilled> FadeScreenByFilled::instance;

ENGINE_COMPONENT(FadeScreenByFilled, "FadeScreenByFilled");
ENGINE_STATIC_RESET([] { FadeScreenByFilled::instance.Reset(); });

namespace {
const char* Bool(bool b) {
    return b ? "True" : "False";
}
}  // namespace

void FadeScreenByFilled::Fields(engine::FieldVisitor& v) {
    v("notAllowScenes", notAllowScenes);
    v("canvas", canvas);
    v("image", image);
    v("target", target);
    v("duration", duration);
}

void FadeScreenByFilled::Awake() {
    // A duplicate leaves here with m_Active still false, so its OnDestroy does not try to remove a
    // handler it never added.
    if (instance) return;
    instance = engine::Ref<FadeScreenByFilled>(this);
    m_Active = true;
    engine::Transform* parent = GetTransform().Parent();
    // The parent is kept when there is one, so the cover stays attached to it across loads.
    engine::SceneManager::KeepAcrossLoads(parent ? parent->GetSceneObject() : GetSceneObject());
    if (!image) image = GetSceneObject().GetComponent<engine::ui::Image>();
    if (!canvas && image) {
        engine::Transform* p = image->GetTransform().Parent();
        canvas = engine::Ref<engine::SceneObject>(p ? &p->GetSceneObject() : &image->GetSceneObject());
    }
    if (canvas) canvas->SetActive(false);
    // Raw: the handler is removed when the cover is destroyed.
    m_OnLoaded = Zell::SceneLoader::OnSceneLoadedDelegate(
        [this](Zell::Scenes from, Zell::Scenes to) { OnSceneLoaded(from, to); });
    Zell::SceneLoader::AddOnSceneLoaded(m_OnLoaded);
    isFirstRun = true;
}

void FadeScreenByFilled::OnDestroy() {
    if (!m_Active) return;
    Zell::SceneLoader::RemoveOnSceneLoaded(m_OnLoaded);
}

namespace {
bool AdvertManagerReady() {
    return Zell::AdsManager::IsAdReady(Zell::AdsManager::AdType::Interstitial);
}
ENGINE_STATIC_RESET([] { FadeScreenByFilled::InterstitialReady() = AdvertManagerReady; });
}  // namespace

// Returned by reference so the check can be replaced. An empty function counts as not ready in
// FadeAction.
std::function<bool()>& FadeScreenByFilled::InterstitialReady() {
    static std::function<bool()> ready = AdvertManagerReady;
    return ready;
}

float FadeScreenByFilled::CalcMultiplier(float current, float target, float duration) {
    // Fill change per second: from 0 to 1 in 2 s gives 0.5. A zero duration gives 0 instead of a
    // division by zero.
    return duration == 0 ? 0 : std::abs(target - current) / duration;
}

void FadeScreenByFilled::FadeAction(float target_, float duration_) {
    const bool shown = canvas && canvas->ActiveSelf();
    engine::Log::Info(engine::text::ToString(target_) + "   " + engine::text::ToString(duration_));
    engine::Log::Info(std::string(Bool(shown)) + "   " + engine::text::ToString(duration_));
    // The first call after Awake is used up here and changes nothing but this flag.
    if (isFirstRun) {
        isFirstRun = false;
        return;
    }
    if (shown && target_ >= 1) return;
    auto& ready = InterstitialReady();
    if (!ready || !ready()) return;
    const auto scene = Zell::SceneLoader::GetCurrentScene();
    if (std::find(notAllowScenes.begin(), notAllowScenes.end(), scene) != notAllowScenes.end()) return;
    // Set only after every refusal above has passed, so a refused call leaves the next load
    // without a wipe.
    isNeededHide = true;
    target = target_;
    duration = duration_;
    // Must come before StartWipe: with the default lookup this component sits under the canvas,
    // and an inactive component starts no coroutine.
    if (canvas) canvas->SetActive(true);
    if (image) image->SetFillAmount(1 - target);
    StartWipe();
}

void FadeScreenByFilled::OnSceneLoaded(Zell::Scenes, Zell::Scenes) {
    engine::Log::Info(Bool(isNeededHide));
    if (!isNeededHide) return;
    if (canvas) canvas->SetActive(true);
    engine::Ref<FadeScreenByFilled> self(this);
    // The call holds a Ref and tests it because the cover may be destroyed during the wait.
    Zell::DelayedCallHandler::DelayedCall(
        [self] {
            if (!self) return;
            self->isNeededHide = false;
            self->target = 0;
            self->duration = 1;
            if (self->image) self->image->SetFillAmount(1);
            self->StartWipe();
        },
        1, true);
}

void FadeScreenByFilled::StartWipe() {
    // Ends a running wipe first, or two coroutines would pull the same fill amount towards one
    // shared target.
    StopAllCoroutines();
    if (IsActiveAndEnabled()) StartCoroutine(Wipe());
}

engine::Routine FadeScreenByFilled::Wipe() {
    if (!image) co_return;
    image->SetFillAmount(1 - target);
    // The loop below ends only on exact equality, so the target has to be a reachable fill amount.
    target = std::clamp(target, 0.0f, 1.0f);
    if (duration <= 0) {
        image->SetFillAmount(target);
    } else {
        // The start is the mirror of the target, so a target of 0 with duration 1 runs from 1 at
        // rate 1, while a target of 0.5 starts where it ends and skips the loop.
        const float rate = std::abs(target - image->FillAmount()) / duration;
        while (image->FillAmount() != target) {
            const float step = engine::Time::UnscaledDelta() * rate;
            const float fill = image->FillAmount();
            // The last step lands exactly on the target; plain stepping could overshoot and swing
            // around it forever.
            if (std::abs(target - fill) <= step)
                image->SetFillAmount(target);
            else
                image->SetFillAmount(fill + (target > fill ? step : -step));
            if (image->FillAmount() != target) co_yield engine::NextFrame;
        }
    }
    // Only an emptied cover is switched off; one filled to 1 stays up until the load handler
    // clears it.
    if (target == 0 && canvas) canvas->SetActive(false);
}
