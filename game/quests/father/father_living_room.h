/*
 * Declares the reading step and the props around it. Readable items only report a click and
 * describe themselves by type and colour; the step decides what Dad does with them. The lamp and
 * the window need no step and keep their own look through stored values.
 */
#pragma once
// Dad reads in the living room: he sits in his armchair and reads the book
// or the newspaper the player hands him. The lamp and the window keep their
// look across the living-room scenes.
#include <vector>

#include "engine/math/color.h"
#include "engine/reflect/enum_info.h"
#include "game/frame/items.h"
#include "game/quests/father/father_step.h"

namespace engine {
class Sprite;
class SpriteRenderer;
}  // namespace engine
class SVGColor;

class ReadItem : public ActionItemBase {
public:
    // Chooses Dad's animation: NewsPaper starts reading the newspaper, anything else the book.
    ENGINE_NESTED_ENUM(TypeReadItem, (Book, 0), (NewsPaper, 1))

    void Action() override;
    engine::Color ColorItem() const { return m_Color; }
    TypeReadItem Type() const { return m_Type; }

    void Fields(engine::FieldVisitor& v) override;

    // Tints the book in Dad's hand; not used for a newspaper.
    engine::Color m_Color = engine::Color::White();
    TypeReadItem m_Type = TypeReadItem::Book;
};

class FatherLamp : public ActionItemBase {
public:
    void Action() override { SwichSprite(); }
    // Callable without a tap as well; Action merely forwards here, so both ways store the choice.
    void SwichSprite();

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<engine::SpriteRenderer> m_Sprite;
    engine::Ref<engine::Sprite> m_FirsStprite;
    engine::Ref<engine::Sprite> m_SecondStprite;
    // Replaced in Awake by the stored value, so this default only matters before that.
    bool m_UseFirstSprite = true;

private:
    void Show();
};

class FatherWindow : public ActionItemBase {
public:
    void Action() override;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<engine::SpriteRenderer> m_SpriteRenderer;
    engine::Ref<engine::Sprite> m_OpenCurtains;
    engine::Ref<engine::Sprite> m_ClosedCurtains;
    bool m_IsOpen = true;

private:
    // Redraws from m_IsOpen without storing it, which is why Awake can call it too.
    void Show();
};

class FatherMissionStartLivingRoom : public FatherStep {
public:
    ENGINE_NESTED_ENUM(State, (None, 0), (Book, 1))

    void Mission() override;
    void PickBook(ReadItem& item);
    State CurrentState() const { return m_CurrentState; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_ArmchairPosition;
    // The items Dad accepts. The list is only searched, never shortened: the state is what
    // prevents a second pick.
    std::vector<engine::Ref<ReadItem>> m_Books;
    engine::Ref<SVGColor> m_BookInFatherHand;
    State m_CurrentState = State::None;
    // Seconds Dad waits in his armchair before he asks again.
    float m_TimeDelayForHelp = 5;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine HelpRoutine();
};
