/*
 * Plays several rounds of building a lantern and letting it fly. SelectLantern sets the player's
 * lantern body, SelectCandle drops a candle into it, and TryConfirmAll sends it up with two crowds
 * of ready-made lanterns while the camera rises. RoundEnd brings the camera back, then ResetRound
 * restores the scene and either calls Mission for the next round or shows the congratulations. Two
 * selection flags keep these steps in order, and a shared tween list lets ResetRound stop the
 * flights before it moves anything.
 */
#include "game/dreams/family/chinese_lantern.h"

#include <algorithm>
#include <string>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/render/render_tweens.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/ease.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_group.h"
#include "framework/core/utils.h"
#include "game/dreams/family/family_voices.h"
#include "game/widgets/end_panels.h"
#include "game/widgets/progress_bar.h"
#include "game/widgets/room_props.h"

ENGINE_COMPONENT(GrandMotherLanternUI, "GrandMotherLanternUI");
ENGINE_COMPONENT(GrandMotherCandleUI, "GrandMotherCandleUI");
ENGINE_COMPONENT(GrandMotherLantern, "GrandMotherLantern");
ENGINE_COMPONENT(GrandMatherMissionChineseLantern, "GrandMatherMissionChineseLantern");
// These methods are registered by name so that scene data can call them. The selection and confirm
// handlers have no direct caller in this code, so renaming one also means changing the data.
ENGINE_METHOD(GrandMotherLantern, StartHeat);
ENGINE_METHOD(GrandMotherLantern, StopHeat);
ENGINE_METHOD(GrandMatherMissionChineseLantern, SelectLantern);
ENGINE_METHOD(GrandMatherMissionChineseLantern, TryConfirmAll);
// The scene data names the candle choice with a Cyrillic Es as its seventh letter.
[[maybe_unused]] static const int kSelectCandleMethod =
    engine::MethodRegistry::Register<GrandMatherMissionChineseLantern>(
        "Select\u0421andle", &GrandMatherMissionChineseLantern::SelectCandle);

namespace tw = engine::tween;

namespace {

void PlayEffect(const std::string& clip) {
    Zell::AudioController::PlaySound(clip, Zell::StreamGroup::FX, 1, false);
}

void Slide(const engine::Ref<engine::RectTransform>& rect, engine::Vector2 to, float duration) {
    if (rect) tw::AnchorPos(*rect, to, duration);
}

engine::Vector2 AnchoredOf(const engine::Ref<engine::RectTransform>& rect) {
    // A missing rect yields zero, and Slide ignores a missing rect, so a scene without one of the
    // panels still runs.
    return rect ? rect->AnchoredPosition() : engine::Vector2{};
}

// A random sideways drift of 1 to 2 units, to either side.
float Drift() {
    // Size and side are drawn apart, which leaves a gap around zero: 0.75 to the left gives -1.5,
    // and no lantern rises straight up.
    const float r = engine::Random::Range(0.5f, 1.0f);
    const float s = engine::Random::Value() > 0.5f ? 1.0f : -1.0f;
    return 2 * r * s;
}

const engine::Color kClear(0, 0, 0, 0);

}  // namespace

// ---- button contents ----

void GrandMotherLanternUI::Fields(engine::FieldVisitor& v) {
    v("m_Lantern", m_Lantern);
    v("m_Glow", m_Glow);
}

engine::Ref<engine::Sprite> GrandMotherLanternUI::SpriteLantern() const {
    return m_Lantern ? m_Lantern->Sprite() : engine::Ref<engine::Sprite>();
}

engine::Ref<engine::Sprite> GrandMotherLanternUI::SpriteGlow() const {
    return m_Glow ? m_Glow->Sprite() : engine::Ref<engine::Sprite>();
}

void GrandMotherCandleUI::Fields(engine::FieldVisitor& v) {
    v("m_Color", m_Color);
    v("m_Candle", m_Candle);
    v("m_Fire", m_Fire);
}

void GrandMotherCandleUI::Awake() {
    // Body and flame take one colour, the same for both parts of the button.
    if (m_Candle) m_Candle->SetColor(m_Color);
    if (m_Fire) m_Fire->SetColor(m_Color);
}

