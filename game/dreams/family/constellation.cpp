/*
 * Runs the star-joining game from a finger press to the closing panel. Mission draws
 * constellations at random and stacks them, and MoveToNext brings the camera to the current one
 * and lights its two end stars. A star tests the pointer in its own Update and reports through
 * static events; the controller answers by pinning lines, opening the next star and checking for
 * completion. When the finger lifts after the last star, ResetStars hands over to Finish, which
 * plays the closing animation and then moves on or ends. The isAllowed, isClicked and m_Selected
 * flags on the stars, together with the controller's m_reset and m_selectLastStar, keep these
 * steps in order.
 */
#include "game/dreams/family/constellation.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_tweens.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/next_frame_call.h"
#include "game/frame/animation_events.h"
#include "game/frame/characters.h"
#include "game/frame/extensions.h"
#include "game/progress/content_book.h"
#include "game/widgets/end_panels.h"

ENGINE_COMPONENT(ConstellationStar, "ConstellationStar");
ENGINE_COMPONENT(Constellation, "Constellation");
ENGINE_COMPONENT(ConstellationThread, "ConstellationThread");
ENGINE_COMPONENT(ZinniGalaxyController, "ZinniGalaxyController");
ENGINE_METHOD(ConstellationStar, SetIndex);
ENGINE_METHOD(ZinniGalaxyController, ResetStars);

engine::Event<ConstellationStar&> ConstellationStar::OnFirstSelected;
engine::Event<> ConstellationStar::OnSelected;
engine::Event<> ConstellationStar::OnUnselected;
// The events are static and shared, so a handler left behind would go on hearing stars it has
// nothing to do with.
ENGINE_STATIC_RESET([] {
    ConstellationStar::OnFirstSelected.Clear();
    ConstellationStar::OnSelected.Clear();
    ConstellationStar::OnUnselected.Clear();
});

namespace tw = engine::tween;

namespace {
const engine::Color kYellow{1, 0.9216f, 0.0157f, 1};
const engine::Color kWhite{1, 1, 1, 1};
// Absolute local scales, not multiples of the star's own start scale; one full beat takes two
// halves, 1.1 s.
constexpr float kPulseHigh = 2.3f;
constexpr float kPulseLow = 1.8f;
constexpr float kPulseHalf = 0.55f;

void SetMaterialColor(const engine::Ref<engine::SpriteRenderer>& r, const engine::Color& c) {
    if (!r) return;
    if (auto m = r->GetMaterial()) m->SetColor(c);
}

// Flattened to z = 0 so the line's free end stays in that plane; without a main camera the result
// is the origin.
engine::Vector3 PointerWorld() {
    auto camera = engine::Camera::Main();
    if (!camera) return {};
    const auto p = engine::Input::PrimaryPointer().position;
    engine::Vector3 w = camera->ScreenToWorldPoint({p.x, p.y, 0});
    w.z = 0;
    return w;
}
}  // namespace

// ---- a star ----

void ConstellationStar::Fields(engine::FieldVisitor& v) {
    v("isAllowed", isAllowed);
    v("raycastAll", raycastAll);
    v("m_starOutline", m_starOutline);
    v("m_indexText", m_indexText);
}

// Records the resting scale that StopHighLight and FinishScaling return to. Both line points start
// on the star, so the line has no length until a drag pulls its second point away.
void ConstellationStar::Start() {
    engine::Transform& t = GetTransform();
    m_startScale = t.LocalScale();
    m_sprite = GetSceneObject().GetComponent<engine::SpriteRenderer>();
    m_line = GetSceneObject().GetComponent<engine::LineRenderer>();
    // World rotation, so the label stays upright even when the star itself is turned.
    if (m_indexText) m_indexText->GetTransform().SetRotation(engine::Quat::Identity());
    if (m_line) {
        m_line->SetPositionCount(2);
        m_line->SetPosition(0, t.Position());
        m_line->SetPosition(1, t.Position());
    }
}

void ConstellationStar::Paint(bool yellow) {
    SetMaterialColor(m_sprite, yellow ? kYellow : kWhite);
}

// The old pulse is killed first, since two endless loops would fight over the scale. The new one
// is kept in m_tween so that StopHighLight can end it.
void ConstellationStar::Highlight() {
    Paint(true);
    m_tween.Kill();
    engine::Transform& t = GetTransform();
    auto pulse = tw::NewSequence();
    pulse.Append(tw::Scale(t, kPulseHigh, kPulseHalf)).Append(tw::Scale(t, kPulseLow, kPulseHalf)).SetLoops(-1);
    m_tween = pulse;
}

