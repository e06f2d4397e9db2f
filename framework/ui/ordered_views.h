#pragma once
// One list of overlays ordered by an integer: only the views of the highest
// order present show; every other view is told to hide. While a full-screen
// advert covers the screen, every view is hidden.
#include <memory>

#include "engine/core/component.h"
#include "engine/events/scene_event.h"

namespace Zell {

class IOrderedView {
public:
    IOrderedView() : m_Token(std::make_shared<char>(0)) {}
    IOrderedView(const IOrderedView&) : IOrderedView() {}
    IOrderedView& operator=(const IOrderedView&) { return *this; }
    virtual ~IOrderedView() = default;

    virtual void OnVisibilityChanged(bool visible) = 0;

    // Expires with the view; the manager never keeps a view alive.
    std::weak_ptr<const void> ViewToken() const { return m_Token; }

private:
    std::shared_ptr<char> m_Token;
};

class OrderedViewsManager {
public:
    class ViewNode {
    public:
        // The view, or none when it is gone.
        IOrderedView* value() const;
        // The node above; none for the top node.
        std::shared_ptr<ViewNode> up() const;
        std::shared_ptr<ViewNode> Next() const { return up(); }
        std::shared_ptr<ViewNode> down() const { return low; }
        std::shared_ptr<ViewNode> Previous() const { return low; }
        bool Equals(const IOrderedView* view) const { return view && value() == view; }

        // For the top node: the lowest node (itself when alone).
        std::weak_ptr<ViewNode> high;
        int order = 0;
        std::shared_ptr<ViewNode> low;
        std::weak_ptr<const void> weakVal;
        bool visible = false;

        // The manager's own bookkeeping.
        IOrderedView* view = nullptr;
        bool linked = false;
    };
    using NodePtr = std::shared_ptr<ViewNode>;

    // Order 0 means one above the current top.
    static void AddView(IOrderedView* view, int order = 0);
    static void RemoveView(IOrderedView* view);
    static void SetVisibility(bool visible);
    static bool IsVisibilityAny();
    static int GetNextOrder();
    static void Refresh(bool simple = false);

    static bool global_visible();
    static NodePtr topNode();
    static NodePtr last() { return topNode(); }
    static NodePtr lowestNode();
    static NodePtr first() { return lowestNode(); }
};

// A scene object that gives way to higher ordered views: the manager switches
// it off and on again while it stays registered.
class OrderedSceneObject : public engine::Behaviour, public IOrderedView {
public:
    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnVisibilityChanged(bool visible) override;

    int order = 0;
    bool naturalChange = true;
    engine::SceneEvent<> OnShown;
    engine::SceneEvent<> OnHide;
};

class IExternalLink {
public:
    virtual ~IExternalLink() = default;
};

class IExternalLinkView {
public:
    virtual ~IExternalLinkView() = default;
    virtual bool IsStatic() const = 0;
    virtual void Show(bool param) = 0;
};

struct ExternalLinksManager {
    static void AddLink(IExternalLinkView*) {}
    static void DeleteLink(IExternalLinkView*) {}
};

// Marks an object as leading out of the game; static links stay under every other view.
class ExternalLinkComponent : public engine::Behaviour, public IOrderedView, public IExternalLinkView {
public:
    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnVisibilityChanged(bool visible) override;
    bool IsStatic() const override { return is_static; }
    void Show(bool param) override;
    void CreateLink();
    void DestroyLink();

    bool is_static = false;
    engine::SceneEvent<> OnExternalLinkHide;
    engine::SceneEvent<> OnExternalLinkShow;
};

}  // namespace Zell
