/*
 * Runs the rounds of the fireworks game, from choosing a rocket to the closing panel. Awake
 * records where the rockets, panels and button rest; Mission puts the rockets back there and
 * slides the first panel in. SelectRocket and then SelectFirework open the next control and set a
 * flag, and Lauch goes on only when both flags are set. The player's rocket then drives the rest
 * through tween callbacks: climb, flight, burst, a second's pause, and EndRound, which calls
 * Mission again or finishes. m_Launched locks out input from the launch until Mission clears it.
 */
#include "game/dreams/family/fireworks.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/random.h"
#include "engine/render/sprite.h"
#include "engine/tween/ease.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/selectable.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/utils.h"
#include "game/dreams/family/family_voices.h"
#include "game/dreams/family/firework_rockets.h"
#include "game/tutorials/hints.h"
#include "game/widgets/end_panels.h"
#include "game/widgets/progress_bar.h"

ENGINE_COMPONENT(GrandDadFireworks, "GrandDadFireworks");
ENGINE_METHOD(GrandDadFireworks, SelectRocket);
ENGINE_METHOD(GrandDadFireworks, SelectFirework);
ENGINE_METHOD(GrandDadFireworks, Lauch);

namespace tw = engine::tween;

namespace {
constexpr const char* kBackgroundLoop = "fireworks multiply loop";
const engine::Vector3 kHintOffset{0.65f, -0.5f, 0};

// An empty list gives a null Ref, so GetRandomElement is reached only with something to pick from.
template <class T>
engine::Ref<T> RandomOf(const std::vector<engine::Ref<T>>& list) {
    return list.empty() ? engine::Ref<T>() : Zell::Utils::GetRandomElement(list);
}

void Slide(const engine::Ref<engine::RectTransform>& rect, engine::Vector2 to, float duration) {
    if (rect) tw::AnchorPos(*rect, to, duration);
}
}  // namespace

void GrandDadFireworks::Fields(engine::FieldVisitor& v) {
    v("m_CountPlaingMission", m_CountPlaingMission);
    v("m_CurrentNumberPlaingMission", m_CurrentNumberPlaingMission);
    v("m_Camera", m_Camera);
    v("m_Rocket", m_Rocket);
    v("m_RocketSprites", m_RocketSprites);
    v("m_StickSprites", m_StickSprites);
    v("m_OtherRockets", m_OtherRockets);
    v("m_FireworkPanel", m_FireworkPanel);
    v("m_SplashFireworkPanel", m_SplashFireworkPanel);
    v("m_ContentRocket", m_ContentRocket);
    v("m_ContentFirework", m_ContentFirework);
    v("m_ConfirmButton", m_ConfirmButton);
    v("m_ShowPositionPanel", m_ShowPositionPanel);
    v("m_ShowPositionPanelFull", m_ShowPositionPanelFull);
    v("m_ShowPositionSplashPanel", m_ShowPositionSplashPanel);
    v("m_ShowPositionConfirmButton", m_ShowPositionConfirmButton);
    v("m_ShowPositionProgressBar", m_ShowPositionProgressBar);
    v("m_TimeForHelp", m_TimeForHelp);
}

void GrandDadFireworks::Awake() {
    if (m_Rocket) m_RocketStartPosition = m_Rocket->GetTransform().Position();
    // A null entry still pushes a zero vector. Mission reads this list with the index of
    // m_OtherRockets, so skipping one would shift the positions of the rockets after it.
    for (const auto& r : m_OtherRockets) m_OtherRocketsStartPosition.push_back(r ? r->GetTransform().LocalPosition() : engine::Vector3{});
    if (m_FireworkPanel) m_StartPositionFireworkPanel = m_FireworkPanel->AnchoredPosition();
    if (m_SplashFireworkPanel) m_StartPositionSplashFireworkPanel = m_SplashFireworkPanel->AnchoredPosition();
    if (m_ConfirmButton) m_StartPositionConfirmButton = m_ConfirmButton->AnchoredPosition();
    if (auto bar = ProgressBar::instance) bar->Show(m_ShowPositionProgressBar);
}

