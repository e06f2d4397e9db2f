#include "framework/ui/warning_panel.h"

#include "engine/base/log.h"
#include "engine/base/static_reset.h"

namespace Zell {

namespace {
struct NoConnectionRecord {
    int count = 0;
    bool layer_above_fade = false;
    bool isOrderedView = false;
};
NoConnectionRecord record;
ENGINE_STATIC_RESET([] { record = {}; });
}  // namespace

void WarningPanel::ShowNoConnection(bool layer_above_fade, bool isOrderedView) {
    ++record.count;
    record.layer_above_fade = layer_above_fade;
    record.isOrderedView = isOrderedView;
    engine::Log::Info("WarningPanel: no connection");
}

int WarningPanel::NoConnectionShownCount() {
    return record.count;
}

bool WarningPanel::LastLayerAboveFade() {
    return record.layer_above_fade;
}

bool WarningPanel::LastIsOrderedView() {
    return record.isOrderedView;
}

}  // namespace Zell
