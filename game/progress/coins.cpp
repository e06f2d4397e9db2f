/*
 * Carries a coin payment from the button press to the label and the paid action. A
 * ConsumeCoinButton checks the balance, marks itself unlocked, takes the price and then lets
 * ConsumeCoinHandler run the flight owned by CoinsCounter; the button's event is raised when that
 * flight ends. The counter listens to balance changes separately, so its number starts counting
 * without waiting for the flight. ItemDropAnimation stands apart and scatters pooled sprites
 * before sending them to a target. Callbacks hold Refs and test them, because objects may be gone
 * by the time a tween ends.
 */
#include "game/progress/coins.h"

#include <algorithm>
#include <cmath>

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/random.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/store/key_value_store.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/ads/ads_manager.h"
#include "framework/audio/audio_controller.h"
#include "game/frame/data_manager.h"
#include "game/frame/layer_controller.h"
#include "game/progress/rewarded_videos.h"
#include "game/widgets/small_widgets.h"

ENGINE_COMPONENT(CoinsCounter, "CoinsCounter");
ENGINE_COMPONENT(ConsumeCoinHandler, "ConsumeCoinHandler");
ENGINE_COMPONENT(ConsumeCoinButton, "ConsumeCoinButton");
ENGINE_COMPONENT(ItemDropAnimation, "ItemDropAnimation");
ENGINE_METHOD(ConsumeCoinButton, ConsumeCoin);

engine::Ref<CoinsCounter> CoinsCounter::Instance;
engine::Ref<ConsumeCoinHandler> ConsumeCoinHandler::Instance;
// Statics outlive the scene objects they point at, so both are cleared here instead of carrying an
// old reference into the next run.
ENGINE_STATIC_RESET([] {
    CoinsCounter::Instance.Reset();
    ConsumeCoinHandler::Instance.Reset();
});

using Game::Scripts::DataManager::DataManager;

// ---- counter ----

void CoinsCounter::Fields(engine::FieldVisitor& v) {
    v("m_Panel", m_Panel);
    v("m_Text", m_Text);
    v("m_PlayFX", m_PlayFX);
    v("m_CoinFly", m_CoinFly);
    v("m_CoinFlyParticle", m_CoinFlyParticle);
}

void CoinsCounter::Awake() {
    Instance = engine::Ref<CoinsCounter>(this);
    // Held by the counter and removed when it is disabled, so a plain pointer is safe.
    m_Listener = engine::Action<int, int>([this](int previous, int now) { OnCoinsChanged(previous, now); });
    // Read before any flight moves the coin, since a flight leaves it at the target with the
    // target's scale. Without a coin the defaults stay, and FlyTo returns before using them.
    if (m_CoinFly) {
        m_FlyStartPosition = m_CoinFly->Position();
        m_FlyStartScale = m_CoinFly->LocalScale();
    }
}

void CoinsCounter::Start() {
    ShowValue(DataManager::Coins());
}

void CoinsCounter::OnEnable() {
    DataManager::OnCoinsValueChanged.Add(m_Listener);
}

void CoinsCounter::OnDisable() {
    DataManager::OnCoinsValueChanged.Remove(m_Listener);
    // Killing the delayed call means its callback will not clear the pending flag, so it is
    // cleared by hand; otherwise the counter would stay silent after being enabled again.
    m_Tick.Kill();
    m_TickPending = false;
}

void CoinsCounter::ShowValue(int value) {
    m_Shown = value;
    if (m_Text) m_Text->SetText(std::to_string(value));
}

void CoinsCounter::OnCoinsChanged(int previous, int now) {
    // Ends a count still in progress before the next begins, so two tweens never write the label
    // in turn. If 10 to 15 is interrupted by 15 to 20, the second count starts from 15.
    if (m_CoinsTween.IsActive()) m_CoinsTween.Complete();
    if (!m_PlayFX) {
        ShowValue(now);
        return;
    }
    engine::Ref<CoinsCounter> self(this);
    m_CoinsTween = engine::tween::Value(static_cast<float>(previous), static_cast<float>(now), 0.5f,
                                        [self](float value) {
                                            if (!self) return;
                                            const int whole = static_cast<int>(std::trunc(value));
                                            // Many frames fall on the same whole number; leaving
                                            // here saves a text update and keeps the tick tied to
                                            // visible changes.
                                            if (whole == self->m_Shown) return;
                                            self->ShowValue(whole);
                                            // Changes that arrive while a tick is waiting share
                                            // it. Counting from 0 to 100 in half a second
                                            // therefore gives about ten sounds at most, not a
                                            // hundred.
                                            if (self->m_TickPending) return;
                                            self->m_TickPending = true;
                                            self->m_Tick = engine::tween::DelayedCall(0.05f, [self] {
                                                if (!self) return;
                                                self->m_TickPending = false;
                                                Zell::AudioController::PlaySound(
                                                    "Coin", Zell::StreamGroup::FX, 1, false);
                                            });
                                        })
                       .SetEase(engine::tween::Ease::Linear)
                       .OnComplete([self, now] {
                           // Truncation could leave the label one short if the last value were
                           // 19.999 instead of 20, so the exact total is written at the end.
                           if (self) self->ShowValue(now);
                       });
}