void GrandDadFireworks::OnEnable() {
    MissionBase::OnEnable();
    if (m_Voice) m_Voice->Stop();
    engine::Ref<GrandDadFireworks> self(this);
    // The callback holds a Ref and tests it, because the component may be gone by the time the
    // delayed call runs.
    tw::DelayedCall(0, [self] {
        if (self) self->m_Voice = Dreams::Family::PlayVoices({"ts_dz-189", "ts_dz-254"}, {0.5f, 0.5f});
    });
}

void GrandDadFireworks::OnDestroy() {
    if (m_Voice) m_Voice->Stop();
    if (m_BackgroundSound) m_BackgroundSound->Stop();
}

void GrandDadFireworks::SetLaunchAllowed(bool allowed) {
    if (!m_ConfirmButton) return;
    if (auto button = m_ConfirmButton->GetSceneObject().GetComponent<engine::ui::Button>())
        button->SetInteractable(allowed);
}

// Runs for the first round and again from EndRound, so whatever a launch moved or changed has to
// be reset here. The two selection flags are the exception: the burst in Lauch clears them.
void GrandDadFireworks::Mission() {
    m_Launched = false;
    SetLaunchAllowed(true);
    for (size_t i = 0; i < m_OtherRockets.size(); ++i) {
        auto& rocket = m_OtherRockets[i];
        if (!rocket) continue;
        rocket->GetTransform().SetLocalPosition(m_OtherRocketsStartPosition[i]);
        rocket->SelectRocket(RandomOf(m_RocketSprites));
        rocket->SelectStick(RandomOf(m_StickSprites));
        rocket->SelectFirework(nullptr);
    }
    engine::Ref<GrandDadFireworks> self(this);
    if (m_FireworkPanel)
        tw::AnchorPos(*m_FireworkPanel, m_ShowPositionPanel, kSlide).OnComplete([self] {
            if (!self) return;
            // In the first round the intro may still be speaking when the panel arrives; the
            // prompt is started only when nothing is playing, so the two don't overlap.
            if (!self->m_Voice || !self->m_Voice->IsPlaying())
                self->m_Voice = Zell::AudioController::PlayVoice("ts_dz-254", 1, false);
            if (auto area = self->m_ContentRocket) {
                // The resting y is read once the panel has arrived, and the list goes 100 up and
                // returns to that same y, two seconds in all.
                const float y = area->AnchoredPosition().y;
                tw::NewSequence()
                    .Append(tw::AnchorPosY(*area, y + 100, 1))
                    .Append(tw::AnchorPosY(*area, y, 1));
            }
            self->ReloadCoroutine(self->Help());
        });
    if (m_Rocket) {
        m_Rocket->GetTransform().SetPosition(m_RocketStartPosition);
        m_Rocket->SelectStick(RandomOf(m_StickSprites));
    }
    // The loop from the previous round is stopped before a new one starts; otherwise a looping
    // sound would be added each round.
    if (m_BackgroundSound) m_BackgroundSound->Stop();
    m_BackgroundSound = Zell::AudioController::PlaySound(kBackgroundLoop, Zell::StreamGroup::FX, 0.5f, true);
}

// The flags are read after the wait, so the finger points at the step that is open at that moment:
// the rocket list with nothing chosen, the burst list with only a rocket, the launch button with
// both.
engine::Routine GrandDadFireworks::Help() {
    co_yield engine::WaitForSeconds{m_TimeForHelp};
    engine::Vector3 at;
    if (!m_SelectedRocket)
        at = m_ContentRocket ? m_ContentRocket->Position() + kHintOffset : at;
    else if (m_SelectedFirework)
        at = m_ConfirmButton ? m_ConfirmButton->Position() : at;
    else
        at = m_ContentFirework ? m_ContentFirework->Position() + kHintOffset : at;
    FingerHelper::Show(0, at, 45, 1, std::string("UI"));
}

