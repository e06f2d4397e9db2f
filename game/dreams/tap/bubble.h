#pragma once
// Zinnie's bathroom dream: soap bubbles rise and wobble from random points
// of a rectangle; their look tells the taps still needed and the last tap
// pops them with a bubble sound. The sister cheers on every fifth point and
// a bubbly loop plays through the round.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "game/dreams/tap/tap_game.h"

namespace engine {
class ParticleSystem;
class Sprite;
class SpriteRenderer;
class Transform;
}  // namespace engine

namespace Zell::Audio {
class PlayingSound;
}

namespace Dreams::Tap {

class BubbleTap : public TapItem {
public:
    using SpawnSettings = FloaterSpawnSettings;

    bool Active() const { return m_Active; }
    void SetNumberOfTaps(int n) override;
    // Out of the pool: grows, rises wobbling for 10 s and pops at the top.
    void Spawn();
    void OnTap(int tapsLeft) override;
    void Explosion();
    // The sprite shown for that many taps left (clamped to the sprites there are).
    void ShowSprite(int tapsLeft);
    int SpriteIndex() const { return m_SpriteIndex; }

    void Fields(engine::FieldVisitor& v) override;

    std::vector<std::string> m_BubbleSounds = {"pop bubble 1", "pop bubble 2", "pop bubble 3", "pop bubble 4"};
    SpawnSettings m_SpawnSettings;
    engine::Ref<engine::ParticleSystem> m_ExplosionParticle;
    engine::Ref<engine::SpriteRenderer> m_SpriteRenderer;
    std::vector<engine::Ref<engine::Sprite>> m_Sprites;
    engine::tween::Sequence m_FlySequence;

private:
    // The rise from `start`, `at` seconds into the flight, with its wobble; then the pop.
    void GenerateMovement(engine::tween::Sequence& flight, float at, engine::Vector3 start, float height,
                          float duration, int n, float deviation);
    engine::tween::Sequence BubbleScale(float duration);

    bool m_Active = false;
    int m_SpriteIndex = -1;
};

class BubbleController : public engine::Behaviour {
public:
    void CreatePool();
    // The first free bubble, placed in the rectangle; none free: the spawn is lost.
    void SpawnBubble(int level, bool dropTimer);
    const std::vector<engine::Ref<BubbleTap>>& Pool() const { return m_Pool; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<BubbleTap> m_BubbleTemplate;
    int m_PoolNumber = 20;
    engine::Ref<engine::Transform> m_LeftTopCorner;
    engine::Ref<engine::Transform> m_RightBotCorner;
    std::vector<engine::Ref<BubbleTap>> m_Pool;
};

class TapBathroom : public SpawningTapGame {
public:
    void Mission() override;
    void ItemClickHandler(TapItem& item) override;
    void MissionComplete() override;

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<BubbleController> m_BubbleController;
    std::shared_ptr<Zell::Audio::PlayingSound> m_BackgroundSound;

protected:
    void SpawnItem(int k, bool dropTimer) override;
    void OnDestroy() override;
};

}  // namespace Dreams::Tap
