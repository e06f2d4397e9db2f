/*
 * Plays a fruit-picking round in which taps earn points and load a tractor, or trigger the timer
 * drop. The game chooses a category and a level, and the controller finds a free place and an
 * inactive pooled copy, sets its taps and starts it. A fruit may first show as a flower before it
 * grows with leaves for its extra taps. Switching a fruit's object off is what returns both the
 * fruit and its place for reuse, so no separate release call exists. At the end, InGame shuts out
 * further taps while the tractor drives away, and only then does the base class finish the
 * mission.
 */
#include "game/dreams/tap/fruits.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/math/random.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/utils.h"
#include "game/dreams/sorter/sorter.h"
#include "game/dreams/tap/swing_off.h"
#include "game/dreams/tap/tractor.h"
#include "game/frame/characters.h"
#include "game/frame/tween_extensions.h"
#include "game/widgets/voice_reactions.h"

ENGINE_COMPONENT(Dreams::Tap::TapFruits, "Dreams::Tap::TapFruits");
ENGINE_COMPONENT(Dreams::Tap::FruitTapItem, "Dreams::Tap::FruitTapItem");
ENGINE_COMPONENT(Dreams::Tap::Fruits::TimerBonus, "Dreams::Tap::Fruits::TimerBonus");
ENGINE_COMPONENT(Dreams::Tap::FruitsController, "Dreams::Tap::FruitsController");

