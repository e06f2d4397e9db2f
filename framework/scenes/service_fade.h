#pragma once
// The full-screen fader on the service canvas: a colour fade of the whole
// fader or a fill wipe of its first child's image, the loading elements shown
// while a scene loads, and the receivers told when the screen starts to darken
// and when it is clear again. Fades run on unscaled frame time, so they also
// run while the game is paused.
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/events/action.h"
#include "engine/math/color.h"
#include "engine/routine/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "framework/core/agent_object.h"
#include "framework/scenes/fade_callback_receiver.h"

namespace Zell {

class ServiceFade : public AgentObject<ServiceFade> {
public:
    static constexpr const char* kTemplatePath = "FadeScreen";

    // Moves the group's alpha to a target at a fixed rate per real second.
    class FadeJob : public engine::IEnumerator {
    public:
        FadeJob(engine::Ref<engine::ui::CanvasGroup> target, float alpha, float duration,
                engine::Action<> callback);
        bool MoveNext() override;
        engine::Yield Current() const override { return {}; }
        void Reset() override {}

        engine::Ref<engine::ui::CanvasGroup> target;
        float alpha = 0;
        float multiplier = 0;
        engine::Action<> callback;
        engine::RoutineHandle job;

    private:
        bool m_Ended = false;
    };

    // Wipes the image's fill to a target (at most 0.02 a frame), then holds
    // for half the duration when covering.
    class FadeJobFillAmount : public engine::IEnumerator {
    public:
        FadeJobFillAmount(engine::Ref<engine::ui::CanvasGroup> target, engine::Ref<engine::ui::Image> image,
                          float fill_amount, float duration, engine::Action<> callback,
                          bool visible_loading_ui);
        bool MoveNext() override;
        engine::Yield Current() const override { return {}; }
        void Reset() override {}

        engine::Ref<engine::ui::CanvasGroup> target;
        engine::Ref<engine::ui::Image> image;
        float fill_amount = 0;
        float multiplier = 0;
        float duration = 0;
        float time = 0;
        bool visible_loading_ui = false;
        engine::Action<> callback;
        engine::RoutineHandle job;

    private:
        int m_Stage = 0;  // 0 wipe, 1 hold, 2 ended
    };

    // The fader's own colour.
    static engine::RoutineHandle FadeScreen(float target_alpha, float duration, engine::Action<> callback);
    // A colour whose components are all 0 means the fader's own colour. The
    // handle is none when the fade ended at once.
    static engine::RoutineHandle FadeScreen(float target_alpha, float duration, engine::Action<> callback,
                                            engine::Color background_color);
    static engine::RoutineHandle FadeScreenFillAmount(float target, float duration, engine::Action<> callback,
                                                      bool visible_loading_ui);
    // Finishes a running colour fade and sets the alpha at once, without notifications.
    static void SetAlpha(float target_alpha);
    static engine::RoutineHandle SceneTransition(bool open, engine::Action<> callback, float fade_time);
    static void ShowLoadingUI();
    static void HideLoadingUI();

    // The service keeps a registered receiver alive until it is removed.
    static void AddReceiver(std::shared_ptr<IFadeCallbackReceiver> receiver);
    static void RemoveReceiver(const IFadeCallbackReceiver* receiver);
    template <class T>
    static void RemoveReceiver() {
        fade_receivers().remove_if([](const std::shared_ptr<IFadeCallbackReceiver>& r) {
            return dynamic_cast<const T*>(r.get()) != nullptr;
        });
    }
    template <class T>
    static std::shared_ptr<T> FindReceiver() {
        for (auto& r : fade_receivers())
            if (auto found = std::dynamic_pointer_cast<T>(r)) return found;
        return nullptr;
    }
    static void CallEventBeganToGetDark();
    static void CallEventBecameFullyVisible();

    // The running jobs, none when idle.
    static std::shared_ptr<FadeJob> fadeJob();
    static std::shared_ptr<FadeJobFillAmount> fadeJobFillAmount();

    engine::Ref<engine::ui::CanvasGroup> FadeGroup() const { return fade_group; }
    engine::Ref<engine::ui::Graphic> Background() const { return background; }
    engine::Ref<engine::ui::Image> ImageFillAmount() const { return imageFillAmount; }
    const std::vector<engine::Ref<engine::SceneObject>>& Children() const { return children; }
    engine::Color DefaultColor() const { return default_color; }

protected:
    void OnAgentAwake() override;

private:
    static std::list<std::shared_ptr<IFadeCallbackReceiver>>& fade_receivers();
    // The fader, made from the template on first use; none without the template.
    static engine::Ref<ServiceFade> Fader();
    static void FinishJob();
    // A new fade may start while a fill fade-back still runs (the loader is idle
    // once the fade back begins); left running it would hide the fader mid-fade.
    static void FinishFillJob();

    engine::RoutineHandle FadeAction(float target_alpha, float duration, engine::Action<> callback,
                                     engine::Color color);
    engine::RoutineHandle FadeActionFillAmount(float target, float duration, engine::Action<> callback,
                                               bool visible_loading_ui);
    void SetLoadingUI(bool visible);

    engine::Ref<engine::ui::CanvasGroup> fade_group;
    engine::Ref<engine::ui::Graphic> background;
    engine::Color default_color = engine::Color::Black();
    std::vector<engine::Ref<engine::SceneObject>> children;
    engine::Ref<engine::ui::Image> imageFillAmount;
};

}  // namespace Zell
