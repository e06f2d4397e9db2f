/*
 * Takes a tapped product to its place, plays its animation and reports the end. Action announces
 * the pick and calls ClickAction, which usually hops the product: it shrinks, changes place and
 * grows again. A plain Product then finishes on its own timing, while ingredients and eggs wait
 * for the clip's EndAnimation event to call AfterEndAnimation. Awake has to run first, since it
 * records the home place and scale and registers the clip events. A DishEgg stays put and lends
 * out pooled eggs, counting them back in.
 */
#include "game/quests/kitchen/products.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/resources/assets.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_controller_base.h"
#include "game/frame/animation_events.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/frame/layer_controller.h"
#include "game/quests/kitchen/kitchen_common.h"
#include "game/widgets/popup_particle.h"
#include "game/widgets/wish_cloud.h"

namespace tw = engine::tween;
using engine::Ref;

ENGINE_COMPONENT(Product, "Product");
ENGINE_COMPONENT(Flour, "Flour");
ENGINE_COMPONENT(Lemon, "Lemon");
ENGINE_COMPONENT(Milk, "Milk");
ENGINE_COMPONENT(Soda, "Soda");
ENGINE_COMPONENT(Sugar, "Sugar");
ENGINE_COMPONENT(Bottle, "Bottle");
ENGINE_COMPONENT(Egg, "Egg");
ENGINE_COMPONENT(DishEgg, "DishEgg");
ENGINE_METHOD(Product, Init);
ENGINE_METHOD(Product, PlayAnimation);

// One event serves all products, so a listener hears about whichever of them completes.
engine::Event<> Product::OnComplete;
ENGINE_STATIC_RESET([] { Product::OnComplete.Clear(); });

namespace {
void Effect(const std::string& name) {
    Zell::AudioController::PlaySound(name, Zell::StreamGroup::FX, 1, false);
}
}  // namespace

void Product::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("ProductIndex", m_ProductIndex);
    v("SoundName", SoundName);
    v("ClickSounds", ClickSounds);
    v("m_targetPosition", m_targetPosition);
    v("m_spriteForCloud", m_spriteForCloud);
    v("m_animator", m_animator);
    v("_moveBack", _moveBack);
    v("IsMinigameProduct", IsMinigameProduct);
}

void Product::Awake() {
    if (!m_animator) m_animator = GetSceneObject().GetComponent<engine::anim::Animator>();
    m_startPosition = GetTransform().Position();
    m_startScale = GetTransform().LocalScale();
    InitAnimation();
    InitSound();
}

Ref<AnimationEventHandler> Product::EventHandler() const {
    if (!m_animator) return {};
    // The handler is looked up on the animator's object, which may be a different one when
    // m_animator was set through the fields.
    return m_animator->GetSceneObject().GetComponent<AnimationEventHandler>();
}

void Product::AddAnimationEvent(const std::string& name, engine::Action<> action) {
    auto handler = EventHandler();
    // The first action registered under a name stays. This lets Init run again without making a
    // clip event fire its effect twice.
    if (!handler || handler->HasEventWithKey(name)) return;
    handler->AddEvent(name, std::move(action));
}

void Product::InitSound() {
    AddAnimationEvent("PlaySound", engine::Action<>(this, &Product::PlaySound));
}

void Product::InitAnimation() {
    AddAnimationEvent("EndAnimation", engine::Action<>(this, &Product::AfterEndAnimation));
}

void Product::Init() {
    clickAllowed = true;
    Zell::Audio::AudioControllerBase::PlayVoice(SoundName, 1, false);
    ShowWishCloud(true);
}

void Product::ShowWishCloud(bool show) {
    if (!m_spriteForCloud) return;
    engine::Log::Info("ShowWishCloud");
    auto cloud = WishCloud::instance;
    if (!cloud) return;
    // The icon is written into group 0, element 0, so that slot has to exist before the image is
    // replaced. The image is replaced even when the cloud is not to be shown.
    if (cloud->groupsContainer.empty() || cloud->groupsContainer[0].items.empty()) {
        engine::Log::Error("Kitchen: the wish cloud has no icon for " + Name());
        return;
    }
    cloud->SetNewImageForElement(m_spriteForCloud, 0, 0);
    if (show) Kitchen::CloudShow(0, 0);
}

