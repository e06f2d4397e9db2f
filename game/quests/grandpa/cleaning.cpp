/*
 * Runs the wiping step: Mission shows the blots, deals out their colours, enables the erase mask
 * and moves the rag in, and after that the rag follows the finger in Update. The mask decides when
 * the work is done and calls CompleteCleaning through its OnComplete event. m_CanMove stays false
 * until the rag's entrance has finished, so touches don't fight the tween. A helper routine,
 * restarted while the rag is being moved, points at a blot left over.
 */
#include "game/quests/grandpa/cleaning.h"

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_tweens.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "framework/ads/ads_manager.h"
#include "framework/audio/audio_controller.h"
#include "framework/core/utils.h"
#include "game/quests/grandpa/tube_search.h"
#include "game/quests/grandpa/voice_lines.h"
#include "game/widgets/draw_erase_mask.h"

ENGINE_COMPONENT(GranddadMissionCleaning, "GranddadMissionCleaning");
ENGINE_METHOD(GranddadMissionCleaning, CleaningProcess);

namespace tw = engine::tween;
using engine::Ref;
using Mask = DrawAndErase::ControllerMask;

void GranddadMissionCleaning::Fields(engine::FieldVisitor& v) {
    v("m_SpritesBlot", m_SpritesBlot);
    v("m_Rag", m_Rag);
    v("m_Lockers", m_Lockers);
    v("m_DottedLineCircle", m_DottedLineCircle);
    v("m_TimeDelayForHelp", m_TimeDelayForHelp);
}

void GranddadMissionCleaning::Awake() {
    m_ColorsBlot.clear();
    // White fills in for a missing blot, so index i in both lists refers to the same blot until
    // Mission shuffles the colours.
    for (auto& blot : m_SpritesBlot) m_ColorsBlot.push_back(blot ? blot->Color() : engine::Color::White());
}

void GranddadMissionCleaning::OnEnable() {
    MissionBase::OnEnable();
    if (auto mask = Mask::instance) mask->OnComplete.Add({this, &GranddadMissionCleaning::CompleteCleaning});
}

void GranddadMissionCleaning::OnDisable() {
    if (auto mask = Mask::instance) mask->OnComplete.Remove({this, &GranddadMissionCleaning::CompleteCleaning});
}

void GranddadMissionCleaning::Mission() {
    for (auto& blot : m_SpritesBlot)
        if (blot) blot->GetSceneObject().SetActive(true);
    if (auto mask = Mask::instance)
        mask->EnableAction();
    else
        engine::Log::Error("GranddadMissionCleaning: the scene has no erase mask.");
    // Only the colours change places: the blots share out the same set in another order, written
    // to the material's _Color.
    Zell::Utils::ShuffleThis(m_ColorsBlot);
    for (std::size_t i = 0; i < m_SpritesBlot.size() && i < m_ColorsBlot.size(); ++i)
        if (m_SpritesBlot[i]) m_SpritesBlot[i]->GetMaterial()->SetColor("_Color", m_ColorsBlot[i]);
    for (auto& locker : m_Lockers)
        if (locker) locker->clickAllowed = true;
    Zell::AdsManager::ShowSmallBanner();
    GrandVoice::SayLines(m_Voice, {"ts_dz-100", "ts_dz-101", "ts_dz-102"}, {0.5f, 0.5f});
    if (!m_Rag) return;
    Ref<GranddadMissionCleaning> self(this);
    engine::Transform& rag = *m_Rag;
    tw::Move(rag, {4, 0, 0}, 2).OnComplete([self] {
        if (!self || !self->m_Rag) return;
        tw::PunchPosition(*self->m_Rag, {-0.25f, 0, 0}, 1, 5, 1);
        tw::PunchRotation(*self->m_Rag, {0, 0, -25}, 1, 5, 1).OnComplete([self] {
            // The step may have ended during the entrance, in which case the rag must not become
            // movable and no hints may start.
            if (!self || self->IsEnd()) return;
            self->m_CanMove = true;
            self->ReloadCoroutine(self->Helper());
        });
    });
}

void GranddadMissionCleaning::Update() {
    if (!m_CanMove || !m_Rag || engine::Input::TouchCount() == 0) return;
    auto camera = engine::Camera::Main();
    if (!camera) return;
    const engine::Vector2 screen = engine::Input::GetTouch(0).Position();
    engine::Vector3 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    // Flattens the rag onto the z = 0 plane, whatever depth the camera conversion gives.
    world.z = 0;
    m_Rag->SetPosition(world);
    // Each such frame restarts the wait, so the hint comes only after m_TimeDelayForHelp seconds
    // without a touch moving the rag.
    if (world.x != 0 || world.y != 0) ReloadCoroutine(Helper());
}

void GranddadMissionCleaning::CleaningProcess() {
    // A wiping sound still playing is left to finish instead of being stacked with another.
    if (GrandVoice::Playing(m_CleaningSound)) return;
    m_CleaningSound = Zell::AudioController::PlaySound(engine::Random::Value() > 0.5f ? "clean 3" : "clean 4",
                                                       Zell::StreamGroup::FX, 1, false);
}

engine::Routine GranddadMissionCleaning::Helper() {
    while (true) {
        co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
        auto mask = Mask::instance;
        if (!m_DottedLineCircle || !mask) continue;
        Ref<engine::SceneObject> blot;
        // The first unfinished mask in list order wins; with none left, this round shows nothing
        // and the loop waits again.
        for (auto& m : mask->cameraMasks)
            if (m && !m->onComplete()) {
                blot = m->sprite();
                break;
            }
        if (!blot) continue;
        engine::SpriteRenderer& circle = *m_DottedLineCircle;
        // Alpha is set to 0 before the circle is switched on, so the 1 s fade in and 1 s fade out
        // begin without a flash.
        circle.SetColor({1, 1, 1, 0});
        circle.GetSceneObject().SetActive(true);
        circle.GetTransform().SetPosition(blot->GetTransform().Position());
        Ref<engine::SpriteRenderer> ref = m_DottedLineCircle;
        tw::NewSequence()
            .Append(tw::Fade(circle, 1, 1))
            .Append(tw::Fade(circle, 0, 1))
            .OnComplete([ref] {
                if (ref) ref->GetSceneObject().SetActive(false);
            });
    }
}

void GranddadMissionCleaning::CompleteCleaning() {
    // Ignores a report that comes when the step is disabled or already over, so End isn't run
    // twice.
    if (IsEnd() || !IsActiveAndEnabled()) return;
    if (m_DottedLineCircle) m_DottedLineCircle->GetSceneObject().SetActive(false);
    DisableHelperCoroutine();
    m_CanMove = false;
    End();
}
