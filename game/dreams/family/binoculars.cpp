/*
 * Runs one round of a radar search. Mission picks the landscape, takes its targets, gives each a
 * radar point and starts the Radar coroutine, which calls Detect at the end of each frame until
 * the game is over. Detect either moves a target's point on the radar or marks it visited and
 * sends the camera to it; Found then praises the player or ends the round. The countdown waits for
 * the intro voices to stop, and both it and Found end in CompleteDetection, where a flag lets the
 * score be counted once.
 */
#include "game/dreams/family/binoculars.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/math/mathf.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "engine/time/time.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_tweens.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/audio/audio_handler.h"
#include "framework/core/next_frame_call.h"
#include "framework/core/utils.h"
#include "game/dreams/family/family_voices.h"
#include "game/dreams/runner/best_score.h"
#include "game/frame/camera_observe.h"
#include "game/frame/mathematics.h"
#include "game/progress/content_book.h"
#include "game/widgets/end_panels.h"
#include "game/widgets/timer.h"

ENGINE_COMPONENT(Dreams::Dad::RadarPoint, "Dreams::Dad::RadarPoint");
ENGINE_COMPONENT(Dreams::Dad::Target, "Dreams::Dad::Target");
ENGINE_COMPONENT(Dreams::Dad::BinocularsLocation, "Dreams::Dad::BinocularsLocation");
ENGINE_COMPONENT(Dreams::Dad::BinocularsMission, "Dreams::Dad::BinocularsMission");

