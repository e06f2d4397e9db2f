/*
 * Plays a colour-matching game as a loop between a character's state machine and the player's
 * presses. InitPaint schedules a wish, the change to WantDye draws the wished Index, and
 * ButtonPress compares the pressed tube with it. TubeShot then sends out a pooled blot, whose
 * landing either stains a spot or paints the palette and calls InitPaint for the next round.
 * m_GrandPaSettings.Index ties these steps together and goes back to -1 once a wish is met.
 * Delayed callbacks hold a Ref and test it, since the object may be gone by the time they run.
 */
#include "game/dreams/sorter/sorter_grandpa.h"

#include <algorithm>

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/math/random.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/graphic.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/utils.h"
#include "game/dreams/runner/best_score.h"
#include "game/dreams/sorter/sorter_events.h"
#include "game/frame/animation_events.h"
#include "game/frame/characters.h"
#include "game/frame/fsm.h"
#include "game/frame/tween_extensions.h"
#include "game/tutorials/hints.h"
#include "game/widgets/progress_bar.h"
#include "game/widgets/room_props.h"
#include "game/widgets/timer.h"
#include "game/widgets/wish_cloud.h"

ENGINE_COMPONENT(Dreams::Sorter::TubeButton, "Dreams::Sorter::TubeButton");
ENGINE_COMPONENT(Dreams::Sorter::Blot, "Dreams::Sorter::Blot");
ENGINE_COMPONENT(Dreams::Sorter::BlotDestroy, "Dreams::Sorter::BlotDestroy");
ENGINE_COMPONENT(Dreams::Sorter::TubesProgressBar, "Dreams::Sorter::TubesProgressBar");
ENGINE_COMPONENT(Dreams::Sorter::SorterGrandPa, "Dreams::Sorter::SorterGrandPa");

