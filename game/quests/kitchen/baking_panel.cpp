/*
 * Runs the baking minigame as a countdown. Showing the panel resets its counters, finds the goods
 * group named like the recipe and sets the countdown to the number of its children. A tap shrinks
 * a good on the tray and passes the next free slot number to the saucer, which grows its own good
 * there and raises a static event. The panel listens to that event and lowers the countdown; at
 * zero it hides itself and then tells the baking step.
 */
#include "game/quests/kitchen/baking_panel.h"

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/audio/playing_sound.h"
#include "game/frame/layer_controller.h"
#include "game/quests/kitchen/baking_step.h"
#include "game/quests/kitchen/kitchen_common.h"
#include "game/quests/kitchen/oven.h"
#include "game/widgets/popup_particle.h"
#include "game/widgets/small_widgets.h"

namespace tw = engine::tween;
using engine::Ref;

ENGINE_COMPONENT(CompleteBaking, "CompleteBaking");
ENGINE_COMPONENT(BakingSaucer, "BakingSaucer");
ENGINE_METHOD(CompleteBaking, EnableProduct);
ENGINE_METHOD(CompleteBaking, ShowMinigamePanel);
ENGINE_METHOD(CompleteBaking, HideMinigamePanel);
ENGINE_METHOD(BakingSaucer, ShowSaucer);

engine::Event<> BakingSaucer::OnTakeBakingProduct;
ENGINE_STATIC_RESET([] { BakingSaucer::OnTakeBakingProduct.Clear(); });

namespace {
constexpr const char* kLayer = "Minigame";

// Play may give no burst, hence the check. The burst goes to the panel's own sorting layer so that
// it is sorted together with what the panel shows.
void MinigameBurst(engine::Vector3 at) {
    if (auto burst = PopUpParticle::Play(at, 0, false))
        LayerController::SetSortingLayerName(burst->GetSceneObject(), kLayer);
}
}  // namespace

// ---- the panel ----

void CompleteBaking::Fields(engine::FieldVisitor& v) {
    v("m_gamePanel", m_gamePanel);
    v("m_recipeProducts", m_recipeProducts);
    v("m_currentSaucer", m_currentSaucer);
    v("m_stove", m_stove);
    v("m_proton", m_proton);
}

// Builds the same action anew on each call. Contains, Add and Remove rely on two such actions
// being equal when object and method match.
engine::Action<> CompleteBaking::CheckAction() {
    return engine::Action<>(this, &CompleteBaking::CheckMinigameComplete);
}

void CompleteBaking::OnDestroy() {
    // The event is static and outlives the panel, so the handler must come off here too when the
    // panel is destroyed without having been hidden.
    BakingSaucer::OnTakeBakingProduct.Remove(CheckAction());
}

void CompleteBaking::ShowMinigamePanel(const std::string& recipeName) {
    // Showing the panel twice without hiding it must not add a second handler, or each arriving
    // good would lower the countdown by two.
    if (!BakingSaucer::OnTakeBakingProduct.Contains(CheckAction())) BakingSaucer::OnTakeBakingProduct.Add(CheckAction());
    if (m_gamePanel) m_gamePanel->SetActive(true);
    if (m_proton && m_currentSaucer)
        m_proton->OnProtonSelected = engine::Action<>(m_currentSaucer.Get(), &BakingSaucer::ShowSaucer);
    // The reset has to come before Init, which appends to the goods list. Goods left from an
    // earlier recipe would shift the indices that the taps pass in.
    m_selectIndex = -1;
    m_bakingOnProton.clear();
    m_taken.clear();
    Init(recipeName);
}

void CompleteBaking::Init(const std::string& recipeName) {
    engine::SceneObject* group = nullptr;
    for (auto& g : m_recipeProducts)
        if (g && g->Name() == recipeName) {
            group = g.Get();
            break;
        }
    if (!group) {
        // Nothing to bake: the panel does not keep the child waiting.
        engine::Log::Error("CompleteBaking: no baked goods for the recipe '" + recipeName + "'.");
        m_completeProduct = 0;
        Complete();
        return;
    }
    SetClickForProducts(*group);
    if (m_currentSaucer) m_currentSaucer->SetProductRecipe(recipeName);
    auto voice = Zell::Audio::AudioControllerBase::PlayVoice("ts_dz-253", 1, false);
    // The oven waits for the voice's own time plus 0.3; with no voice the wait is 0.1 + 0.3 = 0.4.
    const float wait = (voice ? static_cast<float>(*voice) : 0.1f) + 0.3f;
    Ref<CompleteBaking> self(this);
    Kitchen::AfterRealtime(*this, wait, [self] {
        if (self && self->m_stove) self->m_stove->Action();
    });
}

void CompleteBaking::SetClickForProducts(engine::SceneObject& group) {
    group.SetActive(true);
    auto& t = group.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) {
        auto& child = t.GetChild(i);
        if (auto item = child.GetSceneObject().GetComponent<InteractableObject>()) item->clickAllowed = true;
        m_bakingOnProton.push_back(Ref<engine::Transform>(&child));
    }
    // One flag per child, in child order, so an index passed to EnableProduct means the same good
    // in both lists.
    m_taken.assign(m_bakingOnProton.size(), false);
    if (!m_bakingOnProton.empty()) m_startScale = m_bakingOnProton.front()->LocalScale().x;
    // Three children need three arrivals. The saucer's list for this recipe must have at least as
    // many goods, because a slot beyond its end raises no event and the countdown would stay above
    // zero.
    m_completeProduct = static_cast<int>(m_bakingOnProton.size());
}

