/*
 * Holds the helpers the quest's steps share and the component that prepares Dad's animator. The
 * step keeps its last voice line so that a new one can stop it, camera moves are limited to the
 * room, and costume indices are checked before use.
 */
#include "game/quests/father/father_step.h"

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/camera.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/audio/playing_sound.h"
#include "game/frame/camera_controller.h"
#include "game/frame/characters.h"

void FatherStep::Say(const std::string& clip) {
    if (m_Voice) m_Voice->Stop();
    m_Voice = Zell::Audio::AudioControllerBase::PlayVoice(clip, 1, false);
}

engine::tween::Tween FatherStep::SlideCamera(float x, float duration,
                                             const engine::Ref<engine::Transform>& leftEdge,
                                             const engine::Ref<engine::Transform>& rightEdge) {
    auto camera = engine::Camera::Main();
    // Without a main camera an empty tween is returned, so callers may ignore the result or have
    // to test it before use.
    if (!camera) return {};
    engine::Vector3 end = camera->GetTransform().Position();
    end.x = x;
    if (CameraController::instance && leftEdge && rightEdge) {
        // SetToBorder may move the target, so a request such as x = 50 ends where the room's edges
        // allow. If an edge or the controller is missing, x is used as given.
        const engine::Vector3 l = leftEdge->Position(), r = rightEdge->Position();
        end = CameraController::instance->SetToBorder({x, 0}, {l.x, l.y}, {r.x, r.y}, false, true);
    }
    return engine::tween::MoveX(camera->GetTransform(), end.x, duration);
}

void FatherStep::SetCostume(Characters::Dad& dad, int skin) {
    // -1 is let through as well as real indices: with four skins, -1 to 3 pass and 4 is refused.
    // The size is cast to int because, compared as unsigned, -1 would become a huge number and be
    // refused.
    if (skin < -1 || skin >= static_cast<int>(dad.Skins.size())) {
        engine::Log::Error("Dad has no costume " + std::to_string(skin) + ".");
        return;
    }
    dad.SetSkin(skin);
}

ENGINE_COMPONENT(FatherQuestAnimator, "FatherQuestAnimator");

void FatherQuestAnimator::Fields(engine::FieldVisitor& v) {
    v("m_Animator", m_Animator);
    v("m_Controller", m_Controller);
    v("m_StartBools", m_StartBools);
}

void FatherQuestAnimator::Awake() {
    if (!m_Animator) return;
    // The controller goes in before the bools, so that they are set on the new one and not on the
    // one it replaces.
    if (m_Controller) m_Animator->SetController(m_Controller);
    for (const auto& name : m_StartBools) m_Animator->SetBool(name, true);
}
