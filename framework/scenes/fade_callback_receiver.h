#pragma once
// Told by the screen fader when the screen starts to darken and when it is clear again.

namespace Zell {

class IFadeCallbackReceiver {
public:
    virtual ~IFadeCallbackReceiver() = default;
    virtual void OnScreenBeganToGetDark() = 0;
    virtual void OnScreenBecameFullyVisible() = 0;
};

}  // namespace Zell
