/*
 * Keeps the list of enabled renderers, sorted by creation index, and works out each one's sorting
 * layer, material and world bounds. OnEnable inserts and OnDisable removes; the list holds raw
 * pointers, so the destructor must take its own out too. Material lookups prefer the renderer's
 * own copy and then the shared asset.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <memory>

#include "engine/base/static_reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/material.h"
#include "engine/render/sorting_layers.h"

namespace engine {
namespace {

std::vector<Renderer*>& List() {
    static std::vector<Renderer*> list;
    return list;
}

ENGINE_STATIC_RESET([] { List().clear(); });

}  // namespace

// The qualified call runs this class's removal with no virtual dispatch. It does nothing if
// OnDisable already ran, as the pointer is no longer listed.
Renderer::~Renderer() {
    Renderer::OnDisable();
}

std::string Renderer::SortingLayerName() const {
    return SortingLayers::NameOf(m_SortingLayerID);
}

void Renderer::SetSortingLayerName(const std::string& name) {
    m_SortingLayerID = SortingLayers::IdOf(name);
    // Read back from the id, so an unknown name is stored as the layer it resolved to.
    m_SortingLayerName = SortingLayers::NameOf(m_SortingLayerID);
}

void Renderer::SetSortingLayerId(int id) {
    m_SortingLayerID = id;
    m_SortingLayerName = SortingLayers::NameOf(id);
}

void Renderer::SetSharedMaterial(Ref<Material> material) {
    m_Material = std::move(material);
    m_Instance.Reset();
}

Ref<Material> Renderer::GetMaterial() {
    if (!m_Instance) {
        std::shared_ptr<Material> copy = m_Material ? std::make_shared<Material>(*m_Material)
                                                    : std::make_shared<Material>(DefaultShader());
        copy->SetName((m_Material ? m_Material->Name() : std::string(DefaultShader())) + " (Instance)");
        m_Instance = Ref<Material>(copy);
    }
    return m_Instance;
}

std::vector<Ref<Material>> Renderer::Materials() const {
    if (m_Instance) return {m_Instance};
    if (m_Material.IsSet()) return {m_Material};
    return {};
}

const Material* Renderer::DrawMaterial() const {
    if (m_Instance) return m_Instance.Get();
    if (m_Material) return m_Material.Get();
    return nullptr;
}

const char* Renderer::DefaultShader() const {
    return shaders::kSpritesDefault.data();
}

engine::Bounds Renderer::Bounds() const {
    const engine::Bounds local = LocalBounds();
    SceneObject* o = SceneObjectOrNull();
    if (!o) return local;
    const Matrix4x4 m = o->GetTransform().LocalToWorld();
    const Vector3 lo = local.Min(), hi = local.Max();
    // Starts from corner 0 and adds the other seven, since a rotation can make any of them the
    // extreme one. The bits of i pick the axes: i = 5 gives hi.x, lo.y, hi.z.
    engine::Bounds out(m.MultiplyPoint3x4(lo), Vector3{});
    for (int i = 1; i < 8; ++i)
        out.Encapsulate(m.MultiplyPoint3x4({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}));
    return out;
}

const std::vector<Renderer*>& Renderer::Active() {
    return List();
}

void Renderer::Fields(FieldVisitor& v) {
    v("m_SortingLayerID", m_SortingLayerID);
    v("m_SortingLayerName", m_SortingLayerName);
    v("m_SortingOrder", m_SortingOrder);
    v("m_Material", m_Material);
}

void Renderer::Awake() {
    // A name in the data wins over the id, which is looked up again from it.
    if (!m_SortingLayerName.empty()) SetSortingLayerName(m_SortingLayerName);
}

void Renderer::OnEnable() {
    auto& list = List();
    // Inserting at the lower bound keeps creation order without a sort, and the check below stops
    // a second enable from listing the renderer twice.
    auto at = std::lower_bound(list.begin(), list.end(), this, [](const Renderer* a, const Renderer* b) {
        return a->CreationIndex() < b->CreationIndex();
    });
    if (at == list.end() || *at != this) list.insert(at, this);
}

void Renderer::OnDisable() {
    auto& list = List();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

}  // namespace engine
