#pragma once
// Stickers that dreams drop: the scene's pool of pictures and the droppable
// sticker. A picture leaves the pool when taken, so none drops twice in a
// visit; a sticker drops at most once, then lives detached in the scene.
#include <vector>

#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"

class FairyStickersPool : public engine::Behaviour {
public:
    // The pool of the scene created last; unset or destroyed counts as empty.
    static engine::Ref<FairyStickersPool> Instance;

    // A random picture, removed from the pool; unset when none is left.
    engine::Ref<engine::Sprite> GetSticker();

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    std::vector<engine::Ref<engine::Sprite>> m_Stickers;
};

class FairySticker : public engine::Behaviour {
public:
    // Pops the sticker out of its dropper; EventsContainer::OnStickerDropped
    // follows when the 1.5 s flight lands. Without a picture nothing happens.
    void DropSticker();
    engine::Ref<engine::Sprite> Sticker() const;
    bool Dropped() const { return m_Dropped; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SpriteRenderer> m_Sprite;

private:
    bool m_Dropped = false;
    engine::tween::Tween m_Flight;
};
