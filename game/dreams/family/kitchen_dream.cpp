/*
 * Runs a search-and-bake round: a random draw of products is hidden at random places, the player
 * collects them while the character walks from area to area, and one recipe is then baked at the
 * stove. Mission sets the round up; after that events drive it. A pick event reaches FindProduct,
 * which counts the product, and Product::OnComplete reaches CheckComplete, which chooses between a
 * new hint, the next area and the stove. From the stove on, the same OnComplete event is handed to
 * Baking instead, so the two handlers must be swapped in that order. Baked recipes persist in the
 * key-value store between rounds.
 */
#include "game/dreams/family/kitchen_dream.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/data/object_builder.h"
#include "engine/formats/text.h"
#include "engine/math/random.h"
#include "engine/physics2d/collider.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/routine/routine.h"
#include "engine/store/key_value_store.h"
#include "engine/tween/ease.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween_plugin.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/audio/audio_controller.h"
#include "framework/core/next_frame_call.h"
#include "framework/core/utils.h"
#include "game/dreams/family/family_voices.h"
#include "game/frame/camera_follow.h"
#include "game/frame/character.h"
#include "game/frame/coroutine_extensions.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/frame/tween_extensions.h"
#include "game/quests/kitchen/bowl.h"
#include "game/quests/kitchen/oven.h"
#include "game/quests/kitchen/products.h"
#include "game/quests/kitchen/tab.h"
#include "game/tutorials/finger_tutorial.h"
#include "game/tutorials/gestures.h"
#include "game/widgets/end_panels.h"
#include "game/widgets/popup_particle.h"

using Game::Dreams::Mother::MotherKitchenDream::Scripts::ProductSearchArea;

ENGINE_COMPONENT(MotherKitchenDream, "MotherKitchenDream");
ENGINE_COMPONENT(ProductSearchArea, "Game::Dreams::Mother::MotherKitchenDream::Scripts::ProductSearchArea");
ENGINE_COMPONENT(CanvasNeedProducts, "CanvasNeedProducts");
ENGINE_COMPONENT(ProductUI, "ProductUI");
ENGINE_METHOD(MotherKitchenDream, TestCompleteMinigame);

namespace tw = engine::tween;

namespace {

// Mom and the voice keep the actions they are given; a weak handle lets the
// dream go with its scene while she still walks or a line still plays.
std::function<MotherKitchenDream*()> Weak(MotherKitchenDream& dream) {
    std::weak_ptr<engine::Object> weak = dream.weak_from_this();
    return [weak] {
        // The lock keeps the object alive during the check. The caller gets a null pointer both
        // when the object is gone and when it still exists but is already marked destroyed, so
        // each action must test the result before using it.
        auto locked = weak.lock();
        auto* self = locked ? dynamic_cast<MotherKitchenDream*>(locked.get()) : nullptr;
        return self && !self->IsDestroyed() ? self : nullptr;
    };
}

}  // namespace

// ---- a search area ----

