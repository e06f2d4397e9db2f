#pragma once
// One-call hint fingers over the finger kit; each helper holds one hint at a
// time. Both stop whenever a scene change darkens the screen, so a pending
// hint never fires in the next scene with a looping sound nothing stops.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "engine/reflect/enum_info.h"
#include "engine/tween/tween.h"
#include "framework/audio/playing_sound.h"
#include "game/tutorials/finger_tutorial.h"

namespace engine {
class Transform;
}

ENGINE_ENUM(HelperType, (Tap, 0), (Drag, 1), (Shake, 2), (DragNDrop, 3))

class FingerHelper {
public:
    // An endless tap at the point after `Delay` s of game time, with the looping
    // "pulse kolonka"; no layer name keeps the finger's sorting layer.
    static void Show(float Delay, engine::Vector3 Position, float AngleZRotation, float Scale,
                     std::optional<std::string> LayerName = std::nullopt);
    static void Show(float Delay, const std::vector<engine::Transform*>& Positions, float AngleZRotation,
                     float Scale);
    static void Show(float Delay, const std::vector<engine::Vector3>& Positions, float AngleZRotation,
                     float Scale);
    static void Hide();
    // Start-up when the code loads: Hide on screen-obscured.
    static void Init();

    static std::shared_ptr<Zell_Tutorials::FingerTutorial> m_Tutorial;
    static engine::tween::Tween m_TutorialTween;
    static Zell::Audio::PlayingSoundPtr m_TutorialSound;
};

class HelperTutorial {
public:
    // After `delay` s of real time; points[0] for a tap or shake, all points for drags.
    static void Show(float delay, HelperType helperType, std::optional<std::string> helperVoiceClipName,
                     std::optional<std::string> helperSoundName, std::optional<std::string> layerName,
                     std::vector<engine::Vector3> points);
    static void Stop();
    // Start-up when the code loads: Stop on screen-obscured.
    static void Init();

    static bool IsActive;
    static engine::tween::Tween m_helperTween;
    static std::shared_ptr<Zell_Tutorials::FingerTutorial> m_finger;
    static std::optional<std::string> m_helperSoundName;
};