engine::Ref<engine::Sprite> GrandMotherCandleUI::SpriteCandle() const {
    return m_Candle ? m_Candle->Sprite() : engine::Ref<engine::Sprite>();
}

engine::Ref<engine::Sprite> GrandMotherCandleUI::SpriteFire() const {
    return m_Fire ? m_Fire->Sprite() : engine::Ref<engine::Sprite>();
}

// ---- a lantern ----

void GrandMotherLantern::Fields(engine::FieldVisitor& v) {
    v("m_Lantern", m_Lantern);
    v("m_Candle", m_Candle);
    v("m_Fire", m_Fire);
    v("m_Glow", m_Glow);
    v("m_Heat", m_Heat);
}

void GrandMotherLantern::Awake() {
    if (!m_Lantern) return;
    const auto& t = m_Lantern->GetTransform();
    // The rest pose ResetLantern returns to: position in the world, scale relative to the parent,
    // both without z.
    m_StartLanternPosition = {t.Position().x, t.Position().y};
    m_StartLanternScale = {t.LocalScale().x, t.LocalScale().y};
}

engine::Transform* GrandMotherLantern::Candle() const {
    return m_Candle ? &m_Candle->GetTransform() : nullptr;
}

engine::Vector3 GrandMotherLantern::TopBoundsPosition() const {
    if (!m_Lantern || !m_Lantern->Sprite()) return {};
    const engine::Bounds b = m_Lantern->Sprite()->Bounds();
    // Twice the half-height is the full height of the sprite: extents.y of 1.5 gives y = 3.
    // Without a lantern sprite the result is the origin.
    return {b.center.x, b.extents.y * 2, 0};
}

void GrandMotherLantern::PlaceHeat() {
    if (!m_Heat || !m_Lantern || !m_Lantern->Sprite()) return;
    const engine::Bounds b = m_Lantern->Sprite()->Bounds();
    // Puts the heat at the sprite's top edge: a centre at 0.5 with a half-height of 1.5 gives 2.
    // Lantern sprites differ in size, so this is repeated when a new one is set.
    m_Heat->GetTransform().SetLocalPosition({0, b.center.y + b.extents.y, 0});
}

void GrandMotherLantern::PulseGlow() {
    m_FadeGlow.Kill();
    if (!m_Glow) return;
    // Swings between the alpha the glow has at the start and 0.7, one second each way. Callers
    // therefore set the colour first; an opaque glow moves between 1 and 0.7.
    m_FadeGlow = tw::Fade(*m_Glow, 0.7f, 1).SetEase(tw::Ease::InOutQuad).SetLoops(-1, tw::LoopType::Yoyo);
}

void GrandMotherLantern::SetValue(const engine::Ref<engine::Sprite>& lantern, const engine::Ref<engine::Sprite>& glow,
                                  const engine::Color& color) {
    // Used for the crowd, which gets its whole look and its heat in one call. The player's lantern
    // goes through InitializeLantern, InitializeCandle, InitializeGlow and StartHeat one at a
    // time.
    if (m_Lantern) m_Lantern->SetSprite(lantern);
    if (m_Glow) {
        m_Glow->SetSprite(glow);
        m_Glow->SetColor(color);
    }
    if (m_Heat) m_Heat->SetStartColor(color);
    PlaceHeat();
    PulseGlow();
    StartHeat();
}

void GrandMotherLantern::InitializeLantern(const engine::Ref<GrandMotherLanternUI>& lantern) {
    if (!lantern) return;
    if (m_Lantern) m_Lantern->SetSprite(lantern->SpriteLantern());
    // Only the sprite is set. After a reset the glow is still transparent and shows once
    // InitializeGlow gives it the candle's colour.
    if (m_Glow) m_Glow->SetSprite(lantern->SpriteGlow());
    PlaceHeat();
}

void GrandMotherLantern::InitializeCandle(const engine::Ref<GrandMotherCandleUI>& candle, engine::Vector3 position) {
    if (!candle) return;
    // The heat takes the candle's colour now but is not started here; TryConfirmAll does that at
    // take-off.
    if (m_Heat) m_Heat->SetStartColor(candle->Color());
    if (m_Candle) {
        m_Candle->GetTransform().SetPosition({position.x, position.y, 0});
        if (auto r = m_Candle->SpriteRenderer()) r->SetSprite(candle->SpriteCandle());
        m_Candle->SetColor(candle->Color());
    }
    if (m_Fire) {
        if (auto r = m_Fire->SpriteRenderer()) r->SetSprite(candle->SpriteFire());
        m_Fire->SetColor(candle->Color());
    }
}

