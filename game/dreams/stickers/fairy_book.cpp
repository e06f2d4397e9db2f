/*
 * Plays the end of a dream as a timed show: PlayStickerEnd gathers the pictures, and EndRhythm
 * opens the book, unlocks, collects, closes and only then calls the score. The sliding itself runs
 * in tweens beside that routine, so the two meet by their durations, not by waiting for each
 * other. Open and SendAway share m_Slide, and each kills the running slide before starting its
 * own. Work that finishes later holds Refs and tests them, because the book, row or sticker may be
 * gone by then.
 */
#include "game/dreams/stickers/fairy_book.h"

#include <utility>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene.h"
#include "engine/tween/shortcuts.h"
#include "framework/core/next_frame_call.h"
#include "game/dreams/stickers/sticker_row.h"
#include "game/progress/content_book.h"

namespace tw = engine::tween;

ENGINE_COMPONENT(FairyBook, "FairyBook");
ENGINE_METHOD(FairyBook, Open);
ENGINE_METHOD(FairyBook, Close);

namespace {
// Longer than the 1 s slide, which leaves a second for the "Open" animation before stickers fly.
// With 11 cells the last starts 10 * 0.1 = 1 s after the first and lands at 2 s, just as Close is
// called; a longer row is still flying then.
constexpr float kStep = 2.0f;
constexpr float kGap = 0.1f;

// Real time keeps the rhythm going when the game's time scale is 0; scaled waits would stop there.
engine::Yield Wait(float seconds, bool unscaled) {
    if (unscaled) return engine::WaitForSecondsRealtime{seconds};
    return engine::WaitForSeconds{seconds};
}
}  // namespace

void FairyBook::Fields(engine::FieldVisitor& v) {
    v("m_ContentBook", m_ContentBook);
    v("m_Transform", m_Transform);
    v("m_ActivePosition", m_ActivePosition);
    v("m_TargetForStickers", m_TargetForStickers);
    v("m_ContentBookButton", m_ContentBookButton);
}

void FairyBook::Awake() {
    // Home is wherever the scene placed the book, so this must be read before the first Open moves
    // it.
    if (m_Transform) m_StartPosition = m_Transform->AnchoredPosition();
}

void FairyBook::Open() {
    if (!m_Transform) return;
    engine::Ref<FairyBook> self(this);
    m_Slide.Kill();
    m_Slide = tw::AnchorPos(*m_Transform, m_ActivePosition, 1.0f).OnComplete([self] {
        if (self && self->m_ContentBook) self->m_ContentBook->SetTrigger("Open");
    });
}

void FairyBook::Close() {
    if (m_ContentBook) m_ContentBook->SetTrigger("Close");
    engine::Ref<FairyBook> self(this);
    // The second's delay lets the "Close" animation play before the book leaves.
    tw::DelayedCall(
        1.0f,
        [self] {
            if (self) self->SendAway();
        },
        true);
}

void FairyBook::SendAway() {
    if (!m_Transform) return;
    m_Slide.Kill();
    if (!m_ContentBookButton) {
        m_Slide = tw::AnchorPos(*m_Transform, m_StartPosition, 1.0f);
        return;
    }
    engine::RectTransform& button = *m_ContentBookButton;
    // Zeroed before activation, so the button grows from nothing instead of showing a frame at its
    // old size.
    button.SetLocalScale({0, 0, 0});
    button.GetSceneObject().SetActive(true);
    const engine::Vector2 to = button.AnchoredPosition() - engine::Vector2{0, 20};
    engine::Ref<engine::anim::Animator> book = m_ContentBook;
    // The book shrinks into the button during 0 to 0.5 s, the button grows from 0.25 to 0.75 s,
    // stays, and shrinks from 1.75 to 2.25 s. Started 1 s after Close, this still runs when
    // EndRhythm shows the score 2 s after Close.
    m_Slide = tw::NewSequence()
                  .Insert(0, tw::AnchorPos(*m_Transform, to, 0.5f))
                  .Insert(0, tw::Scale(*m_Transform, 0.0f, 0.5f))
                  .InsertCallback(0.5f,
                                  [book] {
                                      if (book) book->GetSceneObject().SetActive(false);
                                  })
                  .Insert(0.25f, tw::Scale(button, 1.0f, 0.5f).SetEase(tw::Ease::OutBack))
                  .Insert(1.75f, tw::Scale(button, 0.0f, 0.5f).SetEase(tw::Ease::OutBack));
}

