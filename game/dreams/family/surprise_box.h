#pragma once
// Zinnie's surprise box: bring the present out, tap the bow off, rub the
// wrapping away, shake the box full of taps, and a toy comes out. Toys come
// in turn: "UsedLoots" keeps the type names found so far joined by "|", and
// only when none of the scene's toys is left does the list start again. A toy
// whose content-book item (scene name + type name) is still locked becomes a
// sticker ("Stickers/" + type name) that flies into the book.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/reflect/enum_info.h"
#include "engine/tween/tween.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"
#include "game/frame/mission_base.h"

namespace engine {
class ParticleSystem;
class SpriteRenderer;
class Transform;
namespace anim {
class Animator;
}
}  // namespace engine
class FairyBook;

class SurpriseBox : public ActionItemBase {
public:
    bool IsOpen = false;
    engine::Ref<engine::SceneObject> m_bow;

    void Action() override;
    void HideBow();

    void Fields(engine::FieldVisitor& v) override;
};

class SurpriseLoot : public engine::Behaviour {
public:
    ENGINE_NESTED_ENUM(Type, (Bear, 0), (Car, 1), (Dog, 2), (Donkey, 3), (Headphones, 4), (Phone, 5),
                       (Plane, 6), (Rollers, 7))

    static const std::vector<std::string> m_hexColors;

    // The reveal, then the endless glow.
    void Action();
    bool IsHighlight() const { return m_IsHighlight; }
    std::string TypeName() const;

    void Fields(engine::FieldVisitor& v) override;
    void Update() override;

    Type type = Type::Bear;
    engine::Action<> InteractAction;
    engine::Ref<engine::SpriteRenderer> m_highlightSprite;
    engine::Ref<engine::SpriteRenderer> m_lootSprite;
    float angle = 0;

private:
    void HighlightCycle();

    bool m_IsHighlight = false;
    engine::tween::Sequence m_Highlight;
};

class ZinnieSurpriseBoxController : public MissionBase {
public:
    static constexpr const char* kUsedLootsKey = "UsedLoots";
    static constexpr float kRealDelayBeforeReveal = 1;
    static constexpr float kRealDelayAfterRise = 2.5f;

    void Mission() override;
    void ShowSurpriseBox();
    // Wired to the wrapping mask's erase event.
    void EraseBox();

    void SurpriseBoxAction(const EventsContainer::OnClickSurpriseBox& e);
    void ProgressComplete();
    void UnPackage();
    void HidePackingBox();

    // The toys still to be found; fills m_usedLoot from the store.
    std::vector<engine::Ref<SurpriseLoot>> LoadUsedLoots();
    const std::vector<std::string>& UsedLoot() const { return m_usedLoot; }
    const engine::Ref<SurpriseLoot>& ChosenLoot() const { return m_surpriseLoot; }
    bool IsUnPackage() const { return isUnPackage; }
    bool IsComplete() const { return isComplete; }

    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<SurpriseLoot>> m_surpriseLoots;
    std::vector<engine::Ref<engine::ParticleSystem>> m_eraseParticles;
    float m_particlesDelay = 0.1f;
    engine::Ref<FairyBook> m_contentBook;
    engine::Ref<SurpriseBox> m_surpriseBox;
    engine::Ref<engine::Transform> m_surpriseBoxPosition;
    engine::Ref<engine::anim::Animator> m_packingBox;
    engine::Ref<engine::anim::Animator> m_unpackingBox;
    engine::Ref<engine::SceneObject> m_fakeSurpriseBox;
    engine::Ref<engine::SpriteRenderer> m_stickerObject;
    engine::Ref<engine::Transform> m_transformationFading;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

private:
    void SaveUsedLoot();
    void Reveal();
    void TransformationToSticker();
    void ShowTapHint(float delay, engine::Vector3 at);

    const int m_StepProgress = 17;
    bool m_eraseParticleReady = true;
    bool isUnPackage = false;
    bool isComplete = false;
    engine::Ref<engine::anim::Animator> m_characterAnimator;
    engine::Ref<engine::anim::Animator> m_surpriseBoxAnimator;
    engine::Ref<SurpriseLoot> m_surpriseLoot;
    std::vector<std::string> m_usedLoot;
    std::string m_SceneName;
};
