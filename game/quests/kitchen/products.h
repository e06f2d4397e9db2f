#pragma once
// Mom's kitchen ingredients. In the quest an offered product speaks its name
// and shows its icon; a tap hops it to its target, plays its animation and
// brings it back (or leaves it there), then reports OnEnd to its recipe. In
// the kitchen dream (minigame mode) a tap only reports the pick and sounds.
// Every product raises the static OnComplete when its movement is over.
#include <functional>
#include <string>
#include <vector>

#include "engine/events/action.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "game/frame/items.h"

namespace engine {
class Sprite;
class Template;
namespace anim {
class Animator;
}
}  // namespace engine
class AnimationEventHandler;

class Product : public ActionItemBase {
public:
    static engine::Event<> OnComplete;

    int ProductIndex() const { return m_ProductIndex; }
    Product& SetProductIndex(int index) {
        m_ProductIndex = index;
        return *this;
    }
    engine::Ref<engine::Sprite> Icon() const { return m_spriteForCloud; }

    // Offers the product: tappable, says its name, shows its icon.
    virtual void Init();
    void Action() override;
    virtual void ClickAction(bool moveBack, float scaleMultiplier);
    virtual void PlayAnimation();
    virtual void PlaySound() {}
    virtual void AfterEndAnimation() {}

    void ShowWishCloud(bool show);
    void PlayOnEndAction();
    void SetTargetPosition(float x, float y) { m_targetPosition = {x, y, 0}; }
    engine::Vector2 GetCurrentTurgetPosition() const { return {m_targetPosition.x, m_targetPosition.y}; }
    void SetOrderLayout(int order);
    // Registers a clip event only with an animator and while the name is free.
    void AddAnimationEvent(const std::string& name, engine::Action<> action);
    void InitSound();
    void InitAnimation();

    void Fields(engine::FieldVisitor& v) override;

    engine::Event<Product&> OnEnd;
    std::string SoundName;
    std::vector<std::string> ClickSounds;
    engine::Vector3 m_targetPosition{};
    engine::Vector3 m_startPosition{};
    engine::Vector3 m_startScale{1, 1, 1};
    engine::Ref<engine::Sprite> m_spriteForCloud;
    engine::Ref<engine::anim::Animator> m_animator;
    bool _moveBack = true;
    bool IsMinigameProduct = false;

protected:
    void Awake() override;
    engine::Ref<AnimationEventHandler> EventHandler() const;
    // The heart burst at the product after `delay` s.
    void Burst(float delay);
    engine::tween::Tween ScaleTo(engine::Vector3 scale, float duration);
    engine::tween::Tween Shrink(float duration) { return ScaleTo(m_startScale * 0.5f, duration); }
    // Raises the static OnComplete, then OnEnd.
    void Finish();
    // Shrinks to half the start scale, jumps to `to` (running `atJump`), then
    // grows to `grown` and runs `then`; each tween lasts `duration`.
    void Hop(engine::Vector3 to, engine::Vector3 grown, float duration, std::function<void()> atJump,
             std::function<void()> then);
    // 0.5 s of real time later: a burst and the 0.5 s hop back to the start, then `then`.
    void HopBackLater(engine::Vector3 grown, std::function<void()> then);

    engine::tween::Sequence m_Hop;

private:
    int m_ProductIndex = 0;
};

// The animated ingredients: each hop shrinks, jumps to the target, grows and
// plays; the animation's "EndAnimation" brings it back. What differs is the
// burst delay, the tween lengths, whether the animation starts before the
// growing, and whether the way back is a jump or a second hop.
class Ingredient : public Product {
public:
    void ClickAction(bool moveBack, float scaleMultiplier) override;
    void AfterEndAnimation() override;
    void PlaySound() override;

protected:
    struct Style {
        const char* sound;
        float burst;
        float duration;
        bool animateBeforeGrow;
        bool hopBack;
        float backBurst;
    };
    virtual Style Look() const = 0;
    // "ShowParticles": a burst after `delay` s.
    void AddParticlesEvent(float delay);
};

class Flour : public Ingredient {
public:
    void Init() override;

protected:
    Style Look() const override { return {"flour", 0.32f, 0.5f, true, false, 0}; }
};

class Lemon : public Ingredient {
public:
    void Init() override;

protected:
    Style Look() const override { return {"egg", 0.32f, 0.5f, true, false, 0}; }
};

class Milk : public Ingredient {
protected:
    Style Look() const override { return {"milk", 0.32f, 0.5f, true, true, 0.32f}; }
};

class Soda : public Ingredient {
protected:
    Style Look() const override { return {"flour", 0.2f, 0.5f, false, true, 0.2f}; }
};

class Sugar : public Ingredient {
protected:
    Style Look() const override { return {"sugar", 0.2f, 0.35f, false, true, 0.2f}; }
};

class Bottle : public Product {};

// One egg of the dish: tween to the dish's target, then its animation.
class Egg : public Product {
public:
    void Init() override;
    void ClickAction(bool moveBack, float scaleMultiplier) override;
    void AfterEndAnimation() override;
    void PlaySound() override;

    engine::Event<> OnActionComplete;
};

// The dish hands out eggs from a pool; it ends when the last one is back.
class DishEgg : public Product {
public:
    struct EggElement {
        engine::Ref<Egg> egg;
        bool isAction = false;
    };

    void Init() override;
    void Action() override;
    void AddToPool();

    const std::vector<EggElement>& Pool() const { return m_eggsPool; }
    int DoesClick() const { return m_doesClick; }

    void Fields(engine::FieldVisitor& v) override;

    int PoolCount = 2;
    int m_needClick = 0;
    engine::Ref<engine::Template> m_eggTemplate;

protected:
    void Start() override;

private:
    void EggBack(Egg& egg);

    int m_doesClick = 0;
    std::vector<EggElement> m_eggsPool;
};