engine::tween::Sequence CoinsCounter::PlayCoinFlyAnimation(engine::ui::Image& coinImage) {
    // Without a counter the caller still gets a sequence it can attach a completion to.
    if (!Instance) return engine::tween::NewSequence();
    return Instance->FlyTo(coinImage);
}

engine::tween::Sequence CoinsCounter::FlyTo(engine::ui::Image& coinImage) {
    auto sequence = engine::tween::NewSequence();
    if (m_CoinFlyParticle) m_CoinFlyParticle->Play();
    // Keeps the flight's 0.8 seconds even with no coin to show, so the paid action follows after
    // the same wait.
    if (!m_CoinFly) return sequence.AppendInterval(0.8f), sequence;
    // Shown again at its own place for every payment, so a second payment
    // in the same scene still shows the coin fly.
    engine::Transform& fly = *m_CoinFly;
    fly.GetSceneObject().SetActive(true);
    fly.SetPosition(m_FlyStartPosition);
    fly.SetLocalScale(m_FlyStartScale);
    // The target is read once, at take-off; an image that moves during the flight is not followed.
    const engine::Vector3 target = coinImage.GetTransform().Position();
    const engine::Vector3 scale = SpriteTransformation::GetVectorScaleOfRect(coinImage);
    engine::Ref<engine::Transform> ref = m_CoinFly;
    sequence.Append(engine::tween::Move(fly, target, 0.8f));
    // Joined to the move, so both run over the same 0.8 seconds and the coin is hidden only after
    // both.
    sequence.Join(engine::tween::Scale(fly, scale, 0.8f));
    sequence.AppendCallback([ref] {
        if (ref) ref->GetSceneObject().SetActive(false);
    });
    return sequence;
}

engine::tween::Tween CoinsCounter::Show(engine::Vector2 anchorPos, float duration) {
    if (!m_Panel) return {};
    return engine::tween::AnchorPos(*m_Panel, anchorPos, duration);
}

// Does the same as Show; the two differ only in their default positions. A missing panel yields an
// empty tween.
engine::tween::Tween CoinsCounter::Hide(engine::Vector2 anchorPos, float duration) {
    if (!m_Panel) return {};
    return engine::tween::AnchorPos(*m_Panel, anchorPos, duration);
}

void CoinsCounter::Action(const std::function<void(engine::RectTransform&)>& action) {
    if (m_Panel && action) action(*m_Panel);
}

// ---- payment handler ----

void ConsumeCoinHandler::Fields(engine::FieldVisitor& v) {
    v("m_OnBlockTransition", m_OnBlockTransition);
}

void ConsumeCoinHandler::Awake() {
    Instance = engine::Ref<ConsumeCoinHandler>(this);
}

void ConsumeCoinHandler::DisableTransitionToOtherScene() {
    if (Instance) Instance->m_OnBlockTransition.Invoke();
}

void ConsumeCoinHandler::PlayAnimation(engine::ui::Image& coinImage, std::function<void()> onComplete) {
    auto sequence = CoinsCounter::PlayCoinFlyAnimation(coinImage);
    // The check is needed because calling an empty std::function throws.
    if (onComplete) sequence.OnComplete([onComplete] { onComplete(); });
}

// ---- coin button ----

void ConsumeCoinButton::Fields(engine::FieldVisitor& v) {
    v("m_Price", m_Price);
    v("m_SaveUnlock", m_SaveUnlock);
    v("m_CoinImage", m_CoinImage);
    v("m_OnClick", m_OnClick);
    v("m_Key", m_Key);
}

void ConsumeCoinButton::Start() {
    // Without m_SaveUnlock the store is not read, and the unlock lasts only as long as this
    // object.
    if (m_SaveUnlock) m_Unlocked = engine::Store().GetInt(m_Key, 0) != 0;
    if (m_Unlocked && m_CoinImage) m_CoinImage->SetActive(false);
}

