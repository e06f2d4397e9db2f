/*
 * Declares the step's controller, GrandmotherMissionStart, and the four kinds of room object it
 * holds references to: window, fireplace, album and pieces of wood. The step keeps a State that
 * begins at Window and has Wood as its second value, while taps on wood reach it as OnTapWood
 * events rather than through a direct call. The window, fireplace and album expose paired
 * operations such as open and close, so the step can drive them without touching their sprites or
 * animator.
 */
#pragma once
// The evening start of GrandMa's quest: the window blows open, the fire
// dies and the small album's photos scatter; GrandMa closes the window and
// the player brings the firewood that lights the fire again.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/reflect/enum_info.h"
#include "engine/routine/routine.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"
#include "game/frame/mission_base.h"

namespace engine {
// Forward declarations are enough here because the members hold these types through engine::Ref;
// code that uses the objects themselves needs their full headers.
class SceneObject;
class Sprite;
class SpriteRenderer;
class Transform;
namespace anim {
class Animator;
}
}  // namespace engine

class GrandmotherWindow : public engine::Behaviour {
public:
    void OpenWindow();
    void CloseWindow();

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::anim::Animator> m_Animator;
};

class GrandmotherFireplace : public engine::Behaviour {
public:
    void ActivateFire();
    void DisableFire();

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<engine::SpriteRenderer> m_SpriteRenderer;
    engine::Ref<engine::Sprite> m_ActiveFireplaceSprite;
    engine::Ref<engine::Sprite> m_DisableFireplaseSprite;
    engine::Ref<engine::SceneObject> m_Fire;
};

class GrandmotherAlbum : public engine::Behaviour {
public:
    static engine::Ref<GrandmotherAlbum> instance;

    void OpenAlbum();
    void CloseAlbum();

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<engine::Sprite> m_OpenAlbumSprite;
    engine::Ref<engine::Sprite> m_CloseAlbumSprite;

private:
    engine::Ref<engine::SpriteRenderer> m_SpriteRenderer;
};

class GrandmotherWood : public ActionItemBase {
public:
    void Action() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // OnHelperCall and OnHelperOff are templates, so the wood's hint events are types of their own
    // and cannot be confused with the photo search's OnHelperCall<GrandmotherPhoto>.
    void HelperCall(const EventsContainer::OnHelperCall<GrandmotherWood>& record);
    void HelperOff(const EventsContainer::OnHelperOff<GrandmotherWood>& record);
};

class GrandmotherMissionStart : public MissionBase {
public:
    ENGINE_NESTED_ENUM(State, (Window, 0), (Wood, 1))

    void Mission() override;
    State CurrentState() const { return m_CurrentState; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<GrandmotherFireplace> m_FirePlace;
    engine::Ref<GrandmotherWindow> m_Window;
    engine::Ref<GrandmotherAlbum> m_Album;
    engine::Ref<engine::Transform> m_WoodPlace;
    engine::Ref<engine::Transform> m_AlbumOpen;
    engine::Vector2 m_AlbumOpenPosition{};
    engine::Ref<engine::Transform> m_WindowNearPosition;
    engine::Vector2 m_NearWindowPosition{};
    std::vector<engine::Ref<GrandmotherWood>> m_Woods;
    float m_TimeDelayForHelp = 5;
    // A fresh step is in the Window state, so CurrentState() has a meaningful answer even before
    // Mission has run.
    State m_CurrentState = State::Window;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OpenTheWindow();
    void ScatterAndFly();
    void RunToTheWindow();
    void AtTheWindow();
    void TapWood(const EventsContainer::OnTapWood& record);
    // Takes the reference by value, so it stays usable here even if the caller's own copy goes
    // away.
    void Landed(engine::Ref<GrandmotherWood> wood);
    engine::Routine Helper();
};
