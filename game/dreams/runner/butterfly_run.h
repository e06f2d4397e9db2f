#pragma once
// Dad's butterfly run: touching a butterfly while running swings the net and
// catches it, and every butterfly touched inside the swing's catching window
// is caught too (a point each). Landing on a bounce obstacle's top switches
// it off, bounces him and may drop a sticker; its side knocks him back. At
// the end the collected stickers go into the sticker book, then the score.
#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "game/dreams/runner/character_runner.h"
#include "game/dreams/runner/runner.h"
#include "game/dreams/runner/runner_items.h"

namespace engine {
class ParticleSystem;
namespace anim {
class Animator;
}
}  // namespace engine

class FairyBook;
class FairySticker;
class FlexibleImageContainer;

class ButterflyRunner : public Runner {
public:
    void Mission() override;
    void EndGame() override;
    void CalculateResultScore();
    void CollectButterfly(const EventsContainer::OnCollectButterfly& record);
    void CollectAllButterfly(const EventsContainer::OnCollectAllButterfly& record);
    void CollisionFatherObstacle(const EventsContainer::OnCollisionFatherObstacle& record);
    void StickerDropped(const EventsContainer::OnStickerDropped& record);
    bool IsCatching() const { return m_IsCatching; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_ButterflyNet;
    bool m_IsCatching = false;
    engine::Ref<FairyBook> m_ContentBook;
    engine::Ref<FlexibleImageContainer> m_StickersContainer;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool DadRuns() const;
    void FlyToNet(engine::Ref<ButterflyCollectedItem> butterfly);
};

class CharacterButterflyRunner : public CharacterRunner {
public:
    void StartGame() override { CharacterRunner::StartGame(); }
};

class ButterflyCollectedItem : public CollectedItem {
public:
    void SetFree(bool value) { m_IsFree = value; }
    bool IsFree() const { return m_IsFree; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter(engine::physics2d::Collider& other) override;
    void OnTriggerStay(engine::physics2d::Collider& other) override;

    float m_Range = 0.5f;
    float m_Speed = 1;
    float m_RangeSpeed = 0.5f;
    int m_Direction = 1;
    float m_StartYPos = 0;
    engine::Vector3 m_StartScale{1, 1, 1};
    engine::Vector3 m_StartPosition{};
    bool m_IsFree = true;
};

class FatherRunnerObstacle : public engine::Behaviour {
public:
    void SetActiveObstacle(bool value);
    void Drop();

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnTriggerEnter(engine::physics2d::Collider& other) override;

    engine::Ref<engine::anim::Animator> m_Animator;
    engine::Ref<engine::ParticleSystem> m_Patricle;
    engine::Ref<FairySticker> m_Sticker;
    float m_ChanceDropSticker = 0.5f;
};