namespace Dreams::Tap {

namespace tw = engine::tween;
using Sorter::PlayFx;

// ---- the game ----

void TapFruits::Fields(engine::FieldVisitor& v) {
    SpawningTapGame::Fields(v);
    v("m_FruitsController", m_FruitsController);
    v("m_Tractor", m_Tractor);
}

void TapFruits::Mission() {
    PlayIntro("ts_dz-197", "ts_dz-198");
    if (auto& grandpa = Characters::GrandPa::instance) grandpa->SetTractor(true);
    if (auto& grandma = Characters::GrandMa::instance) grandma->SetTapFruitAnim();
    // The pool has to be filled before spawning starts, since Spawn only reuses copies and never
    // makes one.
    if (m_FruitsController) m_FruitsController->CreatePool();
    StartSpawning();
}

void TapFruits::SpawnItem(int k, bool dropTimer) {
    if (!m_FruitsController) return;
    // front() needs at least one entry in m_FruitsCategory. A timer drop takes the place of a
    // fruit in this spawn rather than coming on top of it.
    m_FruitsController->Spawn(dropTimer ? Category::Timer : Zell::Utils::Shuffle(m_FruitsCategory).front(), k);
}

void TapFruits::ItemClickHandler(TapItem& item) {
    if (!InGame) return;
    StartRoundTimerOnce();
    VoiceReactions::PlayRndSuccessSounds(3);
    auto* fruit = dynamic_cast<FruitTapItem*>(&item);
    // Clocks, flowers and items that are no fruit go to DropTimer and bring neither a point nor a
    // load. The null test must come first, as the other two read the fruit.
    if (!fruit || fruit->Category() == Category::Timer || fruit->State() == FruitTapItem::FruitState::Flower) {
        DropTimer(item);
        return;
    }
    AddScore();
    PlayFx("scores");
    if (m_Tractor) m_Tractor->AddToTractor(fruit->Category());
}

void TapFruits::MissionComplete() {
    // Cleared before the tractor sets off, so taps made during its drive no longer score.
    InGame = false;
    StopSpawning();
    if (auto& grandma = Characters::GrandMa::instance) grandma->YesAnim();
    PlayFx("truck");
    engine::Ref<TapFruits> self(this);
    auto end = [self] {
        // The qualified name calls the TapGame version directly. A plain virtual call would come
        // back to this method and start the ending again.
        if (self) self->TapGame::MissionComplete();
    };
    // Without a tractor there is no drive to wait for, so the mission finishes at once.
    if (!m_Tractor) {
        end();
        return;
    }
    m_Tractor->MoveToTarget().OnComplete(end);
}

// ---- a fruit ----

void FruitTapItem::Fields(engine::FieldVisitor& v) {
    TapItem::Fields(v);
    v("m_Fruit", m_Fruit);
    v("m_Gategory", m_Gategory);
    v("m_Leaves", m_Leaves);
    v("m_FlowerSpriteRenderer", m_FlowerSpriteRenderer);
    v("m_FlowerSprites", m_FlowerSprites);
    v("m_SpawnFlower", m_SpawnFlower);
    v("m_FlowerDuration", m_FlowerDuration);
}

// Expects NumberOfTaps to be set already, because the flower stage saves it. Without a flower the
// sequence holds nothing but the call to ShowFruit.
void FruitTapItem::Spawn() {
    if (m_SpawnSequence.IsActive()) m_SpawnSequence.Kill();
    if (m_Fruit) m_Fruit->GetSceneObject().SetActive(false);
    m_SpawnSequence = tw::NewSequence();
    engine::Ref<FruitTapItem> self(this);
    if (m_SpawnFlower && m_FlowerSpriteRenderer && !m_FlowerSprites.empty()) {
        m_FlowerSpriteRenderer->SetSprite(Zell::Utils::GetRandomElement(m_FlowerSprites));
        auto& flower = m_FlowerSpriteRenderer->GetTransform();
        flower.GetSceneObject().SetActive(true);
        flower.SetLocalScale({0.3f, 0.3f, 0.3f});
        m_State = FruitState::Flower;
        // A flower goes with a single tap, and the real count is put back when its time is up.
        // With 3 taps set, the flower needs 1 and the fruit then needs 3. If the sequence is
        // killed before that, the saved count is lost, and the controller sets a new one before
        // the next Spawn.
        const int taps = NumberOfTaps;
        NumberOfTaps = 1;
        m_SpawnSequence.AppendInterval(m_FlowerDuration);
        // Inserted at 0 so that the flower grows during the wait, not after it.
        m_SpawnSequence.Insert(0, tw::Scale(flower, 1.0f, 0.5f));
        m_SpawnSequence.AppendCallback([self, taps] {
            if (self) self->NumberOfTaps = taps;
        });
    }
    // Comes after the taps are restored, since ShowFruit counts its leaves from them.
    m_SpawnSequence.AppendCallback([self] {
        if (self) self->ShowFruit();
    });
}

void FruitTapItem::ShowFruit() {
    m_State = FruitState::Fruit;
    for (auto& leaf : m_Leaves)
        if (leaf) leaf->GetSceneObject().SetActive(false);
    // A list shorter than the taps shows what it has.
    const int shown = std::min<int>(NumberOfTaps - 1, static_cast<int>(m_Leaves.size()));
    for (int i = 0; i < shown; ++i)
        if (m_Leaves[i]) m_Leaves[i]->GetSceneObject().SetActive(true);
    auto grow = tw::NewSequence();
    if (m_Fruit) {
        m_Fruit->GetSceneObject().SetActive(true);
        m_Fruit->SetLocalScale({0, 0, 0.3f});
        grow.Join(tw::Scale(*m_Fruit, 1.0f, 0.5f));
    }
    if (m_FlowerSpriteRenderer) {
        auto& flower = m_FlowerSpriteRenderer->GetTransform();
        // Joined, so the flower shrinks while the fruit grows; the callback then hides it after
        // both are done.
        grow.Join(tw::Scale(flower, 0.0f, 0.5f));
        engine::Ref<engine::Transform> f(&flower);
        grow.AppendCallback([f] {
            if (f) f->GetSceneObject().SetActive(false);
        });
    }
    // Takes over the handle so that the next Spawn can kill the growth too. The old sequence is at
    // its last step here, so nothing is left to run in it.
    m_SpawnSequence = grow;
}

void FruitTapItem::OnTap(int tapsLeft) {
    PlayFx("Button - Click");
    if (tapsLeft > 0) {
        // Leaves go from the last shown to the first: with 3 taps, the first leaves 2 and clicks
        // leaf 1, the second leaves 1 and clicks leaf 0, and the third takes the fruit. A tap
        // without a leaf just counts.
        if (tapsLeft - 1 < static_cast<int>(m_Leaves.size()) && m_Leaves[tapsLeft - 1])
            m_Leaves[tapsLeft - 1]->Click();
        return;
    }
    // The inactive object is what Spawn looks for when it seeks a free fruit and a free place.
    GetSceneObject().SetActive(false);
}

// ---- the clock ----

namespace Fruits {

void TimerBonus::Fields(engine::FieldVisitor& v) {
    v("m_FruitTapItem", m_FruitTapItem);
    v("m_StartPoint", m_StartPoint);
    v("m_TargetPoint", m_TargetPoint);
}

// Frees the clock and stops its hops, so a disabled clock is not moved on by a leftover sequence.
void TimerBonus::OnDisable() {
    if (m_Sequence.IsActive()) m_Sequence.Kill();
    m_Active = false;
}

void TimerBonus::Activate() {
    auto& t = GetTransform();
    GetSceneObject().SetActive(true);
    if (m_StartPoint) t.SetPosition(m_StartPoint->Position());
    t.SetLocalScale({1, 1, 1});
    if (m_FruitTapItem) {
        m_FruitTapItem->SetClick(true);
        // A clock takes one tap whatever the level, and clearing the counter removes taps from its
        // last appearance.
        m_FruitTapItem->SetNumberOfTaps(1);
        m_FruitTapItem->ClearTapCounter();
    }
    m_Active = true;
    if (m_Sequence.IsActive()) m_Sequence.Kill();
    m_Sequence = tw::NewSequence();
    // Read after the clock has been put on its start point. A missing point falls back to the
    // current position, so the hop happens on the spot.
    const engine::Vector3 start = m_StartPoint ? m_StartPoint->Position() : t.Position();
    const engine::Vector3 target = m_TargetPoint ? m_TargetPoint->Position() : t.Position();
    // Builds a new tween on each call, because the sequence needs one squash after landing and
    // another before the hop back.
    auto squash = [&t] {
        return tw::Scale(t, engine::Vector3{1.2f, 0.8f, 1}, 0.2f).SetEase(tw::Ease::OutBack);
    };
    m_Sequence.Append(TweenExtensions::DOJump(t, target, 2, 1, 1));
    m_Sequence.Append(squash());
    m_Sequence.Append(tw::Scale(t, 1.0f, 0.1f));
    m_Sequence.AppendInterval(2);
    m_Sequence.Append(squash());
    m_Sequence.Append(TweenExtensions::DOJump(t, start, 2, 1, 1));
    // Joined to the hop, so the clock regains its shape in the air and the return is not delayed.
    m_Sequence.Join(tw::Scale(t, 1.0f, 0.1f));
    engine::Ref<FruitTapItem> item = m_FruitTapItem;
    // Back at the start, the clock takes no more taps.
    m_Sequence.AppendCallback([item] {
        if (item) item->SetClick(false);
    });
}

}  // namespace Fruits

// ---- the spawner ----

void FruitsController::FruitsSpawnContainer::Fields(engine::FieldVisitor& v) {
    v("FruitCategory", FruitCategory);
    v("SpawnPoints", SpawnPoints);
}

void FruitsController::Fields(engine::FieldVisitor& v) {
    v("m_FruitsSpawnContainer", m_FruitsSpawnContainer);
    v("m_FruitTapTemplates", m_FruitTapTemplates);
    v("m_NumberOfTemplateCopies", m_NumberOfTemplateCopies);
    v("m_Timers", m_Timers);
}

// Makes m_NumberOfTemplateCopies of each template, so 3 templates and 5 copies give 15 fruits.
// Nothing is cleared first: a second call would add another full set.
void FruitsController::CreatePool() {
    for (const auto& fruit : m_FruitTapTemplates) {
        if (!fruit) continue;
        for (int i = 0; i < m_NumberOfTemplateCopies; ++i) {
            engine::Ref<FruitTapItem> copy = engine::Instantiate(*fruit, &GetTransform());
            if (!copy) continue;
            copy->GetSceneObject().SetActive(false);
            m_Pool.push_back(copy);
        }
    }
}

void FruitsController::Spawn(TapFruits::Category category, int level) {
    if (category == TapFruits::Category::Timer) {
        // Clocks come from their own list, not from the pool or the spawn points, and the level
        // plays no part. With all of them busy, the spawn is dropped.
        std::vector<engine::Ref<Fruits::TimerBonus>> free;
        for (const auto& clock : m_Timers)
            if (clock && !clock->Active()) free.push_back(clock);
        if (!free.empty()) Zell::Utils::GetRandomElement(free)->Activate();
        return;
    }
    auto container = std::find_if(m_FruitsSpawnContainer.begin(), m_FruitsSpawnContainer.end(),
                                  [category](const FruitsSpawnContainer& c) { return c.FruitCategory == category; });
    if (container == m_FruitsSpawnContainer.end()) return;
    std::vector<engine::Ref<engine::Transform>> free;
    for (const auto& point : container->SpawnPoints) {
        if (!point) continue;
        auto taken = m_SpawnPointDictionary.find(point.Get());
        // A place is free if it was never used, if its last fruit no longer exists, or if that
        // fruit is inactive. Entries are not erased when a fruit is picked; the next spawn there
        // overwrites them.
        if (taken == m_SpawnPointDictionary.end() || !taken->second || !taken->second->GetSceneObject().ActiveSelf())
            free.push_back(point);
    }
    auto fruit = std::find_if(m_Pool.begin(), m_Pool.end(), [category](const engine::Ref<FruitTapItem>& f) {
        return f && f->Category() == category && !f->GetSceneObject().ActiveSelf();
    });
    // Both a place and a fruit are needed, and this check has to come before either is used.
    // Otherwise the spawn is lost.
    if (free.empty() || fruit == m_Pool.end()) return;
    const auto& point = Zell::Utils::GetRandomElement(free);
    m_SpawnPointDictionary[point.Get()] = *fruit;
    auto& f = **fruit;
    f.GetTransform().SetPosition(point->Position());
    f.SetClick(true);
    // Level 0 needs one tap and level 2 needs three. This comes before Spawn, which may put the
    // count aside for the flower stage.
    f.SetNumberOfTaps(level + 1);
    f.Spawn();
    // Switched on last, when Spawn has already hidden the old fruit body and set up the flower.
    f.GetSceneObject().SetActive(true);
}

}  // namespace Dreams::Tap
