/*
 * Gives the bathroom steps their shared handling of voice lines, chained tweens, Zinnie's walks,
 * the camera pan and item hints. No state is kept here: a step passes in its own voice handle, and
 * Zinnie, the camera and the items controller are looked up at each use and tested first. For a
 * picked item a step asks IsWanted and then calls HandOver, which schedules HintWantedItem for the
 * item that follows.
 */
#include "game/quests/zinnie/bath_common.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/playing_sound.h"
#include "game/frame/camera_controller.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/frame/layer_controller.h"
#include "game/frame/mission_base.h"
#include "game/quests/zinnie/bath_items.h"

namespace ZinnieBath {

void StopLine(std::shared_ptr<Zell::Audio::PlayingSound>& voice) {
    if (voice) voice->Stop();
}

void SayLine(std::shared_ptr<Zell::Audio::PlayingSound>& voice, const std::string& clip) {
    StopLine(voice);
    // On this path `voice` keeps the handle of the line just stopped; it is not cleared.
    if (clip.empty()) return;
    voice = Zell::AudioController::PlayVoice(clip, 1, false);
}

std::shared_ptr<Zell::Audio::PlayingSound> Effect(const std::string& clip) {
    return Zell::AudioController::PlaySound(clip, Zell::StreamGroup::FX, 1, false);
}

engine::tween::Tween Then(const engine::tween::Tween& recipe, std::function<void()> then) {
    return engine::tween::NewSequence().Append(recipe).AppendCallback(engine::Action<>([then] {
        if (then) then();
    }));
}

void WalkTo(engine::Vector2 point, std::function<void()> arrived) {
    auto zinnie = Characters::Zinnie::instance;
    if (!zinnie) return;
    zinnie->SetTarget(point).Play();
    zinnie->OnComplete(engine::Action<>([arrived] {
        if (arrived) arrived();
    }));
}

void SetOrder(int order) {
    if (auto zinnie = Characters::Zinnie::instance)
        LayerController::SetOrderInLayer(zinnie->GetSceneObject(), order, LayerController::LayerDirection::Min);
}

engine::tween::Tween CameraToBorder(const engine::SpriteRenderer* background, engine::Vector2 point,
                                    float duration) {
    auto camera = engine::Camera::Main();
    if (!camera) return {};
    // Starting from the camera's own position keeps y and z in the fallback below: a camera at (0,
    // 1, -10) sent to (5, 3) ends at (5, 1, -10).
    engine::Vector3 end = camera->GetTransform().Position();
    if (CameraController::instance && background && background->Sprite()) {
        const engine::Bounds b = background->Sprite()->Bounds();
        end = CameraController::instance->SetToBorder(point, {b.Min().x, b.Min().y}, {b.Max().x, b.Max().y}, false,
                                                      true);
    } else {
        end.x = point.x;
    }
    return engine::tween::Move(camera->GetTransform(), end, duration);
}

engine::Routine HintWantedItem(float delay) {
    co_yield engine::WaitForSeconds{delay};
    engine::Ref<InteractiveItem> wanted;
    // Without a controller, or when the phase has just run out, the record carries no item and no
    // listener matches it.
    if (auto controller = InteractiveItemsController::instance) wanted = controller->CurrentInteractiveItem();
    EventAggregator::Invoke(EventsContainer::OnHelperCall<InteractiveItem>{wanted});
}

bool IsWanted(const engine::Ref<InteractiveItem>& item) {
    auto controller = InteractiveItemsController::instance;
    // The count is tested first because CurrentInteractiveItem moves the phase on when its list is
    // empty; this way asking does not change the phase.
    return controller && controller->CountCurrentPhaseInteractiveItem() != 0 &&
           controller->CurrentInteractiveItem() == item;
}

void HandOver(MissionBase& step, const engine::Ref<InteractiveItem>& item, float helpDelay) {
    EventAggregator::Invoke(EventsContainer::OnHelperOff<InteractiveItem>{item});
    // HintWantedItem waits before it looks up its item, so it sees the list after the removal
    // below. That removal takes the front entry without comparing it with `item`, so IsWanted must
    // hold before the call.
    step.ReloadCoroutine(HintWantedItem(helpDelay));
    if (auto controller = InteractiveItemsController::instance) controller->RemoveCurrentInteractiveItem();
}

}  // namespace ZinnieBath
