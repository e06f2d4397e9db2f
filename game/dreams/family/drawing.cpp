/*
 * Runs a picture-uncovering step in rounds. Mission puts a random picture on the sheet and
 * switches the shared mask on; when the mask reports completion, CompletePainting waits, counts
 * the round and either shows the closing panel or lets FlyOff carry the sheet away and call
 * Mission again. A ticket may appear during a round, and it swings until tapped and then pays out
 * one ticket.
 */
#include "game/dreams/family/drawing.h"

#include <string>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/random.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/ease.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/audio/audio_handler.h"
#include "framework/core/utils.h"
#include "game/dreams/family/family_voices.h"
#include "game/frame/data_manager.h"
#include "game/widgets/draw_erase_mask.h"
#include "game/widgets/end_panels.h"

ENGINE_COMPONENT(TicketInDrawPictureDream, "TicketInDrawPictureDream");
ENGINE_COMPONENT(DrawPicture, "DrawPicture");
ENGINE_METHOD(DrawPicture, Drawing);

namespace tw = engine::tween;
using Mask = DrawAndErase::ControllerMask;

namespace {

// A share of `max` in [0.3, 0.8], on a random side of zero.
float AwayFromCentre(float max) {
    // For a max of 4 the distance from zero is between 1.2 and 3.2, which keeps the ticket off
    // both the middle and the edge.
    const float v = engine::Random::Range(0.3f * max, 0.8f * max);
    return engine::Random::Value() < 0.5f ? -v : v;
}

}  // namespace

// ---- the ticket ----

void TicketInDrawPictureDream::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_SpriteRenderer", m_SpriteRenderer);
    v("m_Particle", m_Particle);
}

void TicketInDrawPictureDream::Awake() { m_StartScale = GetTransform().LocalScale(); }

void TicketInDrawPictureDream::OnDisable() { m_InteracriveTween.Kill(); }

// Brings the ticket back for a new round, undoing what Action left behind: clicks are on again and
// the shrunken scale is restored.
void TicketInDrawPictureDream::Activate() {
    GetSceneObject().SetActive(true);
    m_InteracriveTween.Kill();
    // Every placement is one ticket: taps while it shrinks away count nothing.
    ClearClick();
    SetClick(true);
    float x = 0;
    float y = 0;
    if (m_SpriteRenderer) {
        const engine::Bounds b = m_SpriteRenderer->Bounds();
        // Centre plus extent is the right or top edge, so bounds centred on 0 with an extent of 5
        // give 1.5 to 4 on either side. Without a renderer the ticket sits at the origin.
        x = AwayFromCentre(b.center.x + b.extents.x);
        y = AwayFromCentre(b.center.y + b.extents.y);
    }
    auto& t = GetTransform();
    t.SetPosition({x, y, 0});
    t.SetLocalScale(m_StartScale);
    engine::Ref<TicketInDrawPictureDream> self(this);
    // A first turn brings the ticket to -15 degrees from wherever it stands, so the endless yoyo
    // swings evenly between -15 and 15. The second tween replaces the first in the same field, so
    // one Kill stops either stage.
    m_InteracriveTween = tw::LocalRotate(t, {0, 0, -15}, 0.5f).OnComplete([self] {
        if (!self) return;
        self->m_InteracriveTween = tw::LocalRotate(self->GetTransform(), {0, 0, 15}, 0.5f)
                                       .SetEase(tw::Ease::InOutQuad)
                                       .SetLoops(-1, tw::LoopType::Yoyo);
    });
}

void TicketInDrawPictureDream::Action() {
    // Clicks go off before the one-second shrink, and the swing is stopped so that only the scale
    // is still moving.
    SetClick(false);
    m_InteracriveTween.Kill();
    if (m_Particle) m_Particle->Play();
    tw::Scale(GetTransform(), 0.0f, 1).SetEase(tw::Ease::InBack);
    Game::Scripts::DataManager::DataManager::AddTickets(1);
}

// ---- the step ----

void DrawPicture::Fields(engine::FieldVisitor& v) {
    v("m_NumberOfGames", m_NumberOfGames);
    v("m_PictureSpriteRenderer", m_PictureSpriteRenderer);
    v("m_PictureSprites", m_PictureSprites);
    v("m_Ticket", m_Ticket);
    v("m_ChanceDropTicket", m_ChanceDropTicket);
}

void DrawPicture::Awake() {
    m_DrawedPictures.clear();
    if (m_PictureSpriteRenderer) {
        // The resting place that Mission puts the sheet back to after FlyOff has moved it.
        const auto p = m_PictureSpriteRenderer->GetTransform().LocalPosition();
        m_PictureStartPosition = {p.x, p.y};
    }
}

