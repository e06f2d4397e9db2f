#pragma once
// The frame's drawing (step 11): cameras in depth order clear their target
// and draw the renderers and camera/world canvases they see, sorted by
// sorting-layer order, sorting order, distance along the view (farther
// first) and creation order; then the screen-space overlay canvases by
// sorting order; then the immediate-mode overlay.
//
// Headless, the screen image is composed only in frames that read it (a
// screenshot, or a window that asked with SetScreenWanted). Cameras with a
// target texture always draw; post-render hooks run every frame.
//
// The window program: call SetScreenWanted(true) once, then after each
// Runtime::Step read ScreenImage()->View() (RGBA8 rows, bottom row first).
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Camera;
class RenderTexture;

class SoftwareRenderer {
public:
    // Compose the screen in every frame (a window shows it).
    static void SetScreenWanted(bool always);
    static bool ScreenWanted();
    // Compose the screen in the current frame's step 11 (or the next frame's when it has passed).
    static void RequestScreen();
    // The screen image, sized like the screen; unset until first composed.
    static Ref<RenderTexture> ScreenImage();
    // Frame count of the last composition; -1 before any. A wanted screen whose draws are
    // the same as at its last composition (nothing moved, changed or appeared) is not drawn
    // again: the image and this frame count stay.
    static int ComposedFrame();
    // Compositions of the screen in this run.
    static long ComposeCount();
    // Threads drawing a camera's renderers, in bands of rows (1, the default, draws on the main
    // thread); the pixels are the same for any count. Kept across runtimes.
    static void SetThreadCount(int threads);
    static int ThreadCount();

    // Draws one camera into its target (the screen image without one).
    static void DrawCamera(Camera& camera);
    // Composes the screen image now: screen cameras, overlay canvases and the
    // last overlay pass. No post-render hooks run.
    static void ComposeScreenNow();
};

}  // namespace engine
