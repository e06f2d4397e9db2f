#include "engine/base/log.h"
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
    // References between prototype objects would otherwise keep them alive as cycles.
    Guarded([&] { ClearPrototypeReferences(*m_Root); });
}

namespace data {

std::shared_ptr<Template> BuildTemplate(const nlohmann::ordered_json& json, const std::string& label) {
    if (!json.is_object()) {
        Log::Error(label + ": a template file holds one object");
        return nullptr;
    }
    HookDeferral defer;
    ObjectBuilder builder(label, [](const std::string& name) {
        auto o = std::make_shared<SceneObject>();
        o->SetName(name);
        return o;
    });
    std::shared_ptr<SceneObject> root = builder.Build(json);
    if (!root) return nullptr;
    builder.ResolveReferences();
    bool active = root->ActiveSelf();
    // Kept inactive so that nothing ever wakes the prototype itself.
    root->SetActive(false);
    return std::make_shared<Template>(std::move(root), active);
}

}  // namespace data
}  // namespace engine