namespace Game::Dreams::Mother::MotherKitchenDream::Scripts {

void ProductSearchArea::Fields(engine::FieldVisitor& v) {
    v("_collider2D", _collider2D);
    v("_characterSearchPosition", _characterSearchPosition);
    v("_cameraFocusedPosition", _cameraFocusedPosition);
}

// Rebuilds the list from the products' current positions, so the products must already stand in
// their hiding places when this runs. An area without a collider ends up with an empty list and
// therefore counts as collected.
void ProductSearchArea::Initialize(ISearchProductHandler& handler, const std::vector<engine::Ref<Product>>& products) {
    _searchProducts.clear();
    if (!_collider2D) return;
    for (auto& product : products) {
        if (!product) continue;
        const auto p = product->GetTransform().Position();
        if (_collider2D->OverlapPoint({p.x, p.y}) && handler.IsSearchProduct(*product)) _searchProducts.push_back(product);
    }
}

// A reference that has gone null counts as collected, so a product that disappeared cannot hold
// the search in this area. On an empty list all_of gives true, which is what lets NextArea pass
// over areas that hold nothing.
bool ProductSearchArea::IsAllProductCollected() const {
    return std::all_of(_searchProducts.begin(), _searchProducts.end(),
                       [](const engine::Ref<Product>& p) { return !p || p->clicked; });
}

engine::Transform* ProductSearchArea::CharacterSearchPosition() const {
    return _characterSearchPosition.Get();
}

bool ProductSearchArea::IsContainCameraPosition() const {
    return static_cast<bool>(_cameraFocusedPosition);
}

engine::Transform* ProductSearchArea::CameraFocusedPosition() const {
    return _cameraFocusedPosition.Get();
}

// Stops the finger already in the slot before making a new one, so the slot holds one finger at a
// time. With every product taken, the slot simply stays empty.
void ProductSearchArea::ActivateTutorial(FingerSlot& slot) {
    DeactivateTutorial(slot);
    for (auto& product : _searchProducts) {
        if (!product || product->clicked) continue;
        auto tap = std::make_shared<Zell_Tutorials::Tap>(product->GetTransform().Position(), false);
        // The tap repeats without end (-1), so it goes on until DeactivateTutorial stops it.
        tap->SetLoops(-1, tw::LoopType::Restart);
        slot = std::make_shared<Zell_Tutorials::FingerTutorial>(tap);
        slot->Play();
        return;
    }
}

void ProductSearchArea::DeactivateTutorial(FingerSlot& slot) {
    if (slot) slot->Stop();
    slot.reset();
}

}  // namespace Game::Dreams::Mother::MotherKitchenDream::Scripts

// ---- the panel ----

void ProductUI::Fields(engine::FieldVisitor& v) {
    v("icon", icon);
    v("m_countText", m_countText);
}

void ProductUI::SetCount(int count) {
    m_count = count;
    if (m_countText) m_countText->SetText(std::to_string(count));
}

// Switches off the text's parent object rather than the text, so whatever else sits under that
// parent disappears with the number.
void ProductUI::HideText() {
    if (!m_countText) return;
    if (auto* parent = m_countText->GetTransform().Parent()) parent->GetSceneObject().SetActive(false);
}

void CanvasNeedProducts::Fields(engine::FieldVisitor& v) {
    v("m_needProductsIcons", m_needProductsIcons);
    v("m_panel", m_panel);
}

// Bounds check shared by the index-based calls below. A bad index is logged and gives null, as
// does an empty entry in the list, so callers have to test the result.
ProductUI* CanvasNeedProducts::Icon(int index) const {
    if (index < 0 || index >= static_cast<int>(m_needProductsIcons.size())) {
        engine::Log::Error("CanvasNeedProducts: no icon " + std::to_string(index));
        return nullptr;
    }
    return m_needProductsIcons[static_cast<size_t>(index)].Get();
}

void CanvasNeedProducts::SetProductInfo(int index, engine::Ref<engine::Sprite> sprite) {
    auto* ui = Icon(index);
    if (!ui) return;
    ui->GetSceneObject().SetActive(true);
    if (ui->icon) ui->icon->SetSprite(std::move(sprite));
}

// At zero the number is hidden rather than shown as 0, but the count is still stored so that
// Count() stays right.
void CanvasNeedProducts::SetProductCount(int index, int count) {
    auto* ui = Icon(index);
    if (!ui) return;
    if (count == 0) ui->HideText();
    ui->SetCount(count);
}

void CanvasNeedProducts::Show() {
    if (m_panel) tw::AnchorPos(*m_panel, {0, -4}, 1);
}

void CanvasNeedProducts::Hide() {
    if (m_panel) tw::AnchorPos(*m_panel, {0, 90}, 1);
}

// Grows the icon's first child to full scale over half a second, then switches the whole icon off.
// An icon without children has nothing to grow and is switched off at once.
void CanvasNeedProducts::Done(int index) {
    auto* ui = Icon(index);
    if (!ui) return;
    auto& t = ui->GetTransform();
    if (t.ChildCount() == 0) {
        ui->GetSceneObject().SetActive(false);
        return;
    }
    // The tween may outlast the icon, so the callback holds a reference it can test instead of the
    // raw pointer.
    engine::Ref<ProductUI> icon(ui);
    tw::Scale(t.GetChild(0), 1.0f, 0.5f).OnComplete([icon] {
        if (icon) icon->GetSceneObject().SetActive(false);
    });
}

