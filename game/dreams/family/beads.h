#pragma once
// GrandMa's bead dream: she walks the beach without end, chunks with beads
// scroll in, and every tapped bead flies into the next free slot. A bead type
// is the index into the bead images every BeadUI lists (the same list in the
// necklace dream), found by the tapped bead's sprite. A full task stores the
// next task size under "BeadsCollectNumberTask" (5, 7, 7, ...: +2, kept in
// 5..7) and leaves the slot types in the buffer "GrandMaCollectedBeads".
#include <deque>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/scene_event.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "framework/audio/playing_sound.h"
#include "game/dreams/runner/pattern_level.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"
#include "game/frame/mission_base.h"

namespace engine {
class RectTransform;
class SceneObject;
class SpriteRenderer;
class Sprite;
class Transform;
namespace ui {
class Image;
}
}  // namespace engine

namespace Dreams::GrandMa {

class BeadUI : public engine::Behaviour {
public:
    engine::Ref<engine::ui::Image> SetBead(int Index);
    // The first bead image showing that sprite; none when no image does.
    engine::Ref<engine::ui::Image> SetBead(const engine::Ref<engine::Sprite>& sprite);
    void EnableBead(const engine::Ref<engine::ui::Image>& image);
    void Select();
    void DeSelect();

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    bool Active = false;
    engine::Ref<engine::RectTransform> RectTransform;
    int IndexImage = 0;
    std::vector<engine::Ref<engine::ui::Image>> m_BeadsTypes;
    engine::Ref<engine::Transform> Indicator;
    engine::Vector3 m_IndicatorInitScale{1, 1, 1};

private:
    engine::tween::Tween m_IndicatorTween;
};

class Bead : public ActionItemBase {
public:
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SpriteRenderer> SpriteRenderer;

protected:
    void OnEnable() override;
};

// A beach chunk: recycling shows its beads again at their rest scale.
class BeadPatternLevel : public PatternLevel {
public:
    void ResetPatter() override;
    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<Bead>> m_Beads;
};

class CollectBeads : public MissionBase {
public:
    static constexpr const char* kTaskKey = "BeadsCollectNumberTask";
    static constexpr const char* kBufferKey = "GrandMaCollectedBeads";
    static constexpr float kFoamStep = 21.6f;

    struct BeadsContainer {
        engine::Ref<engine::Transform> ParentPosition;
        engine::Ref<engine::SceneObject> TempImage;
        void Fields(engine::FieldVisitor& v);
    };
    struct WaterFoam {
        std::vector<engine::Ref<engine::Transform>> Transforms;
        void Fields(engine::FieldVisitor& v);
    };

    void Mission() override;
    void OnBeadClicked(const EventsContainer::OnItemClick<ActionItemBase>& e);
    void Complete();

    int TaskSize() const { return m_TaskSize; }
    int BeadsCounter() const { return m_BeadsCounter; }
    bool InGame() const { return m_InGame; }
    // Slots whose ParentPosition is shown.
    int ActiveSlots() const;
    const std::deque<engine::Ref<PatternLevel>>& LastPattern() const { return m_LastPattern; }
    const std::vector<engine::Ref<PatternLevel>>& PatternsPool() const { return m_PatternsPool; }

    void Fields(engine::FieldVisitor& v) override;
    void Update() override;

    std::vector<BeadsContainer> m_BeadsContainers;
    std::vector<engine::Ref<BeadUI>> m_BeadsUIList;
    engine::Ref<engine::RectTransform> m_Panel;
    std::vector<engine::Ref<PatternLevel>> m_Patterns;
    int m_CountPatternInPool = 2;
    engine::Ref<PatternLevel> m_CurrentPattern;
    engine::SceneEvent<> m_OnComplete;
    std::vector<WaterFoam> m_WaterFoam;
    int m_CollectNumberTask = 5;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void MoveFoam(engine::Vector3 camera);
    void ToSlot(Bead& bead, int slot);

    std::vector<engine::Ref<PatternLevel>> m_PatternsPool;
    std::deque<engine::Ref<PatternLevel>> m_LastPattern;
    int m_BeadsCounter = 0;
    int m_TaskSize = 0;
    bool m_InGame = true;
    Zell::Audio::PlayingSoundPtr m_BackgroundSound;
};

}  // namespace Dreams::GrandMa
