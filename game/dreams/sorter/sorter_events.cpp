/*
 * Registers the event component and passes its four events to the field visitor by name; raising
 * them is left to the games.
 */
#include "game/dreams/sorter/sorter_events.h"

#include "engine/core/component_registry.h"
#include "engine/data/field_visitor.h"

ENGINE_COMPONENT(Dreams::Sorter::Events, "Dreams::Sorter::Events");

namespace Dreams::Sorter {

void Events::Fields(engine::FieldVisitor& v) {
    v("OnButtonPressed", OnButtonPressed);
    v("OnScoreUpdate", OnScoreUpdate);
    v("OnTimerRelease", OnTimerRelease);
    v("OnTimerCallParticle", OnTimerCallParticle);
}

}  // namespace Dreams::Sorter
