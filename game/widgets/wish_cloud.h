#pragma once
// The thought cloud over a character: one icon at a time out of groups of
// icons placed in the scene, popped up and hidden by its animator. One
// current index serves every group.
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {
class SceneObject;
class Sprite;
namespace anim {
class Animator;
}
}  // namespace engine

class WishCloud : public engine::Behaviour {
public:
    struct GroupsContainer {
        std::vector<engine::Ref<engine::SceneObject>> items;
        void Fields(engine::FieldVisitor& v);
    };

    static engine::Ref<WishCloud> instance;

    bool IsActive() const { return m_IsActive; }
    void Show();
    void Hide();
    // Out-of-range indexes throw ArgumentOutOfRangeException.
    void ShowElement(int groupIndex, int elementIndex);
    // Past the last icon the cloud hides; an index beyond the group is logged and ignored.
    void ShowNextElement(int groupIndex);
    void SetNewImageForElement(engine::Ref<engine::Sprite> image, int groupIndex, int elementIndex);
    void SetShowHideSpeed(float Speed);
    void SetSpeed(float speed);
    int CurrentIndex() const { return m_IndexCurrentShowElement; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    std::vector<GroupsContainer> groupsContainer;
    engine::Ref<engine::anim::Animator> m_Animator;
    std::string m_SoundShowCloud = "bubble idea 2";

private:
    engine::SceneObject* Icon(int group, int element) const;
    void Trigger(const char* name);

    int m_IndexCurrentShowElement = 0;
    int m_LastGroupIndex = 0;
    bool m_IsActive = false;
};
