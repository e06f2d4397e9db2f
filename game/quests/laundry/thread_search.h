#pragma once
// The second step of Mom's laundry: the thread hides at one of the places in
// the lockers and props fill the others; once it is tapped it flies to Mom,
// the doors close, she sits down and sews the patch on.
#include <vector>

#include "game/frame/events_container.h"
#include "game/frame/items.h"
#include "game/quests/laundry/laundry_step.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine
class Tab;
class ShirtHandler;
class SewMinigame;

class PickableItem : public ActionItemBase {
public:
    void Action() override;
    engine::tween::Tween MoveToPosition(engine::Vector3 position, float duration);
    void SetParent(engine::Transform* parent);
};

class PropsGenerator : public engine::Behaviour {
public:
    // The place gets no prop.
    void SpawnProps(engine::Transform* pointToRemove);
    // Each place takes a random prop of its own; past the last prop the
    // places left stay empty, with one logged error.
    void SpawnProps();
    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<engine::SceneObject>> m_propsTemplates;
    std::vector<engine::Ref<engine::Transform>> m_propsSpawnPoints;
};

class TabController : public engine::Behaviour {
public:
    static engine::Ref<TabController> instance;

    void DisableAllTabs();
    void EnableAllTabs();
    // Closes the open ones.
    void CloseAllTabs();
    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<Tab>> m_tabs;

protected:
    void Awake() override;
};

class MotherMissionSearchItems : public LaundryStep {
public:
    void Mission() override;
    void GenerateItemsPosition();
    // Wired to the chair's tap.
    void MomSeat();
    void MomStandUp();
    bool MomIsSeat() const { return m_momIsSeat; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<PropsGenerator> m_propsGenerator;
    engine::Ref<ShirtHandler> m_shirt;
    engine::Ref<SewMinigame> m_sewMinigame;
    engine::Ref<engine::Transform> m_motherPosition;
    engine::Ref<engine::Transform> m_lockers;
    engine::Ref<PickableItem> m_threads;
    engine::Ref<engine::Transform> m_threadsPosition;
    engine::Ref<engine::Transform> m_chair;
    engine::Ref<engine::Transform> m_prepareToSitPos;

protected:
    void Start() override;
    void OnDisable() override;

private:
    void Searching();
    void Pick(const EventsContainer::OnPickItem& record);
    void ChairClick(bool allowed);

    bool m_momIsSeat = false;
    bool m_searchItems = false;
};
