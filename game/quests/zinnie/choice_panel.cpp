/*
 * Slides a panel of buttons in and out over a fading backdrop, turns a button press into an event,
 * and scripts Zinnie's walk to the toilet and back. The panel and the button keep no link to the
 * visit; listeners to the event decide what follows. The visit is a chain of nested callbacks in
 * which each walk or delay starts the next. Its points and the camera position are stored in
 * members, so a second Play during a visit would overwrite them.
 */
#include "game/quests/zinnie/choice_panel.h"

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_tweens.h"
#include "framework/audio/audio_controller.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/quests/zinnie/bath_common.h"
#include "game/quests/zinnie/curtain.h"

ENGINE_COMPONENT(ChoicePanel, "ChoiсePanel");
ENGINE_COMPONENT(ButtonPlay, "ButtonPlay");
ENGINE_COMPONENT(GameWC, "GameWC");
ENGINE_METHOD(ChoicePanel, Show);
ENGINE_METHOD(ChoicePanel, Hide);
ENGINE_METHOD(ButtonPlay, Action);

engine::Ref<GameWC> GameWC::instance;
ENGINE_STATIC_RESET([] { GameWC::instance.Reset(); });

namespace tw = engine::tween;
using ZinnieBath::SetOrder;
using ZinnieBath::WalkTo;

// ---- panel ----

void ChoicePanel::Fields(engine::FieldVisitor& v) {
    v("m_FadePanel", m_FadePanel);
    v("m_StartFadeAlpha", m_StartFadeAlpha);
    v("m_YShowPosition", m_YShowPosition);
    v("m_Buttons", m_Buttons);
    v("m_SoundShow", m_SoundShow);
}

void ChoicePanel::Awake() {
    m_Transform = GetSceneObject().GetComponent<engine::RectTransform>();
    // The place set in the scene is the hidden one; Hide slides back to it.
    if (m_Transform) m_StartPosition = m_Transform->AnchoredPosition();
    if (m_FadePanel) {
        // The image's own alpha replaces the field's value and becomes the target of the fade in
        // Show.
        m_StartFadeAlpha = m_FadePanel->Color().a;
        m_FadePanel->GetSceneObject().SetActive(false);
    }
}

void ChoicePanel::SetInteractable(bool value) {
    for (auto& b : m_Buttons)
        if (b) b->SetInteractable(value);
}

void ChoicePanel::Show() {
    if (!m_SoundShow.empty()) ZinnieBath::Effect(m_SoundShow);
    if (m_Transform) tw::AnchorPos(*m_Transform, {0, m_YShowPosition}, 1);
    if (m_FadePanel) {
        auto c = m_FadePanel->Color();
        // Alpha goes to 0 before the image is switched on, or the first showing would begin at
        // full strength.
        c.a = 0;
        m_FadePanel->SetColor(c);
        m_FadePanel->GetSceneObject().SetActive(true);
        tw::Fade(*m_FadePanel, m_StartFadeAlpha, 1);
    }
    SetInteractable(true);
}

void ChoicePanel::Hide() {
    // Buttons go dead before the slide starts, so a press during that second can't choose a game.
    SetInteractable(false);
    if (m_Transform) tw::AnchorPos(*m_Transform, m_StartPosition, 1);
    if (m_FadePanel) {
        engine::Ref<engine::ui::Image> fade = m_FadePanel;
        tw::Fade(*m_FadePanel, 0, 1).OnComplete([fade] {
            if (fade) fade->GetSceneObject().SetActive(false);
        });
    }
}

// ---- button ----

void ButtonPlay::Fields(engine::FieldVisitor& v) { v("m_TypeGame", m_TypeGame); }

void ButtonPlay::Action() { EventAggregator::Invoke(EventsContainer::OnTapPlayButton{engine::Ref<ButtonPlay>(this)}); }

// ---- toilet visit ----

void GameWC::Fields(engine::FieldVisitor& v) {
    v("m_WC", m_WC);
    v("m_NearWC", m_NearWC);
    v("m_WCCurtain", m_WCCurtain);
    v("m_Background", m_Background);
}

void GameWC::Awake() {
    instance = engine::Ref<GameWC>(this);
    if (m_WC) {
        const auto p = m_WC->Position();
        // The target lies 2 below the marker, so a marker at (10, 4) gives (10, 2); the near point
        // below lies 5 to the left of its own marker.
        m_WCPosition = {p.x, p.y - 2};
    }
    if (m_NearWC) {
        const auto p = m_NearWC->Position();
        m_NearWCPosition = {p.x - 5, p.y};
    }
}

GameWC& GameWC::OnComplete(engine::Action<> action) {
    m_OnComplete = std::move(action);
    return *this;
}

GameWC& GameWC::Play() {
    auto zinnie = Characters::Zinnie::instance;
    auto camera = engine::Camera::Main();
    // Without Zinnie or a camera nothing starts, and the callback isn't called.
    if (!zinnie || !camera) return *this;
    engine::Ref<GameWC> self(this);
    tw::DelayedCall(2, [] { Zell::AudioController::PlayVoice("ts_dz-55", 1, false); });
    const auto start = zinnie->GetTransform().Position();
    m_StartPoint = {start.x, start.y};
    // Three to the right of the start but at the near point's height, so the next leg is level:
    // start (0, 1) with near height 4 gives (3, 4).
    m_NearStartPoint = {start.x + 3, m_NearWCPosition.y};
    m_CameraPosition = camera->GetTransform().Position();
    SetOrder(20);
    if (m_WCCurtain) m_WCCurtain->Open();
    WalkTo(m_NearStartPoint, [self] {
        if (!self) return;
        ZinnieBath::CameraToBorder(self->m_Background.Get(), {50, 0}, 5);
        WalkTo(self->m_NearWCPosition, [self] {
            WalkTo(self->m_WCPosition, [self] {
                // The order drops before the curtain closes and goes back to 20 only two seconds
                // after it opens again.
                SetOrder(-98);
                if (self->m_WCCurtain) self->m_WCCurtain->Close();
                tw::DelayedCall(3, [self] {
                    if (!self) return;
                    if (auto z = Characters::Zinnie::instance) z->FlipCharacter();
                    if (self->m_WCCurtain) self->m_WCCurtain->Open();
                    tw::DelayedCall(2, [self] {
                        if (!self) return;
                        SetOrder(20);
                        WalkTo(self->m_NearWCPosition, [self] {
                            // The camera's return runs beside the walk and nothing waits for it;
                            // the callback depends on the walk alone.
                            if (auto cam = engine::Camera::Main())
                                tw::Move(cam->GetTransform(), self->m_CameraPosition, 5);
                            WalkTo(self->m_NearStartPoint, [self] {
                                WalkTo(self->m_StartPoint, [self] {
                                    SetOrder(20);
                                    if (auto z = Characters::Zinnie::instance) z->FlipCharacter();
                                    if (self->m_OnComplete) self->m_OnComplete();
                                });
                            });
                        });
                    });
                });
            });
        });
    });
    return *this;
}