// The kill can land at any point of the beat, so the scale is put back by hand. A star that is
// already selected keeps the colour it has.
void ConstellationStar::StopHighLight() {
    m_tween.Kill();
    GetTransform().SetLocalScale(m_startScale);
    if (!m_Selected) Paint(false);
}

// Selecting collapses the line onto the star, ready for the controller to pull out its second
// point. Deselecting only hides ring and label; line and colour stay as they are.
void ConstellationStar::isSelected(bool value) {
    m_Selected = value;
    if (value) {
        const auto at = GetTransform().Position();
        SetLastPointPosition(at);
        if (m_line) m_line->SetPosition(0, at);
        Paint(false);
    }
    if (m_starOutline) m_starOutline->GetSceneObject().SetActive(value);
    if (m_indexText) m_indexText->GetSceneObject().SetActive(value);
}

void ConstellationStar::SetLastPointPosition(engine::Vector3 point) {
    if (m_line) m_line->SetPosition(1, point);
}

// Grows for 0.25 s and settles for 0.35 s, with the colour changes joined to each half. A start
// scale of 1.5 peaks at 1.5 / 0.75 = 2. The sequence is not kept in m_tween, so StopHighLight does
// not cut it short.
void ConstellationStar::FinishScaling() {
    engine::Transform& t = GetTransform();
    const engine::Vector3 big = m_startScale * (1 / 0.75f);
    auto flash = tw::NewSequence();
    flash.Append(tw::Scale(t, big, 0.25f));
    if (m_sprite) flash.Join(tw::Color(*m_sprite->GetMaterial(), kYellow, 0.25f));
    if (m_starOutline) flash.Join(tw::Color(*m_starOutline->GetMaterial(), kYellow, 0.25f));
    flash.Append(tw::Scale(t, m_startScale, 0.35f));
    if (m_sprite) flash.Join(tw::Color(*m_sprite->GetMaterial(), kWhite, 0.35f));
    if (m_starOutline) flash.Join(tw::Color(*m_starOutline->GetMaterial(), kWhite, 0.35f));
}

// Without a line or material an empty 0.25 s call stands in, so the caller can chain the result
// like any other and the timing holds.
engine::tween::Tween ConstellationStar::HideLine() {
    if (!m_line || !m_line->GetMaterial()) return tw::DelayedCall(0.25f, nullptr);
    return tw::Fade(*m_line->GetMaterial(), 0, 0.25f);
}

void ConstellationStar::SetIndex(int index) {
    if (m_indexText) m_indexText->SetText(std::to_string(index));
}

// A closed star ignores the pointer altogether, the lift included. StartDraging closes a star as
// soon as it is taken, so its isClicked stays true until the star is opened again; that is how the
// first star of the drag comes to report the final lift.
void ConstellationStar::Update() {
    if (!isAllowed) return;
    const auto& pointer = engine::Input::PrimaryPointer();
    // A held pointer counts as well as a fresh press, which lets one unbroken drag collect star
    // after star. The isClicked test stops a star under a resting finger from being taken again in
    // each frame.
    if ((pointer.down || pointer.held) && Extensions::IsHit<ConstellationStar>(this, raycastAll) && !isClicked) {
        engine::Log::Info("Star selected!");
        StopHighLight();
        isClicked = true;
        // Must come before the events: the completion check behind OnSelected reads Selected() and
        // would otherwise miss this star. OnFirstSelected goes first so that the controller has
        // its new index by then.
        isSelected(true);
        OnFirstSelected.Invoke(*this);
        OnSelected.Invoke();
    } else if (pointer.up && isClicked) {
        OnUnselected.Invoke();
        isClicked = false;
    }
}

// ---- a constellation ----

void Constellation::Fields(engine::FieldVisitor& v) {
    v("m_constellationPath", m_constellationPath);
    v("m_constellationImage", m_constellationImage);
    v("stars", stars);
}

// Only alpha is changed, so the colours set in the scene are there when CompleteConstellation
// fades the pictures in.
void Constellation::Awake() {
    for (const auto& r : {m_constellationPath, m_constellationImage}) {
        if (!r) continue;
        auto c = r->GetMaterial()->Color();
        c.a = 0;
        r->GetMaterial()->SetColor(c);
    }
}

engine::Vector3 Constellation::ConstellationImagePosition() const {
    return m_constellationImage ? m_constellationImage->GetTransform().Position() : GetTransform().Position();
}