void FairyBook::GetImages(const std::vector<engine::Ref<engine::ui::Image>>& images) {
    StartCoroutine(DelayedGetImages(images));
}

void FairyBook::GetImages(const std::vector<engine::Ref<engine::SpriteRenderer>>& stickers) {
    StartCoroutine(DelayedGetImages(stickers));
}

// The list is taken by value because the routine outlives the caller's vector across its yields; a
// reference could dangle.
engine::Routine FairyBook::DelayedGetImages(std::vector<engine::Ref<engine::ui::Image>> images) {
    if (!m_Transform || !m_TargetForStickers) co_return;
    // Every cell changes parent before the first flight, so none waits in the row while others
    // leave.
    for (auto& image : images)
        if (image) image->GetTransform().SetParent(m_Transform.Get(), true);
    for (auto& image : images) {
        // Tested again on each pass, since the target can be destroyed while the routine is
        // suspended.
        if (image && m_TargetForStickers)
            tw::Move(image->GetTransform(), m_TargetForStickers->Position(), 1.0f);
        co_yield engine::WaitForSeconds{kGap};
    }
}

engine::Routine FairyBook::DelayedGetImages(std::vector<engine::Ref<engine::SpriteRenderer>> stickers) {
    if (!m_TargetForStickers) co_return;
    engine::Ref<FairyBook> self(this);
    for (auto& sticker : stickers) {
        if (sticker && m_TargetForStickers) {
            engine::Ref<engine::SpriteRenderer> s = sticker;
            tw::Move(s->GetTransform(), m_TargetForStickers->Position(), 2.0f).OnComplete([self, s] {
                if (self && s) s->GetTransform().SetParent(&self->GetTransform(), true);
            });
        }
        co_yield engine::WaitForSeconds{kGap};
    }
}

void FairyBook::UnlockStickers(const std::vector<engine::Ref<engine::Sprite>>& pictures) {
    // Joined without a separator: scene "Forest" and picture "Owl" unlock "ForestOwl". Renaming
    // either one changes the key.
    const std::string scene = engine::SceneManager::ActiveScene().Name();
    for (const auto& picture : pictures)
        if (picture) ContentBook::ContentBook::UnlockContent(scene + picture->Name());
    // A kill before the next save would lose what the child just collected.
    Zell::NextFrameCall::SavePrefs();
}

void FairyBook::PlayStickerEnd(FlexibleImageContainer& row, engine::Action<> showScore, bool unscaled) {
    if (row.IsEmpty()) {
        if (showScore) showScore();
        return;
    }
    // Sprites are copied now, so the unlock still happens if the row is destroyed during the first
    // wait; only the flight is then skipped.
    std::vector<engine::Ref<engine::Sprite>> pictures;
    for (const auto& cell : row.Images())
        if (cell) pictures.push_back(cell->Sprite());
    engine::Ref<FlexibleImageContainer> rowRef(&row);
    engine::Ref<FairyBook> self(this);
    StartCoroutine(EndRhythm(
        std::move(pictures),
        [self, rowRef] {
            if (self && rowRef) self->GetImages(rowRef->Images());
        },
        std::move(showScore), unscaled));
}

void FairyBook::PlayStickerEnd(engine::Ref<engine::SpriteRenderer> sticker, engine::Action<> showScore,
                               bool unscaled) {
    if (!sticker || !sticker->Sprite()) {
        if (showScore) showScore();
        return;
    }
    engine::Ref<FairyBook> self(this);
    StartCoroutine(EndRhythm(
        {sticker->Sprite()},
        [self, sticker] {
            if (self) self->GetImages(std::vector<engine::Ref<engine::SpriteRenderer>>{sticker});
        },
        std::move(showScore), unscaled));
}

engine::Routine FairyBook::EndRhythm(std::vector<engine::Ref<engine::Sprite>> pictures,
                                     std::function<void()> collect, engine::Action<> showScore,
                                     bool unscaled) {
    Open();
    co_yield Wait(kStep, unscaled);
    // Unlocking comes before the flight and does not depend on it, so a book without a target
    // still records the stickers.
    UnlockStickers(pictures);
    collect();
    co_yield Wait(kStep, unscaled);
    Close();
    co_yield Wait(kStep, unscaled);
    if (showScore) showScore();
}
