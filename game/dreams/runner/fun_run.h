#pragma once
// Tibby Star's fun run: the runner with intro voices before the round starts,
// a point for every tapped burst particle, and balloons she bounces off when
// she lands on their tops (a side contact is an obstacle hit).
#include <string>
#include <vector>

#include "game/dreams/runner/runner.h"

class TibbyRunner : public Runner {
public:
    void Mission() override;
    void OnTapPatricles(const EventsContainer::OnTapPatricles& = {});
    void CollisionBalloonObstacle(const EventsContainer::OnCollisionBalloonObstacle& = {});

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Plays the lines one after another, 0.5 s of silence before each, in the
// VOICE group, and runs `onComplete` when the last one has ended by itself.
std::shared_ptr<Zell::Audio::PlayingSound> PlayIntroVoices(const std::vector<std::string>& lines,
                                                           engine::Action<> onComplete);
