#pragma once
// GrandMa's necklace: the beads of the bead dream (buffer
// "GrandMaCollectedBeads", seven random ones of types 0-3 without it) lie in
// a scroll panel and each tap threads one onto the selected rope place. n
// beads use the places 7 - (n - 1) + 2k, k < n (5: 3..11, 7: 1..13); past
// seven only the first seven beads are offered.
#include <map>
#include <vector>

#include "engine/core/component.h"
#include "engine/tween/tween.h"
#include "game/frame/mission_base.h"

namespace engine {
class RectTransform;
namespace anim {
class Animator;
}
namespace ui {
class Button;
}
}  // namespace engine

namespace Dreams::GrandMa {

class BeadUI;

class BeadScrollItem : public engine::Behaviour {
public:
    void SetInteractable(bool State);

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<Dreams::GrandMa::BeadUI> BeadUI;
    engine::Ref<engine::ui::Button> m_Button;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Clicked();
};

class CollectNecklace : public MissionBase {
public:
    static constexpr int kMostBeads = 7;
    // The rope places n beads use.
    static std::vector<int> PlacesFor(int beads);

    void Mission() override;
    void OnScrollItemClick(BeadScrollItem* beadScrollItem);
    void RopeIndicatorClick(Dreams::GrandMa::BeadUI* beadUI);

    const std::vector<engine::Ref<Dreams::GrandMa::BeadUI>>& BeadsUIInGame() const { return m_BeadsUIInGame; }
    const std::vector<engine::Ref<BeadScrollItem>>& ScrollItems() const { return m_BeadsScrollItems; }
    int Index() const { return m_Index; }
    bool Completing() const { return m_Completing; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::anim::Animator> m_Animator;
    std::vector<engine::Ref<Dreams::GrandMa::BeadUI>> m_BeadsUIList;
    engine::Ref<engine::RectTransform> m_BeadsContainer;
    engine::Ref<BeadScrollItem> m_BeadScrollItemTemplate;

protected:
    void OnDestroy() override;

private:
    void Complete();
    engine::Routine StraightenBeads();
    void SlidePanel(float x);

    std::vector<engine::Ref<Dreams::GrandMa::BeadUI>> m_BeadsUIInGame;
    std::vector<engine::Ref<BeadScrollItem>> m_BeadsScrollItems;
    int m_Index = 0;
    bool m_Completing = false;
};

}  // namespace Dreams::GrandMa
