/*
 * Runs a loop of rubbing and walking that the mask and the character's state changes drive between
 * them. Mission subscribes to both and lays out the first pile. Clearing a pile raises m_Counter
 * and starts the joy animation, and the change from Joy back to Idle then either shows the end
 * panel or lays out the next pile and sends the character there. m_Counter picks the pile within
 * this visit, while m_Index picks the figure and is carried between visits in the key-value store.
 * PreparePile has to run before the mask is enabled, since it hands the mask the sprite to rub
 * away.
 */
#include "game/dreams/family/sand_figures.h"

#include <algorithm>
#include <limits>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/core/next_frame_call.h"
#include "game/dreams/family/family_voices.h"
#include "game/frame/animation_events.h"
#include "game/frame/camera_controller.h"
#include "game/frame/characters.h"
#include "game/frame/fsm.h"
#include "game/progress/content_book.h"
#include "game/tutorials/finger_tutorial.h"
#include "game/tutorials/gestures.h"
#include "game/widgets/draw_erase_mask.h"
#include "game/widgets/end_panels.h"

ENGINE_COMPONENT(Dreams::TibbyStar::SandFigure, "Dreams::TibbyStar::SandFigure");
ENGINE_COMPONENT(Dreams::TibbyStar::SandFiguresMission, "Dreams::TibbyStar::SandFiguresMission");
ENGINE_METHOD(Dreams::TibbyStar::SandFiguresMission, SandErase);

