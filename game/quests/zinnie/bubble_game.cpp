/*
 * Plays a timed tapping game as a chain of turns. Play shuffles the bubbles, shows the first and
 * starts the clock; taps reach TapBubble through the event aggregator, and the clock's end reaches
 * LostTurn. Either one closes the turn and leads back to Play until the wins or the attempts are
 * used up, when the callback gets true or false. Taps count only while m_CanUse is set, from the
 * clock's start to the turn's end.
 */
#include "game/quests/zinnie/bubble_game.h"

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/camera.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/utils.h"
#include "game/frame/event_aggregator.h"
#include "game/quests/zinnie/bath_common.h"
#include "game/widgets/progress_bar.h"
#include "game/widgets/timer.h"

ENGINE_COMPONENT(Bubble, "Bubble");
ENGINE_COMPONENT(GamePlayBubble, "GamePlayBubble");

engine::Ref<GamePlayBubble> GamePlayBubble::instance;
ENGINE_STATIC_RESET([] { GamePlayBubble::instance.Reset(); });

namespace tw = engine::tween;

void Bubble::Action() { EventAggregator::Invoke(EventsContainer::OnTapBubble{engine::Ref<Bubble>(this)}); }

void GamePlayBubble::Fields(engine::FieldVisitor& v) {
    v("m_Sprites", m_Sprites);
    v("m_NeedTaps", m_NeedTaps);
    v("m_MaxTime", m_MaxTime);
    v("m_CountAttempts", m_CountAttempts);
    v("m_CountnPlay", m_CountnPlay);
}

void GamePlayBubble::Awake() {
    instance = engine::Ref<GamePlayBubble>(this);
    m_CurrentCountnPlay = m_CountnPlay;
    m_LeftAttemps = m_CountAttempts;
}

void GamePlayBubble::OnEnable() {
    engine::Ref<GamePlayBubble> self(this);
    // The listener is keyed by this, which is how OnDisable finds it again; the Ref check keeps
    // the handler from running on a destroyed component.
    EventAggregator::AddListener<EventsContainer::OnTapBubble>(this, [self](const auto& e) {
        if (self) self->TapBubble(e);
    });
}

void GamePlayBubble::OnDisable() { EventAggregator::RemoveListener<EventsContainer::OnTapBubble>(this); }

GamePlayBubble& GamePlayBubble::OnComplete(std::function<void(bool)> action) {
    m_OnComplete = std::move(action);
    return *this;
}

GamePlayBubble& GamePlayBubble::Play() {
    float wait = 0;
    // Still true after lost turns, because only a win lowers the counter: lose the first turn and
    // the line and its two-second wait come again.
    if (NoTurnWonYet()) {
        ZinnieBath::SayLine(m_Voice, "ts_dz-52");
        wait = 2;
    }
    m_Sprites = Zell::Utils::Shuffle(m_Sprites, true);
    if (!m_Sprites.empty() && m_Sprites.front()) {
        auto camera = engine::Camera::Main();
        auto& bubble = m_Sprites.front()->GetSceneObject();
        if (camera) {
            const auto c = camera->GetTransform().Position();
            bubble.GetTransform().SetPosition({c.x, c.y, 0});
        }
        bubble.SetActive(true);
    }
    if (auto timer = Timer::instance) timer->Show();
    engine::Ref<GamePlayBubble> self(this);
    m_VoiceTween = tw::DelayedCall(wait, [self] {
        if (!self) return;
        if (self->NoTurnWonYet()) ZinnieBath::SayLine(self->m_Voice, "ts_dz-53");
        self->m_CanUse = true;
        if (auto timer = Timer::instance) {
            timer->StartTimer(self->m_MaxTime, 0);
            timer->OnComplete(engine::Action<>([self] {
                if (self) self->LostTurn();
            }));
        }
        self->m_VoiceTween = tw::DelayedCall(3, [self] {
            if (self) ZinnieBath::SayLine(self->m_Voice, "ts_dz-54");
        });
    });
    return *this;
}

void GamePlayBubble::TapBubble(const EventsContainer::OnTapBubble& e) {
    if (!m_CanUse || m_Sprites.empty() || e.Value != m_Sprites.front()) return;
    engine::Ref<Bubble> bubble = e.Value;
    ++m_CurrentCountTaps;
    // The size grows by a tenth of the start size per tap: 1.1 after the first, 1.5 after the
    // fifth, 2 after the tenth.
    const float scale = 1 + 0.1f * static_cast<float>(m_CurrentCountTaps);
    tw::Scale(bubble->GetTransform(), scale, 0.2f).SetEase(tw::Ease::InElastic);
    if (m_CurrentCountTaps < m_NeedTaps) return;
    m_CanUse = false;
    bubble->GetSceneObject().SetActive(false);
    if (auto timer = Timer::instance) timer->StopTimer();
    ZinnieBath::StopLine(m_Voice);
    --m_CurrentCountnPlay;
    if (auto bar = ProgressBar::instance) bar->AddProgress(0.33f, 2);
    if (m_CurrentCountnPlay > 0) {
        m_CurrentCountTaps = 0;
        bubble->GetTransform().SetLocalScale({1, 1, 1});
        m_Sprites.erase(m_Sprites.begin());
        engine::Ref<GamePlayBubble> self(this);
        tw::DelayedCall(
            1,
            [self] {
                if (self) self->Play();
            },
            true);
    } else if (m_OnComplete) {
        m_OnComplete(true);
    }
    // When another turn follows, its Play is still a second away, so this stops the reminder of
    // the turn just won.
    m_VoiceTween.Kill();
}

void GamePlayBubble::LostTurn() {
    // A reminder still pending would speak into the next turn or after the game.
    m_VoiceTween.Kill();
    m_CanUse = false;
    m_CurrentCountTaps = 0;
    if (!m_Sprites.empty() && m_Sprites.front()) {
        m_Sprites.front()->GetSceneObject().SetActive(false);
        // This bubble stays in the list and can be drawn again, so it must not keep the size its
        // taps gave it.
        m_Sprites.front()->GetTransform().SetLocalScale({1, 1, 1});
    }
    const int before = m_LeftAttemps--;
    // Compares the count before the decrement: with three attempts, 3 and 2 replay the turn and 1
    // ends the game.
    if (before != 1) {
        // Play stores a new tween in m_VoiceTween straight away, so the kill has to come before
        // it.
        Play();
        return;
    }
    m_LeftAttemps = m_CountAttempts;
    if (auto timer = Timer::instance) timer->Hide();
    if (m_OnComplete) m_OnComplete(false);
}
