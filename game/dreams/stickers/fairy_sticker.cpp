/*
 * Gives a dropper's sticker a picture and flies it out into the scene. DropSticker keeps a sprite
 * already on the renderer and otherwise draws one through FairyStickersPool::Instance, which is
 * set in the pool's Awake and so must exist before such a drop. Listeners hear of the sticker from
 * the event at the end of its flight, not from the call itself.
 */
#include "game/dreams/stickers/fairy_sticker.h"

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/math/random.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_group.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/frame/layer_controller.h"

namespace tw = engine::tween;

ENGINE_COMPONENT(FairyStickersPool, "FairyStickersPool");
ENGINE_COMPONENT(FairySticker, "FairySticker");
ENGINE_METHOD(FairySticker, DropSticker);

engine::Ref<FairyStickersPool> FairyStickersPool::Instance;

namespace {
ENGINE_STATIC_RESET([] { FairyStickersPool::Instance.Reset(); });

constexpr int kDroppedOrder = 50;
constexpr float kFlightSeconds = 1.5f;
}  // namespace

void FairyStickersPool::Fields(engine::FieldVisitor& v) {
    v("m_Stickers", m_Stickers);
}

void FairyStickersPool::Awake() {
    Instance = engine::Ref<FairyStickersPool>(this);
}

engine::Ref<engine::Sprite> FairyStickersPool::GetSticker() {
    if (m_Stickers.empty()) return {};
    // The index relies on an exclusive upper bound: three pictures give 0, 1 or 2.
    const int i = engine::Random::Range(0, static_cast<int>(m_Stickers.size()));
    // Copied out before the erase, which destroys the list's own reference.
    engine::Ref<engine::Sprite> picked = m_Stickers[i];
    m_Stickers.erase(m_Stickers.begin() + i);
    return picked;
}

void FairySticker::Fields(engine::FieldVisitor& v) {
    v("m_Sprite", m_Sprite);
}

engine::Ref<engine::Sprite> FairySticker::Sticker() const {
    return m_Sprite ? m_Sprite->Sprite() : engine::Ref<engine::Sprite>();
}

void FairySticker::DropSticker() {
    // A second call (a dropper hit twice, or back from its pool) would fly
    // the detached sticker again and land its picture twice.
    if (m_Dropped || !m_Sprite) return;
    if (!m_Sprite->Sprite()) {
        auto& pool = FairyStickersPool::Instance;
        if (pool) m_Sprite->SetSprite(pool->GetSticker());
    }
    if (!m_Sprite->Sprite()) return;
    // Set only once a picture is certain, so a call that found the pool empty can be repeated
    // later.
    m_Dropped = true;

    Zell::AudioController::PlaySound("score bell", Zell::StreamGroup::FX, 1, false);
    engine::SceneObject& obj = GetSceneObject();
    obj.SetActive(true);
    engine::Transform& t = obj.GetTransform();
    t.SetParent(nullptr, true);
    LayerController::SetOrderInLayer(obj, kDroppedOrder, LayerController::LayerDirection::Min);

    // Read after detaching, as the path uses world coordinates. From (3, 1) the sticker curves
    // through (5, 1) and ends at (5, 0.5), with z brought to 0.
    const engine::Vector3 p = t.Position();
    engine::Ref<FairySticker> self(this);
    m_Flight = tw::Path(t, {{p.x + 2, p.y, 0}, {p.x + 2, p.y - 0.5f, 0}}, kFlightSeconds,
                        tw::PathType::CatmullRom, tw::PathMode::Full3D, 10)
                   .OnComplete([self] {
                       if (self) EventAggregator::Invoke(EventsContainer::OnStickerDropped{self});
                   });
}
