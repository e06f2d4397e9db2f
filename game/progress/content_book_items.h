#pragma once
// What the content book collects from its containers when it opens: the
// collectables (drawn black while locked), photo items showing a stored
// picture, the character and category tabs, and the animator-state behaviour
// that tells the book which state its animator entered.
#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/core/component.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "game/frame/family.h"
#include "game/frame/fsm.h"
#include "game/progress/content_book.h"
#include "game/widgets/screenshots.h"

namespace ContentBook {

class ContentItem : public engine::Behaviour {
public:
    const std::string& SaveKey() const { return m_SaveKey; }
    ContentBook::ContentCategory Category() const { return m_Content; }

    void Fields(engine::FieldVisitor& v) override;
    // Scene data may leave the graphics unlisted: they are gathered once here.
    void Awake() override;
    void OnEnable() override;

    std::string m_SaveKey;
    std::vector<engine::Ref<engine::ui::Graphic>> m_Graphic;
    ContentBook::ContentCategory m_Content = ContentBook::ContentCategory::SandFigures;

private:
    void CollectGraphics();
};

// Shows the picture stored under the item's key + "Json" once it is unlocked.
class ContentScreenshot : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;

    engine::Ref<ContentItem> m_ContentItem;
    engine::Ref<engine::ui::Image> m_Image;
    ScreenshotImage m_ScreenshotImage;
};

// A tab: raised and scaled up while on. Its toggle's change event is wired
// to ToggleValueChanged in the scene.
class ContentToggle : public engine::Behaviour {
public:
    bool ToggleIsOn() const;
    void SetToggleIsOn(bool on);
    bool ToggleInteractable() const;
    void SetToggleInteractable(bool on);
    Enums::Characters Character() const { return m_Character; }

    engine::tween::Tween Select();
    engine::tween::Tween Deselect();

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    Enums::Characters m_Character = Enums::Characters::TibbyStar;
    engine::Ref<engine::ui::Canvas> m_Canvas;
    engine::Ref<engine::ui::Toggle> m_Toggle;
    int m_StartOrderInLayer = 0;

private:
    engine::tween::Tween Raise(int order, float scale);
    engine::tween::Tween m_Tween;
};

class ToggleCharacter : public ContentToggle {
public:
    void ToggleValueChanged(bool value);
};

class ToggleCategory : public ContentToggle {
public:
    using Position = PageLayout;

    Position PagePosition() const { return m_Position; }
    ContentBook::ContentCategory Category() const { return m_Content; }
    void ToggleValueChanged(bool value);

    void Fields(engine::FieldVisitor& v) override;

    ContentBook::ContentCategory m_Content = ContentBook::ContentCategory::SandFigures;
    Position m_Position = Position::Default;
};

}  // namespace ContentBook

// Sets the book's FSM to the entered state, as the family's behaviours do.
template <>
void StateMachineBehaviorBase<ContentBook::ContentBook::BookState>::OnStateEnter(
    engine::anim::Animator& animator, const engine::anim::StateInfo&, int);

class ContentBookStateMachineBehavior : public StateMachineBehaviorBase<ContentBook::ContentBook::BookState> {
};
