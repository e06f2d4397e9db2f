#pragma once
// The two panels a dream ends on. The result panel counts the score up and
// shows the best, with a cup flying into the record slot on a new record; the
// congratulation panel cheers. Both hide their body and fall silent while the
// rate-me dialogue is open, and their delayed sounds stay off for the rest of
// the scene once it was opened.
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/events/scene_event.h"
#include "engine/render/particles.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine::anim {
class Animator;
}
class AnimationEventHandler;

// What both panels do about the rate-me dialogue.
class EndPanel : public engine::Behaviour {
public:
    bool m_PlaySounds = true;

protected:
    void OnEnable() override;
    void OnDisable() override;
    // The part hidden while the dialogue is open.
    virtual const engine::Ref<engine::SceneObject>& Body() const = 0;
    // After the body is shown again.
    virtual void WhenRateMeClosed() {}

private:
    void OnRateMePress();
    void OnRateMeClose();
};

class ResultPanel : public EndPanel {
public:
    static engine::Ref<ResultPanel> Instance;

    // BestResult is the best stored before this round; the caller stores the new one.
    static void ShowPanel(int CurrentScore, int BestResult);
    static void SetResourceTransform(engine::Transform& ResourceTransform);
    void Show(int CurrentScore, int BestResult);
    void ContexMenuShow() { Show(40, 50); }
    void ContexMenuShowNewRecord() { Show(400, 300); }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::ui::Image> m_FadeScreen;
    engine::Ref<engine::SceneObject> m_Panel;
    engine::Ref<engine::Transform> m_ResourceTransform;
    engine::Ref<engine::RectTransform> m_RecordTransform;
    engine::Ref<engine::Transform> m_BestTextTransform;
    engine::Ref<engine::Transform> m_Button;
    engine::Ref<engine::ui::Text> m_CurrentScoreText;
    engine::Ref<engine::ui::Text> m_BestResultText;
    engine::Ref<engine::RectTransform> m_NewRecordCup;
    engine::Ref<engine::ui::Image> m_NewRecordText;
    engine::Ref<engine::ui::Image> m_CurrentContainer;
    engine::Ref<engine::ui::Image> m_RecordContainer;
    std::vector<engine::Ref<engine::ParticleSystem>> m_NewRecordParticles;
    engine::Ref<engine::ui::Canvas> m_CanvasResultPanel;
    engine::SceneEvent<> OnResultShow;

protected:
    void Awake() override;
    void Start() override;
    const engine::Ref<engine::SceneObject>& Body() const override { return m_Panel; }
};

class CongratulationsPanel : public EndPanel {
public:
    struct PanelSettings {
        engine::Ref<engine::anim::Animator> TibbyAnimator;
        engine::Ref<::AnimationEventHandler> AnimationEventHandler;
        engine::Ref<engine::ui::Canvas> Canvas;
        engine::Ref<engine::ui::Image> FadeScreen;
        engine::Ref<engine::ParticleSystem> ConfettiParticle;
        engine::Ref<engine::SceneObject> Panel;
        int JoyCounter = 0;
        void Fields(engine::FieldVisitor& v);
    };

    static engine::Ref<CongratulationsPanel> m_Instance;

    // After `Delay` s of game time.
    static void Show(float Delay);
    void ShowPanel(float Delay);

    void Fields(engine::FieldVisitor& v) override;

    PanelSettings m_PanelSettings;
    engine::SceneEvent<> OnShow;

protected:
    void Awake() override;
    void Start() override;
    const engine::Ref<engine::SceneObject>& Body() const override { return m_PanelSettings.Panel; }
    void WhenRateMeClosed() override;
};