void Product::Action() {
    EventAggregator::Invoke(EventsContainer::OnPickProduct{Ref<Product>(this)});
    if (!IsMinigameProduct) {
        ClickAction(_moveBack, 1);
        Kitchen::CloudHide();
        return;
    }
    // A minigame product plays its sounds and completes on the tap itself, with no hop and no
    // OnEnd.
    for (const auto& name : ClickSounds) Effect(name);
    OnComplete.Invoke();
}

void Product::Burst(float delay) {
    PopUpParticle::Play(GetTransform().Position(), delay, false);
}

tw::Tween Product::ScaleTo(engine::Vector3 scale, float duration) {
    return tw::Scale(GetTransform(), scale, duration).SetTarget(*this);
}

// Listeners of the shared OnComplete run before those of this product's own OnEnd.
void Product::Finish() {
    OnComplete.Invoke();
    PlayOnEndAction();
}

// The place changes between the shrinking and the growing, so the product is not seen travelling.
// With a duration of 0.5, atJump runs at about 0.5 s, right after the move, and then runs at about
// 1 s. Both are skipped if the product is gone.
void Product::Hop(engine::Vector3 to, engine::Vector3 grown, float duration, std::function<void()> atJump,
                  std::function<void()> then) {
    Ref<Product> self(this);
    m_Hop = tw::NewSequence();
    m_Hop.Append(Shrink(duration))
        .AppendCallback([self, to, atJump] {
            if (!self) return;
            self->GetTransform().SetPosition(to);
            if (atJump) atJump();
        })
        .Append(ScaleTo(grown, duration))
        .AppendCallback([self, then] {
            if (self && then) then();
        });
}

void Product::HopBackLater(engine::Vector3 grown, std::function<void()> then) {
    Ref<Product> self(this);
    Kitchen::AfterRealtime(*this, 0.5f, [self, grown, then] {
        if (!self) return;
        self->Burst(0.32f);
        self->Hop(self->m_startPosition, grown, 0.5f, {}, then);
    });
}

// With moveBack, the hop out takes 1 s, the wait 0.5 s and the hop home 1 s, so Finish comes about
// 2.5 s after the tap. The multiplier applies to the recorded start scale, so repeated taps do not
// add up: a start scale of 2 with 1.5 gives 3 each time.
void Product::ClickAction(bool moveBack, float scaleMultiplier) {
    clickAllowed = false;
    Burst(0.32f);
    Ref<Product> self(this);
    const engine::Vector3 grown = m_startScale * scaleMultiplier;
    Hop(m_targetPosition, grown, 0.5f, {}, [self, moveBack, grown] {
        if (!self) return;
        self->PlayAnimation();
        if (!moveBack) {
            // The product stays at its target, and its home becomes the new target, so the next
            // tap takes it back. Finish follows at once, without waiting for the animation just
            // triggered.
            self->m_targetPosition = self->m_startPosition;
            self->Finish();
            return;
        }
        self->HopBackLater(grown, [self] {
            if (self) self->Finish();
        });
    });
}

void Product::PlayAnimation() {
    if (m_animator) m_animator->SetTrigger("Action");
}

void Product::PlayOnEndAction() {
    engine::Log::Info("PlayOnEndAction");
    OnEnd.Invoke(*this);
}

void Product::SetOrderLayout(int order) {
    if (auto renderer = GetSceneObject().GetComponent<engine::SpriteRenderer>()) renderer->SetSortingOrder(order);
}

// ---- the animated ingredients ----

void Ingredient::PlaySound() {
    Effect(Look().sound);
}

