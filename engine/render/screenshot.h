#pragma once
// Screenshots of the composed screen.
#include "engine/core/object.h"

namespace engine {

class Texture2D;

class Screenshot {
public:
    // The composed screen of this frame, as a readable RGBA32 texture.
    // Called before step 11 the texture is filled when step 11 has composed
    // the screen; called between frames or later in a frame it is composed
    // and filled at once (the frame just drawn when it was composed).
    static Ref<Texture2D> CaptureScreen();
};

}  // namespace engine
