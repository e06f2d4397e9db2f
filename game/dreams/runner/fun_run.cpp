/*
 * Runs the round of TibbyRunner and supplies the intro voices that the butterfly run uses as well.
 * Events from tapped particles add points, and balloon contacts become a bounce or a knock-back;
 * both are ignored while m_InGame is false. Listeners live from OnEnable to OnDisable.
 */
#include "game/dreams/runner/fun_run.h"

#include "engine/core/component_registry.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_handler.h"
#include "framework/audio/playing_sound.h"
#include "game/dreams/runner/character_runner.h"
#include "game/dreams/runner/runner_items.h"
#include "game/dreams/runner/top_landing.h"
#include "game/frame/event_aggregator.h"
#include "game/widgets/timer.h"

ENGINE_COMPONENT(TibbyRunner, "TibbyRunner");

// Plays the lines in order with an interval of 0.5 for each and calls onComplete after them. If no
// sound starts, the callback still goes through a delayed call instead of running inside this
// function, so the caller has stored the returned pointer before it fires.
std::shared_ptr<Zell::Audio::PlayingSound> PlayIntroVoices(const std::vector<std::string>& lines,
                                                           engine::Action<> onComplete) {
    auto request = Zell::Audio::AudioControllerBase::Play(lines);
    request.SetIntervals(std::vector<float>(lines.size(), 0.5f));
    Zell::AudioHandlerExtensions::SetGroup(request, Zell::StreamGroup::VOICE);
    auto sound = request.Start();
    if (sound)
        sound->OnComplete(std::move(onComplete));
    else if (onComplete)
        engine::tween::DelayedCall(0, std::move(onComplete));  // a round must start even without voices
    return sound;
}

void TibbyRunner::OnEnable() {
    Runner::OnEnable();
    EventAggregator::AddListener<EventsContainer::OnTapPatricles>(
        this, [this](const EventsContainer::OnTapPatricles& e) { OnTapPatricles(e); });
    EventAggregator::AddListener<EventsContainer::OnCollisionBalloonObstacle>(
        this, [this](const EventsContainer::OnCollisionBalloonObstacle& e) { CollisionBalloonObstacle(e); });
}

void TibbyRunner::OnDisable() {
    Runner::OnDisable();
    EventAggregator::RemoveListener<EventsContainer::OnTapPatricles>(this);
    EventAggregator::RemoveListener<EventsContainer::OnCollisionBalloonObstacle>(this);
}

void TibbyRunner::Mission() {
    StartBackdrops();
    if (m_Health != -1) m_OnHealthUpdate.Invoke(m_Health);
    StartRunner(true);
    // Set before the voices, so taps and balloons count during the intro; only the game timer
    // waits for the last line.
    m_InGame = true;
    if (Timer::instance) Timer::instance->Show();
    if (m_Voice) m_Voice->Stop();
    engine::Ref<TibbyRunner> self(this);
    m_Voice = PlayIntroVoices({"ts_dz-142", "ts_dz-143", "ts_dz-127", "ts_dz-128"}, [self] {
        if (self) self->StartGameTimer();
    });
}

void TibbyRunner::OnTapPatricles(const EventsContainer::OnTapPatricles&) {
    if (!m_InGame) return;
    ++m_CountPoints;
    m_OnScoreUpdate.Invoke(m_CountPoints, false);
}

void TibbyRunner::CollisionBalloonObstacle(const EventsContainer::OnCollisionBalloonObstacle&) {
    if (!m_InGame || !m_Runner) return;
    // A balloon under the feet means a landing on top: it is switched off and the runner bounces.
    // The return matters, because falling through would add the knock-back of a side hit.
    if (auto balloon = TopLanding::First<BalloonObstacle>(m_Runner->GroundedPosition())) {
        balloon->SetActiveBalloon(false);
        m_Runner->CollisionWithBalloonObstacle();
        return;
    }
    Runner::CollisionObstacle();
}