void ConsumeCoinButton::ConsumeCoin() {
    if (m_Unlocked) {
        if (m_CoinImage) m_CoinImage->SetActive(false);
        m_OnClick.Invoke();
        return;
    }
    // With too few coins nothing is charged or raised. The dialogue opens only if a rewarded ad is
    // ready and the dialogue exists; otherwise the press has no effect.
    if (!DataManager::CanConsume(m_Price)) {
        if (Zell::AdsManager::IsRewardedReady() && RewardedCoinsDialogueTibby::Instance)
            RewardedCoinsDialogueTibby::Instance->OpenDialogue();
        return;
    }
    // Set before the charge and the flight, so a second press during the 0.8 seconds takes the
    // unlocked branch and is not charged again.
    m_Unlocked = true;
    if (m_SaveUnlock) engine::Store().SetInt(m_Key, 1);
    DataManager::AddCoins(-m_Price);
    // Raised before the flight because the paid action comes only at its end; if the button were
    // destroyed by a scene change meanwhile, raise would find an empty Ref and do nothing.
    ConsumeCoinHandler::DisableTransitionToOtherScene();
    engine::ui::Image* image = m_CoinImage ? m_CoinImage->GetComponent<engine::ui::Image>().Get() : nullptr;
    engine::Ref<ConsumeCoinButton> self(this);
    auto raise = [self] {
        if (self) self->m_OnClick.Invoke();
    };
    if (image) {
        ConsumeCoinHandler::PlayAnimation(*image, raise);
    } else {
        // With no image to fly to, an interval of equal length stands in for the flight.
        m_Flight = engine::tween::NewSequence();
        m_Flight.AppendInterval(0.8f).OnComplete(raise);
    }
}

// ---- coin burst ----

void ItemDropAnimation::Fields(engine::FieldVisitor& v) {
    v("m_Sprite", m_Sprite);
    v("m_Radius", m_Radius);
    v("m_SortingLayer", m_SortingLayer);
    v("m_OrderInLayer", m_OrderInLayer);
    v("m_TargetScale", m_TargetScale);
}

void ItemDropAnimation::DropItems(engine::Vector3 spawnPosition, int number, engine::Transform& target) {
    // The pool grows but is never trimmed, so number is a minimum: after a burst of 8, asking for
    // 3 still sends out 8.
    while (static_cast<int>(m_ItemsPool.size()) < number) {
        auto item = engine::SceneObject::Create("Item");
        item->AddComponent<engine::SpriteRenderer>()->SetSprite(m_Sprite);
        LayerController::SetOrderInLayer(*item, m_OrderInLayer, LayerController::LayerDirection::Min);
        LayerController::SetSortingLayerName(*item, m_SortingLayer);
        m_ItemsPool.push_back(item);
    }
    m_Sequence = engine::tween::NewSequence();
    engine::Ref<engine::Transform> aim(&target);
    bool first = true;
    for (auto& item : m_ItemsPool) {
        if (!item) continue;
        item->SetActive(true);
        engine::Transform& t = item->GetTransform();
        t.SetLocalScale({0, 0, 0});
        t.SetPosition(spawnPosition);
        // The disc is centred on the world origin, not on the spawn point.
        const engine::Vector2 spot = engine::Random::InDisc() * m_Radius;
        auto move = engine::tween::Move(t, {spot.x, spot.y, 0}, 0.5f).SetEase(engine::tween::Ease::OutCirc);
        // The first move opens the step and the rest join it, so the whole burst spreads at once
        // in 0.5 seconds instead of item by item.
        if (first)
            m_Sequence.Append(move);
        else
            m_Sequence.Join(move);
        first = false;
        m_Sequence.Join(engine::tween::Scale(t, m_TargetScale, 0.5f));
    }
    engine::Ref<ItemDropAnimation> self(this);
    // Runs after the scatter, so the positions read inside are the scattered ones and not the
    // spawn point.
    m_Sequence.AppendCallback([self, aim] {
        if (!self) return;
        for (auto& item : self->m_ItemsPool) {
            if (!item) continue;
            engine::Ref<engine::SceneObject> flying = item;
            const engine::Vector3 from = item->GetTransform().Position();
            // These tweens are started on their own and are not part of m_Sequence, which can end
            // while items are still flying.
            engine::tween::Value(0, 1, 1, [flying, aim, from](float value) {
                if (!flying) return;
                const float k = std::clamp(value, 0.0f, 1.0f);
                // Read on every update so a moving target is followed; if the target is gone, the
                // item stays where the scatter left it.
                const engine::Vector3 to = aim ? aim->Position() : from;
                // At k = 0.5, an item going from x 2 to x 6 is at 4. Depth runs to 0 and ignores
                // the target's z.
                flying->GetTransform().SetPosition(
                    {from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k, from.z * (1 - k)});
            }).OnComplete([flying] {
                if (flying) flying->SetActive(false);
            });
        }
    });
}
