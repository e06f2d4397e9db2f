#pragma once
// The attractions park. The map spends a ticket and hands the visitor and the
// ride to the ride scene through the buffer ("Character", "Attraction"). The
// ride scene's one step puts the camera at that ride, seats the visitor when
// its play button is pressed and runs the ride every frame until the finish
// button (shown 10 s after the start) or the slide's end; then the scene's
// controller opens its next scene, the park map.
//
// A ride's seat is driven by the visitor's appearance clip: its events
// "SeatToAttractionPlace" and "ActivateAttraction" call the ride. Decoration
// rides (m_fakeProccess) run alone from the scene's start and never touch the
// visitor; the Ferris wheel is always one.
#include <vector>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/reflect/enum_info.h"
#include "engine/tween/tween.h"
#include "game/frame/family.h"
#include "game/frame/items.h"
#include "game/frame/mission_base.h"

namespace engine {
class Camera;
class SceneObject;
class Template;
class Transform;
namespace anim {
class Animator;
}
}  // namespace engine

class AnimationEventHandler;
class BirdController;
class Character;
class FunTouchItem;

namespace Enums {
// Indexes the rides of the ride scene.
ENGINE_ENUM(Attraction, (Train, 0), (Swing, 1), (Carousel, 2), (Slide, 3), (BallsPool, 4), (Trampline, 5))
}  // namespace Enums

// Keys of the values the map hands to the ride scene.
namespace AttractionBuffer {
inline constexpr const char* kCharacter = "Character";
inline constexpr const char* kAttraction = "Attraction";
}  // namespace AttractionBuffer

class AttractionCharacterSpawner : public engine::Behaviour {
public:
    // Zinnie's template for Zinnie, Tibby Star's for every other value; none
    // (logged) when that template is missing.
    engine::Ref<Character> SpawnCharacter(Enums::Characters character);

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Template> m_tibbyStarTemplate;
    engine::Ref<engine::Template> m_starZinnieTemplate;
};

class AttractionBase : public engine::Behaviour {
public:
    virtual void Init() {}
    // The heart burst, then the visitor sits on the seat.
    virtual void SeatToAttractionPlace();
    virtual void Activate() {}
    // For scene bindings only.
    virtual void Deactivate() { ResetAttraction(); }
    // Trigger "A_Appearance": the clip that seats her.
    virtual void SeatCharacter();
    virtual void SetCharacterLayer(Character& /*character*/) {}
    virtual void ProcessAttraction() {}
    virtual void ResetAttraction() {}

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> TargetCharacterPosition;
    engine::Ref<engine::Transform> SitCharacterPosition;
    engine::Ref<Character> m_character;
    engine::Ref<engine::anim::Animator> m_characterAnimator;
    bool m_fakeProccess = false;

protected:
    // Takes the visitor (unless decoration), Init, then Activate for a
    // decoration ride or the two clip events for a ridden one.
    void Start() override;
    // A decoration ride runs itself.
    void Update() override;

    // Lowest (or highest) sorting order of the visitor's renderers.
    static void LayerVisitor(Character& character, int order, bool highest = false);
    // The banner stays visible for the rest of the scene.
    static void ForceBanner();
    // The burst of hearts at a point, scaled 4 on every axis.
    static void HeartBurst(engine::Vector3 at);
};

class GUIAttraction : public engine::Behaviour {
public:
    void EnablePlayButtons();
    // The finish button follows 10 s later (unscaled time).
    void DisablePlayButtons();
    void CompleteAttraction();

    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;

    engine::Ref<engine::SceneObject> m_playButtons;
    engine::Ref<engine::SceneObject> m_finishButton;

private:
    engine::tween::Tween m_showFinish;
};

class AttractionSelectButton : public WorldSpaceButton {
public:
    void Fields(engine::FieldVisitor& v) override;

    Enums::Attraction AttractionType = Enums::Attraction::Train;
    engine::SceneEvent<> OnSelectAttraction;
    static engine::Event<Enums::Attraction> LoadAttraction;

protected:
    void OnClick() override;
};

class AttractionMissionController : public MissionBase {
public:
    // The controller of the scene; looked up by type when unset or destroyed.
    static engine::Ref<AttractionMissionController> Instance;
    static engine::Ref<AttractionMissionController> GetInstance();

    void Mission() override;
    void LoadAttraction(Enums::Attraction type);
    // Finish button or slide end; a second call does nothing.
    void UnloadAttraction();

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    engine::Ref<GUIAttraction> m_guiAttraction;
    std::vector<engine::Ref<AttractionBase>> m_attractions;
    engine::Ref<AttractionBase> m_selectedAttraction;
    std::vector<engine::Ref<engine::Transform>> m_attractionsPosition;
    int m_currentAttraction = 0;
    engine::Ref<engine::Camera> m_camera;
    engine::Ref<Character> AttractionCharacter;
    engine::Ref<AttractionCharacterSpawner> m_characterSpawner;

private:
    void ShowPlayButtons();

    engine::Action<Enums::Attraction> m_loadHandler;
    engine::tween::Tween m_endCall;
    bool m_unloading = false;
};

class AttractionFountain : public engine::Behaviour {
public:
    void FountainClick();
    void EnableFountainClick();

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    engine::Ref<BirdController> m_bird;
    engine::Ref<AnimationEventHandler> m_birdAnimationEventHandler;
    engine::Ref<FunTouchItem> m_actionItemBase;
    int m_needClick = 4;
    int m_clickCount = 0;
};

// Its animated parts move out of step.
class AttractionPalace : public engine::Behaviour {
public:
    void Start() override;
};
