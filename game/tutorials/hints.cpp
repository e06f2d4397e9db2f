/*
 * Runs two separate hint slots, each made of a delayed call, a finger chain and a looping sound
 * kept in static members. Show clears its own slot and starts the delay; when that ends, the call
 * builds a gesture, wraps it in a FingerTutorial, adjusts the finger and plays it. Hide and Stop
 * take the same parts down whether the hint is still waiting or already visible. The helpers share
 * no state, so one does not clear the other's finger.
 */
#include "game/tutorials/hints.h"

#include "engine/base/static_reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/runtime/runtime.h"
#include "framework/audio/audio_controller.h"
#include "framework/scenes/scene_loader_base.h"
#include "game/frame/layer_controller.h"
#include "game/tutorials/gestures.h"

using namespace Zell_Tutorials;

std::shared_ptr<FingerTutorial> FingerHelper::m_Tutorial;
// Holds only the waiting delay; it is empty again once the finger has appeared.
engine::tween::Tween FingerHelper::m_TutorialTween;
Zell::Audio::PlayingSoundPtr FingerHelper::m_TutorialSound;

// True from Show until Stop, so it also covers the delay before a finger exists.
bool HelperTutorial::IsActive = false;
engine::tween::Tween HelperTutorial::m_helperTween;
std::shared_ptr<FingerTutorial> HelperTutorial::m_finger;
// Set only when the sound is started, so a Stop during the delay has no sound name to act on.
std::optional<std::string> HelperTutorial::m_helperSoundName;

namespace {

// Puts the statics back to their initial values without stopping anything. A static added to
// either helper needs its own line here.
ENGINE_STATIC_RESET([] {
    FingerHelper::m_Tutorial.reset();
    FingerHelper::m_TutorialTween = {};
    FingerHelper::m_TutorialSound.reset();
    HelperTutorial::IsActive = false;
    HelperTutorial::m_helperTween = {};
    HelperTutorial::m_finger.reset();
    HelperTutorial::m_helperSoundName.reset();
});

ENGINE_STARTUP(CodeLoaded, "HelperTutorial", &HelperTutorial::Init);
ENGINE_STARTUP(CodeLoaded, "FingerHelper", &FingerHelper::Init);

}  // namespace

// ---- finger helper ----

void FingerHelper::Init() {
    Zell::SceneManagement::SceneLoaderBase::AddOnScreenObscured(engine::Action<>(&FingerHelper::Hide));
}

void FingerHelper::Show(float Delay, engine::Vector3 Position, float AngleZRotation, float Scale,
                        std::optional<std::string> LayerName) {
    // The latest Show wins: a call with a 5 s delay followed 2 s later by another leaves only the
    // second hint.
    Hide();
    // The arguments are captured by value because the call runs after Show has returned.
    m_TutorialTween = engine::tween::DelayedCall(Delay, [Position, AngleZRotation, Scale, LayerName] {
        auto tap = std::make_shared<Tap>(Position, false);
        tap->SetLoops(-1, engine::tween::LoopType::Restart);
        m_Tutorial = std::make_shared<FingerTutorial>(tap);
        auto finger = m_Tutorial->GetFinger();
        // The finger exists as soon as the chain is built, so scale, angle and layer are set
        // before Play and hold from its first appearance.
        finger->SelfTransform().SetLocalScale({Scale, Scale, Scale});
        finger->SelfTransform().SetLocalEulerAngles({0, 0, AngleZRotation});
        if (LayerName) LayerController::SetSortingLayerName(finger->GetSceneObject(), *LayerName);
        m_Tutorial->Play();
        // The delay has fired, so the handle is dropped and a later Hide has only the finger and
        // sound to end.
        m_TutorialTween = {};
        // The handle is kept because the sound loops until Hide stops it.
        m_TutorialSound = Zell::AudioController::PlaySound("pulse kolonka", Zell::StreamGroup::FX, 1, true);
    });
}

void FingerHelper::Show(float Delay, const std::vector<engine::Transform*>& Positions, float AngleZRotation,
                        float Scale) {
    // Relies on Range leaving out its upper bound: with 3 transforms, Range(0, 3) must give 0, 1
    // or 2, as at() throws on 3. An empty list throws too, before the current hint is touched.
    engine::Transform* t =
        Positions.at(static_cast<size_t>(engine::Random::Range(0, static_cast<int>(Positions.size()))));
    // The position is read now, so the transform may move or be destroyed during the delay without
    // affecting the hint.
    Show(Delay, t->Position(), AngleZRotation, Scale, std::nullopt);
}