void DrawPicture::OnEnable() {
    MissionBase::OnEnable();
    // A member action: a lambda holding the step would keep it alive from the mask.
    if (auto mask = Mask::instance) mask->OnComplete.Add(engine::Action<>(this, &DrawPicture::CompletePainting));
    if (m_Voice) m_Voice->Stop();
    m_Voice = Dreams::Family::PlayVoices({"ts_dz-187", "ts_dz-188"}, {0.5f, 0.5f});
}

void DrawPicture::OnDisable() {
    if (auto mask = Mask::instance) mask->OnComplete.Remove(engine::Action<>(this, &DrawPicture::CompletePainting));
    // Stops a pending round change from running while the step is disabled.
    m_Wait.Kill();
}

void DrawPicture::OnDestroy() {
    if (m_Voice) m_Voice->Stop();
    m_Voice.reset();
}

// Starts a round. Pictures move from m_PictureSprites to m_DrawedPictures as they are used, so
// none comes back until the pool is empty; then the used ones become the pool again. With three
// pictures the fourth round is the first that can repeat one.
void DrawPicture::Mission() {
    if (m_PictureSprites.empty()) {
        m_PictureSprites = m_DrawedPictures;
        m_DrawedPictures.clear();
    }
    if (m_PictureSprites.empty() || !m_PictureSpriteRenderer) {
        engine::Log::Error("DrawPicture: the scene gives no picture or no sheet");
        return;
    }
    Zell::Utils::ShuffleThis(m_PictureSprites);
    const int index = engine::Random::Range(0, static_cast<int>(m_PictureSprites.size()));
    auto& sheet = m_PictureSpriteRenderer->GetTransform();
    // FlyOff leaves the sheet raised, tilted and hidden, so it is straightened and given its new
    // picture before it is shown again.
    sheet.SetLocalEulerAngles({0, 0, 0});
    sheet.SetLocalPosition({m_PictureStartPosition.x, m_PictureStartPosition.y, 0});
    m_CurrentPicture = m_PictureSprites[index];
    m_PictureSpriteRenderer->SetSprite(m_CurrentPicture);
    m_PictureSprites.erase(m_PictureSprites.begin() + index);
    m_DrawedPictures.push_back(m_CurrentPicture);
    // A chance of 0.25 brings the ticket in about one round out of four; 0 turns it off.
    if (m_Ticket && engine::Random::Value() < m_ChanceDropTicket) m_Ticket->Activate();
    if (auto mask = Mask::instance) mask->EnableAction();
    m_PictureSpriteRenderer->GetSceneObject().SetActive(true);
}

void DrawPicture::Drawing() {
    // Repeated calls during one stroke do not stack sounds: a new one starts only when the last
    // has ended.
    if (m_FXSound && m_FXSound->IsPlaying()) return;
    auto request = Zell::Audio::AudioControllerBase::Play({engine::Random::Value() > 0.5f ? "clean 1" : "clean 2"});
    Zell::AudioHandlerExtensions::SetGroup(request, Zell::StreamGroup::FX);
    m_FXSound = request.Start();
}

// Leaves the finished picture in view for 2 s. The count drops once per picture, so with 3 the
// sheet flies off twice and the third completion shows the panel.
void DrawPicture::CompletePainting() {
    engine::Ref<DrawPicture> self(this);
    m_Wait = tw::DelayedCall(2, [self] {
        if (!self) return;
        if (--self->m_NumberOfGames <= 0) {
            CongratulationsPanel::Show(0);
            return;
        }
        self->FlyOff();
    });
}

// Lifts and tilts the sheet together over 2 s, leaning to a random side. The next round starts
// from the end of the animation, once the sheet is hidden, so the change of picture is not seen.
void DrawPicture::FlyOff() {
    Zell::AudioController::PlaySound("paper", Zell::StreamGroup::FX, 1, false);
    if (!m_PictureSpriteRenderer) return;
    auto& sheet = m_PictureSpriteRenderer->GetTransform();
    const float angle = engine::Random::Value() > 0.5f ? 45.0f : -45.0f;
    engine::Ref<DrawPicture> self(this);
    tw::NewSequence()
        .Append(tw::Move(sheet, {m_PictureStartPosition.x, m_PictureStartPosition.y + kFlyHeight, 0}, 2)
                    .SetEase(tw::Ease::InOutSine))
        .Join(tw::Rotate(sheet, {0, 0, angle}, 2).SetEase(tw::Ease::InOutSine))
        .OnComplete([self] {
            if (!self || !self->m_PictureSpriteRenderer) return;
            self->m_PictureSpriteRenderer->GetSceneObject().SetActive(false);
            self->Mission();
        });
}
