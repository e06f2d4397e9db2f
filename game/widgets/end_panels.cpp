/*
 * Runs the two panels that close a game: one counts up the score and celebrates a record, the
 * other cheers with an animated figure and confetti. Callers use static methods that forward to
 * the instance stored in Awake, so a panel must have awoken before it is shown. Both share
 * EndPanel's handling of the rate-me dialogue, which hides the body while the dialogue is open and
 * clears m_PlaySounds. Later steps run from tweens and delayed calls, so they test their reference
 * to the panel, and several test that flag, when they fire.
 */
#include "game/widgets/end_panels.h"

#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/render/camera.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/ui_tweens.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_group.h"
#include "framework/audio/audio_handler.h"
#include "framework/audio/playing_sound.h"
#include "game/frame/animation_events.h"
#include "game/widgets/rate_me_button.h"

namespace tw = engine::tween;
using engine::Vector3;
using Zell::AudioController;
using Zell::StreamGroup;

ENGINE_COMPONENT(ResultPanel, "ResultPanel");
ENGINE_COMPONENT(CongratulationsPanel, "CongratulationsPanel");
ENGINE_METHOD(ResultPanel, ContexMenuShow);
ENGINE_METHOD(ResultPanel, ContexMenuShowNewRecord);

engine::Ref<ResultPanel> ResultPanel::Instance;
engine::Ref<CongratulationsPanel> CongratulationsPanel::m_Instance;

namespace {

ENGINE_STATIC_RESET([] {
    // Empties both references together, so that neither still points at a panel from before the
    // reset.
    ResultPanel::Instance.Reset();
    CongratulationsPanel::m_Instance.Reset();
});

const std::vector<std::string> kPraise = {"ts_dz-234", "ts_dz-235", "ts_dz-236", "ts_dz-237", "ts_dz-238"};

// Picks one of the listed sounds at random and plays it in the voice group, where
// StopEffectsAndVoices can silence it.
void Praise() {
    auto request = Zell::Audio::AudioControllerBase::PlayRandom(kPraise);
    Zell::AudioHandlerExtensions::SetGroup(request, StreamGroup::VOICE).Start();
}

// Grows from the current scale to 1 in half a second, so the part has to be set to zero beforehand
// for the full effect. The tween is returned for the caller to place in a sequence.
tw::Tween ScaleIn(engine::Transform& t) {
    return tw::Scale(t, 1.0f, 0.5f).SetEase(tw::Ease::InCubic);
}

// A camera already set on the canvas is kept; with no main camera the canvas stays without one.
void GiveMainCamera(const engine::Ref<engine::ui::Canvas>& canvas) {
    if (!canvas || canvas->WorldCamera()) return;
    if (auto cam = engine::Camera::Main()) canvas->SetWorldCamera(engine::Ref<engine::Component>(cam.Get()));
}

void StopEffectsAndVoices() {
    AudioController::GetGroup(StreamGroup::FX).StopSounds();
    AudioController::GetGroup(StreamGroup::VOICE).StopSounds();
}

// The count-up's memory: what it shows and whether a tick is waiting.
struct CountState {
    // -1 means nothing written yet. A first value of 0 then differs from it and is written, so a
    // score of 0 also reaches the text.
    int shown = -1;
    bool tickWaiting = false;
};

}  // namespace

// ---- both panels ----

void EndPanel::OnEnable() {
    RateMeButton::AddOnRateMeButtonPress(engine::Action<>(this, &EndPanel::OnRateMePress));
    RateMeSeam::OnCloseDialogue().Add(engine::Action<>(this, &EndPanel::OnRateMeClose));
}

// Removes exactly the two handlers added in OnEnable, each rebuilt from the same object and
// method.
void EndPanel::OnDisable() {
    RateMeButton::RemoveOnRateMeButtonPress(engine::Action<>(this, &EndPanel::OnRateMePress));
    RateMeSeam::OnCloseDialogue().Remove(engine::Action<>(this, &EndPanel::OnRateMeClose));
}

