#pragma once
// The modal message panel. Only its no-connection form is here so far, and it
// only logs and counts; the panel itself comes later.
namespace Zell {

class WarningPanel {
public:
    static void ShowNoConnection(bool layer_above_fade = true, bool isOrderedView = true);

    // How often the no-connection form was asked for in this run, and with what.
    static int NoConnectionShownCount();
    static bool LastLayerAboveFade();
    static bool LastIsOrderedView();
};

}  // namespace Zell
