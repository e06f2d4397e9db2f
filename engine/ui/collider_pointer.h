#pragma once
// Pointer callbacks on world colliders (OnColliderPointerDown and the rest),
// through the main camera and the physics point query.
namespace engine::ui {

class ColliderPointer {
public:
    // One frame for the primary pointer; uiHit: the UI took the pointer this frame.
    static void Process(bool uiHit);
    static void Reset();
};

}  // namespace engine::ui
