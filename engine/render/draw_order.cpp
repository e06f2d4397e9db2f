/*
 * Turns canvases and cameras into comparable keys, so that sorting yields the order of drawing.
 * CanvasSlotOf finds the pass a canvas belongs to and has CanvasDrawKey fill its key for that
 * pass. CanvasDrawnBefore then compares pass, camera and key in turn, leaving canvases of one
 * camera to DrawsBefore.
 */
#include "engine/render/draw_order.h"

#include "engine/ui/canvas.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/sorting_layers.h"
#include "engine/ui/canvas_scaler.h"

namespace engine {

bool DrawsBefore(const DrawKey& a, const DrawKey& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    // The sign is reversed here: distance 10 is drawn before distance 4, so the nearer one covers
    // it.
    if (a.distance != b.distance) return a.distance > b.distance;
    return a.seq < b.seq;
}

bool CameraDrawsBefore(const Camera& a, const Camera& b) {
    if (a.Depth() != b.Depth()) return a.Depth() < b.Depth();
    return a.CreationIndex() < b.CreationIndex();
}

DrawKey CanvasDrawKey(const ui::Canvas& batch, const Camera* camera) {
    DrawKey key;
    key.layer = SortingLayers::OrderOf(SortingLayers::IdOf(batch.SortingLayerName()));
    key.order = batch.SortingOrder();
    key.seq = batch.CreationIndex();
    // Distance stays 0 without a camera, leaving layer, order and creation to decide.
    if (!camera) return key;
    if (batch.RenderMode() == ui::RenderMode::ScreenSpaceCamera) {
        key.distance = batch.PlaneDistance();
    } else if (const SceneObject* o = batch.SceneObjectOrNull()) {
        const Transform& ct = camera->GetTransform();
        // Depth along the view axis, not straight-line distance: moving sideways keeps an object's
        // place.
        key.distance = Vector3::Dot(o->GetTransform().Position() - ct.Position(), ct.Forward());
    }
    return key;
}

CanvasSlot CanvasSlotOf(const ui::Canvas& batch) {
    CanvasSlot slot;
    slot.overlay = ui::CanvasSpace::IsScreenOverlay(batch);
    if (!slot.overlay) {
        Ref<Camera> viewer = ui::CanvasSpace::ViewingCamera(batch);
        slot.camera = viewer ? viewer.Get() : nullptr;
    }
    slot.key = CanvasDrawKey(batch, slot.camera);
    return slot;
}

bool CanvasDrawnBefore(const CanvasSlot& a, const CanvasSlot& b) {
    if (a.overlay != b.overlay) return b.overlay;
    if (a.camera != b.camera) {
        // Canvases without a camera go first, which also keeps null away from the dereference
        // below.
        if (!a.camera || !b.camera) return !a.camera;
        return CameraDrawsBefore(*a.camera, *b.camera);
    }
    return DrawsBefore(a.key, b.key);
}

}  // namespace engine