void EndPanel::OnRateMePress() {
    // Cleared before the sounds are stopped: should stopping the confetti sound count as its
    // completion, the callback in Show finds the flag down and speaks no praise. OnRateMeClose
    // does not raise it again, so the checked sounds stay silent afterwards.
    m_PlaySounds = false;
    if (const auto& body = Body()) body->SetActive(false);
    StopEffectsAndVoices();
}

void EndPanel::OnRateMeClose() {
    // The body is shown first, so that the panel's own reaction works on active objects.
    if (const auto& body = Body()) body->SetActive(true);
    WhenRateMeClosed();
}

// ---- result panel ----

void ResultPanel::Fields(engine::FieldVisitor& v) {
    v("m_FadeScreen", m_FadeScreen);
    v("m_Panel", m_Panel);
    v("m_ResourceTransform", m_ResourceTransform);
    v("m_RecordTransform", m_RecordTransform);
    v("m_BestTextTransform", m_BestTextTransform);
    v("m_Button", m_Button);
    v("m_CurrentScoreText", m_CurrentScoreText);
    v("m_BestResultText", m_BestResultText);
    v("m_NewRecordCup", m_NewRecordCup);
    v("m_NewRecordText", m_NewRecordText);
    v("m_CurrentContainer", m_CurrentContainer);
    v("m_RecordContainer", m_RecordContainer);
    v("m_NewRecordParticles", m_NewRecordParticles);
    v("m_CanvasResultPanel", m_CanvasResultPanel);
    v("OnResultShow", OnResultShow);
}

void ResultPanel::Awake() {
    Instance = engine::Ref<ResultPanel>(this);
}

void ResultPanel::Start() {
    GiveMainCamera(m_CanvasResultPanel);
}

void ResultPanel::ShowPanel(int CurrentScore, int BestResult) {
    Instance->Show(CurrentScore, BestResult);
}

// Has to be called before ShowPanel if the part is to be replaced, because Show scales the part
// and builds its tween from the reference held at that moment.
void ResultPanel::SetResourceTransform(engine::Transform& ResourceTransform) {
    Instance->m_ResourceTransform = engine::Ref<engine::Transform>(&ResourceTransform);
}