// The returned sequence has two stages: the lines fade together from 0 to 0.25 s, then path and
// image start at 0.25 s, the image ending at 0.6 s. The star flashes run beside it as tweens of
// their own and also last 0.6 s.
engine::tween::Sequence Constellation::CompleteConstellation() {
    auto seq = tw::NewSequence();
    for (const auto& star : stars)
        if (star) star->FinishScaling();
    bool first = true;
    for (const auto& star : stars) {
        if (!star) continue;
        // The first line opens the stage and the others join it, so five stars still take 0.25 s
        // and not 1.25 s.
        if (first)
            seq.Append(star->HideLine());
        else
            seq.Join(star->HideLine());
        first = false;
    }
    // With no star to fade, a pause keeps the later stage at its usual time.
    if (first) seq.AppendInterval(0.25f);
    if (m_constellationPath)
        seq.Append(tw::Fade(*m_constellationPath->GetMaterial(), 1, 0.25f));
    else
        seq.AppendInterval(0.25f);
    if (m_constellationImage) seq.Join(tw::Fade(*m_constellationImage->GetMaterial(), 1, 0.35f));
    return seq;
}

// ---- the threads ----

void ConstellationThread::Fields(engine::FieldVisitor& v) {
    v("m_parts", m_parts);
}

void ConstellationThread::Start() {
    for (const auto& part : m_parts) {
        if (!part) continue;
        auto c = part->Color();
        // An opaque part goes from alpha 1 to 0 and keeps its colour.
        c.a -= 1;
        part->SetColor(c);
    }
}

void ConstellationThread::Fade(float value, float duration) {
    for (const auto& part : m_parts)
        if (part) tw::Fade(*part, value, duration);
}

// ---- the game ----

void ZinniGalaxyController::Fields(engine::FieldVisitor& v) {
    v("m_constellations", m_constellations);
    v("m_Zinnie", m_Zinnie);
}

void ZinniGalaxyController::Awake() {
    m_camera = engine::Camera::Main();
    // Keeps Update from drawing a line until the first star is taken.
    m_selectLastStar = true;
    m_SceneName = engine::SceneManager::ActiveScene().Name();
    if (!m_Zinnie) return;
    // Kept as a distance below zero, so the character is expected to start at a negative height;
    // MoveToNext subtracts it from the camera's height.
    m_startZinniePos = std::abs(m_Zinnie->GetTransform().Position().y);
    m_Zinnie->Sit(true);
    m_characterAnimator = m_Zinnie->GetSceneObject().GetComponentInChildren<engine::anim::Animator>(true);
    if (!m_characterAnimator) return;
    // The key is looked up first so that a handler already holding "LaughJoy" does not get the
    // sound twice.
    if (auto events = m_characterAnimator->GetSceneObject().GetComponent<AnimationEventHandler>();
        events && !events->HasEventWithKey("LaughJoy"))
        events->AddEvent("LaughJoy", [] { Zell::AudioController::PlaySound("haha", Zell::StreamGroup::FX, 0.5f, false); });
}

void ZinniGalaxyController::OnEnable() {
    MissionBase::OnEnable();
    ConstellationStar::OnFirstSelected.Add(engine::Action<ConstellationStar&>(this, &ZinniGalaxyController::StartDraging));
    ConstellationStar::OnSelected.Add(engine::Action<>(this, &ZinniGalaxyController::OnStarSelected));
    ConstellationStar::OnUnselected.Add(engine::Action<>(this, &ZinniGalaxyController::ResetStars));
}

// Each Remove builds its action from the same object and method as the Add in OnEnable; the two
// lists must be changed together.
void ZinniGalaxyController::OnDisable() {
    ConstellationStar::OnFirstSelected.Remove(engine::Action<ConstellationStar&>(this, &ZinniGalaxyController::StartDraging));
    ConstellationStar::OnSelected.Remove(engine::Action<>(this, &ZinniGalaxyController::OnStarSelected));
    ConstellationStar::OnUnselected.Remove(engine::Action<>(this, &ZinniGalaxyController::ResetStars));
}

void ZinniGalaxyController::OnDestroy() {
    if (m_Voice) m_Voice->Stop();
}