// ---- the dream ----

void MotherKitchenDream::Fields(engine::FieldVisitor& v) {
    v("m_character", m_character);
    v("m_productCounts", m_productCounts);
    v("m_canvasNeedProducts", m_canvasNeedProducts);
    v("m_tabsNearStove", m_tabsNearStove);
    v("m_productsList", m_productsList);
    v("m_propsList", m_propsList);
    v("m_stove", m_stove);
    v("m_bowl", m_bowl);
    v("m_audioClips", m_audioClips);
    v("m_leftBorder", m_leftBorder);
    v("m_rightBorder", m_rightBorder);
    v("m_motherFinishPosition", m_motherFinishPosition);
    v("m_protonFinishPosition", m_protonFinishPosition);
    v("m_spawnPositions", m_spawnPositions);
    v("m_availableRecipes", m_availableRecipes);
    v("_productSearchAreas", _productSearchAreas);
}

// Starts from all available recipes and strikes out each one the stored text names. With recipes
// 0, 1, 2 and the text "1|7|1", the first 1 is struck, 7 is unknown and the second 1 is no longer
// in the list, so {0, 2} is returned and baked holds just "1".
std::vector<int> MotherKitchenDream::RecipesToBake(const std::vector<int>& available, const std::string& stored,
                                                   std::vector<std::string>& baked) {
    baked.clear();
    std::vector<int> left = available;
    if (stored.empty()) return left;
    size_t start = 0;
    // The bound is inclusive so that the text after the last separator is read as well. That last
    // entry sets start to size + 1, which ends the loop.
    while (start <= stored.size()) {
        size_t end = stored.find('|', start);
        if (end == std::string::npos) end = stored.size();
        const std::string entry(engine::text::Trim(std::string_view(stored).substr(start, end - start)));
        start = end + 1;
        int index = 0;
        if (!engine::text::TryParseInt(entry, index)) {
            engine::Log::Warning(std::string("MotherKitchenDream: \"") + kBakedKey + "\" entry '" + entry +
                                 "' is not a recipe index and is dropped");
            continue;
        }
        // Searching what is left, not the full list, is what catches a recipe named twice.
        auto it = std::find(left.begin(), left.end(), index);
        if (it == left.end()) {
            engine::Log::Warning(std::string("MotherKitchenDream: \"") + kBakedKey + "\" names recipe " + entry +
                                 ", which cannot be baked here (or twice), and is dropped");
            continue;
        }
        left.erase(it);
        baked.push_back(std::to_string(index));
    }
    // Every recipe has been baked: clearing baked as well as refilling the list makes the next
    // SaveBaked write a text that starts the new cycle. If the old entries stayed, each later load
    // would find them again.
    if (left.empty()) {
        baked.clear();
        left = available;
    }
    return left;
}

// Drops nulls and repeats first, then shuffles and cuts to n, so a product listed twice is neither
// drawn twice nor more likely to be drawn. The result can be shorter than n, and callers should go
// by its size.
std::vector<engine::Ref<Product>> MotherKitchenDream::DrawProducts(const std::vector<engine::Ref<Product>>& list,
                                                                   int n) {
    std::vector<engine::Ref<Product>> distinct;
    for (auto& p : list)
        if (p && std::find(distinct.begin(), distinct.end(), p) == distinct.end()) distinct.push_back(p);
    Zell::Utils::ShuffleThis(distinct);
    if (static_cast<int>(distinct.size()) < n) {
        engine::Log::Warning("MotherKitchenDream: " + std::to_string(n) + " products asked for but only " +
                             std::to_string(distinct.size()) + " differ; all of them are needed");
        return distinct;
    }
    // A negative n is taken as zero; cast directly to size_t it would become a huge size.
    distinct.resize(static_cast<size_t>(std::max(n, 0)));
    return distinct;
}

