/*
 * Gives the steps a single current voice, a bounded camera move and a guarded ending. PanCamera
 * returns its tween so the caller can chain to it, or an empty one without a main camera.
 */
#include "game/quests/kitchen/kitchen_step.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/audio/playing_sound.h"
#include "game/frame/camera_controller.h"

void KitchenStep::Say(const std::string& clip) {
    if (m_Voice) m_Voice->Stop();
    m_Voice = Zell::Audio::AudioControllerBase::PlayVoice(clip, 1, false);
}

engine::tween::Tween KitchenStep::PanCamera(engine::Vector2 point, engine::Vector2 borderMin,
                                            engine::Vector2 borderMax, float duration) {
    auto camera = engine::Camera::Main();
    if (!camera) return {};
    engine::Vector3 end = camera->GetTransform().Position();
    if (CameraController::instance)
        end = CameraController::instance->SetToBorder(point, borderMin, borderMax, false, true);
    else
        end.x = point.x;
    return engine::tween::Move(camera->GetTransform(), end, duration);
}

void KitchenStep::EndOnce() {
    // An inactive step is not ended either, so a callback that lands after its object was switched
    // off is dropped.
    if (IsEnd() || !GetSceneObject().ActiveInHierarchy()) return;
    End();
}