namespace Dreams::TibbyStar {

namespace tw = engine::tween;
using Mask = DrawAndErase::ControllerMask;

namespace {

void PlayEffect(const std::string& clip) {
    Zell::AudioController::PlaySound(clip, Zell::StreamGroup::FX, 1, false);
}

// Gives an empty reference when the list is empty or each particle system is busy, so callers test
// the result before playing it. A burst that is still running is thus left to finish instead of
// being restarted.
engine::Ref<engine::ParticleSystem> FirstIdle(const std::vector<engine::Ref<engine::ParticleSystem>>& list) {
    auto it = std::find_if(list.begin(), list.end(), [](const auto& p) { return p && !p->IsPlaying(); });
    return it == list.end() ? engine::Ref<engine::ParticleSystem>() : *it;
}

}  // namespace

void SandFigure::Fields(engine::FieldVisitor& v) { v("m_Key", m_Key); }

void SandFiguresMission::NewContent::Fields(engine::FieldVisitor& v) {
    v("SpawnPosition", SpawnPosition);
    v("AnimatorUpdate", AnimatorUpdate);
}

void SandFiguresMission::Fields(engine::FieldVisitor& v) {
    v("m_Figures", m_Figures);
    v("m_Sands", m_Sands);
    v("m_Number", m_Number);
    v("m_ReloadParticle", m_ReloadParticle);
    v("m_OverCharacterParticle", m_OverCharacterParticle);
    v("m_EraseParticles", m_EraseParticles);
    v("m_EraseDelay", m_EraseDelay);
    v("m_NewContent", m_NewContent);
    v("m_StartPoint", m_StartPoint);
}

// The scene name is read first because PreparePile uses it as the store key. The mask is enabled
// after PreparePile, once it holds the new pile.
void SandFiguresMission::Mission() {
    m_SceneName = engine::SceneManager::ActiveScene().Name();
    m_Speaker = Dreams::Family::PlayVoices({"ts_dz-147", "ts_dz-148", "ts_dz-149"}, {1, 0.5f, 0.5f});
    if (m_StartPoint) {
        m_FingerTutorial =
            std::make_shared<Zell_Tutorials::FingerTutorial>(std::make_shared<Zell_Tutorials::Shake>(*m_StartPoint));
        // Loops for practically as long as needed; the first SandErase stops the hint.
        m_FingerTutorial->SetLoops(std::numeric_limits<int>::max());
        m_FingerTutorial->Play();
    }
    if (auto mask = Mask::instance)
        mask->OnComplete.Add(engine::Action<>(this, &SandFiguresMission::OnPileCleared));
    PreparePile();
    if (auto mask = Mask::instance) mask->EnableAction();
    auto tibby = Characters::TibbyStar::instance;
    if (!tibby) {
        engine::Log::Error("SandFiguresMission: the scene has no Tibby Star");
        return;
    }
    // The key check keeps the dust handler from being added twice to the same animation event
    // handler.
    if (auto events = tibby->AnimationEventHandler; events && !events->HasEventWithKey("SandDust"))
        events->AddEvent("SandDust", engine::Action<>(this, &SandFiguresMission::SandDust));
    if (tibby->StateViewer)
        tibby->StateViewer->OnStateChanged.AddListener(engine::Action<>(this, &SandFiguresMission::OnStateChanged));
    if (auto camera = CameraController::instance) camera->m_Target = engine::Ref<engine::Transform>(&tibby->GetTransform());
}

// Remove gets an action rebuilt from the same object and method as the one Mission added. The
// erase timer is killed so that it does not fire on a disabled mission.
void SandFiguresMission::OnDisable() {
    if (auto mask = Mask::instance)
        mask->OnComplete.Remove(engine::Action<>(this, &SandFiguresMission::OnPileCleared));
    if (auto tibby = Characters::TibbyStar::instance; tibby && tibby->StateViewer)
        tibby->StateViewer->OnStateChanged.RemoveAllListeners();
    m_EraseTween.Kill();
}

void SandFiguresMission::OnDestroy() {
    if (m_FingerTutorial) m_FingerTutorial->Stop();
    m_FingerTutorial.reset();
    if (m_Speaker) m_Speaker->Stop();
    m_Speaker.reset();
}

// Shows the pile numbered m_Counter, gives it to the mask and puts the next figure under it. A bad
// pile number or an empty figure list is logged and ends the method before the saved index is
// touched.
void SandFiguresMission::PreparePile() {
    auto shown = std::find_if(m_Sands.begin(), m_Sands.end(),
                              [](const auto& s) { return s && s->ActiveSelf(); });
    if (shown != m_Sands.end()) (*shown)->SetActive(false);
    if (m_Counter < 0 || m_Counter >= static_cast<int>(m_Sands.size()) || !m_Sands[m_Counter]) {
        engine::Log::Error("SandFiguresMission: no sand pile " + std::to_string(m_Counter));
        return;
    }
    auto pile = m_Sands[m_Counter];
    pile->SetActive(true);
    if (auto mask = Mask::instance) mask->ReplaceSprites({pile});
    if (m_Figures.empty()) {
        engine::Log::Error("SandFiguresMission: the scene has no sand figure");
        return;
    }
    auto& store = engine::Store();
    m_Index = store.HasKey(m_SceneName) ? store.GetInt(m_SceneName) : 0;
    // The saved value may be one past the end. With five figures, showing index 4 stores 5, and
    // the next call reads 5, finds it out of range and starts again at 0. This also covers a list
    // that has become shorter since the last save.
    if (m_Index < 0 || m_Index >= static_cast<int>(m_Figures.size())) m_Index = 0;
    if (auto figure = m_Figures[m_Index]) {
        figure->GetSceneObject().SetActive(true);
        auto& t = figure->GetTransform();
        // Only x comes from the pile; the figure keeps its own height.
        t.SetPosition({pile->GetTransform().Position().x, t.Position().y, 0});
    }
    // Saved when the pile is laid out, not when it is cleared, so leaving halfway still moves on
    // to the following figure next time.
    store.SetInt(m_SceneName, m_Index + 1);
    Zell::NextFrameCall::SavePrefs();
}

void SandFiguresMission::SandDust() {
    PlayEffect("Sand_cloud");
    PlayEffect("Shovel");
    if (auto p = FirstIdle(m_ReloadParticle)) p->Play();
    if (auto p = FirstIdle(m_OverCharacterParticle)) p->Play();
}

// Runs repeatedly while the sand is being rubbed, so both the sound and the particles are limited:
// the sound restarts only after the previous one has ended, and a new burst has to wait
// m_EraseDelay seconds.
void SandFiguresMission::SandErase() {
    if (m_FingerTutorial) m_FingerTutorial->Stop();
    if (!m_SandErase || !m_SandErase->IsPlaying())
        m_SandErase = Zell::AudioController::PlaySound("Brash_sand", Zell::StreamGroup::FX, 1, false);
    if (!m_EraseParticleRdy) return;
    m_EraseParticleRdy = false;
    if (auto p = FirstIdle(m_EraseParticles)) {
        // Without a main camera the burst still plays, at the place where the particle system
        // already is.
        if (auto camera = engine::Camera::Main()) {
            const auto pointer = engine::Input::MousePosition();
            const auto world = camera->ScreenToWorldPoint({pointer.x, pointer.y, 0});
            p->GetTransform().SetPosition({world.x, world.y, 0});
        }
        p->Play();
    }
    // The delayed call tests this reference, so it does nothing if the mission is gone when the
    // delay ends.
    engine::Ref<SandFiguresMission> self(this);
    m_EraseTween = tw::DelayedCall(m_EraseDelay, [self] {
        if (self) self->m_EraseParticleRdy = true;
    });
}

// Counts the pile before starting the joy animation, because OnStateChanged compares m_Counter
// with m_Number when that animation ends. With m_Number at 3, the third clearing makes the counter
// 3 and the visit ends.
void SandFiguresMission::OnPileCleared() {
    ++m_Counter;
    if (auto tibby = Characters::TibbyStar::instance) tibby->JoySand();
    if (m_Index < 0 || m_Index >= static_cast<int>(m_Figures.size()) || !m_Figures[m_Index]) return;
    const std::string& key = m_Figures[m_Index]->Key();
    // A figure that is already unlocked stops here, so the badge shows just for new ones.
    if (!ContentBook::ContentBook::Locked(key)) return;
    ContentBook::ContentBook::UnlockContent(key);
    Zell::NextFrameCall::SavePrefs();
    ShowBadge();
}

void SandFiguresMission::ShowBadge() {
    auto badge = m_NewContent.AnimatorUpdate;
    if (!badge) return;
    if (m_NewContent.SpawnPosition) badge->GetTransform().SetPosition(m_NewContent.SpawnPosition->Position());
    badge->SetBool("Enabled", true);
    // The badge stays enabled for two seconds; the call holds the badge itself and does not depend
    // on the mission.
    tw::DelayedCall(2, [badge] {
        if (badge) badge->SetBool("Enabled", false);
    });
}

// Called on state changes of the character, but acts just on the step from Joy to Idle, so walking
// and other transitions do not lay out a pile.
void SandFiguresMission::OnStateChanged() {
    auto tibby = Characters::TibbyStar::instance;
    if (!tibby || !tibby->StateViewer) return;
    if (tibby->StateViewer->GetPrevState<Enums::TibbyState>() != Enums::TibbyState::Joy ||
        tibby->StateViewer->GetState<Enums::TibbyState>() != Enums::TibbyState::Idle)
        return;
    if (m_Counter >= m_Number) {
        CongratulationsPanel::Show(0);
        return;
    }
    PreparePile();
    if (auto mask = Mask::instance) mask->EnableAction();
    tibby->SetMoveSpeed(3, 0);
    // Each pile lies one background width further left. With m_Counter at 1 the target x is 3.4 -
    // 21.53 = -18.13, and at 2 it is 3.4 - 43.06 = -39.66.
    tibby->SetTarget(engine::Vector2{kFirstWalkX - BG_SIZE * static_cast<float>(m_Counter), kWalkY});
    tibby->Play();
}

}  // namespace Dreams::TibbyStar