// The delay is fixed by the first registration; a later call with another value is ignored,
// because the event name is already taken.
void Ingredient::AddParticlesEvent(float delay) {
    AddAnimationEvent("ShowParticles", engine::Action<>(engine::ActionKey(this, "ShowParticles"),
                                                        [weak = Kitchen::Weak(*this), delay] {
                          auto self = Kitchen::Lock(weak);
                          if (!self) return;
                          engine::Log::Info("ShowParticles");
                          self->Burst(delay);
                      }));
}

void Ingredient::ClickAction(bool moveBack, float /*scaleMultiplier*/) {
    const Style style = Look();
    // Stored because the ending is decided later, in AfterEndAnimation, when the clip reports its
    // end.
    _moveBack = moveBack;
    clickAllowed = false;
    Burst(style.burst);
    Ref<Ingredient> self(this);
    auto play = [self] {
        if (self) self->PlayAnimation();
    };
    // The style picks the moment the clip starts: at the jump, while the product is still small,
    // or after it has grown back. With a duration of 0.5 that is about 0.5 s or 1 s after the tap.
    if (style.animateBeforeGrow)
        Hop(m_targetPosition, m_startScale, style.duration, play, {});
    else
        Hop(m_targetPosition, m_startScale, style.duration, {}, play);
}

// There are three endings: the product stays and will go home on the next tap, it is put home at
// once, or it hops home in about 0.7 s. Each calls Finish only once the product is where it
// belongs.
void Ingredient::AfterEndAnimation() {
    const Style style = Look();
    engine::Log::Info("AfterEndAnimation override");
    if (!_moveBack) {
        m_targetPosition = m_startPosition;
        Finish();
        return;
    }
    if (!style.hopBack) {
        GetTransform().SetPosition(m_startPosition);
        Finish();
        return;
    }
    Burst(style.backBurst);
    Ref<Ingredient> self(this);
    Hop(m_startPosition, m_startScale, 0.35f, {}, [self] {
        if (self) self->Finish();
    });
}

void Flour::Init() {
    Product::Init();
    AddParticlesEvent(0);
}

void Lemon::Init() {
    Product::Init();
    AddParticlesEvent(0.32f);
}

// ---- eggs ----

void Egg::Init() {
    Product::Init();
    AddAnimationEvent("ShowParticles", engine::Action<>(engine::ActionKey(this, "ShowParticles"),
                                                        [weak = Kitchen::Weak(*this)] {
                          auto self = Kitchen::Lock(weak);
                          if (!self) return;
                          engine::Log::Info("ShowParticles");
                          self->Burst(0.32f);
                      }));
}

void Egg::PlaySound() {
    Effect("egg");
}

void Egg::ClickAction(bool, float) {
    auto& t = GetTransform();
    const float worldX = t.LossyScale().x;
    // Dividing by the world x scale brings the egg to a world x scale of 1 whatever its parent's
    // scale. A local scale of 1 under a parent scaled by 2 has a world scale of 2 and becomes 0.5.
    // Zero is skipped because it cannot be divided by.
    if (worldX != 0) t.SetLocalScale(t.LocalScale() / worldX);
    m_startScale = t.LocalScale();
    clickAllowed = false;
    Burst(0.32f);
    Ref<Egg> self(this);
    // A minigame egg completes at once and shrinks away where it lies; no clip is started.
    if (IsMinigameProduct) {
        OnComplete.Invoke();
        ScaleTo({0, 0, 0}, 0.5f);
        return;
    }
    // The egg glides to its target instead of hopping, and it is raised to its new order on
    // arrival, before the clip starts.
    tw::Move(t, m_targetPosition, 0.35f).SetTarget(*this).OnComplete([self] {
        if (!self) return;
        LayerController::SetOrderInLayer(self->GetSceneObject(), 120, LayerController::LayerDirection::Max);
        self->PlayAnimation();
    });
}

// The egg reports only through OnActionComplete, which the dish listens to. It does not call
// Finish, so one egg of several does not count as a finished product.
void Egg::AfterEndAnimation() {
    GetTransform().SetPosition(m_startPosition);
    OnActionComplete.Invoke();
}

