/*
 * Declares widgets that are set up in scene data: Fields exposes their references and options, and
 * clicks arrive through handlers or the Click override. The quality selector keeps its chosen
 * level apart from the engine's.
 */
#pragma once
// Small components of settings and information screens: the quality-level
// selector, link buttons and two retired update widgets.
#include <string>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "framework/ui/click_handlers.h"

namespace engine::ui {
class Text;
}

namespace Zell {

class QualitySettingsMenu : public engine::Behaviour {
public:
    static constexpr const char* settingLevelPref = "QualitySettingsLevel";

    void SetLevel(int level);
    void IncreaseLevel(engine::ui::PointerEvent* eventData = nullptr);
    void DecreseLevel(engine::ui::PointerEvent* eventData = nullptr);
    // Virtual, so a subclass can supply its own names, translated ones for example; SetLevel shows
    // whatever this returns.
    virtual std::string GetLevelName(int level);

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::ui::Text> levelName;
    engine::Ref<engine::RectTransform> fillProgress;
    engine::Ref<PointerClickHandler> increaseLevel;
    engine::Ref<PointerClickHandler> decreaseLevel;
    // The level picked in the menu; it can differ from the engine's until OnDisable applies it.
    int targetLevel = 0;
    // Filled in Awake with the last valid index; the step methods keep targetLevel between 0 and
    // this.
    int levelCount = 0;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

class OpenPolicyURL : public PointerClickBase {
public:
    std::string GetURL() const;
    void Click(engine::ui::PointerEvent* eventData = nullptr) override;
    void Fields(engine::FieldVisitor& v) override;

    // Picks the terms address instead of the policy address.
    bool openTermsOfUse = false;

protected:
    void Start() override;
};

class OpenURL : public PointerClickBase {
public:
    void Click(engine::ui::PointerEvent* eventData = nullptr) override;
    void Fields(engine::FieldVisitor& v) override;

    std::string URL = "https://zell.example";
    std::string overrideForIOS;
};

// Retired: switches its object off.
class UpdateAppButton : public engine::Behaviour {
protected:
    void Awake() override;
};

// Retired: never reports an update.
class CheckVersionModule {
public:
    using Handler = engine::Action<std::string>;
    // Constant, and the two methods below discard their handlers, so a caller gets no callback.
    static bool IsAvailableUpdateApp() { return false; }
    static void AddOnVersionChecked(const Handler&) {}
    static void RemoveOnVersionChecked(const Handler&) {}
};

}  // namespace Zell