// Sets the starting state at once and leaves the rest to one sequence. With a record, the cup's
// show fills the first 2.5 seconds, then the score part grows until 3.0 and the count runs until
// 4.0. Without one, the score part starts at 0, the count runs from 0.5 to 1.5 and the record part
// follows. The button comes last in both cases.
void ResultPanel::Show(int CurrentScore, int BestResult) {
    AudioController::PlaySound("final jingle", StreamGroup::FX, 1, false);
    // The new score must be strictly higher: 12 against 10 is a record and makes best 12, while 10
    // against 10 is none and leaves best at 10.
    const bool record = BestResult < CurrentScore;
    const int best = record ? CurrentScore : BestResult;

    m_FadeScreen->GetSceneObject().SetActive(true);
    m_Panel->SetActive(true);
    // All four start invisible and are brought up by ScaleIn later, except the record part on a
    // new record, which is set to full size when the cup lands on it.
    for (engine::Transform* t :
         {m_ResourceTransform.Get(), static_cast<engine::Transform*>(m_RecordTransform.Get()), m_Button.Get(),
          m_BestTextTransform.Get()})
        t->SetLocalScale({0, 0, 0});

    engine::Ref<ResultPanel> self(this);
    // Linear: the timeline's times are the parts' own.
    tw::Sequence seq = tw::NewSequence().SetEase(tw::Ease::Linear);
    if (record) {
        engine::RectTransform& cup = *m_NewRecordCup;
        m_NewRecordText->GetSceneObject().SetActive(true);
        cup.GetSceneObject().SetActive(true);
        // Both containers start transparent, keeping the stage to the cup until they fade in at
        // 2.0.
        for (auto* img : {m_CurrentContainer.Get(), m_RecordContainer.Get()}) img->SetColor({1, 1, 1, 0});
        // Taken before any tween runs, so that the cup returns to the size it has in the scene
        // after swelling to 1.1 times that.
        const Vector3 sceneScale = cup.LocalScale();
        seq.InsertCallback(0.5f, [self] {
            // Tested when the moment comes, not when the sequence is built, because the rate-me
            // dialogue may open in between.
            if (!self || !self->m_PlaySounds) return;
            auto confetti = Zell::Audio::AudioControllerBase::Play("confetti");
            auto sound = Zell::AudioHandlerExtensions::SetGroup(confetti, StreamGroup::FX).Start();
            if (sound)
                sound->OnComplete([self] {
                    if (self && self->m_PlaySounds) Praise();
                });
        });
        seq.Insert(0.5f, tw::Scale(cup, sceneScale * 1.1f, 0.25f).SetEase(tw::Ease::OutCubic));
        seq.InsertCallback(0.75f, [self] {
            if (!self) return;
            for (auto& p : self->m_NewRecordParticles)
                if (p) p->Play();
        });
        seq.Insert(0.75f, tw::Scale(cup, sceneScale, 0.25f).SetEase(tw::Ease::InCubic));
        seq.Insert(1.0f, tw::Fade(*m_NewRecordText, 0, 0.5f));
        // From 2.0 to 2.5 four things happen together: the cup shrinks or grows to scale 1, moves
        // to the record part's place, takes its rotation, and the containers fade in.
        seq.Insert(2.0f, tw::Scale(cup, 1.0f, 0.5f));
        seq.Insert(2.0f, tw::AnchorPos(cup, m_RecordTransform->AnchoredPosition(), 0.5f));
        seq.Insert(2.0f, tw::Rotate(cup, m_RecordTransform->EulerAngles(), 0.5f, tw::RotateMode::Shortest));
        seq.Insert(2.0f, tw::Fade(*m_CurrentContainer, 1, 0.5f));
        seq.Insert(2.0f, tw::Fade(*m_RecordContainer, 1, 0.5f));
        // At 2.5 the flying cup has the place, rotation and scale of the record part, so it can be
        // hidden and the real part shown in the same step.
        seq.InsertCallback(2.5f, [self] {
            if (!self) return;
            self->m_NewRecordCup->GetSceneObject().SetActive(false);
            self->m_RecordTransform->SetLocalScale({1, 1, 1});
        });
    }
    // Raised while the sequence is still being built, so listeners hear of the start of the show
    // and not of its end.
    OnResultShow.Invoke();
    // Nothing has been added to the sequence yet in this case, so the praise comes at its very
    // beginning.
    if (!record) seq.AppendCallback([] { Praise(); });

    seq.Append(ScaleIn(*m_ResourceTransform));
    auto count = std::make_shared<CountState>();
    // Counts from 0 to the score in one second, whatever the score. The state is shared by the
    // tween and the delayed ticks, so it must outlive this method.
    auto countUp = tw::To<int>([count] { return count->shown < 0 ? 0 : count->shown; },
                               [self, count](int v) {
                                   if (v == count->shown || !self) return;
                                   count->shown = v;
                                   self->m_CurrentScoreText->SetText(std::to_string(v));
                                   // While a tick waits, further numbers change only the text.
                                   // With 0.05 seconds per tick, a count to 200 makes about 20
                                   // sounds at most instead of 200.
                                   if (count->tickWaiting) return;
                                   count->tickWaiting = true;
                                   tw::DelayedCall(0.05f, [count] {
                                       count->tickWaiting = false;
                                       AudioController::PlaySound("number black", StreamGroup::FX, 1, false);
                                   });
                               },
                               CurrentScore, 1.0f);
    seq.Append(countUp);
    if (!record) seq.Append(ScaleIn(*m_RecordTransform));
    // Join starts together with the tween appended last: the record part's growth normally, but
    // the count-up on a new record, where that part is not appended.
    seq.Join(ScaleIn(*m_BestTextTransform));
    // The best score is written only after the count has ended, so the number does not give the
    // result away early. A record also turns it red and adds a sound of its own.
    seq.AppendCallback([self, record, best] {
        if (!self) return;
        if (record) {
            self->m_BestResultText->SetColor({1, 0, 0, 1});
            AudioController::PlaySound("number red", StreamGroup::FX, 1, false);
        }
        self->m_BestResultText->SetText(std::to_string(best));
    });
    seq.Append(ScaleIn(*m_Button));
}

