/*
 * Declares a toy item and the mission step that keeps a list of toys, an index into that list and
 * the kind of game in play. The step's handlers take events for a tapped play button, a picked toy
 * and a completed progress bar, while each toy has a handler for the event that the bath play has
 * been activated.
 */
#pragma once
// Zinnie plays in the bath: toys handed to her one by one or the bubble game,
// until the fun bar is full.
#include <vector>

#include "engine/core/component.h"
#include "game/frame/events_container.h"
#include "game/frame/mission_base.h"
#include "game/quests/zinnie/bath_items.h"
#include "game/quests/zinnie/choice_panel.h"

namespace engine {
class SpriteRenderer;
}

class ZiniToys : public InteractiveItem {
public:
    void Activate(const EventsContainer::OnZinnieMissionPlayBathroomActivated& e);
    void ShowSilhouette();
    // A tap, or the end of a drag.
    void Action() override;
    engine::SpriteRenderer* Sprite() const { return _sprite.Get(); }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SceneObject> _silhouette;
    engine::Ref<DragItemBase> _drag;
    engine::Ref<engine::SpriteRenderer> _sprite;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    DragListeners m_DragListeners;
};

class ZinnieMissionPlayBathroom : public MissionBase {
public:
    void Mission() override;
    void TapGame(const EventsContainer::OnTapPlayButton& e);
    void PickToys(const EventsContainer::OnPickZiniToys& e);
    void ProgressComplete(const EventsContainer::OnProgressBarComplete& e);

    ButtonPlay::Game TypeGame() const { return m_TypeGame; }
    int CurrentToyIndex() const { return _indexCurrentToy; }
    bool CanUse() const { return m_CanUse; }

    void Fields(engine::FieldVisitor& v) override;

    int m_StepProgressPlayingToys = 25;
    engine::Ref<ChoicePanel> m_PanelPlayBathroom;
    float m_TimeDelayForHelp = 5;
    std::vector<engine::Ref<ZiniToys>> _toys;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine HelpTimer();
    void WantCurrentToy();

    // Starts true, unlike GamePlayBubble's flag of the same name, which turns true only when a
    // turn's clock starts.
    bool m_CanUse = true;
    ButtonPlay::Game m_TypeGame = ButtonPlay::Game::None;
    // Zero is a valid index only while _toys has an entry, so an empty list needs its own check.
    int _indexCurrentToy = 0;
};