void MotherKitchenDream::LoadBaked() {
    auto& store = engine::Store();
    const std::string stored = store.HasKey(kBakedKey) ? store.GetString(kBakedKey, "") : std::string();
    m_recipesToBake = RecipesToBake(m_availableRecipes, stored, m_bakedRecipes);
}

// Appends the recipe to the entries LoadBaked kept and rewrites the whole text, so dropped entries
// vanish from the store here. With "1" and "3" kept, baking 0 stores "1|3|0".
void MotherKitchenDream::SaveBaked(int index) {
    m_bakedRecipes.push_back(std::to_string(index));
    std::string text;
    for (size_t i = 0; i < m_bakedRecipes.size(); ++i) text += (i ? "|" : "") + m_bakedRecipes[i];
    engine::Store().SetString(kBakedKey, text);
    Zell::NextFrameCall::SavePrefs();
}

// Compares object identity against this round's drawn products, so a product in the scene that was
// not drawn is refused. The search areas and FindProduct both rely on it.
bool MotherKitchenDream::IsSearchProduct(Product& product) {
    return std::any_of(_spawnedProducts.begin(), _spawnedProducts.end(),
                       [&](const engine::Ref<Product>& p) { return p.Get() == &product; });
}

// The m_Subscribed flag keeps a second enable from adding the handlers twice, which would make one
// completed product run CheckComplete twice.
void MotherKitchenDream::OnEnable() {
    MissionBase::OnEnable();
    if (m_Subscribed) return;
    m_Subscribed = true;
    if (m_bowl && m_stove && m_stove->m_proton)
        m_bowl->DoughAction.Add(engine::Action<>(m_stove->m_proton, &Proton::EnableDough));
    Product::OnComplete.Add(engine::Action<>(this, &MotherKitchenDream::CheckComplete));
    EventAggregator::AddListener<EventsContainer::OnPickProduct>(
        this, [this](const EventsContainer::OnPickProduct& e) {
            if (e.Value) FindProduct(*e.Value);
        });
}

// Undoes OnEnable by building equal actions from the same object and method.
void MotherKitchenDream::OnDisable() {
    if (!m_Subscribed) return;
    m_Subscribed = false;
    if (m_bowl && m_stove && m_stove->m_proton)
        m_bowl->DoughAction.Remove(engine::Action<>(m_stove->m_proton, &Proton::EnableDough));
    Product::OnComplete.Remove(engine::Action<>(this, &MotherKitchenDream::CheckComplete));
    // Which of the two OnComplete handlers is registered depends on how far the round has come, so
    // both are removed.
    Product::OnComplete.Remove(engine::Action<>(this, &MotherKitchenDream::Baking));
    EventAggregator::RemoveListener<EventsContainer::OnPickProduct>(this);
    ProductSearchArea::DeactivateTutorial(_fingerTutorial);
}

// The coroutine lambda captures nothing and takes its values as parameters because parameters are
// copied into the coroutine's frame. Captures would live in the temporary lambda, which is gone by
// the time the wait ends.
void MotherKitchenDream::AfterRealtime(float seconds, std::function<void()> call) {
    StartCoroutine([](float s, std::function<void()> fn) -> engine::Routine {
        co_yield engine::WaitForSecondsRealtime{s};
        fn();
    }(seconds, std::move(call)));
}