namespace Dreams::Dad {

namespace tw = engine::tween;

// ---- radar points and targets ----

void RadarPoint::Fields(engine::FieldVisitor& v) {
    v("RadarPointRect", RadarPointRect);
    v("SignalPointRect", SignalPointRect);
}

void Target::Fields(engine::FieldVisitor& v) {
    // Visited can also come from the scene data: a target loaded as visited is skipped by Detect
    // but still counts as found in the score.
    v("Visited", Visited);
    v("m_KeyForContentBook", m_KeyForContentBook);
}

void Target::OnDestroy() {
    // The pulse loops without end, so a target that was not found still has it running and must
    // kill it here.
    m_RadarPointSeq.Kill();
}

void Target::SetRadarPoint(const engine::Ref<engine::RectTransform>& point,
                           const engine::Ref<engine::RectTransform>& ring) {
    m_RadarPoint = point;
    m_RadarSignalPoint = ring;
    // A missing ring clears the image too, so the image can't outlive a change of ring.
    m_RadarSignalImage = ring ? ring->GetSceneObject().GetComponent<engine::ui::Image>() : engine::Ref<engine::ui::Image>{};
}

void Target::EnableSignal() {
    if (!m_RadarSignalPoint) return;
    // A second call replaces the running pulse; otherwise two loops would drive the same ring.
    m_RadarPointSeq.Kill();
    // One second of rest, then two seconds in which the joined fade runs beside the growth.
    // Without the join the fade would follow the growth and the loop would last longer.
    auto seq = tw::NewSequence().AppendInterval(1).Append(tw::Scale(*m_RadarSignalPoint, 8, 2));
    if (m_RadarSignalImage) seq.Join(tw::Fade(*m_RadarSignalImage, 0, 2));
    seq.SetLoops(-1, tw::LoopType::Restart);
    m_RadarPointSeq = seq;
}

void Target::ShowPointOnRadar(float angle, float distance, float maximum) {
    if (!m_RadarPoint) return;
    m_RadarPoint->GetSceneObject().SetActive(true);
    // With the default multiplier 2 and maximum 50, a target 20 units away sits at radius 40,
    // while one 30 units away asks for 60 and is held on the rim at 50.
    const float r = std::min(std::max(distance, 0.0f), maximum);
    const float rad = angle * engine::math::Deg2Rad;
    m_RadarPoint->SetAnchoredPosition({std::cos(rad) * r, std::sin(rad) * r});
}

void Target::DisablePoint() {
    m_RadarPointSeq.Kill();
    if (m_RadarPoint) m_RadarPoint->GetSceneObject().SetActive(false);
}

void BinocularsLocation::Fields(engine::FieldVisitor& v) {
    v("m_Targets", m_Targets);
}

// ---- the step ----

int BinocularsMission::Score(int found, int total, float secondsLeft) {
    // The cast comes before the division, as dividing two ints would give 0 for any partial find.
    const double share = total > 0 ? static_cast<double>(found) / total : 0.0;
    // Finding 3 of 4 with 15 seconds left gives (0.75 + 0.5) x 50 = 62.5, stored as 62. Half the
    // points come from the targets and half from the time, so 100 needs all targets and a full
    // clock.
    return static_cast<int>((share + secondsLeft / kRoundSeconds) * 50);
}

void BinocularsMission::Fields(engine::FieldVisitor& v) {
    v("m_Camera", m_Camera);
    v("m_Locations", m_Locations);
    v("m_Arrow", m_Arrow);
    v("m_ArrowSpeedRotate", m_ArrowSpeedRotate);
    v("m_MaxAnchorDist", m_MaxAnchorDist);
    v("m_DistanceMultiplier", m_DistanceMultiplier);
    v("m_RadarPoint", m_RadarPoint);
    v("m_DetectionDist", m_DetectionDist);
}

void BinocularsMission::OnEnable() {
    MissionBase::OnEnable();
    if (!m_Camera) return;
    m_Camera->OnStartSwipe.Add(engine::Action<>(this, &BinocularsMission::Camera_OnStartSwipe));
    m_Camera->OnCompleteSwipe.Add(engine::Action<>(this, &BinocularsMission::Camera_OnCompleteSwipe));
    // Remembers that the handlers were added, so OnDisable removes them only after a matching
    // subscription.
    m_Listening = true;
}

void BinocularsMission::OnDisable() {
    if (m_Listening && m_Camera) {
        m_Camera->OnStartSwipe.Remove(engine::Action<>(this, &BinocularsMission::Camera_OnStartSwipe));
        m_Camera->OnCompleteSwipe.Remove(engine::Action<>(this, &BinocularsMission::Camera_OnCompleteSwipe));
    }
    m_Listening = false;
    if (m_LocatorSound) m_LocatorSound->Stop();
}

void BinocularsMission::OnDestroy() {
    if (m_Speaker) m_Speaker->Stop();
    m_Speaker.reset();
    m_LocatorSound.reset();
}

void BinocularsMission::Camera_OnStartSwipe() {
    // Stops the previous loop before its handle is overwritten; after that nothing here could stop
    // it.
    if (m_LocatorSound) m_LocatorSound->Stop();
    m_LocatorSound = Zell::AudioController::PlaySound("locator loop", Zell::StreamGroup::FX, 1, false);
}

void BinocularsMission::Camera_OnCompleteSwipe() {
    if (m_LocatorSound) m_LocatorSound->Stop();
}

void BinocularsMission::Mission() {
    // Read first because the book keys in Detect and the best score key in CompleteDetection are
    // built from it.
    m_ScaneName = engine::SceneManager::ActiveScene().Name();
    InitLocation();
    InitTargets();
    StartCoroutine(Radar());
    // Has to follow InitTargets: EnableSignal does nothing for a target without a ring, and the
    // copied points are taken before any ring has begun to pulse.
    for (auto& target : m_Targets)
        if (target) target->EnableSignal();
    engine::Ref<BinocularsMission> self(this);
    m_Speaker = Family::PlayVoices({"ts_dz-129", "ts_dz-130"}, {1, 0.5f});
    // Played out or cut off by the first find: the round's time starts.
    const auto intro = m_Speaker;
    // The callback hangs on the intro's own handle, since m_Speaker is later given to the praise
    // lines, whose end must not start the clock.
    if (intro)
        intro->OnStop([self] {
            if (self) self->StartTimer();
        });
    auto device = Zell::Audio::AudioControllerBase::Play(std::vector<std::string>{"device"});
    device.SetIntervals({1});
    Zell::AudioHandlerExtensions::SetGroup(device, Zell::StreamGroup::FX);
    device.Start();
}

void BinocularsMission::InitLocation() {
    auto& store = engine::Store();
    const std::string key = engine::SceneManager::ActiveScene().Name();
    // The store holds the landscape for the next visit. With three landscapes the visits use 0, 1
    // and 2; the third leaves 3 behind, which is out of range and wraps to 0.
    int index = store.GetInt(key, 0);
    if (index < 0 || index >= static_cast<int>(m_Locations.size())) index = 0;
    m_Index = index;
    store.SetInt(key, index + 1);
    // Saved now: a kill before the next save would show this landscape again.
    Zell::NextFrameCall::SavePrefs();
    if (m_Locations.empty()) {
        engine::Log::Error("BinocularsMission '" + Name() + "': no landscapes");
        return;
    }
    auto& location = m_Locations[index];
    if (!location) return;
    location->GetSceneObject().SetActive(true);
    m_Targets = location->GetTargetPoints();
    // Null entries are dropped here because InitTargets, Found and CompleteDetection go through
    // each entry without a null check.
    m_Targets.erase(std::remove_if(m_Targets.begin(), m_Targets.end(), [](const auto& t) { return !t; }), m_Targets.end());
}

void BinocularsMission::InitTargets() {
    if (!m_RadarPoint) {
        engine::Log::Error("BinocularsMission '" + Name() + "': no radar point");
        return;
    }
    for (size_t i = 0; i < m_Targets.size(); ++i) {
        // The first target uses the scene's own radar point and the others get copies under the
        // same parent, so their anchored positions share one centre.
        if (i == 0) {
            m_Targets[i]->SetRadarPoint(m_RadarPoint->RadarPointRect, m_RadarPoint->SignalPointRect);
            continue;
        }
        auto* parent = m_RadarPoint->RadarPointRect ? m_RadarPoint->RadarPointRect->Parent() : nullptr;
        engine::Ref<RadarPoint> copy = engine::Instantiate(*m_RadarPoint, parent);
        if (copy) m_Targets[i]->SetRadarPoint(copy->RadarPointRect, copy->SignalPointRect);
    }
}

void BinocularsMission::StartTimer() {
    // If the last target is found while the intro still plays, the intro ends after the game does,
    // and the clock must not start then.
    if (m_TimerStarted || m_CompleteDetection) return;
    m_TimerStarted = true;
    if (!Timer::instance) {
        engine::Log::Error("BinocularsMission '" + Name() + "': the scene has no timer");
        return;
    }
    engine::Ref<BinocularsMission> self(this);
    Timer::instance->StartTimer(kRoundSeconds, 0).Show().OnComplete([self] {
        if (self) self->CompleteDetection();
    });
}

engine::Routine BinocularsMission::Radar() {
    while (true) {
        // Waiting comes first in the loop, so nothing is detected before the first frame has
        // ended.
        co_yield engine::WaitForEndOfFrame{};
        if (m_Arrow) {
            // The speed is scaled by the frame time, which makes it degrees per second. The arrow
            // keeps turning after the game ends; only detection stops.
            auto e = m_Arrow->LocalEulerAngles();
            m_Arrow->SetLocalEulerAngles({e.x, e.y, e.z + m_ArrowSpeedRotate * engine::Time::Delta()});
        }
        if (!m_CompleteDetection) Detect();
    }
}

void BinocularsMission::Detect() {
    if (!m_Camera) return;
    const auto at = m_Camera->GetTransform().Position();
    engine::Ref<BinocularsMission> self(this);
    for (auto& target : m_Targets) {
        if (!target || target->Visited) continue;
        const auto p = target->GetTransform().Position();
        // Depth is set to 0 on both sides, so angle and distance depend only on where the target
        // lies across the view.
        const float angle = Mathematics::UnwrapAngle(Mathematics::LookAt2D({at.x, at.y, 0}, {p.x, p.y, 0}));
        const float d = engine::Vector2::Distance({at.x, at.y}, {p.x, p.y});
        if (d < m_DetectionDist) {
            // Marked before the glide starts. Detect runs again next frame with the target still
            // in range and would otherwise find it a second time.
            target->Visited = true;
            target->DisablePoint();
            ContentBook::ContentBook::UnlockContent(m_ScaneName + target->Key());
            // Saves the unlock at once, without waiting for the glide or the end of the round.
            Zell::NextFrameCall::SavePrefs();
            m_Camera->MoveToTarget(p, 1).OnComplete([self] {
                if (self) self->Found();
            });
            continue;
        }
        target->ShowPointOnRadar(angle, d * m_DistanceMultiplier, m_MaxAnchorDist);
    }
}

void BinocularsMission::Found() {
    // The game ended during the glide: nothing more to praise or swipe.
    if (m_CompleteDetection) return;
    const bool all = std::all_of(m_Targets.begin(), m_Targets.end(), [](const auto& t) { return t->Visited; });
    if (all) {
        CompleteDetection();
        return;
    }
    Zell::AudioController::PlaySound("sci-fi score", Zell::StreamGroup::FX, 1, false);
    // If this is still the intro, stopping it fires its OnStop callback and so starts the clock.
    if (m_Speaker) m_Speaker->Stop();
    static const std::vector<std::string> kPraise = {"ts_dz-131", "ts_dz-132", "ts_dz-133", "ts_dz-134", "ts_dz-135",
                                                     "ts_dz-136", "ts_dz-137", "ts_dz-138", "ts_dz-139"};
    m_Speaker = Zell::AudioController::PlaySound(Zell::Utils::GetRandomElement(kPraise), Zell::StreamGroup::VOICE, 1,
                                                 false);
    // The early return at the top matters here: past the end of the game this would undo the
    // EnableDisable(false) of CompleteDetection.
    if (m_Camera) m_Camera->EnableDisable(true);
}

void BinocularsMission::CompleteDetection() {
    if (m_CompleteDetection) return;
    // Set before the timer and the panel are touched, so a glide that lands later returns early
    // from Found.
    m_CompleteDetection = true;
    if (m_Camera) m_Camera->EnableDisable(false);
    // Without a timer the time half of the score stays 0.
    float seconds = 0;
    if (Timer::instance) {
        Timer::instance->StopTimer().Hide();
        seconds = Timer::instance->Seconds();
    }
    const int found = static_cast<int>(
        std::count_if(m_Targets.begin(), m_Targets.end(), [](const auto& t) { return t->Visited; }));
    const int score = Score(found, static_cast<int>(m_Targets.size()), seconds);
    // The best score is kept before the panel is looked up, so a scene without a panel still
    // records the result.
    const int best = KeepBestScore(score, m_ScaneName + kBestSuffix);
    if (!ResultPanel::Instance) {
        engine::Log::Error("BinocularsMission '" + Name() + "': the scene has no result panel");
        return;
    }
    ResultPanel::ShowPanel(score, best);
}

}  // namespace Dreams::Dad
