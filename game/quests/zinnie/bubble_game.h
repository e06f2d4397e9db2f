/*
 * Declares a bubble that turns its tap into an event and the game component that counts those taps
 * into won and lost turns. The result comes through the OnComplete callback, so set it before
 * Play.
 */
#pragma once
// The bubble game of the bath play: ten taps on a big bubble before the
// clock runs out, three won turns win, three lost turns lose.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/tween/tween.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"

namespace Zell::Audio {
class PlayingSound;
}

class Bubble : public ActionItemBase {
public:
    void Action() override;
};

class GamePlayBubble : public engine::Behaviour {
public:
    static engine::Ref<GamePlayBubble> instance;

    GamePlayBubble& Play();
    GamePlayBubble& OnComplete(std::function<void(bool)> action);
    void TapBubble(const EventsContainer::OnTapBubble& e);

    int LeftAttempts() const { return m_LeftAttemps; }
    int TurnsToWin() const { return m_CurrentCountnPlay; }
    int Taps() const { return m_CurrentCountTaps; }
    bool CanUse() const { return m_CanUse; }

    void Fields(engine::FieldVisitor& v) override;

    // Entry 0 is the bubble in play. A won turn with more to come removes it, so three wins need
    // at least three entries.
    std::vector<engine::Ref<Bubble>> m_Sprites;
    int m_NeedTaps = 10;
    float m_MaxTime = 1;
    int m_CountAttempts = 3;
    int m_CountnPlay = 3;
    std::function<void(bool)> m_OnComplete;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void LostTurn();
    bool NoTurnWonYet() const { return m_CurrentCountnPlay == m_CountnPlay; }

    int m_CurrentCountnPlay = 3;
    int m_LeftAttemps = 3;
    int m_CurrentCountTaps = 0;
    // Holds the delayed start of a turn first, then the reminder three seconds later, so one kill
    // reaches whichever is pending.
    engine::tween::Tween m_VoiceTween;
    bool m_CanUse = false;
    std::shared_ptr<Zell::Audio::PlayingSound> m_Voice;
};