// ---- congratulation panel ----

void CongratulationsPanel::PanelSettings::Fields(engine::FieldVisitor& v) {
    v("TibbyAnimator", TibbyAnimator);
    v("AnimationEventHandler", AnimationEventHandler);
    v("Canvas", Canvas);
    v("FadeScreen", FadeScreen);
    v("ConfettiParticle", ConfettiParticle);
    v("Panel", Panel);
    v("JoyCounter", JoyCounter);
}

void CongratulationsPanel::Fields(engine::FieldVisitor& v) {
    v("m_PanelSettings", m_PanelSettings);
    v("OnShow", OnShow);
}

void CongratulationsPanel::Awake() {
    m_Instance = engine::Ref<CongratulationsPanel>(this);
}

void CongratulationsPanel::Start() {
    PanelSettings& s = m_PanelSettings;
    GiveMainCamera(s.Canvas);
    if (!s.AnimationEventHandler) return;
    engine::Ref<CongratulationsPanel> self(this);
    // The animation raises these events by name, so the strings must match its own. Each key joins
    // the panel with the event's name, which tells the two lambdas apart.
    s.AnimationEventHandler->AddEvent("Confetti",
                                      engine::Action<>(engine::ActionKey(this, "Confetti"), [self] {
                                          if (!self) return;
                                          auto& ps = self->m_PanelSettings;
                                          if (ps.TibbyAnimator) ps.TibbyAnimator->SetBool("JoyFace", true);
                                          if (ps.ConfettiParticle) ps.ConfettiParticle->Play();
                                      }));
    s.AnimationEventHandler->AddEvent("JoyFaceComplete",
                                      engine::Action<>(engine::ActionKey(this, "JoyFaceComplete"), [self] {
                                          if (!self) return;
                                          auto& ps = self->m_PanelSettings;
                                          // Every second event starts the cheering again.
                                          if (ps.JoyCounter++ != 1) return;
                                          if (ps.TibbyAnimator) {
                                              ps.TibbyAnimator->SetBool("JoyFace", false);
                                              ps.TibbyAnimator->SetTrigger("JoyConfetti");
                                          }
                                          ps.JoyCounter = 0;
                                      }));
}

// Starts the cheering anew with the same two animator settings as ShowPanel, now that the body is
// visible again.
void CongratulationsPanel::WhenRateMeClosed() {
    auto& s = m_PanelSettings;
    if (s.TibbyAnimator) {
        s.TibbyAnimator->SetBool("Face", true);
        s.TibbyAnimator->SetTrigger("JoyConfetti");
    }
}

void CongratulationsPanel::Show(float Delay) {
    m_Instance->ShowPanel(Delay);
}

// Nothing is visible until Delay has passed. Each part is optional and skipped when unset, but
// OnShow is raised regardless.
void CongratulationsPanel::ShowPanel(float Delay) {
    engine::Ref<CongratulationsPanel> self(this);
    tw::DelayedCall(Delay, [self] {
        if (!self) return;
        auto& s = self->m_PanelSettings;
        if (s.FadeScreen) s.FadeScreen->GetSceneObject().SetActive(true);
        if (s.Panel) s.Panel->SetActive(true);
        if (s.TibbyAnimator) {
            s.TibbyAnimator->SetBool("Face", true);
            s.TibbyAnimator->SetTrigger("JoyConfetti");
        }
        self->OnShow.Invoke();
        // The jingle follows half a second after the panel. Its test runs only then, so pressing
        // the rate-me button in that gap keeps it silent.
        tw::DelayedCall(0.5f, [self] {
            if (self && self->m_PlaySounds)
                AudioController::PlaySound("final jingle", StreamGroup::FX, 1, false);
        });
    });
}