void GrandDadFireworks::SelectRocket(const engine::Ref<engine::Sprite>& body) {
    if (m_Launched) return;
    FingerHelper::Hide();
    ReloadCoroutine(Help());
    if (m_Rocket) m_Rocket->SelectRocket(body);
    // The body can be changed as often as wanted before the launch, but the panels slide only on
    // the first choice of a round.
    if (!m_SelectedRocket) {
        Slide(m_FireworkPanel, m_ShowPositionPanelFull, kSlide);
        Slide(m_SplashFireworkPanel, m_ShowPositionSplashPanel, kSlide);
    }
    m_SelectedRocket = true;
    Dreams::Family::SayLine(m_Voice, "ts_dz-255");
}

void GrandDadFireworks::SelectFirework(const engine::Ref<engine::Sprite>& burst) {
    if (m_Launched) return;
    FingerHelper::Hide();
    ReloadCoroutine(Help());
    if (m_Rocket) m_Rocket->SelectFirework(burst);
    if (!m_SelectedFirework) Slide(m_ConfirmButton, m_ShowPositionConfirmButton, kSlide);
    m_SelectedFirework = true;
}

void GrandDadFireworks::Lauch() {
    // A second tap while the panels slide out would launch a second round.
    if (!m_SelectedRocket || !m_SelectedFirework || m_Launched) return;
    m_Launched = true;
    SetLaunchAllowed(false);
    FingerHelper::Hide();
    DisableHelperCoroutine();
    // Each launch adds an equal share: with three rounds it is 1/3, so the third launch fills the
    // bar. The cast keeps this from being an integer division, which would give 0.
    if (auto bar = ProgressBar::instance) bar->AddProgress(1.f / static_cast<float>(m_CountPlaingMission), 2);
    Slide(m_ConfirmButton, m_StartPositionConfirmButton, kSlide);
    Slide(m_FireworkPanel, m_StartPositionFireworkPanel, kSlide);
    Slide(m_SplashFireworkPanel, m_StartPositionSplashFireworkPanel, kSlide);
    if (m_Camera) tw::MoveY(*m_Camera, kSkyY, 3.5f).SetEase(tw::Ease::InCubic);
    engine::Ref<GrandDadFireworks> self(this);
    if (m_Rocket) {
        engine::Ref<RocketFirework> rocket = m_Rocket;
        // The round's end hangs on this chain alone. Each callback tests its Refs again, since the
        // scene can be left during any of the waits.
        m_Rocket->Launch().OnComplete([self, rocket] {
            if (!self || !rocket) return;
            // Read after the climb, so the flight starts from where the rocket really is and goes
            // kClimb higher.
            const auto p = rocket->GetTransform().Position();
            rocket->FlyTo({p.x, p.y + RocketFirework::kClimb, 0}, 1).OnComplete([self, rocket] {
                if (!self || !rocket) return;
                rocket->Explosion();
                // With these cleared, the first choice of the next round slides the panels again.
                // m_Launched stays set through the pause, so taps are still ignored until Mission.
                self->m_SelectedRocket = false;
                self->m_SelectedFirework = false;
                tw::DelayedCall(1, [self] {
                    if (self) self->EndRound();
                });
            });
        });
    }
    // These rockets fly with their own random height and time, and nothing waits for them.
    for (const auto& other : m_OtherRockets) {
        if (!other) continue;
        engine::Ref<RocketFirework> rocket = other;
        other->Launch().OnComplete([rocket] {
            if (!rocket) return;
            const auto p = rocket->GetTransform().Position();
            rocket->FlyTo({p.x, p.y + engine::Random::Range(10.f, 17.f), 0}, engine::Random::Range(0.8f, 1.2f))
                .OnComplete([rocket] {
                    if (rocket) rocket->Explosion();
                });
        });
    }
}

// The round number starts at 1. With three rounds, the first two launches raise it to 2 and 3 and
// call Mission; after the third, 3 < 3 fails and the panel is shown. m_Launched then stays true,
// so no further choice is accepted.
void GrandDadFireworks::EndRound() {
    if (m_CurrentNumberPlaingMission < m_CountPlaingMission) {
        ++m_CurrentNumberPlaingMission;
        if (m_Camera) tw::MoveY(*m_Camera, 0, kSlide);
        Mission();
        return;
    }
    if (auto bar = ProgressBar::instance) bar->Hide();
    if (m_BackgroundSound) m_BackgroundSound->Stop();
    CongratulationsPanel::Show(0);
}