// Moves up to three constellations from the scene's list into the play order. Fewer than three is
// logged but still playable, as later steps go by the size of the chosen list; with none the game
// does not start.
void ZinniGalaxyController::Mission() {
    std::erase_if(m_constellations, [](const auto& c) { return !c; });
    if (m_constellations.size() < kConstellations)
        engine::Log::Error("ZinniGalaxyController: " + std::to_string(m_constellations.size()) +
                           " constellations in the scene, three needed");
    for (int i = 0; i < kConstellations && !m_constellations.empty(); ++i) {
        const int pick = engine::Random::Range(0, static_cast<int>(m_constellations.size()));
        auto c = m_constellations[static_cast<size_t>(pick)];
        auto p = c->GetTransform().Position();
        // Raised by 0, 10 and 20 units in order of choice, matching the heights MoveToNext gives
        // the camera. This relies on the constellations being authored around the same height.
        c->GetTransform().SetPosition({p.x, p.y + kRise * static_cast<float>(i), p.z});
        m_randomConstellations.push_back(c);
        // Taken out of the pool so the same constellation cannot be drawn twice.
        m_constellations.erase(m_constellations.begin() + pick);
    }
    if (m_randomConstellations.empty()) return;
    MoveToNext();
    if (m_Voice) m_Voice->Stop();
    m_Voice = Zell::AudioController::PlayVoice("ts_dz-150", 1, false);
    engine::Ref<ZinniGalaxyController> self(this);
    // The second line is chained to the end of the first, and only if the first really started.
    if (m_Voice && m_Voice->IsLive())
        m_Voice->OnComplete([self] {
            if (self) self->m_Voice = Zell::AudioController::PlayVoice("ts_dz-151", 1, false);
        });
}

// Needs m_completeConstellations to be a valid index into the chosen list; Finish calls this only
// when another constellation remains.
void ZinniGalaxyController::MoveToNext() {
    m_currentConstellation = m_randomConstellations[static_cast<size_t>(m_completeConstellations)];
    m_currentConstellation->GetSceneObject().SetActive(true);
    const float y = kRise * static_cast<float>(m_completeConstellations);
    engine::Ref<ZinniGalaxyController> self(this);
    // The end stars light up after the glide, as a hint where to begin. Without a camera a plain
    // delay of the same length keeps that timing.
    auto lightEnds = [self] {
        if (!self || !self->m_currentConstellation) return;
        auto& stars = self->m_currentConstellation->stars;
        if (stars.empty()) return;
        if (stars.front()) stars.front()->Highlight();
        if (stars.back()) stars.back()->Highlight();
    };
    if (m_camera)
        tw::MoveY(m_camera->GetTransform(), y, kGlide).OnComplete(lightEnds);
    else
        tw::DelayedCall(kGlide, lightEnds);
    // A character starting at y = -3 has an offset of 3: it stays at -3 for the first
    // constellation and goes to 7 for the second, always the same distance below the camera's
    // target.
    if (m_Zinnie) tw::MoveY(m_Zinnie->GetTransform(), y - m_startZinniePos, kGlide);
}

// Matches by object identity; -1 means the star is not in the current constellation.
int ZinniGalaxyController::IndexOf(const ConstellationStar& star) const {
    if (!m_currentConstellation) return -1;
    const auto& stars = m_currentConstellation->stars;
    for (size_t i = 0; i < stars.size(); ++i)
        if (stars[i].Get() == &star) return static_cast<int>(i);
    return -1;
}

// Handles each star as it is taken: ties the previous star's line to it, then works out and opens
// the one star that may follow. The first star of a constellation also fixes the direction for the
// whole drawing.
void ZinniGalaxyController::StartDraging(ConstellationStar& star) {
    const int index = IndexOf(star);
    // A star of another constellation (one finished earlier) starts nothing.
    if (index < 0) return;
    Zell::AudioController::PlaySound("star connect", Zell::StreamGroup::FX, 1, false);
    auto& stars = m_currentConstellation->stars;
    const int last = static_cast<int>(stars.size()) - 1;
    const int previous = m_selectedIndex;
    m_selectedIndex = index;
    engine::Log::Info("previous index " + std::to_string(previous));
    engine::Log::Info("stars " + std::to_string(stars.size()));
    if (m_startDraging) {
        // Pins the line that was following the finger to the star just reached.
        if (previous >= 0 && stars[static_cast<size_t>(previous)])
            stars[static_cast<size_t>(previous)]->SetLastPointPosition(star.GetTransform().Position());
    } else {
        m_selectLastStar = false;
        m_startDraging = true;
        m_reset = false;
        // Before the first touch any star can be taken; from here on the only open one is the star
        // opened below.
        for (const auto& s : stars)
            if (s) s->isAllowed = false;
        m_direction = index == 0 ? 1 : -1;
        const auto& otherEnd = index == 0 ? stars.back() : stars.front();
        if (otherEnd && otherEnd.Get() != &star) otherEnd->StopHighLight();
    }
    engine::Log::Info("direction " + std::to_string(m_direction));
    // With five stars, starting at 0 gives 1, 2, 3, 4 and then 5, which wraps to 0. Starting at 4
    // gives 3, 2, 1, 0 and then -1, which wraps to 4.
    m_nextIndex = m_selectedIndex + m_direction;
    if (m_nextIndex > last) m_nextIndex = 0;
    if (m_nextIndex < 0) m_nextIndex = last;
    star.isAllowed = false;
    auto& next = stars[static_cast<size_t>(m_nextIndex)];
    if (!next) return;
    next->isAllowed = true;
    // Meeting a selected star means the round has closed, so the line stops following the finger.
    // That star was opened again just above with isClicked still set, and so it raises
    // OnUnselected when the finger lifts.
    if (next->Selected())
        m_selectLastStar = true;
    else
        next->Highlight();
}