// Sets up a round in a fixed order: stored recipes, the draw, the hiding places, the decoys, then
// the areas and the first walk. The areas sort products by position, so they have to come after
// the placing.
void MotherKitchenDream::Mission() {
    LoadBaked();
    m_needProductsList.clear();
    _spawnedProducts.clear();
    m_findProductsCount = 0;
    m_goingToStove = false;
    // The upper bound is exclusive, so the default of 10 draws from 9 to 11 and gives 9 or 10
    // products.
    const int n = engine::Random::Range(m_productCounts - 1, m_productCounts + 1);
    for (auto& product : DrawProducts(m_productsList, n)) m_needProductsList.push_back({product, 1});

    std::vector<engine::Ref<engine::Transform>> places;
    for (auto& p : m_spawnPositions)
        if (p) places.push_back(p);
    // Hands out a random free place and removes it from the local copy, so no two products or
    // decoys share a place. Gives null once the places run out.
    auto takePlace = [&]() -> engine::Transform* {
        if (places.empty()) return nullptr;
        const int i = engine::Random::Range(0, static_cast<int>(places.size()));
        engine::Transform* place = places[static_cast<size_t>(i)].Get();
        places.erase(places.begin() + i);
        return place;
    };
    // The loop index ties three things together: the entry in m_needProductsList, the product's
    // own index and its icon on the panel. FindProduct finds its way back from the product through
    // that index.
    for (size_t i = 0; i < m_needProductsList.size(); ++i) {
        auto& need = m_needProductsList[i];
        auto& product = *need.product;
        engine::Transform* place = takePlace();
        if (!place) {
            engine::Log::Error("MotherKitchenDream: no hiding place left for " + product.Name());
        } else {
            product.GetTransform().SetParent(place, false);
            product.GetTransform().SetLocalPosition({0, 0, 0});
        }
        product.clickAllowed = true;
        product._moveBack = false;
        product.IsMinigameProduct = true;
        product.SetProductIndex(static_cast<int>(i));
        // IsSearchProduct reads this list, so it must be complete before the areas are initialized
        // below. A product left without a hiding place is still added and still has to be found.
        _spawnedProducts.push_back(need.product);
        if (m_canvasNeedProducts) {
            m_canvasNeedProducts->SetProductInfo(static_cast<int>(i), product.Icon());
            m_canvasNeedProducts->SetProductCount(static_cast<int>(i), need.count);
        }
    }
    // The products placed, each other place holds a decoy while two are free.
    if (places.size() >= 2 && !m_propsList.empty()) {
        // Half of the places left over, rounded down: 15 places with 10 products leave 5, which
        // gives 2 decoys. The number is fixed before the loop because takePlace shrinks the list
        // as it goes.
        const size_t decoys = places.size() / 2;
        for (size_t k = 0; k < decoys; ++k) {
            // Decoys are drawn with repetition, so the same prop can appear at several places.
            auto& prop = m_propsList[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(m_propsList.size())))];
            engine::Transform* place = takePlace();
            if (!prop || !place) continue;
            if (auto copy = engine::Instantiate(*prop, place, false)) copy->GetTransform().SetLocalPosition({0, 0, 0});
        }
    }
    if (m_canvasNeedProducts) m_canvasNeedProducts->Show();
    for (auto& area : _productSearchAreas)
        if (area) area->Initialize(*this, _spawnedProducts);
    NextArea();

    if (!m_audioClips.empty()) {
        ::Dreams::Family::SayLine(m_Voice, m_audioClips[0]);
        // The second line is chained to the end of the first, so the two do not overlap.
        if (m_Voice && m_audioClips.size() > 1)
            m_Voice->OnComplete([weak = Weak(*this)] {
                if (auto* self = weak()) ::Dreams::Family::SayLine(self->m_Voice, self->m_audioClips[1]);
            });
    }
}

// Searches from the first area each time instead of stepping on from the current one. Areas
// emptied early by picks made elsewhere are skipped this way. When nothing is left the current
// area is null and nobody is sent walking.
void MotherKitchenDream::NextArea() {
    _currentSearchArea = {};
    for (auto& area : _productSearchAreas)
        if (area && !area->IsAllProductCollected()) {
            _currentSearchArea = area;
            break;
        }
    if (_currentSearchArea) SendCharacterToSearchZone();
}

// The running camera move is killed first; otherwise it and the follow would both write the
// camera's position. The camera takes the character's walking speed, so callers set that speed
// beforehand.
void MotherKitchenDream::FollowCamera() {
    _cameraTween.Kill();
    auto follow = CameraFollow::instance;
    if (!follow || !m_character) return;
    follow->SetBordersScreen(m_leftBorder.Get(), m_rightBorder.Get())
        .SetSpeed(m_character->MoveSpeed)
        .SetTarget(&m_character->GetTransform())
        .Follow();
}

