/*
 * Registers EventsContainer as a component; its records are plain structs.
 */
#include "game/frame/events_container.h"

#include "engine/core/component_registry.h"

ENGINE_COMPONENT(EventsContainer, "EventsContainer");