void ZinniGalaxyController::OnStarSelected() {
    CheckCompleteMinigame();
}

void ZinniGalaxyController::CheckCompleteMinigame() {
    // Once set, the result holds until Finish clears it for the next constellation.
    if (m_minigameComplete || !m_currentConstellation) return;
    const auto& stars = m_currentConstellation->stars;
    m_minigameComplete =
        !stars.empty() && std::all_of(stars.begin(), stars.end(), [](const auto& s) { return s && s->Selected(); });
    engine::Log::Info(std::string("Minigame complete - ") + (m_minigameComplete ? "True" : "False"));
}

// Acts on the first lift only: m_reset blocks further ones until a new drag or Finish clears it,
// so the reward and the closing animation are not started twice.
void ZinniGalaxyController::ResetStars() {
    if (m_reset) return;
    m_reset = true;
    if (m_minigameComplete && m_currentConstellation) {
        if (m_characterAnimator) m_characterAnimator->SetTrigger("ClapHands");
        Zell::AudioController::PlaySound("zodiac", Zell::StreamGroup::FX, 1, false);
        const std::string key = m_SceneName + m_currentConstellation->GetSceneObject().Name();
        if (ContentBook::ContentBook::Locked(key)) {
            ContentBook::ContentBook::UnlockContent(key);
            // Saved now: a kill before the next save would lose the find.
            Zell::NextFrameCall::SavePrefs();
        }
        engine::Ref<ZinniGalaxyController> self(this);
        // Worked out before Finish raises the counter: with three chosen, it is true when two are
        // already complete.
        const bool last = m_completeConstellations >= static_cast<int>(m_randomConstellations.size()) - 1;
        tw::DelayedCall(
            0, [self, last] {
                if (self) self->Finish(last);
            },
            true);
    }
    engine::Log::Info("Clear");
}

// For a further constellation the drag state is cleared before the animation; a selected index of
// -1 keeps Update off the old star. After the last one the state stays as it is, so later lifts
// are ignored.
void ZinniGalaxyController::Finish(bool last) {
    auto done = m_currentConstellation;
    if (!last) {
        ++m_completeConstellations;
        m_minigameComplete = false;
        m_startDraging = false;
        m_reset = false;
        m_direction = 1;
        m_selectedIndex = -1;
    }
    engine::Ref<ZinniGalaxyController> self(this);
    // The 0.6 s animation and the 1.4 s pause put 2 s between this call and the panel or the next
    // glide.
    done->CompleteConstellation().OnComplete([self, last] {
        tw::DelayedCall(
            kPause,
            [self, last] {
                if (!self) return;
                if (last)
                    CongratulationsPanel::Show(0);
                else
                    self->MoveToNext();
            },
            true);
    });
}

// Stretches the current star's line to the finger while it is held and folds it back onto the star
// on a lift. Stars already joined keep their lines, so the child can press the next star and carry
// on.
void ZinniGalaxyController::Update() {
    if (m_selectLastStar || !m_currentConstellation || m_selectedIndex < 0) return;
    auto& stars = m_currentConstellation->stars;
    if (m_selectedIndex >= static_cast<int>(stars.size())) return;
    auto& star = stars[static_cast<size_t>(m_selectedIndex)];
    if (!star) return;
    const auto& pointer = engine::Input::PrimaryPointer();
    if (pointer.held)
        star->SetLastPointPosition(PointerWorld());
    else if (pointer.up)
        star->SetLastPointPosition(star->GetTransform().Position());
}
