/*
 * Enabling the button starts a countdown routine that ends in the same click handler a tap uses,
 * so both ways in run the punch and then the switch to the map. The music keeps its state in two
 * statics: InitMusic fills the queue if it is empty and schedules StartNextTrack, which plays the
 * front name, puts it at the back and hooks the stop event to InitMusic again. The drawn order
 * therefore circles until the static reset clears it.
 */
#include "game/frame/main_menu.h"

#include <vector>

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/scenes/scene_loader.h"
#include "framework/ui/warning_panel.h"
#include "game/frame/coroutine_extensions.h"
#include "game/frame/sequences.h"
#include "game/widgets/wish_cloud.h"

ENGINE_COMPONENT(MainMenuButton, "MainMenuButton");
ENGINE_COMPONENT(MainMenuController, "MainMenuController");
ENGINE_METHOD(MainMenuButton, ResetTimer);

std::deque<std::string> MusicController::_backSounds;
std::string MusicController::newSound;

ENGINE_STATIC_RESET([] {
    MusicController::_backSounds.clear();
    MusicController::newSound.clear();
});
ENGINE_STARTUP(AfterFirstScene, "MusicController", &MusicController::InitMusic);

void MainMenuButton::Fields(engine::FieldVisitor& v) {
    v("_delay", _delay);
}

void MainMenuButton::OnEnable() {
    _coroutine = StartCoroutine(AutoPress());
}

void MainMenuButton::OnDestroy() {
    if (!_coroutine.IsNone()) StopCoroutine(_coroutine);
}

void MainMenuButton::ResetTimer() {
    // The old countdown has to stop first, or both would run on and each would press the button.
    if (!_coroutine.IsNone()) StopCoroutine(_coroutine);
    _coroutine = StartCoroutine(AutoPress());
}

engine::Routine MainMenuButton::AutoPress() {
    co_yield engine::WaitForSeconds{_delay};
    // A child reading the quit question stays in the menu, and gets the whole
    // delay again once it is answered.
    while (Zell::WarningPanel::IsShown()) {
        while (Zell::WarningPanel::IsShown()) co_yield engine::NextFrame;
        // The outer loop tests again after this wait, so a question opened in the meantime holds
        // the press back once more.
        co_yield engine::WaitForSeconds{_delay};
    }
    // Without a current event system the event stays default-made, which is enough because
    // OnPointerClick ignores its argument.
    engine::ui::PointerEvent e;
    if (auto system = engine::ui::EventSystem::Current()) e = engine::ui::PointerEvent(*system);
    OnPointerClick(e);
}

void MainMenuButton::OnPointerClick(engine::ui::PointerEvent&) {
    engine::Transform& t = GetTransform();
    const engine::Vector3 s = t.LocalScale();
    // The punch is a share of the button's own scale: at scale 2 it is 0.6 wider and 0.6 lower.
    // The scene switch waits for the punch to complete.
    engine::tween::PunchScale(t, {0.3f * s.x, -0.3f * s.y, 0}, 0.3f, 1, 1).OnComplete([] {
        Zell::SceneLoader::SwitchToScene(Zell::Scenes::Map, -1);
    });
}

void MainMenuController::Fields(engine::FieldVisitor& v) {
    v("m_WishCloud", m_WishCloud);
}

void MainMenuController::Start() {
    engine::Ref<WishCloud> cloud = m_WishCloud;
    // The reference is captured by value and tested when the call fires, since the cloud may be
    // gone after 7 seconds.
    CoroutineExtensions::DelayedCall(*this, 7, [cloud] {
        if (cloud) cloud->Show();
    });
}

namespace {

void StartNextTrack() {
    // A track asked for while a scene change darkens the screen would be refused and skipped;
    // the start scene hands over at the end of its first frame.
    using Zell::SceneManagement::SceneLoaderBase;
    if (SceneLoaderBase::IsLoadingLevel() || engine::SceneManager::ActiveScene().Name() == SceneLoaderBase::zero_scene) {
        engine::tween::DelayedCall(0, &StartNextTrack);
        return;
    }
    auto& queue = MusicController::_backSounds;
    if (queue.empty()) return;
    MusicController::newSound = queue.front();
    queue.pop_front();
    // A missing clip gives a finished handle, whose stop callback runs next frame.
    auto sound = Zell::Audio::AudioControllerBase::PlayMusic(MusicController::newSound, 1, false);
    if (sound) sound->OnStop([] { MusicController::InitMusic(); });
    // The name goes back even when no handle came, so the queue keeps its five names: 3 1 5 2 4
    // becomes 1 5 2 4 3.
    queue.push_back(MusicController::newSound);
}

}  // namespace

void MusicController::InitMusic() {
    if (_backSounds.empty()) {
        const std::vector<std::string> names = {"Star1", "Star2", "Star3", "Star4", "Star5"};
        for (const auto& name : Sequences::EnumerableExtensions::Randomize(names)) _backSounds.push_back(name);
    }
    engine::tween::DelayedCall(0, &StartNextTrack);
}