// The index is the good's place among the group's children, while the saucer slot follows the
// order of tapping. Tapping children 2, 0 and 1 fills slots 0, 1 and 2.
void CompleteBaking::EnableProduct(int index) {
    if (!m_proton || !m_proton->IsSelected()) return;
    if (index < 0 || index >= static_cast<int>(m_bakingOnProton.size()) || !m_bakingOnProton[index]) {
        engine::Log::Error("CompleteBaking: no baked good " + std::to_string(index) + " on the tray.");
        return;
    }
    // A second tap during the shrink would fill another slot and count twice.
    if (m_taken[index]) return;
    m_taken[index] = true;
    auto good = m_bakingOnProton[index];
    if (auto item = good->GetSceneObject().GetComponent<InteractableObject>()) item->clickAllowed = false;
    const int slot = ++m_selectIndex;
    MinigameBurst(good->Position());
    Ref<CompleteBaking> self(this);
    // A good of scale 1 shrinks to 0.5 and then vanishes, and the saucer's good starts at half its
    // own size, so the good seems to jump across. The saucer is called only after the shrink.
    tw::Scale(*good, m_startScale * 0.5f, 0.5f).OnComplete([self, good, slot] {
        if (good) good->SetLocalScale({0, 0, 0});
        if (self && self->m_currentSaucer) self->m_currentSaucer->EnableProduct(slot);
    });
}

void CompleteBaking::CheckMinigameComplete() {
    // With three goods the first two arrivals leave 2 and 1 and return; the third leaves 0 and
    // completes.
    if (--m_completeProduct > 0) return;
    engine::Log::Info("CheckMinigameComplete");
    Complete();
}

// Shared by the normal end and the case with no goods. The panel closes even when there is no
// baking step to tell.
void CompleteBaking::Complete() {
    Ref<CompleteBaking> self(this);
    Kitchen::AfterRealtime(*this, 0.75f, [self] {
        if (!self) return;
        self->HideMinigamePanel();
        if (auto baking = Kitchen::StepInstance(MotherMissionBaking::instance)) baking->BakingComplete();
    });
}

void CompleteBaking::HideMinigamePanel() {
    BakingSaucer::OnTakeBakingProduct.Remove(CheckAction());
    if (m_gamePanel) m_gamePanel->SetActive(false);
    if (m_proton) m_proton->OnProtonSelected = nullptr;
}

// ---- the saucer ----

void BakingSaucer::BakingRecipe::Fields(engine::FieldVisitor& v) {
    v("RecipeName", RecipeName);
    v("BakingProducts", BakingProducts);
}

void BakingSaucer::Fields(engine::FieldVisitor& v) {
    v("m_parentAfterShow", m_parentAfterShow);
    v("m_bakingRecipes", m_bakingRecipes);
    v("m_BakingProducts", m_BakingProducts);
}

// The first entry with this name wins. An unknown name leaves the present goods as they are.
void BakingSaucer::SetProductRecipe(const std::string& recipeName) {
    for (auto& r : m_bakingRecipes)
        if (r.RecipeName == recipeName) {
            m_BakingProducts = r.BakingProducts;
            return;
        }
}

void BakingSaucer::ShowSaucer() {
    // The size must be read before the loop below sets the scales to zero, since EnableProduct
    // grows the goods back to it. The first good's x scale serves for the whole set.
    if (!m_BakingProducts.empty() && m_BakingProducts.front())
        m_startScale = m_BakingProducts.front()->GetTransform().LocalScale().x;
    for (auto& good : m_BakingProducts)
        if (good) good->GetTransform().SetLocalScale({0, 0, 0});
    auto& t = GetTransform();
    MinigameBurst(t.Position());
    t.SetLocalScale({0.5f, 0.5f, 0.5f});
    Ref<BakingSaucer> self(this);
    // The new parent is set only when the pop-up has ended, so the growth to 1.75 runs entirely
    // under the old one.
    tw::Scale(t, 1.75f, 0.5f).SetTarget(*this).OnComplete([self] {
        if (self && self->m_parentAfterShow) self->GetTransform().SetParent(self->m_parentAfterShow.Get());
    });
    // The saucer's own order is the base for its goods: from 10, the first good gets 11 and the
    // next 12.
    if (auto renderer = GetSceneObject().GetComponent<engine::SpriteRenderer>())
        m_indexLayer = renderer->SortingOrder();
}

void BakingSaucer::EnableProduct(int slot) {
    if (slot < 0 || slot >= static_cast<int>(m_BakingProducts.size()) || !m_BakingProducts[slot]) {
        engine::Log::Error("BakingSaucer: no slot " + std::to_string(slot) + " for the recipe's goods.");
        return;
    }
    auto good = m_BakingProducts[slot];
    good->SetActive(true);
    auto& t = good->GetTransform();
    const float half = m_startScale * 0.5f;
    t.SetLocalScale({half, half, half});
    MinigameBurst(t.Position());
    LayerController::SetOrderInLayer(*good, ++m_indexLayer, LayerController::LayerDirection::Min);
    // The event waits for the full size, so the panel cannot begin to close while the last good is
    // still growing.
    tw::Scale(t, m_startScale, 0.5f).OnComplete([] { OnTakeBakingProduct.Invoke(); });
}
