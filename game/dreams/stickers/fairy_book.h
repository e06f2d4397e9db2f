#pragma once
// The in-scene sticker book. At a dream's end the collected stickers fly into
// it, each unlocking the content-book item named by the scene's name and the
// sticker's picture name, and only then does the score show (PlayStickerEnd).
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/events/action.h"
#include "engine/render/sprite_renderer.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"

class FlexibleImageContainer;

class FairyBook : public engine::Behaviour {
public:
    // Slides in (1 s), then the animator's "Open".
    void Open();
    // "Close", then 1 s later (unscaled) home, or into the content-book button.
    void Close();

    void GetImages(const std::vector<engine::Ref<engine::ui::Image>>& images);
    void GetImages(const std::vector<engine::Ref<engine::SpriteRenderer>>& stickers);
    // Cells fly 0.1 s apart, 1 s each; the routine ends 0.1 s after the last start.
    engine::Routine DelayedGetImages(std::vector<engine::Ref<engine::ui::Image>> images);
    // Scene stickers fly 2 s each and settle under the book.
    engine::Routine DelayedGetImages(std::vector<engine::Ref<engine::SpriteRenderer>> stickers);

    // The dreams' end: straight to `showScore` for an empty row; else open,
    // 2 s later unlock and collect (saved next frame), 2 s later close, 2 s
    // later `showScore`. Game time unless `unscaled`.
    void PlayStickerEnd(FlexibleImageContainer& row, engine::Action<> showScore, bool unscaled = false);
    // The same rhythm for a dream's single scene sticker.
    void PlayStickerEnd(engine::Ref<engine::SpriteRenderer> sticker, engine::Action<> showScore,
                        bool unscaled = false);
    // "ContentBook" keys for each picture: the active scene's name + the sprite's name.
    static void UnlockStickers(const std::vector<engine::Ref<engine::Sprite>>& pictures);

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<engine::anim::Animator> m_ContentBook;
    engine::Ref<engine::RectTransform> m_Transform;
    engine::Vector2 m_ActivePosition{};
    engine::Vector2 m_StartPosition{};
    engine::Ref<engine::Transform> m_TargetForStickers;
    engine::Ref<engine::RectTransform> m_ContentBookButton;

private:
    void SendAway();
    engine::Routine EndRhythm(std::vector<engine::Ref<engine::Sprite>> pictures,
                              std::function<void()> collect, engine::Action<> showScore, bool unscaled);

    engine::tween::Tween m_Slide;
};