namespace Dreams::Sorter {

namespace tw = engine::tween;

int SorterGrandPa::GameScore = 0;
int SorterGrandPa::Record = 0;
// Both scores are static and so outlive the sorter that wrote them; without this reset an old
// result would still be readable later.
ENGINE_STATIC_RESET([] {
    SorterGrandPa::GameScore = 0;
    SorterGrandPa::Record = 0;
});

// ---- tube ----

void TubeButton::Fields(engine::FieldVisitor& v) {
    ButtonSorter::Fields(v);
    v("m_ImageTube", m_ImageTube);
    v("m_ShotPosition", m_ShotPosition);
    v("m_SpawnPosition", m_SpawnPosition);
}

void TubeButton::OnEnable() {
    ButtonSorter::OnEnable();
    // This is the resting place that ShiftToDefaultPos returns to. It has to be read before
    // SetSpawnPosition moves the tube away.
    m_DefaultPosition = GetTransform().Position();
}

engine::Color TubeButton::Color() const {
    return m_ImageTube ? m_ImageTube->Color() : engine::Color{1, 1, 1, 1};
}

void TubeButton::SetColor(const engine::Color& color) {
    if (m_ImageTube) m_ImageTube->SetColor(color);
}

engine::Vector3 TubeButton::ShotPosition() const {
    return m_ShotPosition ? m_ShotPosition->Position() : GetTransform().Position();
}

void TubeButton::SetSpawnPosition() {
    if (m_SpawnPosition) GetTransform().SetPosition(m_SpawnPosition->Position());
}

engine::tween::Tween TubeButton::ShiftToSpawn(float duration) {
    // The resting place is read again before the tube leaves, so ShiftToDefaultPos brings it back
    // to where it stood. Without a spawn point the target equals the current position, and the
    // tween merely takes up its duration.
    m_DefaultPosition = GetTransform().Position();
    const engine::Vector3 to = m_SpawnPosition ? m_SpawnPosition->Position() : m_DefaultPosition;
    return tw::Move(GetTransform(), to, duration);
}

engine::tween::Tween TubeButton::ShiftToDefaultPos(float duration) {
    return tw::Move(GetTransform(), m_DefaultPosition, duration);
}

void TubeButton::TubeShotAnimation() {
    // Running tweens are completed before the scale is read. Otherwise a half-squeezed scale would
    // be taken as the base, and the tube would drift away from its true size with quick presses.
    if (m_HelperSequence.IsActive()) m_HelperSequence.Complete();
    if (m_ClickTween.IsActive()) m_ClickTween.Complete();
    const engine::Vector3 s = GetTransform().LocalScale();
    // The yoyo's second loop undoes the first: a scale of (1, 1, 1) goes to (0.9, 1.1, 1) and is
    // back after 0.5 seconds.
    m_ClickTween = tw::Scale(GetTransform(), engine::Vector3{s.x * 0.9f, s.y * 1.1f, s.z}, 0.25f)
                       .SetLoops(2, tw::LoopType::Yoyo);
}

engine::tween::Sequence TubeButton::HelperAnimation() {
    // Completing the last shake first puts the tube upright, so z below is the resting angle and
    // not one from the middle of a swing.
    if (m_HelperSequence.IsActive()) m_HelperSequence.Complete();
    engine::Vector3 e = GetTransform().LocalEulerAngles();
    const float z = e.z;
    m_HelperSequence = tw::NewSequence();
    // Each pass ends at the angle it began with, so it can be looped without a jump. From z = 0 it
    // goes 15, 0, -15, 0 in 0.2 seconds, and the two loops take 0.4.
    for (float to : {z + 15, z, z - 15, z}) {
        e.z = to;
        m_HelperSequence.Append(
            tw::LocalRotate(GetTransform(), e, 0.05f, tw::RotateMode::Exact).SetEase(tw::Ease::Linear));
    }
    m_HelperSequence.SetLoops(2);
    return m_HelperSequence;
}

// ---- blot and splash ----

void Blot::Fields(engine::FieldVisitor& v) {
    v("m_SvgColor", m_SvgColor);
    v("m_Trail", m_Trail);
}

engine::Color Blot::Color() const {
    return m_SvgColor ? m_SvgColor->Color() : engine::Color{1, 1, 1, 1};
}

void Blot::SetColor(const engine::Color& color) {
    if (m_Trail) m_Trail->SetStartColor(color);
    if (m_SvgColor) m_SvgColor->SetColor(color);
}

// Flies the blot along a single jump while it grows from 0.3 to full size. The trail is cleared
// and the blot moved before it is activated, so it doesn't show up at its last landing place.
engine::tween::Sequence Blot::Shot(engine::Vector3 from, engine::Vector3 target, float jumpPower,
                                   float duration) {
    if (m_Trail) m_Trail->Clear();
    GetTransform().SetPosition(from);
    GetSceneObject().SetActive(true);
    GetTransform().SetLocalScale({0.3f, 0.3f, 0.3f});
    engine::Ref<Blot> self(this);
    auto seq = tw::NewSequence();
    seq.Append(TweenExtensions::DOJump(GetTransform(), target, jumpPower, 1, duration));
    seq.Join(tw::Scale(GetTransform(), 1.0f, duration));
    // Switching the object off is also what gives the blot back to the pool, because GetBlot looks
    // for inactive ones.
    seq.AppendCallback([self] {
        if (self) self->GetSceneObject().SetActive(false);
    });
    return seq;
}

void BlotDestroy::Fields(engine::FieldVisitor& v) {
    v("m_ParticleSystem", m_ParticleSystem);
    v("m_ChildParticles", m_ChildParticles);
}

bool BlotDestroy::IsPlaying() const {
    // Without a particle system this is false, so GetBlotDestroy treats such a splash as free.
    return m_ParticleSystem && m_ParticleSystem->IsPlaying();
}

void BlotDestroy::Play(engine::Vector3 position, const engine::Color& color) {
    GetTransform().SetPosition(position);
    for (auto& r : m_ChildParticles)
        if (r)
            if (auto m = r->GetMaterial()) m->SetColor("_EmissionColor", color);
    if (m_ParticleSystem) m_ParticleSystem->Play();
}

// ---- tube bar ----

void TubesProgressBar::Fields(engine::FieldVisitor& v) {
    v("m_Tubes", m_Tubes);
    v("m_MaxNumber", m_MaxNumber);
    v("m_Counter", m_Counter);
}

void TubesProgressBar::Show() {
    if (ProgressBar::instance) ProgressBar::instance->Show(engine::Vector2{-40, -50});
}

void TubesProgressBar::Hide() {
    if (ProgressBar::instance) ProgressBar::instance->Hide();
}

engine::Transform* TubesProgressBar::Icon(int index) const {
    if (m_Tubes.size() < 2) return nullptr;
    index = std::clamp(index, 0, static_cast<int>(m_Tubes.size()) - 1);
    const auto& icon = m_Tubes[static_cast<size_t>(index)];
    return icon ? icon.Get() : nullptr;
}

// Counts one right colour until the bar is full; after that neither the count nor the picture
// stage moves on. Without a bar the counting has no such limit.
void TubesProgressBar::AddProgress() {
    auto& bar = ProgressBar::instance;
    if (bar && bar->Progress() >= 1) return;
    ++m_Counter;
    // The extra 0.001 makes up for rounding, so that the last step surely reaches 1. With
    // m_MaxNumber 15 the steps add up to about 1.015.
    if (bar && m_MaxNumber > 0) bar->AddProgress(1.0f / static_cast<float>(m_MaxNumber) + 0.001f, 0.5f);
    const int count = static_cast<int>(m_Tubes.size());
    if (count < 2 || !IsMultipleOf(m_Counter, count - 1)) return;
    // Dividing by count, not count - 1, turns the k-th milestone into icon k - 1. With 4 icons,
    // counts 3, 6, 9 and 12 give icons 0, 1, 2 and 3; a count of 15 gives 3 again, and Icon clamps
    // later ones to the last.
    if (auto* icon = Icon(m_Counter / count)) tw::Scale(*icon, 0.3f, 0.2f);
}

// Empties the bar and shrinks the icons up to the one the count has reached. m_Counter itself is
// kept, so GetPictureIndex gives the same stage after this call as before it.
void TubesProgressBar::ClearProgress() {
    if (ProgressBar::instance) ProgressBar::instance->ClearProgress(0.5f);
    const int count = static_cast<int>(m_Tubes.size());
    if (count < 2) return;
    const int last = std::min(m_Counter / count, count - 1);
    for (int i = 0; i <= last; ++i)
        if (auto* icon = Icon(i)) tw::Scale(*icon, 0.2f, 0.5f);
}

int TubesProgressBar::GetPictureIndex() const {
    const int count = static_cast<int>(m_Tubes.size());
    // With 4 icons a count of 7 gives stage 7 / 3 = 2. The early result for fewer than two icons
    // also keeps the divisor from being 0.
    return count < 2 ? 0 : m_Counter / (count - 1);
}

// ---- settings ----

void SorterGrandPa::GrandPaSettings::Fields(engine::FieldVisitor& v) {
    v("Index", Index);
    v("Character", Character);
    v("MinDelay", MinDelay);
    v("MaxDelay", MaxDelay);
    v("ShiftDuration", ShiftDuration);
    v("Clock", Clock);
}

// Blots is left out because it is the pool that CreatePool fills at run time, not a setting.
void SorterGrandPa::BlotSettings::Fields(engine::FieldVisitor& v) {
    v("Blot", Blot);
    v("Target", Target);
    v("JumpPower", JumpPower);
    v("JumpDuration", JumpDuration);
    v("BlotDestroys", BlotDestroys);
    v("BlotRndPoints", BlotRndPoints);
    v("BlotSprites", BlotSprites);
}

void SorterGrandPa::BlotSettings::CreatePool(int count) {
    if (!Blot) return;
    for (int i = 0; i < count; ++i) {
        const auto& t = Blot->GetTransform();
        auto copy = engine::Instantiate(*Blot, t.Position(), t.Rotation());
        if (!copy) continue;
        // A copy counts as free only while it is inactive, so it has to be switched off before it
        // joins the pool.
        copy->GetSceneObject().SetActive(false);
        Blots.push_back(copy);
    }
}

// Returns an inactive blot and adds one more to the pool when the others are all in flight. The
// result is null if there is no template to copy, and TubeShot handles that case.
Blot* SorterGrandPa::BlotSettings::GetBlot() {
    // The return type is written in full because inside this struct the plain name Blot means the
    // template field, not the class.
    auto free = [this]() -> Dreams::Sorter::Blot* {
        for (auto& b : Blots)
            if (b && !b->GetSceneObject().ActiveSelf()) return b.Get();
        return nullptr;
    };
    if (auto* b = free()) return b;
    CreatePool(1);
    return free();
}

BlotDestroy* SorterGrandPa::BlotSettings::GetBlotDestroy() {
    for (auto& d : BlotDestroys)
        if (d && !d->IsPlaying()) return d.Get();
    return nullptr;
}

void SorterGrandPa::PaletteSettings::Fields(engine::FieldVisitor& v) {
    v("Brush", Brush);
    v("PaletteSprites", PaletteSprites);
}

void SorterGrandPa::PaletteSettings::SetColor(const engine::Color& color) {
    for (auto& r : PaletteSprites)
        if (r)
            if (auto m = r->GetMaterial()) m->SetColor(color);
}

void SorterGrandPa::Fields(engine::FieldVisitor& v) {
    Sorter::Fields(v);
    v("m_GrandPaSettings", m_GrandPaSettings);
    v("m_BlotSettings", m_BlotSettings);
    v("m_PaletteSettings", m_PaletteSettings);
    v("m_ProgressBar", m_ProgressBar);
    v("m_PullSounds", m_PullSounds);
}

// ---- game ----

namespace {
FSM* GrandPaStates() {
    auto& g = Characters::GrandPa::instance;
    return g && g->StateViewer ? g->StateViewer.Get() : nullptr;
}
}  // namespace

// Without a GrandPa or his state viewer at this moment nothing is subscribed, and the wishes go
// unanswered until the component is enabled again. m_Listening records the subscription so that
// OnDisable removes only what was added.
void SorterGrandPa::OnEnable() {
    Sorter::OnEnable();
    if (auto* fsm = GrandPaStates()) {
        fsm->OnStateChanged.AddListener(engine::Action<>(this, &SorterGrandPa::GrandPaStateChanged));
        m_Listening = true;
    }
}

void SorterGrandPa::OnDisable() {
    if (m_Listening)
        if (auto* fsm = GrandPaStates())
            fsm->OnStateChanged.RemoveListener(engine::Action<>(this, &SorterGrandPa::GrandPaStateChanged));
    m_Listening = false;
    // A hint or a wish still waiting must not fire for a disabled sorter.
    m_TutorialTween.Kill();
    m_WishTween.Kill();
}

void SorterGrandPa::Mission() {
    m_Speaker = PlayVoices({"ts_dz-221", "ts_dz-222"}, {1.0f, 0.5f});
    StartGameTimer();
    // The timer is halted right after its start, so no time passes before the first wish;
    // GrandPaStateChanged and the blot's landing then switch it on and off.
    if (Timer::instance) Timer::instance->StopTimer();
    if (m_ProgressBar) m_ProgressBar->Show();
    m_BlotSettings.CreatePool(3);
    InitPaint();
    InitTutorial();
    auto& g = Characters::GrandPa::instance;
    if (g && g->AnimationEventHandler && !g->AnimationEventHandler->HasEventWithKey("ShowTimer"))
        g->AnimationEventHandler->AddEvent("ShowTimer", engine::Action<>(this, &SorterGrandPa::UseTimer));
}

// Begins a round; called by Mission and again whenever a right blot has landed. With a
// ClockIndexRange of 3, the clock comes out when SpawnCounter reaches 3, 6, 9 and so on. The wish
// itself follows after a random delay and reaches the player through GrandPaStateChanged.
void SorterGrandPa::InitPaint() {
    ++SpawnCounter;
    auto& g = Characters::GrandPa::instance;
    if (IsMultipleOf(SpawnCounter, MainSettings.ClockIndexRange) && g) g->ShowTimer();
    engine::Ref<SorterGrandPa> self(this);
    m_WishTween = tw::DelayedCall(
        engine::Random::Range(m_GrandPaSettings.MinDelay, m_GrandPaSettings.MaxDelay), [self] {
            if (self && Characters::GrandPa::instance) Characters::GrandPa::instance->WantPaints(true);
        });
}

std::vector<TubeButton*> SorterGrandPa::ActiveTubes() const {
    std::vector<TubeButton*> tubes;
    for (const auto& b : ButtonSettings.Buttons)
        if (b && b->GetSceneObject().ActiveSelf())
            if (auto* t = dynamic_cast<TubeButton*>(b.Get())) tubes.push_back(t);
    return tubes;
}

TubeButton* SorterGrandPa::TubeWithIndex(int index) const {
    for (auto* t : ActiveTubes())
        if (t->Index == index) return t;
    return nullptr;
}

// The event carries no states, so both ends of the change are read from the state machine. Pairs
// not listed here are ignored.
void SorterGrandPa::GrandPaStateChanged() {
    auto* fsm = GrandPaStates();
    if (!fsm) return;
    using S = Enums::GrandPaState;
    const S from = fsm->GetPrevState<S>(), to = fsm->GetState<S>();
    auto& cloud = WishCloud::instance;
    if (from == S::Idle && to == S::WantDye) {
        if (!m_Tutorial && Timer::instance) Timer::instance->StartTimer();
        const int active = ActiveButtonCount();
        // Draws a wish out of as many as there are active buttons. It can only be met if an active
        // tube carries that Index, so the active tubes have to hold the lowest numbers.
        // CreateNewButton relies on the list being in Index order for this, since it enables the
        // first inactive entry and swaps numbers among active tubes only.
        m_GrandPaSettings.Index = active > 0 ? engine::Random::Range(0, active) : -1;
        if (cloud && m_GrandPaSettings.Index >= 0) {
            cloud->Show();
            cloud->ShowElement(0, m_GrandPaSettings.Index);
            cloud->SetShowHideSpeed(2);
        }
        // The hint armed by Mission may have run out before there was a wish, so it is armed again
        // now that an Index is known.
        if (m_Tutorial) InitTutorial();
        ReloadCoroutine(TubeButtonHelper());
    } else if (from == S::WantDye && to == S::Idle) {
        if (cloud) cloud->Hide();
    } else if (from == S::Idle && to == S::ShowTimer) {
        if (m_GrandPaSettings.Clock) m_GrandPaSettings.Clock->SetActive(true);
        if (m_PaletteSettings.Brush) m_PaletteSettings.Brush->SetActive(false);
    } else if (from == S::ShowTimer && to == S::Idle) {
        // Only the brush comes back here. The clock is put away by UseTimer, which the "ShowTimer"
        // animation event calls.
        if (m_PaletteSettings.Brush) m_PaletteSettings.Brush->SetActive(true);
    }
}

void SorterGrandPa::UseTimer() {
    PlayFx("budilnik");
    auto& clock = m_GrandPaSettings.Clock;
    engine::Vector3 at{};
    if (clock) {
        at = clock->GetTransform().Position();
        clock->SetActive(false);
    }
    if (Events) {
        Events->OnTimerRelease.Invoke(engine::Vector2{at.x, at.y});
        Events->OnTimerCallParticle.Invoke(-1, true);
    }
}

void SorterGrandPa::InitTutorial() {
    engine::Ref<SorterGrandPa> self(this);
    m_TutorialTween.Kill();
    // The Index is read when the second is over, not when the call is armed, so a wish met or not
    // yet made in the meantime shows no finger.
    m_TutorialTween = tw::DelayedCall(1, [self] {
        if (!self) return;
        const int index = self->m_GrandPaSettings.Index;
        if (index == -1) return;
        auto* button = self->ButtonAt(index);
        if (!button) return;
        FingerHelper::Show(0, button->GetTransform().Position(), index == 1 ? -45.0f : 45.0f, 1, "UI");
    });
}

// Shakes the wished tube every 5 seconds, starting 5 seconds after the wish. The loop has no end
// of its own and is stopped through DisableHelperCoroutine on a right press or in Complete.
engine::Routine SorterGrandPa::TubeButtonHelper() {
    while (true) {
        co_yield engine::WaitForSeconds{5};
        if (auto* tube = TubeWithIndex(m_GrandPaSettings.Index)) tube->HelperAnimation();
    }
}

void SorterGrandPa::Tutorial() {
    if (!m_Tutorial) return;
    m_Tutorial = false;
    FingerHelper::Hide();
    m_TutorialTween.Kill();
}

void SorterGrandPa::ButtonPress(ButtonSorter* button) {
    auto* tube = dynamic_cast<TubeButton*>(button);
    // The cast is tested first, so a button that isn't a tube does not take the input lock.
    if (!tube || !TakeInputLock()) return;
    if (tube->Index != m_GrandPaSettings.Index) {
        // The wish is left standing after a wrong tube, so the player can try again.
        TubeShot(*tube, false);
        return;
    }
    PlayFx("scores");
    DisableHelperCoroutine();
    if (m_ProgressBar) m_ProgressBar->AddProgress();
    // Clearing the wish before the blot flies keeps a second press on the same tube from scoring
    // twice: its Index no longer matches. It also has to come before TubeShot, which may land at
    // once and begin the next round.
    m_GrandPaSettings.Index = -1;
    // The shot reads the tube's position and colour right away, so it has to start before
    // CreateNewButton moves and reshuffles the tubes.
    TubeShot(*tube, true);
    AddScore();
    if (UpgradeDue()) CreateNewButton();
    Tutorial();
}

engine::tween::Sequence SorterGrandPa::TubeShot(TubeButton& tube, bool right) {
    tube.TubeShotAnimation();
    engine::Vector3 target = tube.ShotPosition();
    engine::Ref<engine::SpriteRenderer> spot;
    if (right) {
        if (m_BlotSettings.Target) target = m_BlotSettings.Target->Position();
    } else {
        // The shuffled spots are searched for the first that isn't the last one stained. With the
        // last stain on B and the order B, C, A, spot C is taken. If there are no spots at all,
        // the splash appears at the tube itself.
        auto spots = Zell::Utils::Shuffle(m_BlotSettings.BlotRndPoints);
        for (auto& s : spots)
            if (s && s != m_LastBlotTarget) {
                spot = s;
                break;
            }
        // A single spot is stained again.
        if (!spot) spot = m_LastBlotTarget;
        m_LastBlotTarget = spot;
        if (spot) target = spot->GetTransform().Position();
    }
    if (!m_PullSounds.empty()) PlayFx(Zell::Utils::GetRandomElement(m_PullSounds));
    engine::Ref<SorterGrandPa> self(this);
    // The colour is copied now because a reshuffle may give the tube another one while the blot is
    // in the air.
    const engine::Color paint = tube.Color();
    auto land = [self, spot, right, paint, target] {
        if (!self) return;
        if (auto* splash = self->m_BlotSettings.GetBlotDestroy()) splash->Play(target, paint);
        if (right) {
            self->m_PaletteSettings.SetColor(paint);
            // InitPaint only schedules the coming wish, so ending the present one below doesn't
            // cancel it.
            self->InitPaint();
            if (Timer::instance) Timer::instance->StopTimer();
            if (Characters::GrandPa::instance) Characters::GrandPa::instance->WantPaints(false);
        } else if (spot) {
            auto sprites = Zell::Utils::Shuffle(self->m_BlotSettings.BlotSprites);
            if (!sprites.empty()) spot->SetSprite(sprites.front());
            spot->SetColor(paint);
        }
    };
    auto* blot = m_BlotSettings.GetBlot();
    if (!blot) {
        // No blot to fly: the paint arrives at once, so the game goes on.
        land();
        return {};
    }
    blot->SetColor(paint);
    auto seq = blot->Shot(tube.ShotPosition(), target, m_BlotSettings.JumpPower, m_BlotSettings.JumpDuration);
    seq.OnComplete(land);
    return seq;
}

// Brings one more tube into play. With Shuffle on, the tubes first gather at their spawn points,
// swap colours there and return; otherwise the sequence holds just the callback, and the new tube
// slides in alone.
void SorterGrandPa::CreateNewButton() {
    engine::Ref<SorterGrandPa> self(this);
    auto seq = tw::NewSequence();
    const bool shuffle = ButtonSettings.Shuffle;
    if (shuffle)
        for (auto* t : ActiveTubes()) seq.Join(t->ShiftToSpawn(0.5f));
    seq.AppendCallback([self, shuffle] {
        if (!self) return;
        for (auto& b : self->ButtonSettings.Buttons) {
            if (!b || b->GetSceneObject().ActiveSelf()) continue;
            // Activation comes first so that OnEnable stores the resting place; SetSpawnPosition
            // then moves the tube away from it, and the shift at the end leads back.
            b->GetSceneObject().SetActive(true);
            if (auto* t = dynamic_cast<TubeButton*>(b.Get())) t->SetSpawnPosition();
            break;
        }
        auto tubes = self->ActiveTubes();
        if (shuffle) {
            // Index and colour travel as a pair, so a wish number keeps its colour whichever tube
            // holds it. If (0, red), (1, blue) is shuffled to (1, blue), (0, red), the first tube
            // turns blue and answers to 1.
            std::vector<std::pair<int, engine::Color>> pairs;
            for (auto* t : tubes) pairs.emplace_back(t->Index, t->Color());
            Zell::Utils::ShuffleThis(pairs);
            for (size_t i = 0; i < tubes.size(); ++i) {
                tubes[i]->Index = pairs[i].first;
                tubes[i]->SetColor(pairs[i].second);
            }
        }
        for (auto* t : tubes) t->ShiftToDefaultPos(0.5f);
    });
}

void SorterGrandPa::Complete() {
    if (Timer::instance) Timer::instance->StopTimer().Hide();
    for (const auto& b : ButtonSettings.Buttons)
        if (b) b->GetSceneObject().SetActive(false);
    DisableHelperCoroutine();
    // A wish still on its delay would otherwise start a new round after the game has ended.
    m_WishTween.Kill();
    // Both results are stored before End, so they are already in place for whatever it sets off.
    Record = KeepBestScore(Score);
    GameScore = Score;
    End();
}

}  // namespace Dreams::Sorter
