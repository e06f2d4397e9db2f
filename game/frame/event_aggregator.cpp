#include "game/frame/event_aggregator.h"

#include "engine/base/static_reset.h"

namespace event_aggregator_detail {
namespace {
TableType* s_Table = nullptr;
}  // namespace

TableType& Table() {
    if (!s_Table) s_Table = new TableType();
    return *s_Table;
}

// Every run starts as a fresh application with an empty bus.
ENGINE_STATIC_RESET([] {
    delete s_Table;
    s_Table = nullptr;
});

}  // namespace event_aggregator_detail