// Restarts the wait, so the finger appears after _helperDelay seconds (5 by default) without a
// completed product. The area is looked up when the wait ends, not when it starts, so the hint
// points into the area that is current by then.
void MotherKitchenDream::ArmHint() {
    if (!_helperRoutine.IsNone()) StopCoroutine(_helperRoutine);
    engine::Ref<MotherKitchenDream> self(this);
    _helperRoutine = StartCoroutine([](engine::Ref<MotherKitchenDream> step, float delay) -> engine::Routine {
        co_yield engine::WaitForSeconds{delay};
        if (step && step->_currentSearchArea) step->_currentSearchArea->ActivateTutorial(step->_fingerTutorial);
    }(self, _helperDelay));
}

// Walks the character to the current area with the camera following, and on arrival starts the
// hint timer and frames the area. Does nothing if the area has no standing position, in which case
// no hint timer is started here either.
void MotherKitchenDream::SendCharacterToSearchZone() {
    auto area = _currentSearchArea;
    if (!area || !m_character || !area->CharacterSearchPosition()) return;
    const auto to = area->CharacterSearchPosition()->Position();
    m_character->SetMoveSpeed(1.5f, 0).SetMoveType(Character::MoveType::WalkSubject).SetTarget(engine::Vector2{to.x, to.y});
    FollowCamera();
    m_character->OnComplete(engine::Action<>([weak = Weak(*this), area] {
        auto* self = weak();
        // The player may have cleared this area while the character was still walking. A late
        // arrival for an area that is no longer current must not start a hint or pull the camera
        // back.
        if (!self || self->_currentSearchArea != area) return;
        self->ArmHint();
        if (area->IsContainCameraPosition()) {
            // Following has to stop before the camera is moved to the focus point, or it would
            // keep pulling towards the character. The move keeps the camera's z and is remembered
            // so that FollowCamera can kill it at the next walk.
            if (auto follow = CameraFollow::instance) follow->StopFollow();
            if (auto cam = engine::Camera::Main()) {
                const auto focus = area->CameraFocusedPosition()->Position();
                auto& t = cam->GetTransform();
                self->_cameraTween = tw::Move(t, {focus.x, focus.y, t.Position().z}, 1);
            }
        }
    }));
    m_character->Play();
}

// Answers the pick event in two independent parts: an animation that carries the product into the
// bowl, and the count on the panel. The count changes at once, without waiting for the animation,
// so CheckComplete sees the new total.
void MotherKitchenDream::FindProduct(Product& product) {
    if (!IsSearchProduct(product)) return;
    const int i = product.ProductIndex();
    product.clickAllowed = false;
    if (m_bowl) {
        auto& t = product.GetTransform();
        const float bowlScale = m_bowl->GetTransform().LocalScale().x;
        // Once parented, the product's scale is multiplied by the bowl's, so dividing by it keeps
        // the size on screen: a product of scale 1 in a bowl of scale 0.5 grows to 2, and 2 x 0.5
        // is 1 again. A bowl scale of 0 is replaced by 1 to avoid dividing by zero.
        const engine::Vector3 end = t.LocalScale() / (bowlScale == 0 ? 1.0f : bowlScale);
        PopUpParticle::Play(t.Position(), 0.32f, false);
        engine::Ref<Product> item(&product);
        engine::Ref<Bowl> bowl = m_bowl;
        // Shrink for half a second, change parent while small, grow back for half a second; after
        // another half second the product pops and shrinks away. The callbacks test their
        // references because the objects may be gone by then.
        tw::NewSequence()
            .Append(tw::Scale(t, t.LocalScale() * 0.5f, 0.5f))
            .AppendCallback([item, bowl] {
                if (!item || !bowl) return;
                item->GetTransform().SetParent(&bowl->GetTransform(), false);
                item->GetTransform().SetLocalPosition({0, 0, 0});
            })
            .Append(tw::Scale(t, end, 0.5f))
            .AppendCallback([self = engine::Ref<MotherKitchenDream>(this), item] {
                if (!self) return;
                self->AfterRealtime(0.5f, [item] {
                    if (!item) return;
                    PopUpParticle::Play(item->GetTransform().Position(), 0.32f, false);
                    tw::Scale(item->GetTransform(), 0.0f, 0.75f);
                });
            })
            .SetTarget(product);
    }
    if (i < 0 || i >= static_cast<int>(m_needProductsList.size())) return;
    auto& need = m_needProductsList[static_cast<size_t>(i)];
    // An entry already at zero is left alone, so a repeated event for the same product cannot
    // raise the found total twice.
    if (need.count <= 0) return;
    --need.count;
    if (m_canvasNeedProducts) m_canvasNeedProducts->SetProductCount(i, need.count);
    if (need.count == 0) {
        ++m_findProductsCount;
        if (m_canvasNeedProducts) m_canvasNeedProducts->Done(i);
    }
}

