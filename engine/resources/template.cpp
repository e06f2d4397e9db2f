#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_ops.h"
#include "engine/data/object_builder.h"
#include "engine/resources/assets.h"

namespace engine {

namespace {

void ClearPrototypeReferences(SceneObject& o) {
    for (auto& c : o.Components()) data::ClearReferenceFields(*c);
    for (auto& ch : o.Children()) ClearPrototypeReferences(*ch);
}

}  // namespace

Template::Template(std::shared_ptr<SceneObject> root, bool rootActive)
    : m_Root(std::move(root)), m_RootActive(rootActive) {
    if (!m_Root) throw ArgumentNullException("A template needs a root object");
    SetName(m_Root->Name());
}

Template::~Template() {
    // Destroying takes the prototype's components out of the frame loop's
    // lists (they were never awake, so no hook runs) and clears their
    // references, which could otherwise keep the prototype alive as cycles.
    Guarded([&] {
        if (MainThread::IsCurrent() && !m_Root->IsDestroyed())
            DestroyImmediate(*m_Root);
        else
            ClearPrototypeReferences(*m_Root);
    });
}

namespace data {

std::shared_ptr<Template> BuildTemplate(const nlohmann::ordered_json& json, const std::string& label) {
    if (!json.is_object()) {
        Log::Error(label + ": a template file holds one object");
        return nullptr;
    }
    HookDeferral defer;
    ObjectBuilder builder(label, [](const std::string& name) {
        return detail::NewLooseSceneObject(name);
    });
    std::shared_ptr<SceneObject> root;
    try {
        root = builder.Build(json);
        if (!root) return nullptr;
        builder.ResolveReferences();
    } catch (...) {
        // A half-built prototype must not stay in the frame loop's lists.
        for (const auto& r : builder.Roots()) DestroyImmediate(*r);
        throw;
    }
    bool active = root->ActiveSelf();
    // Kept inactive so that nothing ever wakes the prototype itself.
    root->SetActive(false);
    return std::make_shared<Template>(std::move(root), active);
}

}  // namespace data
}  // namespace engine