void GrandMotherLantern::InitializeGlow() {
    m_FadeGlow.Kill();
    // The colour is read from the candle, so InitializeCandle has to come first.
    if (m_Glow && m_Candle) m_Glow->SetColor(m_Candle->Color());
    PulseGlow();
}

void GrandMotherLantern::StartHeat() {
    if (m_Heat) m_Heat->Play();
}

void GrandMotherLantern::StopHeat() {
    if (m_Heat) m_Heat->Stop();
}

void GrandMotherLantern::ResetLantern() {
    // The pulse has to end before the glow is cleared, or it would go on writing alpha to it.
    m_FadeGlow.Kill();
    if (m_Lantern) {
        auto& t = m_Lantern->GetTransform();
        t.SetPosition({m_StartLanternPosition.x, m_StartLanternPosition.y, 0});
        // The scale keeps its current z, because only x and y were stored in Awake.
        t.SetLocalScale({m_StartLanternScale.x, m_StartLanternScale.y, t.LocalScale().z});
        m_Lantern->SetSprite({});
    }
    if (m_Glow) {
        m_Glow->SetSprite({});
        m_Glow->SetColor(kClear);
    }
    // Candle and fire lose their sprite and colour but keep their position and scale. SelectCandle
    // sets the candle's own again when the next one is chosen.
    for (auto* part : {m_Candle.Get(), m_Fire.Get()}) {
        if (!part) continue;
        if (auto r = part->SpriteRenderer()) r->SetSprite({});
        part->SetColor(kClear);
    }
}

// ---- the step ----

void GrandMatherMissionChineseLantern::Fields(engine::FieldVisitor& v) {
    v("m_CountPlaingMission", m_CountPlaingMission);
    v("m_ChoiseLanternPanel", m_ChoiseLanternPanel);
    v("m_ChoiseCandlePanel", m_ChoiseCandlePanel);
    v("m_ConfirmLanternButton", m_ConfirmLanternButton);
    v("m_ConfirmButton", m_ConfirmButton);
    v("m_ContentLantern", m_ContentLantern);
    v("m_ShowPositionPanel", m_ShowPositionPanel);
    v("m_ShowPositionPanelFull", m_ShowPositionPanelFull);
    v("m_ShowPositionCandlePanel", m_ShowPositionCandlePanel);
    v("m_ShowPositionConfirmButton", m_ShowPositionConfirmButton);
    v("m_Lantern", m_Lantern);
    v("m_CameraInSkyTransform", m_CameraInSkyTransform);
    v("m_OtherLanterns", m_OtherLanterns);
    v("m_OtherLanternsBehind", m_OtherLanternsBehind);
    v("m_SpritesLantern", m_SpritesLantern);
    v("m_SpritesGlow", m_SpritesGlow);
    v("m_Colors", m_Colors);
    v("m_ShowPositionProgressBar", m_ShowPositionProgressBar);
    v("m_DelayForHelp", m_DelayForHelp);
}

void GrandMatherMissionChineseLantern::Awake() {
    m_Camera = engine::Camera::Main();
    // Taken before anything slides: these are the hidden positions TryConfirmAll sends the button
    // and panels back to.
    m_StartPositionConfirmButton = AnchoredOf(m_ConfirmButton);
    m_StartPositionLanternPanel = AnchoredOf(m_ChoiseLanternPanel);
    m_StartPositionCandlePanel = AnchoredOf(m_ChoiseCandlePanel);
    if (m_CameraInSkyTransform) {
        m_CameraInSkyPosition = m_CameraInSkyTransform->Position();
        m_LanternInSkyPosition = {m_CameraInSkyPosition.x, m_CameraInSkyPosition.y};
    }
}

