#pragma once
// The main menu: a play button that presses itself after a delay (so a
// child who does not tap still gets in), the wish cloud popping up after
// 7 s, and the background music that plays for the whole run.
#include <deque>
#include <string>

#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"
#include "engine/ui/event_system.h"

class WishCloud;

class MainMenuButton : public engine::Behaviour, public engine::ui::IPointerClick {
public:
    // Punches the button, then opens the map.
    void OnPointerClick(engine::ui::PointerEvent& e) override;
    // The full delay again.
    void ResetTimer();

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDestroy() override;

    float _delay = 5;

private:
    engine::Routine AutoPress();
    engine::RoutineHandle _coroutine;
};

class MainMenuController : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    // The pending cloud dies with the menu.
    void Start() override;

    engine::Ref<WishCloud> m_WishCloud;
};

// Five tracks in one order drawn per run, each started when the last one stops.
class MusicController {
public:
    static void InitMusic();

    static std::deque<std::string> _backSounds;
    static std::string newSound;
};
