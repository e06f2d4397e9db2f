/*
 * Sets the engine's sleep timeout from the scene being entered: sleep is off for listed scenes and
 * comes after 60 seconds otherwise. TryShow answers Skipped in both cases, so its effect is the
 * timeout alone.
 */
#include "framework/scenes/sleepless_scene_offer.h"

#include "engine/render/screen.h"

namespace Zell::SceneManagement {

ZELL_INITIALIZE_SCENE_OFFER(SleeplessSceneOffer);

namespace {
constexpr int kSleepSeconds = 60;
}

bool SleeplessSceneBaseOffer::IsEmpty() {
    // A never-sleep offer applies its setting here and reports itself empty, even when its list
    // holds scenes.
    if (IsNeverSleepScreen()) {
        SetNeverSleep(true);
        return true;
    }
    return ScenesList().empty();
}

bool SleeplessSceneBaseOffer::IsValid() {
    if (!ScenesList().empty()) return true;
    SetSleepTimeout(false);
    return false;
}

OfferReply SleeplessSceneBaseOffer::TryShow(const std::string& current_scene,
                                            const std::string& target_scene) {
    if (target_scene != current_scene) SetSleepTimeout(IsNotSleep(target_scene));
    return OfferReply::Skipped;
}

bool SleeplessSceneBaseOffer::IsNotSleep(const std::string& target_scene) {
    return ScenesList().contains(target_scene);
}

void SleeplessSceneBaseOffer::SetNeverSleep(bool never) {
    engine::Screen::SetSleepTimeout(never ? engine::Screen::SleepNever : kSleepSeconds);
}

void SleeplessSceneBaseOffer::SetSleepTimeout(bool never) {
    SetNeverSleep(never);
}

}  // namespace Zell::SceneManagement