void GrandMatherMissionChineseLantern::OnEnable() {
    MissionBase::OnEnable();
    if (auto bar = ProgressBar::instance) bar->Show(m_ShowPositionProgressBar);
    engine::Ref<GrandMatherMissionChineseLantern> self(this);
    // The handle is kept so that OnDisable can cancel the voices if the step is switched off
    // within this 0.1 second.
    m_StartVoiceTween = tw::DelayedCall(0.1f, [self] {
        if (!self) return;
        if (self->m_Voice) self->m_Voice->Stop();
        self->m_Voice = Dreams::Family::PlayVoices({"ts_dz-176", "ts_dz-177"}, {1.5f, 0.5f});
    });
}

void GrandMatherMissionChineseLantern::OnDisable() { m_StartVoiceTween.Kill(); }

void GrandMatherMissionChineseLantern::OnDestroy() {
    if (m_Voice) m_Voice->Stop();
    m_Voice.reset();
}

void GrandMatherMissionChineseLantern::Mission() {
    for (const auto* crowd : {&m_OtherLanterns, &m_OtherLanternsBehind})
        for (const auto& lantern : *crowd) {
            if (!lantern) {
                // A missing lantern still takes an entry, because ResetRound finds positions by
                // counting through both crowds in this same order. With three in front, the first
                // one behind is entry 3.
                m_StartOtherLanternsPosition.push_back({});
                continue;
            }
            const auto p = lantern->GetTransform().Position();
            m_StartOtherLanternsPosition.push_back({p.x, p.y});
            // One index picks both body and glow, so the two lists must match in order. No body
            // sprites gives -1 and an empty look; a shorter glow list leaves only the glow out.
            const int look = m_SpritesLantern.empty() ? -1 : engine::Random::Range(0, static_cast<int>(m_SpritesLantern.size()));
            const auto body = look < 0 ? engine::Ref<engine::Sprite>() : m_SpritesLantern[look];
            const auto glow = look < 0 || look >= static_cast<int>(m_SpritesGlow.size()) ? engine::Ref<engine::Sprite>()
                                                                                        : m_SpritesGlow[look];
            const auto color = m_Colors.empty() ? engine::Color::White() : Zell::Utils::GetRandomElement(m_Colors);
            lantern->SetValue(body, glow, color);
        }
    if (!m_ChoiseLanternPanel) return;
    engine::Ref<GrandMatherMissionChineseLantern> self(this);
    tw::AnchorPos(*m_ChoiseLanternPanel, m_ShowPositionPanel, 1.5f).OnComplete([self] {
        if (!self) return;
        // The line is skipped while a voice is still playing, so it does not cut off the opening
        // lines, which already include it.
        if (!self->m_Voice || !self->m_Voice->IsPlaying()) Dreams::Family::SayLine(self->m_Voice, "ts_dz-177");
        if (auto content = self->m_ContentLantern) {
            // The position is read before the nudge, so the content goes up by 100 and comes back
            // exactly to where it was.
            const auto p = content->AnchoredPosition();
            tw::NewSequence()
                .Append(tw::AnchorPos(*content, {p.x, p.y + 100}, 1))
                .Append(tw::AnchorPos(*content, p, 1));
        }
    });
}

engine::Routine GrandMatherMissionChineseLantern::Help() {
    // The extra 1.5 seconds equal the slide time of the panels and the confirm button, so the
    // configured delay counts from when they have arrived.
    co_yield engine::WaitForSeconds{m_DelayForHelp + 1.5f};
    if (!m_ConfirmButton) co_return;
    m_HelperTween.Kill();
    // Grows the button by a tenth and back, half a second each way, until StopHelp ends it.
    m_HelperTween = tw::Scale(*m_ConfirmButton, m_ConfirmButton->LocalScale() * 1.1f, 0.5f)
                        .SetEase(tw::Ease::OutCirc)
                        .SetLoops(-1, tw::LoopType::Yoyo);
}

void GrandMatherMissionChineseLantern::StopHelp() {
    if (m_HelperTween.IsPlaying()) {
        // The callback holds its own copy of the handle, so it ends this pulse even if
        // m_HelperTween has been given a new one. The pulse stops at the end of its current step,
        // not in mid-motion.
        const engine::tween::Tween pulse = m_HelperTween;
        m_HelperTween.OnStepComplete([pulse] { pulse.Kill(); });
    }
    DisableHelperCoroutine();
}

