#pragma once
// Tibby Star's toys go home one at a time; shelf toys fly back into the
// shelf, which opens for them and closes behind them.
#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "game/frame/events_container.h"
#include "game/frame/mission_base.h"

class TibbyStarToys;
class TSShelf;

class TibbyStarMissionCleaning : public MissionBase {
public:
    float m_TimeDelayForHelp = 10;
    engine::Ref<TSShelf> m_Shelf;

    void Mission() override;
    void PickToys(const EventsContainer::OnPickToys& record);
    engine::Ref<TibbyStarToys> Waiting() const { return m_CurrentToy; }

    void Fields(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Hint();
    void OfferToy();

    engine::Ref<TibbyStarToys> m_CurrentToy;
};
