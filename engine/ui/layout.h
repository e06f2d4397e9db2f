#pragma once
// Layout groups: children placed in sibling order (active children only) at
// the start of each render step, or at once with Layout::ForceRebuild.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/ui/text_anchor.h"

namespace engine {
class RectTransform;
}

namespace engine::ui {

struct RectOffset {
    int m_Left = 0;
    int m_Right = 0;
    int m_Top = 0;
    int m_Bottom = 0;

    int Left() const { return m_Left; }
    int Right() const { return m_Right; }
    int Top() const { return m_Top; }
    int Bottom() const { return m_Bottom; }
    int Horizontal() const { return m_Left + m_Right; }
    int Vertical() const { return m_Top + m_Bottom; }
    void Fields(FieldVisitor& v);
};

class LayoutGroup : public Behaviour {
public:
    const RectOffset& Padding() const { return m_Padding; }
    void SetPadding(const RectOffset& p) { m_Padding = p; }
    TextAnchor ChildAlignment() const { return m_ChildAlignment; }
    void SetChildAlignment(TextAnchor a) { m_ChildAlignment = a; }

    // Places the children now.
    virtual void SetLayout() = 0;
    // The size the group asks of its parent along an axis (0 x, 1 y).
    virtual float PreferredSize(int axis) const = 0;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    RectOffset m_Padding;
    TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;

protected:
    std::vector<RectTransform*> ActiveChildren() const;
};

class HorizontalOrVerticalLayout : public LayoutGroup {
public:
    float Spacing() const { return m_Spacing; }
    void SetSpacing(float s) { m_Spacing = s; }
    bool ControlChildWidth() const { return m_ChildControlWidth; }
    void SetControlChildWidth(bool on) { m_ChildControlWidth = on; }
    bool ControlChildHeight() const { return m_ChildControlHeight; }
    void SetControlChildHeight(bool on) { m_ChildControlHeight = on; }
    bool ForceExpandWidth() const { return m_ChildForceExpandWidth; }
    void SetForceExpandWidth(bool on) { m_ChildForceExpandWidth = on; }
    bool ForceExpandHeight() const { return m_ChildForceExpandHeight; }
    void SetForceExpandHeight(bool on) { m_ChildForceExpandHeight = on; }

    void SetLayout() override;
    float PreferredSize(int axis) const override;
    void Fields(FieldVisitor& v) override;

    float m_Spacing = 0;
    bool m_ChildControlWidth = true;
    bool m_ChildControlHeight = true;
    bool m_ChildForceExpandWidth = true;
    bool m_ChildForceExpandHeight = true;

protected:
    explicit HorizontalOrVerticalLayout(int mainAxis) : m_MainAxis(mainAxis) {}

private:
    int m_MainAxis;
};

class HorizontalLayout : public HorizontalOrVerticalLayout {
public:
    HorizontalLayout() : HorizontalOrVerticalLayout(0) {}
};

class VerticalLayout : public HorizontalOrVerticalLayout {
public:
    VerticalLayout() : HorizontalOrVerticalLayout(1) {}
};

enum class GridConstraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

class GridLayout : public LayoutGroup {
public:
    Vector2 CellSize() const { return m_CellSize; }
    void SetCellSize(Vector2 s) { m_CellSize = s; }
    Vector2 Spacing() const { return m_Spacing; }
    void SetSpacing(Vector2 s) { m_Spacing = s; }
    GridConstraint Constraint() const { return m_Constraint; }
    void SetConstraint(GridConstraint c) { m_Constraint = c; }
    int ConstraintCount() const { return m_ConstraintCount; }
    void SetConstraintCount(int n) { m_ConstraintCount = n; }

    void SetLayout() override;
    float PreferredSize(int axis) const override;
    void Fields(FieldVisitor& v) override;

    Vector2 m_CellSize{100, 100};
    Vector2 m_Spacing;
    GridConstraint m_Constraint = GridConstraint::Flexible;
    int m_ConstraintCount = 2;

private:
    int Columns(int count) const;
};

class Layout {
public:
    // Lays out the rect's group and every group below it, parents first.
    static void ForceRebuild(RectTransform& rect);
    // Every enabled group, parents first (the render step's layout pass).
    static void RebuildAll();
    // What a child asks for along an axis: a group's preferred size, a text's or an image's natural size,
    // else 0.
    static float PreferredSize(const RectTransform& rect, int axis);
    // Places a child at `position` (from the parent's top-left, y down) with `size` along an axis.
    static void SetChildAlongAxis(RectTransform& child, int axis, float position, float size);
};

}  // namespace engine::ui
