#pragma once
// The order of a frame's drawing, shared by the renderer and the UI hit test
// (the topmost hit is what was drawn last): cameras by depth, then creation;
// within a camera by sorting layer, sorting order, distance along the view
// (farther first), creation; screen-overlay canvases after every camera by
// the same key.
#include <cstdint>

namespace engine {

class Camera;
namespace ui {
class Canvas;
}

struct DrawKey {
    int layer = 0;  // SortingLayers::OrderOf of the sorting layer
    int order = 0;  // sorting order
    float distance = 0;
    uint64_t seq = 0;  // creation index
};

// True when `a` is drawn before (beneath) `b`.
bool DrawsBefore(const DrawKey& a, const DrawKey& b);
bool CameraDrawsBefore(const Camera& a, const Camera& b);

// A canvas batch (root, or nested with OverrideSorting) as `camera` draws it;
// null for the overlay pass.
DrawKey CanvasDrawKey(const ui::Canvas& batch, const Camera* camera);

// Where a canvas batch lands in the frame: the overlay pass, or the pass of
// the camera it is seen through (none: a world canvas nothing looks at).
struct CanvasSlot {
    bool overlay = false;
    const Camera* camera = nullptr;
    DrawKey key;
};
CanvasSlot CanvasSlotOf(const ui::Canvas& batch);
bool CanvasDrawnBefore(const CanvasSlot& a, const CanvasSlot& b);

}  // namespace engine
