/*
 * Keeps a list of the enabled layout groups and, in the render phase, places their children. The
 * pass updates the canvas spaces, then runs the groups from the shallowest object down, because a
 * parent group sets the size that a nested group reads from its own rect. A group asks
 * Layout::PreferredSize what a child wants, which goes into nested groups, and writes the result
 * through Layout::SetChildAlongAxis. ForceRebuild does the same at once for one subtree, walking
 * the objects instead of the list.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/sprite.h"
#include "engine/runtime/frame_order.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine::ui {
namespace {

// Raw pointers without ownership: OnEnable adds a group and OnDisable takes it out, so a group
// must be disabled before it is freed. The function-local static is built on first use, whatever
// the order of static initialisation.
std::vector<LayoutGroup*>& Groups() {
    static std::vector<LayoutGroup*> list;
    return list;
}

ENGINE_STATIC_RESET([] { Groups().clear(); });

// Counts the object itself: a root gives 1, its child 2, and null 0.
int Depth(const SceneObject* o) {
    int d = 0;
    for (; o; o = o->Parent()) ++d;
    return d;
}

// The first enabled group in component order wins.
LayoutGroup* GroupOn(const SceneObject& o) {
    for (auto& c : o.Components())
        if (auto* g = dynamic_cast<LayoutGroup*>(c.get()); g && g->IsHookEnabled()) return g;
    return nullptr;
}

// The object's own group runs before the recursion, since it may resize the children whose groups
// come next. An inactive object ends the walk for its whole subtree.
void RebuildSubtree(SceneObject& o) {
    if (!o.ActiveInHierarchy()) return;
    if (LayoutGroup* g = GroupOn(o)) Guarded([g] { g->SetLayout(); });
    for (auto& child : o.Children()) RebuildSubtree(*child);
}

void RenderLayoutPass() {
    CanvasSpace::UpdateAll();
    Layout::RebuildAll();
}

// The variable exists only so that its initialiser registers the pass during static
// initialisation.
[[maybe_unused]] const int g_LayoutHook =
    FrameHooks::Register(FramePhase::Render, &RenderLayoutPass, frame_order::kRenderLayout);

}  // namespace

void RectOffset::Fields(FieldVisitor& v) {
    v("m_Left", m_Left);
    v("m_Right", m_Right);
    v("m_Top", m_Top);
    v("m_Bottom", m_Bottom);
}

void LayoutGroup::Fields(FieldVisitor& v) {
    v("m_Padding", m_Padding);
    v("m_ChildAlignment", m_ChildAlignment);
}

void LayoutGroup::OnEnable() {
    Groups().push_back(this);
}

void LayoutGroup::OnDisable() {
    auto& g = Groups();
    g.erase(std::remove(g.begin(), g.end(), this), g.end());
}

// Tests the child's own flag, not the hierarchy's, so the result is the same while a parent is
// inactive. Children without a RectTransform take no slot. The pointers are not owned and are
// meant for immediate use.
std::vector<RectTransform*> LayoutGroup::ActiveChildren() const {
    std::vector<RectTransform*> out;
    for (auto& child : GetSceneObject().Children())
        if (child->ActiveSelf() && !child->IsDestroyed())
            if (auto* rt = child->GetRectTransform()) out.push_back(rt);
    return out;
}

// ---- horizontal and vertical ----

void HorizontalOrVerticalLayout::SetLayout() {
    RectTransform* self = GetSceneObject().GetRectTransform();
    if (!self) return;
    Vector2 size = self->GetRect().Size();
    auto children = ActiveChildren();
    if (children.empty()) return;
    for (int axis = 0; axis < 2; ++axis) {
        float padStart =
            axis == 0 ? static_cast<float>(m_Padding.m_Left) : static_cast<float>(m_Padding.m_Top);
        float inner =
            size[axis] - static_cast<float>(axis == 0 ? m_Padding.Horizontal() : m_Padding.Vertical());
        bool control = axis == 0 ? m_ChildControlWidth : m_ChildControlHeight;
        bool expand = axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;
        float align = axis == 0 ? AnchorX(m_ChildAlignment) : AnchorYFromTop(m_ChildAlignment);
        // Across the main axis the children don't share space, so each is sized and aligned alone.
        // With start padding 10, inner 100, a child of 40 and align 0.5, it starts at 10 + 60 *
        // 0.5 = 40. Force-expand has an effect here only when the group also controls the size.
        if (axis != m_MainAxis) {
            for (RectTransform* c : children) {
                float s = control ? (expand ? inner : std::min(Layout::PreferredSize(*c, axis), inner))
                                  : c->GetRect().Size()[axis];
                Layout::SetChildAlongAxis(*c, axis, padStart + (inner - s) * align, s);
            }
            continue;
        }
        std::vector<float> sizes;
        // The early return on an empty list keeps the unsigned size() - 1 from wrapping.
        float total = m_Spacing * static_cast<float>(children.size() - 1);
        for (RectTransform* c : children) {
            sizes.push_back(control ? Layout::PreferredSize(*c, axis) : c->GetRect().Size()[axis]);
            total += sizes.back();
        }
        // Spare room is split evenly. With inner 300, children of 50 and 70 and spacing 10, total
        // is 130 and extra 85, giving slots of 135 and 155 that fill 300 with the gap. Children
        // that need more than inner get no extra and run past the end.
        float extra = expand ? std::max(0.0f, inner - total) / static_cast<float>(children.size()) : 0;
        float used = total + extra * static_cast<float>(children.size());
        // Alignment moves the row only when room is left over; on overflow the row begins at the
        // start padding.
        float pos = padStart + std::max(0.0f, inner - used) * align;
        for (size_t i = 0; i < children.size(); ++i) {
            float s = sizes[i];
            float slot = s + extra;
            // A controlled child fills its slot. Otherwise it keeps its size and is aligned
            // inside: 50 in a slot of 80 with align 0.5 is shifted by 15.
            if (control) s = slot;
            Layout::SetChildAlongAxis(*children[i], axis, pos + (slot - s) * align, s);
            pos += slot + m_Spacing;
        }
    }
}

// Adds the children up along the main axis and takes the largest across it. Children of 40 and 60
// with spacing 10 and padding 5 + 5 give 120 along, or 70 across. Without children only the
// padding remains.
float HorizontalOrVerticalLayout::PreferredSize(int axis) const {
    auto children = ActiveChildren();
    float pad = static_cast<float>(axis == 0 ? m_Padding.Horizontal() : m_Padding.Vertical());
    bool control = axis == 0 ? m_ChildControlWidth : m_ChildControlHeight;
    float result = 0;
    for (RectTransform* c : children) {
        float s = control ? Layout::PreferredSize(*c, axis) : c->GetRect().Size()[axis];
        result = axis == m_MainAxis ? result + s : std::max(result, s);
    }
    if (axis == m_MainAxis && !children.empty())
        result += m_Spacing * static_cast<float>(children.size() - 1);
    return result + pad;
}

// The main axis is not visited, because the subclass constructor fixes it.
void HorizontalOrVerticalLayout::Fields(FieldVisitor& v) {
    LayoutGroup::Fields(v);
    v("m_Spacing", m_Spacing);
    v("m_ChildControlWidth", m_ChildControlWidth);
    v("m_ChildControlHeight", m_ChildControlHeight);
    v("m_ChildForceExpandWidth", m_ChildForceExpandWidth);
    v("m_ChildForceExpandHeight", m_ChildForceExpandHeight);
}

// ---- grid ----

int GridLayout::Columns(int count) const {
    // At least 1 in every case, because the callers divide by the result.
    if (count <= 0) return 1;
    switch (m_Constraint) {
        case GridConstraint::FixedColumnCount:
            return std::max(1, m_ConstraintCount);
        case GridConstraint::FixedRowCount: {
            int rows = std::max(1, m_ConstraintCount);
            // Rounds up: 7 children in 3 rows give (7 + 2) / 3 = 3 columns.
            return std::max(1, (count + rows - 1) / rows);
        }
        case GridConstraint::Flexible:
        default: {
            RectTransform* self = GetSceneObject().GetRectTransform();
            float width = self ? self->GetRect().width - static_cast<float>(m_Padding.Horizontal()) : 0;
            float step = m_CellSize.x + m_Spacing.x;
            // The last column needs no gap after it, so one gap is added to the width: 320 with
            // cells of 100 and gaps of 10 gives 330 / 110 = 3. The 0.001 keeps a rounding error
            // from losing a column that just fits. A step of zero or less puts all children in one
            // row.
            int cols = step > 0 ? static_cast<int>(std::floor((width + m_Spacing.x + 0.001f) / step)) : count;
            return std::clamp(cols, 1, count);
        }
    }
}

void GridLayout::SetLayout() {
    RectTransform* self = GetSceneObject().GetRectTransform();
    if (!self) return;
    auto children = ActiveChildren();
    if (children.empty()) return;
    int n = static_cast<int>(children.size());
    int cols = Columns(n);
    int rows = (n + cols - 1) / cols;
    Vector2 size = self->GetRect().Size();
    float needW = static_cast<float>(cols) * m_CellSize.x + static_cast<float>(cols - 1) * m_Spacing.x;
    float needH = static_cast<float>(rows) * m_CellSize.y + static_cast<float>(rows - 1) * m_Spacing.y;
    // The whole block is aligned, and the spare room may be negative: a block 40 too wide with
    // align 0.5 starts 20 before the padding edge.
    float x0 = static_cast<float>(m_Padding.m_Left) +
               (size.x - static_cast<float>(m_Padding.Horizontal()) - needW) * AnchorX(m_ChildAlignment);
    float y0 = static_cast<float>(m_Padding.m_Top) +
               (size.y - static_cast<float>(m_Padding.Vertical()) - needH) * AnchorYFromTop(m_ChildAlignment);
    // Fills row by row: with 3 columns, child 4 lands in column 1 of row 1.
    for (int i = 0; i < n; ++i) {
        int col = i % cols, row = i / cols;
        Layout::SetChildAlongAxis(*children[static_cast<size_t>(i)], 0,
                                  x0 + static_cast<float>(col) * (m_CellSize.x + m_Spacing.x), m_CellSize.x);
        Layout::SetChildAlongAxis(*children[static_cast<size_t>(i)], 1,
                                  y0 + static_cast<float>(row) * (m_CellSize.y + m_Spacing.y), m_CellSize.y);
    }
}

// Under the Flexible constraint the column count comes from the group's current width, so the
// preferred height is right only once that width is set. Without children the width is still one
// cell, while the height is just the padding.
float GridLayout::PreferredSize(int axis) const {
    int n = static_cast<int>(ActiveChildren().size());
    int cols = Columns(n);
    int rows = n > 0 ? (n + cols - 1) / cols : 0;
    int count = axis == 0 ? cols : rows;
    if (count == 0) return static_cast<float>(axis == 0 ? m_Padding.Horizontal() : m_Padding.Vertical());
    float cell = axis == 0 ? m_CellSize.x : m_CellSize.y;
    float gap = axis == 0 ? m_Spacing.x : m_Spacing.y;
    return static_cast<float>(count) * cell + static_cast<float>(count - 1) * gap +
           static_cast<float>(axis == 0 ? m_Padding.Horizontal() : m_Padding.Vertical());
}

void GridLayout::Fields(FieldVisitor& v) {
    LayoutGroup::Fields(v);
    v("m_CellSize", m_CellSize);
    v("m_Spacing", m_Spacing);
    v("m_Constraint", m_Constraint);
    v("m_ConstraintCount", m_ConstraintCount);
}

// ---- layout ----

void Layout::ForceRebuild(RectTransform& rect) {
    if (SceneObject* o = rect.SceneObjectOrNull()) RebuildSubtree(*o);
}

void Layout::RebuildAll() {
    // Works on a copy, since a layout may enable or disable groups and so change the list. The
    // stable sort keeps groups of equal depth in the order they were enabled.
    std::vector<LayoutGroup*> list = Groups();
    std::stable_sort(list.begin(), list.end(), [](LayoutGroup* a, LayoutGroup* b) {
        return Depth(a->SceneObjectOrNull()) < Depth(b->SceneObjectOrNull());
    });
    for (LayoutGroup* g : list)
        if (g->IsHookEnabled() && !g->IsDestroyed()) Guarded([g] { g->SetLayout(); });
}

// The first match decides: a group, then an enabled text, then an enabled image with a sprite.
float Layout::PreferredSize(const RectTransform& rect, int axis) {
    SceneObject* o = rect.SceneObjectOrNull();
    if (!o) return 0;
    if (LayoutGroup* g = GroupOn(*o)) return g->PreferredSize(axis);
    if (auto text = o->GetComponent<Text>(); text && text->Enabled())
        return axis == 0 ? text->PreferredWidth() : text->PreferredHeight();
    if (auto image = o->GetComponent<Image>(); image && image->Enabled()) {
        if (auto sprite = image->ActiveSprite()) {
            // Scales the sprite to 100 units per sprite unit: 200 pixels at 50 pixels per unit ask
            // for 400. A density of zero or less counts as 100.
            float ppu = sprite->PixelsPerUnit() > 0 ? sprite->PixelsPerUnit() : 100;
            return sprite->GetRect().Size()[axis] * 100.0f / ppu;
        }
    }
    return 0;
}

void Layout::SetChildAlongAxis(RectTransform& child, int axis, float position, float size) {
    Vector2 mn = child.AnchorMin(), mx = child.AnchorMax(), sd = child.SizeDelta(),
            ap = child.AnchoredPosition();
    float pivot = child.Pivot()[axis];
    if (axis == 0) {
        // Equal anchors make the size delta the actual size. The anchored position is that of the
        // pivot, so position 10, size 40 and pivot 0.5 give 30.
        mn.x = mx.x = 0;
        sd.x = size;
        ap.x = position + size * pivot;
    } else {
        // Anchors to the top edge. Rect y points up while `position` counts down, hence the minus;
        // the pivot counts from the bottom, hence 1 - pivot. Position 10, size 40 and pivot 0.5
        // give -30.
        mn.y = mx.y = 1;
        sd.y = size;
        ap.y = -position - size * (1 - pivot);
    }
    // Calls a setter only on a real change, so a settled layout writes nothing. Values on the
    // other axis were copied from the child and stay as they were.
    if (!(child.AnchorMin() == mn)) child.SetAnchorMin(mn);
    if (!(child.AnchorMax() == mx)) child.SetAnchorMax(mx);
    if (!(child.SizeDelta() == sd)) child.SetSizeDelta(sd);
    if (!(child.AnchoredPosition() == ap)) child.SetAnchoredPosition(ap);
}

ENGINE_COMPONENT(HorizontalLayout, "engine::ui::HorizontalLayout");
ENGINE_COMPONENT(VerticalLayout, "engine::ui::VerticalLayout");
ENGINE_COMPONENT(GridLayout, "engine::ui::GridLayout");

}  // namespace engine::ui
