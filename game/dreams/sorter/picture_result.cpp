/*
 * Picks the picture whose turn it is, shows its first stage and, if the progress bar reports any
 * progress, swaps in the stage reached after a short timed reveal. Mission starts this through
 * InitPicture, which also advances the stored turn and unlocks the picture in the content book.
 * Complete later hides the picture and opens the result panel with the scores kept by
 * SorterGrandPa.
 */
#include "game/dreams/sorter/picture_result.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "framework/core/next_frame_call.h"
#include "game/dreams/sorter/sorter_grandpa.h"
#include "game/progress/content_book.h"
#include "game/widgets/end_panels.h"

ENGINE_COMPONENT(Dreams::Sorter::PictureResult, "Dreams::Sorter::PictureResult");
ENGINE_METHOD(Dreams::Sorter::PictureResult, Complete);

namespace Dreams::Sorter {

namespace tw = engine::tween;

void PictureResult::Picture::Fields(engine::FieldVisitor& v) {
    v("Key", Key);
    v("Sprites", Sprites);
}

void PictureResult::Fields(engine::FieldVisitor& v) {
    v("m_ProgressBar", m_ProgressBar);
    v("m_Image", m_Image);
    v("m_Pictures", m_Pictures);
    v("m_ParticleSystem", m_ParticleSystem);
}

std::string PictureResult::SaveKey() {
    return engine::SceneManager::ActiveScene().Name() + "PictureResult";
}

void PictureResult::OnDisable() {
    // Stops a reveal still waiting on its intervals, so the stage is not swapped on a disabled
    // object.
    m_Reveal.Kill();
}

void PictureResult::Mission() {
    InitPicture();
}

engine::Ref<engine::Sprite> PictureResult::Stage(int stage) const {
    if (m_Index < 0 || m_Index >= static_cast<int>(m_Pictures.size())) return {};
    const auto& sprites = m_Pictures[static_cast<size_t>(m_Index)].Sprites;
    if (sprites.empty()) return {};
    // Clamping keeps the index inside the list: with 3 sprites, stage 5 gives the last one, index
    // 2.
    return sprites[static_cast<size_t>(std::clamp(stage, 0, static_cast<int>(sprites.size()) - 1))];
}

void PictureResult::InitPicture() {
    auto& store = engine::Store();
    const std::string key = SaveKey();
    int i = store.GetInt(key, 0);
    m_Index = i;
    // With 3 pictures a stored 2 shows the last one and stores 3; the next game reads 3, wraps to
    // 0 and stores 1.
    if (i > static_cast<int>(m_Pictures.size()) - 1) m_Index = i = 0;
    store.SetInt(key, i + 1);
    // The turn must survive a kill before the next save.
    Zell::NextFrameCall::SavePrefs();

    // Read now and captured by value, because the reveal clears the bar half a second before it
    // uses the number.
    const int progress = m_ProgressBar ? m_ProgressBar->GetPictureIndex() : 0;
    if (m_Pictures.empty()) {
        engine::Log::Error("PictureResult '" + Name() + "' has no picture to show");
        if (m_ProgressBar) m_ProgressBar->Hide();
        return;
    }
    if (m_Image) {
        m_Image->SetSprite(Stage(0));
        m_Image->GetSceneObject().SetActive(true);
    }
    // The first stage stands for 2 s, then the bar is cleared and hidden while the particles play,
    // and at 2.5 s the reached stage appears. With no progress the first stage simply stays.
    if (progress != 0) {
        engine::Ref<PictureResult> self(this);
        m_Reveal = tw::NewSequence();
        m_Reveal.AppendInterval(2);
        m_Reveal.AppendCallback([self] {
            if (!self) return;
            if (self->m_ProgressBar) self->m_ProgressBar->ClearProgress();
            if (self->m_ParticleSystem) self->m_ParticleSystem->Play();
            if (self->m_ProgressBar) self->m_ProgressBar->Hide();
        });
        m_Reveal.AppendInterval(0.5f);
        m_Reveal.AppendCallback([self, progress] {
            if (self && self->m_Image) self->m_Image->SetSprite(self->Stage(progress));
        });
    } else if (m_ProgressBar) {
        m_ProgressBar->Hide();
    }
    const std::string& bookKey = m_Pictures[static_cast<size_t>(m_Index)].Key;
    // The unlock does not wait for the reveal, and the extra save is requested only when the book
    // really changes.
    if (ContentBook::ContentBook::Locked(bookKey)) {
        ContentBook::ContentBook::UnlockContent(bookKey);
        Zell::NextFrameCall::SavePrefs();
    }
}

void PictureResult::Complete() {
    // The picture goes first, so it is hidden even when there is no result panel to open.
    if (m_Image) m_Image->GetSceneObject().SetActive(false);
    if (!ResultPanel::Instance) {
        engine::Log::Error("PictureResult '" + Name() + "': the scene has no result panel");
        return;
    }
    ResultPanel::ShowPanel(SorterGrandPa::GameScore, SorterGrandPa::Record);
}

}  // namespace Dreams::Sorter