// Runs on each completed product. The hint is cancelled first, then one of three things follows:
// all found leads to the stove, an emptied area leads to the next one, and otherwise the hint
// timer starts afresh.
void MotherKitchenDream::CheckComplete() {
    if (m_goingToStove) return;
    if (!_helperRoutine.IsNone()) StopCoroutine(_helperRoutine);
    ProductSearchArea::DeactivateTutorial(_fingerTutorial);
    ::Dreams::Family::SayLine(m_Voice, "ts_dz-1" + std::to_string(engine::Random::Range(0, 2)));
    if (m_findProductsCount == static_cast<int>(m_needProductsList.size())) {
        // Set before the one-second wait, so another completion during that second cannot start
        // the walk to the stove a second time.
        m_goingToStove = true;
        AfterRealtime(1, [this] {
            if (m_canvasNeedProducts) m_canvasNeedProducts->Hide();
            MotherGoToStove();
        });
        return;
    }
    if (_currentSearchArea && _currentSearchArea->IsAllProductCollected()) {
        NextArea();
        return;
    }
    ArmHint();
}

// Jumps straight to the baking half of the round. Setting m_goingToStove makes CheckComplete
// ignore products completed during the wait.
void MotherKitchenDream::TestCompleteMinigame() {
    m_goingToStove = true;
    StartCoroutine([](engine::Ref<MotherKitchenDream> step) -> engine::Routine {
        co_yield engine::WaitForSeconds{1};
        if (!step) co_return;
        if (step->m_canvasNeedProducts) step->m_canvasNeedProducts->Hide();
        step->MotherGoToStove();
    }(engine::Ref<MotherKitchenDream>(this)));
}

// CheckComplete is taken off first because Product::OnComplete is used again at the stove, where
// it has to reach Baking. Without a character or a finish position the walk is skipped and the
// stove step starts at once.
void MotherKitchenDream::MotherGoToStove() {
    Product::OnComplete.Remove(engine::Action<>(this, &MotherKitchenDream::CheckComplete));
    if (m_bowl) m_bowl->EnableDoughInBowl();
    if (!m_character || !m_motherFinishPosition) {
        StoveAction();
        return;
    }
    const auto to = m_motherFinishPosition->Position();
    m_character->SetMoveSpeed(1.5f, 0).SetMoveType(Character::MoveType::WalkSubject).SetTarget(engine::Vector2{to.x, to.y});
    FollowCamera();
    m_character->OnComplete(engine::Action<>([weak = Weak(*this)] {
        auto* self = weak();
        if (!self) return;
        // The character is turned if she arrives with direction -1, before the stove step begins.
        if (self->m_character && self->m_character->Direction() == -1) self->m_character->Rotate();
        self->StoveAction();
    }));
    m_character->Play();
}

void MotherKitchenDream::StoveAction() {
    for (auto& tab : m_tabsNearStove)
        if (tab && tab->TabIsOpen()) tab->OpenTab();
    if (m_stove) m_stove->Action();
    // Subscribed before the delayed ProtonAction below, so a completion that follows it finds its
    // handler in place.
    Product::OnComplete.Add(engine::Action<>(this, &MotherKitchenDream::Baking));
    AfterRealtime(0.6f, [this] {
        if (!m_bowl) return;
        // The bowl is detached from its parent with its world position kept, and its start
        // position is set after that, from where it now stands.
        m_bowl->GetTransform().SetParent(nullptr, true);
        m_bowl->SetStartPosition(false);
        m_bowl->ProtonAction();
    });
}