void FingerHelper::Show(float Delay, const std::vector<engine::Vector3>& Positions, float AngleZRotation,
                        float Scale) {
    Show(Delay,
         Positions.at(static_cast<size_t>(engine::Random::Range(0, static_cast<int>(Positions.size())))),
         AngleZRotation, Scale, std::nullopt);
}

void FingerHelper::Hide() {
    if (m_TutorialSound) {
        m_TutorialSound->Stop();
        m_TutorialSound.reset();
    }
    // Cancels a hint that is still waiting, so it cannot appear after Hide.
    m_TutorialTween.Kill();
    m_TutorialTween = {};
    // Stopping kills the gestures' endless timing even when the finger died
    // with its scene; the chain frees the finger only while it still owns it.
    if (m_Tutorial) {
        m_Tutorial->Stop();
        m_Tutorial.reset();
    }
}

// ---- helper tutorial ----

void HelperTutorial::Init() {
    Zell::SceneManagement::SceneLoaderBase::AddOnScreenObscured(engine::Action<>(&HelperTutorial::Stop));
}

void HelperTutorial::Show(float delay, HelperType helperType, std::optional<std::string> helperVoiceClipName,
                          std::optional<std::string> helperSoundName, std::optional<std::string> layerName,
                          std::vector<engine::Vector3> points) {
    Stop();
    // Must follow Stop, which clears the flag and does nothing when it is already false.
    IsActive = true;
    m_helperTween = engine::tween::DelayedCall(
        delay,
        [helperType, helperVoiceClipName, helperSoundName, layerName, points] {
            // A second barrier beside the Kill in Stop: a call that still arrives after Stop
            // builds nothing.
            if (!IsActive) return;
            std::shared_ptr<ITutorialPrimitive> gesture;
            const auto restart = engine::tween::LoopType::Restart;
            // SetLoops belongs to the typed base, not the interface, hence the casts; each must
            // name the type made just above it. A new HelperType needs a case here, or gesture
            // stays null when it is handed to FingerTutorial.
            switch (helperType) {
                case HelperType::Tap:
                    // An empty points list throws here, when the delay ends, not in Show.
                    gesture = std::make_shared<Tap>(points.at(0), false);
                    static_cast<Tap&>(*gesture).SetLoops(-1, restart);
                    break;
                case HelperType::Drag:
                    gesture = std::make_shared<Drag>(points, 1.0f, engine::tween::PathType::Linear);
                    static_cast<Drag&>(*gesture).SetLoops(-1, restart);
                    break;
                case HelperType::Shake:
                    gesture = std::make_shared<Shake>(points.at(0));
                    static_cast<Shake&>(*gesture).SetLoops(-1, restart);
                    break;
                case HelperType::DragNDrop:
                    gesture = std::make_shared<DragNDrop>(points, 1.0f, engine::tween::PathType::CatmullRom);
                    static_cast<DragNDrop&>(*gesture).SetLoops(-1, restart);
                    break;
            }
            m_finger = std::make_shared<FingerTutorial>(gesture);
            auto finger = m_finger->GetFinger();
            if (layerName) LayerController::SetSortingLayerName(finger->GetSceneObject(), *layerName);
            finger->SelfTransform().SetLocalEulerAngles({0, 0, 45});
            m_finger->Play();
            if (helperVoiceClipName)
                Zell::Audio::AudioControllerBase::PlayVoice(*helperVoiceClipName, 1, false);
            if (helperSoundName) {
                // Only the name is remembered, since PlaySound's result is not kept; Stop ends the
                // sound by that name.
                m_helperSoundName = helperSoundName;
                Zell::AudioController::PlaySound(*helperSoundName, Zell::StreamGroup::FX, 1, true);
            }
        },
        true);
}

void HelperTutorial::Stop() {
    if (!IsActive) return;
    // Cleared before the teardown, so a nested Stop returns at once.
    IsActive = false;
    if (m_helperSoundName) {
        Zell::Audio::AudioControllerBase::StopSound(*m_helperSoundName);
        m_helperSoundName.reset();
    }
    m_helperTween.Kill();
    if (m_finger) {
        m_finger->Stop();
        m_finger.reset();
    }
}