void GrandMatherMissionChineseLantern::SelectLantern(const engine::Ref<GrandMotherLanternUI>& Lantern) {
    PlayEffect("Knopka");
    if (m_Lantern) m_Lantern->InitializeLantern(Lantern);
    ReloadCoroutine(Help());
    // Opens the way for SelectCandle, which ignores taps until a lantern has been chosen.
    m_IsSelectedLantern = true;
    Slide(m_ChoiseLanternPanel, m_ShowPositionPanelFull, 1.5f);
    Slide(m_ChoiseCandlePanel, m_ShowPositionCandlePanel, 1.5f);
    Dreams::Family::SayLine(m_Voice, "ts_dz-178");
}

void GrandMatherMissionChineseLantern::SelectCandle(const engine::Ref<GrandMotherCandleUI>& Candle) {
    PlayEffect("Knopka");
    // A tap during the two seconds of the candle's move is ignored apart from its click sound, so
    // two sequences can't pull on one candle.
    if (m_MoveCandle.IsActive() || !m_IsSelectedLantern || !m_Lantern) return;
    // Choosing another candle takes back the earlier choice, and TryConfirmAll refuses until the
    // new one has landed.
    m_IsSelectedCandle = false;
    auto* candle = m_Lantern->Candle();
    // Shrunk to nothing before it is placed, so the new candle grows in above the lantern instead
    // of appearing at full size.
    if (candle) candle->SetLocalScale({0, 0, 0});
    // The candle starts a quarter unit over the height from TopBoundsPosition: a lantern sprite 3
    // units tall puts it at y = 3.25.
    m_Lantern->InitializeCandle(Candle, m_Lantern->TopBoundsPosition() + engine::Vector3{0, 0.25f, 0});
    ReloadCoroutine(Help());
    if (!candle) return;
    engine::Ref<GrandMatherMissionChineseLantern> self(this);
    m_MoveCandle = tw::NewSequence()
                       .Append(tw::Scale(*candle, 0.7f, 1))
                       .Append(tw::Move(*candle, m_Lantern->GetTransform().Position(), 1))
                       .OnComplete([self] {
                           if (!self) return;
                           PlayEffect("china bell");
                           if (self->m_Lantern) self->m_Lantern->InitializeGlow();
                           // Dropping the handle reopens SelectCandle, and the flag set next
                           // allows the flight. The confirm button slides in only now, when
                           // pressing it can succeed.
                           self->m_MoveCandle = {};
                           self->m_IsSelectedCandle = true;
                           Slide(self->m_ConfirmButton, self->m_ShowPositionConfirmButton, 1.5f);
                       });
}

void GrandMatherMissionChineseLantern::TryConfirmAll() {
    PlayEffect("Knopka");
    if (!m_IsSelectedLantern || !m_IsSelectedCandle) return;
    m_Flying = true;
    // Each round adds an equal share: with four rounds, 0.25 per flight.
    if (auto bar = ProgressBar::instance) bar->AddProgress(1.0f / static_cast<float>(m_CountPlaingMission), 2);
    // Stays off until ResetRound, so a second tap can't start another flight or add progress
    // twice.
    if (m_ConfirmLanternButton) m_ConfirmLanternButton->SetInteractable(false);
    Slide(m_ConfirmButton, m_StartPositionConfirmButton, 1.5f);
    Slide(m_ChoiseLanternPanel, m_StartPositionLanternPanel, 2);
    Slide(m_ChoiseCandlePanel, m_StartPositionCandlePanel, 2);
    StopHelp();
    if (m_Lantern) m_Lantern->StartHeat();
    if (m_Voice) m_Voice->Stop();
    static const std::vector<std::vector<std::string>> kRoundVoices = {
        {"ts_dz-179", "ts_dz-181"}, {"ts_dz-180", "ts_dz-179"}, {"ts_dz-181", "ts_dz-180"}};
    // Keeps the index inside the three voice sets: a fifth round would reuse the last set.
    const int round = std::clamp(m_CurrentNumberPlaingMission, 1, 3) - 1;
    m_Voice = Dreams::Family::PlayVoices(kRoundVoices[round], {3, 3});
    PlayEffect("elemental chimes");
    engine::Ref<GrandMatherMissionChineseLantern> self(this);
    if (!m_Camera) m_Camera = engine::Camera::Main();
    if (m_Camera) {
        // The camera's path times the round: 14 seconds up, 1 second of rest, then 7 seconds back
        // in RoundEnd, so the reset comes about 22 seconds after take-off.
        tw::Move(m_Camera->GetTransform(), m_CameraInSkyPosition, 14)
            .SetEase(tw::Ease::InOutQuart)
            .OnComplete([self] {
                tw::DelayedCall(1, [self] {
                    if (self) self->RoundEnd();
                });
            });
    }
    FlyCrowd(m_OtherLanterns, 15, false);
    FlyCrowd(m_OtherLanternsBehind, 20, true);
    if (m_Lantern) {
        auto& t = m_Lantern->GetTransform();
        const engine::Vector3 to{m_LanternInSkyPosition.x + Drift(), m_LanternInSkyPosition.y + 10, 0};
        // The player's flight joins the crowd's list so that ResetRound can kill it along with the
        // others.
        m_OtherLanternsTween.push_back(tw::Move(t, to, 20).SetEase(tw::Ease::InOutQuart));
        m_OtherLanternsTween.push_back(tw::Scale(t, 0.7f, 15).SetEase(tw::Ease::InOutQuart));
    }
    // With no camera there is no path to wait for, and RoundEnd resets at once. This has to stay
    // last, so that the reset also kills the flights started above.
    if (!m_Camera) RoundEnd();
}