void DishEgg::Fields(engine::FieldVisitor& v) {
    Product::Fields(v);
    v("PoolCount", PoolCount);
    v("m_needClick", m_needClick);
    v("m_eggTemplate", m_eggTemplate);
}

void DishEgg::Start() {
    Product::Start();
    for (int i = 0; i < PoolCount; ++i) AddToPool();
}

void DishEgg::AddToPool() {
    engine::Log::Info("AddToPool");
    if (!m_eggTemplate) {
        engine::Log::Error("DishEgg " + Name() + " has no egg template.");
        return;
    }
    auto copy = engine::Instantiate(*m_eggTemplate, &GetTransform());
    auto egg = copy ? copy->GetComponent<Egg>() : Ref<Egg>();
    if (!egg) {
        engine::Log::Error("DishEgg " + Name() + ": the egg template has no Egg.");
        return;
    }
    copy->GetTransform().SetLocalPosition({0, 0, 0});
    // Home is recorded after the copy is centred on the dish, because AfterEndAnimation puts the
    // egg back at this place.
    egg->m_startPosition = copy->GetTransform().Position();
    LayerController::SetOrderInLayer(*copy, 126, LayerController::LayerDirection::Min);
    egg->m_targetPosition = {m_targetPosition.x, m_targetPosition.y, 0};
    // Each egg carries a handler that tells the dish which egg came back, so the right pool entry
    // can be freed.
    egg->OnActionComplete.Add(engine::Action<>(
        engine::ActionKey(egg.Get(), "EggBack"), [dish = Kitchen::Weak(*this), weakEgg = Kitchen::Weak(*egg)] {
            auto self = Kitchen::Lock(dish);
            auto back = Kitchen::Lock(weakEgg);
            if (self && back) self->EggBack(*back);
        }));
    egg->InitSound();
    copy->SetActive(false);
    m_eggsPool.push_back({egg, false});
}

void DishEgg::Init() {
    Product::Init();
    // Two counters run apart: m_needClick counts the taps still wanted, m_doesClick the eggs still
    // to return. Init must run before the first tap so that both start equal.
    m_doesClick = m_needClick;
}

void DishEgg::Action() {
    if (m_needClick == 0) return;
    auto free = std::find_if(m_eggsPool.begin(), m_eggsPool.end(),
                             [](const EggElement& e) { return e.egg && !e.isAction; });
    if (free == m_eggsPool.end()) {
        // The pool grows when taps come faster than eggs return: with two pooled eggs both in use,
        // a third tap creates another. If that fails, the tap is not counted.
        AddToPool();
        free = std::find_if(m_eggsPool.begin(), m_eggsPool.end(),
                            [](const EggElement& e) { return e.egg && !e.isAction; });
        if (free == m_eggsPool.end()) return;
    }
    free->isAction = true;
    auto egg = free->egg;
    egg->GetSceneObject().SetActive(true);
    egg->ClickAction(true, 1);
    --m_needClick;
    // With three eggs wanted, the first two taps play the voice line asking for more time at the
    // dish, and the third hides the cloud.
    if (m_needClick == 0)
        Kitchen::CloudHide();
    else
        Zell::Audio::AudioControllerBase::PlayVoice("ts_dz-242", 1, false);
}

void DishEgg::EggBack(Egg& egg) {
    --m_doesClick;
    // The end is reported when the last egg is back, not at the last tap. With three eggs wanted,
    // the count goes 2, 1, 0 and OnEnd is raised on the third return.
    if (m_doesClick == 0) PlayOnEndAction();
    egg.GetSceneObject().SetActive(false);
    egg.GetTransform().SetLocalPosition({0, 0, 0});
    // Clearing the mark makes the egg available to the next tap; it has been hidden and centred on
    // the dish by then.
    for (auto& e : m_eggsPool)
        if (e.egg.Get() == &egg) e.isAction = false;
}
