/*
 * Keeps views in a linked list sorted from highest to lowest order and tells them to show or hide
 * as it changes. The list is owned from `state.top` down through `low`, while `high` points back
 * up weakly and, on the top node, to the lowest one. Adding and removing edit the list, then call
 * `Refresh` when the top has changed. View handlers run in the middle of this and may add or
 * remove views themselves, so `Refresh` compares `state.generation` and starts again when it has
 * moved. The scene components at the end register themselves as views.
 */
#include "framework/ui/ordered_views.h"

#include <string>
#include <typeinfo>
#include <utility>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/base/type_name.h"
#include "engine/core/component_registry.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "framework/ads/ads_interop.h"
#include "framework/core/catched_exception.h"

namespace Zell {

namespace {

using NodePtr = OrderedViewsManager::NodePtr;

struct State {
    bool started = false;
    bool global_visible = true;
    NodePtr top;
    unsigned generation = 0;  // bumped by every insert and delete
};
State state;

// A view that keeps changing the list from its handler would otherwise walk for ever.
constexpr int kMaxRestarts = 1000;

void OnFullscreenAd(bool visible) {
    OrderedViewsManager::SetVisibility(!visible);
}

ENGINE_STATIC_RESET([] {
    // Unlinked one by one: a long chain of owning links would free recursively.
    while (state.top) state.top = std::exchange(state.top->low, nullptr);
    // Clearing `started` makes the next use subscribe to the advert event again.
    state = {};
});

void EnsureStarted() {
    if (state.started) return;
    state.started = true;
    state.global_visible = true;
    ADS::Core::AdsInterop::AddOnFullscreenAdVisibilityChanged(ADS::Core::AdsInterop::Handler(&OnFullscreenAd));
}

NodePtr Lowest() {
    return state.top ? state.top->high.lock() : nullptr;
}

// Unlinks the node; true when it was the top.
bool Delete(const NodePtr& n) {
    // A handler may already have removed the node; a second delete must neither touch the links
    // nor bump the generation.
    if (!n || !n->linked) return false;
    n->linked = false;
    ++state.generation;
    if (n == state.top) {
        // Read before `state.top` moves, since only the top node knows the lowest. With A over B,
        // deleting A leaves B as top with `high` pointing to itself.
        NodePtr lowest = Lowest();
        state.top = n->low;
        if (state.top) {
            state.top->high = lowest;
            if (lowest == state.top) state.top->high = state.top;
        }
        n->low.reset();
        return true;
    }
    NodePtr above = n->high.lock();
    above->low = n->low;
    if (n->low)
        n->low->high = above;
    else
        state.top->high = above;
    // A removed node leads nowhere, so walks save `low` before they delete.
    n->low.reset();
    return false;
}

// The token is taken here so that the node can later tell whether its view still exists without
// touching it.
NodePtr MakeNode(IOrderedView* view, int order) {
    auto n = std::make_shared<OrderedViewsManager::ViewNode>();
    n->order = order;
    n->view = view;
    n->weakVal = view->ViewToken();
    n->linked = true;
    ++state.generation;
    return n;
}

// Directly above `below`, or at the bottom when there is none.
NodePtr Insert(IOrderedView* view, int order, const NodePtr& below) {
    NodePtr n = MakeNode(view, order);
    if (!state.top) {
        state.top = n;
        n->high = n;
        return n;
    }
    // No node has an equal or lower order, so the new one becomes the lowest and the top's `high`
    // must follow it.
    if (!below) {
        NodePtr lowest = Lowest();
        lowest->low = n;
        n->high = lowest;
        state.top->high = n;
        return n;
    }
    n->low = below;
    if (below == state.top) {
        // Fetched before the new node becomes top, because its own `high` is still empty.
        NodePtr lowest = Lowest();
        state.top = n;
        n->high = lowest;
    } else {
        // Must be read before `below->high` is redirected to the new node.
        NodePtr above = below->high.lock();
        above->low = n;
        n->high = above;
    }
    below->high = n;
    return n;
}

bool IsLost(const NodePtr& n) {
    if (n->value()) return false;
    engine::Log::Warning("Ordered Views: The view with order " + std::to_string(n->order) +
                         " was removed from memory before `this.RemoveView()` was called.\n"
                         "Please check if you forgot to call `this.RemoveView()` in the view's life cycle.");
    return true;
}

// False means that the view is gone or its handler threw; callers then delete the node.
bool TryVisibilityChange(const NodePtr& n, bool visible, bool force) {
    IOrderedView* view = n->value();
    if (!view) return false;
    // A new node starts with `visible` false, so a first hide reaches the view only with `force`.
    if (!force && visible == n->visible) return true;
    // Stored before the call, so a refresh started from inside the handler does not notify the
    // view again.
    n->visible = visible;
    try {
        view->OnVisibilityChanged(visible);
    } catch (const std::exception& e) {
        Utils::LogException(e, "Ordered View");
        return false;
    }
    return true;
}

// Deletes every lost node; true when the top was among them.
bool DeleteLost() {
    bool lostTop = false;
    for (NodePtr n = state.top; n;) {
        NodePtr below = n->low;
        if (IsLost(n) && Delete(n)) lostTop = true;
        n = below;
    }
    return lostTop;
}

// Compares addresses only. `AddView` runs `DeleteLost` first, so a dead view whose address has
// been reused cannot match.
NodePtr FindNode(IOrderedView* view) {
    for (NodePtr n = state.top; n; n = n->low)
        if (n->view == view) return n;
    return nullptr;
}

}  // namespace

IOrderedView* OrderedViewsManager::ViewNode::value() const {
    // The token is checked before the cast below, which would otherwise read a freed view.
    if (weakVal.expired() || !view) return nullptr;
    // A destroyed component may still be in memory; it counts as gone.
    if (auto obj = dynamic_cast<const engine::Object*>(view); obj && obj->IsDestructed()) return nullptr;
    return view;
}

std::shared_ptr<OrderedViewsManager::ViewNode> OrderedViewsManager::ViewNode::up() const {
    // The top's `high` wraps round to the lowest node, which is not above it.
    if (state.top.get() == this) return nullptr;
    return high.lock();
}

// Shows the nodes that share the top's order and hides the others, or hides all while
// `global_visible` is false. With `simple` it stops after the first hidden group: for orders 5, 5,
// 3, 3, 1 it shows the 5s, hides the 3s and leaves the 1 alone. A restart repeats no calls,
// because nodes already in the right state are skipped.
void OrderedViewsManager::Refresh(bool simple) {
    EnsureStarted();
    for (int restarts = 0; restarts < kMaxRestarts; ++restarts) {
        if (!state.top) return;
        const int reference = state.top->order;
        bool restart = false;
        bool hiddenGroupSeen = false;
        int hiddenOrder = 0;
        for (NodePtr n = state.top; n;) {
            NodePtr below = n->low;
            if (!n->linked) {
                restart = true;
                break;
            }
            if (IsLost(n)) {
                // Losing the top makes `reference` stale, so the walk begins again; losing a lower
                // node does not.
                if (Delete(n)) {
                    restart = true;
                    break;
                }
                n = below;
                continue;
            }
            const bool should = state.global_visible && n->order == reference;
            if (simple && !should) {
                if (hiddenGroupSeen && n->order != hiddenOrder) return;
                hiddenGroupSeen = true;
                hiddenOrder = n->order;
            }
            // Taken just before the handler runs, to detect changes that it makes to the list.
            const unsigned generation = state.generation;
            if (!TryVisibilityChange(n, should, false)) {
                Delete(n);
                // Deleting the failed node accounts for one step of the generation; a different
                // total means the handler changed the list too. A failed view of the shown group
                // also restarts, as the top order may now be lower.
                if (should || state.generation != generation + 1) {
                    restart = true;
                    break;
                }
            } else if (state.generation != generation) {
                // The view changed the list from its handler.
                restart = true;
                break;
            }
            n = below;
        }
        if (!restart) return;
    }
    engine::Log::Error("Ordered Views: the views keep changing the list; refresh stopped");
}

void OrderedViewsManager::AddView(IOrderedView* view, int order) {
    EnsureStarted();
    if (!view) {
        engine::Log::Error("Ordered Views: You trying add is NULL");
        return;
    }
    // Each pass starts afresh, since the `Refresh` after taking out an old node can run handlers
    // that change the list.
    for (int attempt = 0; attempt < kMaxRestarts; ++attempt) {
        if (!state.top) {
            Insert(view, order == 0 ? 1 : order, nullptr);
            Refresh();
            return;
        }
        // Computed while lost nodes still count: if a lost top had order 5, order 0 gives 6 even
        // when the next live view has 3.
        const int effective = order == 0 ? state.top->order + 1 : order;
        const bool lostTop = DeleteLost();
        if (!state.top) {
            Insert(view, order == 0 ? 1 : order, nullptr);
            Refresh();
            return;
        }
        if (NodePtr existing = FindNode(view)) {
            // With order 0, a view already in the top group stays put: at order 4 under a top of 4
            // it is not raised to 5.
            if (existing->order == effective || (order == 0 && existing->order == state.top->order)) {
                if (lostTop) Refresh();
                return;
            }
            // The view is registered at another order: take it out, let the next views show if it
            // was on top, then insert it on the next pass.
            if (Delete(existing)) Refresh();
            continue;
        }
        NodePtr noted;
        // Finds the first node not above the new order, so a newcomer goes over its equals: adding
        // 3 to 5, 3, 1 puts it between the 5 and the old 3.
        for (NodePtr n = state.top; n; n = n->low)
            if (n->order <= effective) {
                noted = n;
                break;
            }
        NodePtr node = Insert(view, effective, noted);
        if (node == state.top) {
            Refresh();
            return;
        }
        if (lostTop) Refresh();
        // That refresh may have run a handler that removed the new view.
        if (!node->linked) return;
        // A failure while building the log text must not prevent the hide below.
        try {
            NodePtr top = state.top;
            IOrderedView* topView = top ? top->value() : nullptr;
            engine::Log::Info("Ordered Views: You added new View with low order and call hide.\nYour order: " +
                              std::to_string(effective) + " < top order: " +
                              std::to_string(top ? top->order : 0) + " of " +
                              (topView ? engine::FullTypeName(typeid(*topView)) : std::string("none")));
        } catch (const std::exception& e) {
            Utils::LogException(e, "");
        }
        // The order is below the top's here, so the view is told to hide before `AddView` returns.
        if (!TryVisibilityChange(node, false, true)) Delete(node);
        return;
    }
    engine::Log::Error("Ordered Views: the views keep changing the list; add stopped");
}

// The removed view itself gets no call. `Refresh` runs only if the top went, as removing a lower
// node does not change which views show.
void OrderedViewsManager::RemoveView(IOrderedView* view) {
    EnsureStarted();
    if (!view) {
        engine::Log::Error("Ordered Views: You trying remove is NULL view");
        return;
    }
    bool lostTop = false;
    for (NodePtr n = state.top; n;) {
        NodePtr below = n->low;
        // Matched before the lost check, so a view being destroyed can still remove itself without
        // the warning.
        if (n->view == view) {
            if (Delete(n) || lostTop) Refresh();
            return;
        }
        if (IsLost(n) && Delete(n)) lostTop = true;
        n = below;
    }
    if (lostTop) Refresh();
}

void OrderedViewsManager::SetVisibility(bool visible) {
    EnsureStarted();
    if (state.global_visible == visible) return;
    state.global_visible = visible;
    Refresh();
}

bool OrderedViewsManager::IsVisibilityAny() {
    EnsureStarted();
    return state.global_visible && state.top;
}

int OrderedViewsManager::GetNextOrder() {
    return state.top ? state.top->order + 1 : 1;
}

bool OrderedViewsManager::global_visible() {
    EnsureStarted();
    return state.global_visible;
}

OrderedViewsManager::NodePtr OrderedViewsManager::topNode() {
    return state.top;
}

OrderedViewsManager::NodePtr OrderedViewsManager::lowestNode() {
    return Lowest();
}

// ---- scene components ----

void OrderedSceneObject::Fields(engine::FieldVisitor& v) {
    v("order", order);
    v("OnShown", OnShown);
    v("OnHide", OnHide);
}

// Skipped while the manager itself switches the object; otherwise being hidden would unregister
// the view and it could not be shown again.
void OrderedSceneObject::OnEnable() {
    if (naturalChange) OrderedViewsManager::AddView(this, order);
}

void OrderedSceneObject::OnDisable() {
    if (naturalChange) OrderedViewsManager::RemoveView(this);
}

// Covers an object destroyed while the manager has it switched off, when `OnDisable` did not
// unregister it.
void OrderedSceneObject::OnDestroy() {
    OrderedViewsManager::RemoveView(this);
}

void OrderedSceneObject::OnVisibilityChanged(bool visible) {
    naturalChange = false;
    GetSceneObject().SetActive(visible);
    // Restored before the events run, so listeners that switch the object register or unregister
    // it normally.
    naturalChange = true;
    if (visible)
        OnShown.Invoke();
    else
        OnHide.Invoke();
}

void ExternalLinkComponent::Fields(engine::FieldVisitor& v) {
    v("is_static", is_static);
    v("OnExternalLinkHide", OnExternalLinkHide);
    v("OnExternalLinkShow", OnExternalLinkShow);
}

void ExternalLinkComponent::OnEnable() {
    CreateLink();
}

void ExternalLinkComponent::OnDisable() {
    DestroyLink();
}

void ExternalLinkComponent::CreateLink() {
    // -100 keeps a static link under views of higher order; 0 puts any other link one above the
    // current top.
    OrderedViewsManager::AddView(this, is_static ? -100 : 0);
}

void ExternalLinkComponent::DestroyLink() {
    OrderedViewsManager::RemoveView(this);
}

void ExternalLinkComponent::OnVisibilityChanged(bool visible) {
    Show(visible);
}

void ExternalLinkComponent::Show(bool param) {
    if (param)
        OnExternalLinkShow.Invoke();
    else
        OnExternalLinkHide.Invoke();
}

ENGINE_COMPONENT(OrderedSceneObject, "Zell::OrderedSceneObject");
ENGINE_COMPONENT(ExternalLinkComponent, "Zell::ExternalLinkComponent");

}  // namespace Zell