void GrandMatherMissionChineseLantern::FlyCrowd(const std::vector<engine::Ref<GrandMotherLantern>>& crowd, float up,
                                                bool behind) {
    for (const auto& lantern : crowd) {
        if (!lantern) continue;
        auto& t = lantern->GetTransform();
        const auto p = t.Position();
        // Each lantern gets its own duration, which spreads the crowd out. Even the shortest, 23
        // seconds, outlasts the 22-second round, so the lanterns are still moving when the scene
        // is reset.
        const float seconds = engine::Random::Range(23.0f, 27.0f);
        // The target is relative to where the lantern stands: from (2, 1) with a drift of -1.5 and
        // a rise of 15 it goes to (0.5, 16).
        m_OtherLanternsTween.push_back(tw::Move(t, {p.x + Drift(), p.y + up, p.z}, seconds)
                                           .SetEase(behind ? tw::Ease::InOutQuad : tw::Ease::InOutQuart));
    }
}

void GrandMatherMissionChineseLantern::RoundEnd() {
    if (m_Lantern) m_Lantern->StopHeat();
    engine::Ref<GrandMatherMissionChineseLantern> self(this);
    if (!m_Camera) {
        ResetRound();
        return;
    }
    // Returns to a fixed view point, and the lanterns are put back only on arrival.
    tw::Move(m_Camera->GetTransform(), {0, 0, -10}, 7).OnComplete([self] {
        if (self) self->ResetRound();
    });
}

void GrandMatherMissionChineseLantern::ResetRound() {
    // The player's own flight goes with the crowd's, so the reset below holds.
    for (auto& tween : m_OtherLanternsTween) tween.Kill();
    m_OtherLanternsTween.clear();
    size_t index = 0;
    for (const auto* crowd : {&m_OtherLanterns, &m_OtherLanternsBehind})
        for (const auto& lantern : *crowd) {
            // Counted before the null check, so a missing lantern uses up its entry and the ones
            // after it still get their own positions.
            const size_t at = index++;
            if (!lantern || at >= m_StartOtherLanternsPosition.size()) continue;
            const auto p = m_StartOtherLanternsPosition[at];
            lantern->GetTransform().SetPosition({p.x, p.y, 0});
        }
    // Both choices have to be made again, which keeps SelectCandle and TryConfirmAll closed at the
    // start of the next round.
    m_IsSelectedLantern = false;
    m_IsSelectedCandle = false;
    m_Flying = false;
    if (m_ConfirmLanternButton) m_ConfirmLanternButton->SetInteractable(true);
    if (m_Lantern) m_Lantern->ResetLantern();
    // With a count of 3, rounds 1 and 2 go on to the next one and round 3 falls through to the
    // congratulations. Mission comes after the positions are restored because it records them
    // again.
    if (m_CurrentNumberPlaingMission < m_CountPlaingMission) {
        ++m_CurrentNumberPlaingMission;
        Mission();
        return;
    }
    if (auto bar = ProgressBar::instance) bar->Hide();
    CongratulationsPanel::Show(0);
}
