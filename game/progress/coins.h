#pragma once
// What the player sees of the wallet: a label that counts to each new total
// with a tick, buttons that unlock their action once for coins, and the
// scene-wide handler that flies a coin while a payment completes.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/events/scene_event.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"

namespace engine {
class ParticleSystem;
class Sprite;
class RectTransform;
class SceneObject;
class Transform;
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace engine

class CoinsCounter : public engine::Behaviour {
public:
    static engine::Ref<CoinsCounter> Instance;

    static engine::tween::Sequence PlayCoinFlyAnimation(engine::ui::Image& coinImage);
    engine::tween::Tween Show(engine::Vector2 anchorPos = {94, -50}, float duration = 0.5f);
    engine::tween::Tween Hide(engine::Vector2 anchorPos = {-80.5f, -50}, float duration = 0.5f);
    void Action(const std::function<void(engine::RectTransform&)>& action);

    // The number on the label now.
    int Shown() const { return m_Shown; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    engine::Ref<engine::RectTransform> m_Panel;
    engine::Ref<engine::ui::Text> m_Text;
    bool m_PlayFX = true;
    engine::Ref<engine::Transform> m_CoinFly;
    engine::Ref<engine::ParticleSystem> m_CoinFlyParticle;
    engine::tween::Tween m_CoinsTween;

private:
    void OnCoinsChanged(int previous, int now);
    void ShowValue(int value);
    engine::tween::Sequence FlyTo(engine::ui::Image& coinImage);

    engine::Action<int, int> m_Listener;
    int m_Shown = 0;
    bool m_TickPending = false;
    engine::tween::Tween m_Tick;
    // Where the flying coin sits when the scene starts; each flight sets off from there.
    engine::Vector3 m_FlyStartPosition{};
    engine::Vector3 m_FlyStartScale{1, 1, 1};
};

class ConsumeCoinHandler : public engine::Behaviour {
public:
    static engine::Ref<ConsumeCoinHandler> Instance;

    static void DisableTransitionToOtherScene();
    static void PlayAnimation(engine::ui::Image& coinImage, std::function<void()> onComplete);

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::SceneEvent<> m_OnBlockTransition;
};

class ConsumeCoinButton : public engine::Behaviour {
public:
    void ConsumeCoin();
    bool Unlocked() const { return m_Unlocked; }

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    int m_Price = 1;
    bool m_SaveUnlock = false;
    engine::Ref<engine::SceneObject> m_CoinImage;
    engine::SceneEvent<> m_OnClick;
    bool m_Unlocked = false;
    std::string m_Key;

private:
    engine::tween::Sequence m_Flight;
};

// A burst of sprites poured from a point into a target that may move; the
// items are made once and every pooled item takes part in later bursts.
class ItemDropAnimation : public engine::Behaviour {
public:
    void DropItems(engine::Vector3 spawnPosition, int number, engine::Transform& target);
    void SetTargetScale(float scale) { m_TargetScale = scale; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Sprite> m_Sprite;
    float m_Radius = 2;
    std::string m_SortingLayer = "Default";
    int m_OrderInLayer = 0;
    float m_TargetScale = 1;
    std::vector<engine::Ref<engine::SceneObject>> m_ItemsPool;
    engine::tween::Sequence m_Sequence;
};
