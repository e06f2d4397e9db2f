#pragma once
// Mom's kitchen dream: nine or ten products to find lie hidden among decoys
// in a long kitchen; Mom walks from one search area to the next with the
// camera, every found product hops into the bowl and is ticked off the panel
// at the top. With all found she carries the dough to the oven and bakes a
// recipe not baked before (stored under "BakingProducts", joined by "|", a
// new cycle once every recipe has been baked); the congratulations panel ends it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/routine/routine_handle.h"
#include "engine/tween/tween.h"
#include "game/frame/mission_base.h"

namespace engine {
class Camera;
class RectTransform;
class SceneObject;
class Sprite;
class Template;
class Transform;
namespace physics2d {
class Collider;
}
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace engine
namespace Zell_Tutorials {
class FingerTutorial;
}
class Bowl;
class CameraFollow;
class Character;
class Product;
class Stove;
class Tab;

namespace Game::Dreams::Mother::MotherKitchenDream::Scripts {

class ISearchProductHandler {
public:
    virtual ~ISearchProductHandler() = default;
    virtual bool IsSearchProduct(Product& product) = 0;
};

class ProductSearchArea : public engine::Behaviour {
public:
    using FingerSlot = std::shared_ptr<Zell_Tutorials::FingerTutorial>;

    // The area's products: those the handler accepts whose x, y lie inside its collider.
    void Initialize(ISearchProductHandler& handler, const std::vector<engine::Ref<Product>>& products);
    // Points a tapping finger at the first product not yet taken.
    void ActivateTutorial(FingerSlot& slot);
    static void DeactivateTutorial(FingerSlot& slot);

    // True for an area without products.
    bool IsAllProductCollected() const;
    engine::Transform* CharacterSearchPosition() const;
    bool IsContainCameraPosition() const;
    engine::Transform* CameraFocusedPosition() const;
    const std::vector<engine::Ref<Product>>& SearchProducts() const { return _searchProducts; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::physics2d::Collider> _collider2D;
    engine::Ref<engine::Transform> _characterSearchPosition;
    engine::Ref<engine::Transform> _cameraFocusedPosition;

private:
    std::vector<engine::Ref<Product>> _searchProducts;
};

}  // namespace Game::Dreams::Mother::MotherKitchenDream::Scripts

class ProductUI : public engine::Behaviour {
public:
    int Count() const { return m_count; }
    void SetCount(int count);
    void HideText();

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::ui::Image> icon;
    engine::Ref<engine::ui::Text> m_countText;

private:
    int m_count = 0;
};

class CanvasNeedProducts : public engine::Behaviour {
public:
    void SetProductInfo(int index, engine::Ref<engine::Sprite> sprite);
    void SetProductCount(int index, int count);
    void Show();
    void Hide();
    // Ticks the icon off, then hides it.
    void Done(int index);

    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<ProductUI>> m_needProductsIcons;
    engine::Ref<engine::RectTransform> m_panel;

private:
    ProductUI* Icon(int index) const;
};

class MotherKitchenDream : public MissionBase,
                           public Game::Dreams::Mother::MotherKitchenDream::Scripts::ISearchProductHandler {
public:
    using ProductSearchArea = Game::Dreams::Mother::MotherKitchenDream::Scripts::ProductSearchArea;

    struct NeedProduct {
        engine::Ref<Product> product;
        int count = 1;
    };

    static constexpr const char* kBakedKey = "BakingProducts";

    // The recipes a game may bake given the stored text: entries that are not
    // numbers or name no available recipe are dropped (logged), each baked one
    // removes its recipe, and with none left a new cycle starts. `baked` gets
    // the entries that still count.
    static std::vector<int> RecipesToBake(const std::vector<int>& available, const std::string& stored,
                                          std::vector<std::string>& baked);
    // n distinct products of the list (all of them, warned, when it has fewer).
    static std::vector<engine::Ref<Product>> DrawProducts(const std::vector<engine::Ref<Product>>& list, int n);

    void Mission() override;
    bool IsSearchProduct(Product& product) override;
    void TestCompleteMinigame();

    const std::vector<NeedProduct>& Needs() const { return m_needProductsList; }
    const std::vector<engine::Ref<Product>>& Spawned() const { return _spawnedProducts; }
    int FoundCount() const { return m_findProductsCount; }
    ProductSearchArea* CurrentArea() const { return _currentSearchArea.Get(); }
    int BakedRecipe() const { return m_bakedRecipe; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<Character> m_character;
    int m_productCounts = 10;
    engine::Ref<CanvasNeedProducts> m_canvasNeedProducts;
    std::vector<engine::Ref<Tab>> m_tabsNearStove;
    std::vector<engine::Ref<Product>> m_productsList;
    std::vector<engine::Ref<engine::Template>> m_propsList;
    engine::Ref<Stove> m_stove;
    engine::Ref<Bowl> m_bowl;
    std::vector<std::string> m_audioClips;
    engine::Ref<engine::Transform> m_leftBorder;
    engine::Ref<engine::Transform> m_rightBorder;
    engine::Ref<engine::Transform> m_motherFinishPosition;
    engine::Ref<engine::Transform> m_protonFinishPosition;
    std::vector<engine::Ref<engine::Transform>> m_spawnPositions;
    std::vector<int> m_availableRecipes;
    std::vector<engine::Ref<ProductSearchArea>> _productSearchAreas;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void LoadBaked();
    void SaveBaked(int index);
    void FindProduct(Product& product);
    void CheckComplete();
    void Baking();
    void SendCharacterToSearchZone();
    void FollowCamera();
    void ArmHint();
    void NextArea();
    void MotherGoToStove();
    void StoveAction();
    void AfterRealtime(float seconds, std::function<void()> call);

    std::vector<NeedProduct> m_needProductsList;
    std::vector<std::string> m_bakedRecipes;
    std::vector<int> m_recipesToBake;
    int m_findProductsCount = 0;
    int m_bakedRecipe = 0;
    bool m_goingToStove = false;
    std::vector<engine::Ref<Product>> _spawnedProducts;
    engine::Ref<ProductSearchArea> _currentSearchArea;
    engine::tween::Tween _cameraTween;
    std::shared_ptr<Zell_Tutorials::FingerTutorial> _fingerTutorial;
    float _helperDelay = 5;
    engine::RoutineHandle _helperRoutine;
    bool m_Subscribed = false;
};