void MotherKitchenDream::Baking() {
    Product::OnComplete.Remove(engine::Action<>(this, &MotherKitchenDream::Baking));
    AfterRealtime(0.5f, [this] {
        if (m_stove) m_stove->Action();
        AfterRealtime(1.5f, [this] {
            auto proton = m_stove ? m_stove->m_proton : engine::Ref<Proton>{};
            if (proton) proton->EnableDough();
            Zell::AudioController::PlaySound("cookies", Zell::StreamGroup::FX, 1, false);
            if (m_stove) m_stove->Action();
            if (!m_recipesToBake.empty()) {
                m_bakedRecipe = m_recipesToBake[static_cast<size_t>(
                    engine::Random::Range(0, static_cast<int>(m_recipesToBake.size())))];
                // The recipe is stored as soon as it is drawn, before the closing animation, so
                // leaving the scene during the ending still counts it as baked.
                SaveBaked(m_bakedRecipe);
                if (proton) proton->EnableBakingProduct(m_bakedRecipe);
            } else {
                engine::Log::Error("MotherKitchenDream: no recipe to bake");
            }
            // Every branch from here ends in the congratulations panel, since that is what closes
            // the round. Without a proton there is nothing to animate and the panel comes up
            // directly.
            AfterRealtime(0.5f, [this, proton] {
                if (!proton) {
                    CongratulationsPanel::Show(0);
                    return;
                }
                auto& t = proton->GetTransform();
                PopUpParticle::Play(t.Position(), 0, false);
                engine::Ref<MotherKitchenDream> self(this);
                // Read before the shrink starts, so it is half of the original scale. The jump
                // then grows the object to a fixed 1.7, whatever it started from.
                const float half = t.LocalScale().x * 0.5f;
                auto seq = tw::NewSequence().Append(tw::Scale(t, half, 0.3f));
                if (m_protonFinishPosition) {
                    const auto to = m_protonFinishPosition->Position();
                    seq.AppendCallback([to] { PopUpParticle::Play(to, 0, false); })
                        .Append(TweenExtensions::DOJump(t, to, 1, 1, 0.35f))
                        .Join(tw::Scale(t, 1.7f, 0.35f));
                }
                // The new parent is set after the jump with the world position kept, so the object
                // does not move from where it landed.
                seq.AppendCallback([self, proton] {
                    if (!self) return;
                    if (self->m_protonFinishPosition) proton->GetTransform().SetParent(self->m_protonFinishPosition.Get(), true);
                    if (self->m_stove) self->m_stove->CloseStoveWithOutProtonMove();
                    auto cam = engine::Camera::Main();
                    // Following is stopped before the two camera tweens start, since it would
                    // otherwise compete with them for the camera's position.
                    if (auto follow = CameraFollow::instance) follow->StopFollow();
                    if (!cam) {
                        CongratulationsPanel::Show(0);
                        return;
                    }
                    auto& ct = cam->GetTransform();
                    engine::Ref<engine::Camera> camera = cam;
                    tw::LocalMoveY(ct, ct.Position().y - 2, 1);
                    // Zooms to an orthographic size of 2 in one second, alongside the downward
                    // move. The getter falls back to 2, the target value, if the camera has gone.
                    tw::To<float>([camera] { return camera ? camera->OrthographicSize() : 2.0f; },
                           [camera](float v) {
                               if (camera) camera->SetOrthographicSize(v);
                           },
                           2.0f, 1)
                        .OnComplete([self] {
                            if (!self) return;
                            // The panel appears 1.1 s plus 0.75 s, so 1.85 s, after the zoom has
                            // finished.
                            self->AfterRealtime(1.1f, [self] {
                                if (!self) return;
                                CoroutineExtensions::DelayedCall(*self, 0.75f, [] { CongratulationsPanel::Show(0); });
                            });
                        });
                });
            });
        });
    });
}
