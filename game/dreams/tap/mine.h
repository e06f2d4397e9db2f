#pragma once
// The mine dream: a family member walks from one cave chunk to the next
// (21.6 units apart) while the backdrop scrolls. Each chunk shows a pattern
// of stones for the level; every tap on a stone shows its next crack and puffs
// dust, the completing tap breaks it for a point and may drop a sticker. A
// chunk cleared is a level done: the walk goes on to the next, harder chunk.
// A timer stone sends out the one clock; tapping the clock releases the
// bonus. At the end collected stickers fly into the book, unlocking their
// content-book items, before the result panel shows.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "game/dreams/tap/tap_game.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"
#include "game/widgets/pattern_generator.h"

namespace engine {
class ParticleSystem;
class Sprite;
class SpriteRenderer;
class Transform;
}  // namespace engine
class CameraRepeatBackground;
class Character;
class FairyBook;
class FairySticker;
class FlexibleImageContainer;

namespace Dreams::Tap {

class Stone;

class CavePattern : public engine::Behaviour {
public:
    struct StonePattern {
        engine::Ref<engine::SceneObject> StonePatternGO;
        std::vector<engine::Ref<Stone>> Stones;
        void Fields(engine::FieldVisitor& v);
    };
    struct Level {
        std::vector<StonePattern> m_StonePatterns;
        int m_SelectedIndex = 0;
        void SetActiveStonePattern();
        void Fields(engine::FieldVisitor& v);
    };

    engine::Vector3 TimerPosition() const;
    // Past the last level the last one serves; a chunk without levels shows no stones.
    void ActivateStonePattern(int level);
    int GetStonesCount(int level) const;

    void Fields(engine::FieldVisitor& v) override;

    std::vector<Level> m_Levels;
    engine::Ref<engine::Transform> m_TimerPosition;

private:
    const Level* LevelAt(int level) const;
};

class CavePatternGenerator : public PatternGenerator<CavePattern> {
public:
    void Fields(engine::FieldVisitor& v) override;
};

class Stone : public TapItem {
public:
    void SetDefaultSprite();
    void OnTap(int tapsLeft) override;

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SpriteRenderer> m_SpriteRenderer;
    std::vector<engine::Ref<engine::Sprite>> m_SpriteDestruction;
    engine::Ref<CavePattern> m_CavePattern;
    engine::Ref<FairySticker> m_Sticker;
    float m_ChanceDropSticker = 0;
};

namespace Mine {

class Clock : public ActionItemBase {
public:
    void Spawn(engine::Vector3 position, engine::Vector3 jumpPosition);
    void Action() override;

private:
    engine::tween::Sequence m_Spawn;
};

}  // namespace Mine

class TapMine : public TapGame {
public:
    void Mission() override;
    void InitLevel() override;
    void OnLevelComplete() override;
    void ItemClickHandler(TapItem& item) override;
    void MissionComplete() override;

    void OnStoneClick(const EventsContainer::OnItemClick<Stone>& record);
    void StickerDropped(const EventsContainer::OnStickerDropped& record);
    void ActionItemClick(const EventsContainer::OnItemClick<ActionItemBase>& record);

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<CameraRepeatBackground> m_ParalaxCamera;
    engine::Ref<Character> m_Character;
    engine::Ref<CavePatternGenerator> m_CavePatternGenerator;
    std::vector<engine::Ref<engine::ParticleSystem>> m_Particles;
    std::vector<engine::Color> m_Colors;
    engine::Ref<Mine::Clock> m_Clock;
    engine::Ref<CavePattern> m_CavePattern;
    engine::Ref<CavePattern> m_FutureCavePattern;
    std::function<bool(CavePattern&)> m_SpawnCondition;
    int m_PatternStepCounter = 0;
    float m_CharacterStartX = 0;
    float m_PatternWidth = 21.6f;
    std::shared_ptr<Zell::Audio::PlayingSound> m_Speaker;
    engine::Ref<FairyBook> m_ContentBook;
    engine::Ref<FlexibleImageContainer> m_StickersContainer;

protected:
    void OnEnable() override;
    // m_Speaker holds the intro as the step's voice does.
    void OnDestroy() override;
    void OnDisable() override;

private:
    engine::Ref<CavePattern> PlaceChunk(int step);
};

}  // namespace Dreams::Tap
