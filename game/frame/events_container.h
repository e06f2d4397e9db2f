#pragma once
// The records of the game's bus. A record is made for each publication; the
// publisher sets `Value` (the item the event is about) when it has one.
// Records carrying an item of a quest or dream are added here with that item.
#include "engine/core/component.h"
#include "engine/core/object.h"

// Runner dreams.
class BalloonObstacle;
class KitesurfClock;
class ButterflyCollectedItem;
class FatherRunnerObstacle;
class JumperItemBase;

class ActionItemBase;
class Chair;
class FairySticker;

class EventsContainer : public engine::Behaviour {
public:
    // ---- generic records: every closed form is its own event ----
    template <class T>
    struct OnItemClick {
        engine::Ref<T> Value;
    };
    template <class T>
    struct OnHelperCall {
        engine::Ref<T> Value;
    };
    template <class T>
    struct OnHelperOff {
        engine::Ref<T> Value;
    };
    template <class T>
    struct OnTriggerEnter2D {
        engine::Ref<T> Value;
    };

    // ---- signals of the frame's widgets ----
    struct OnProgressBarComplete {};
    struct OnProgressBarLoss {};
    struct OnLightOff {};
    struct OnTapPatricles {};
    struct OnPlayCustomParticle {};

    // ---- house map ----
    struct OnTapButtonCharacter {};

    // ---- first day quests ----
    struct OnTapCharacter {};
    struct OnTapLamp {};
    struct OnDoorOpened {};
    struct OnCupSelected {};
    struct OnPickPaintingInstruments {
        engine::Ref<ActionItemBase> Value;
    };
    // The C is a Cyrillic Es: the name is kept as the scenes' code knows it.
    struct OnTapСhair {
        engine::Ref<Chair> Value;
    };

    // ---- first dream minigames ----
    struct OnCollectItem {};
    struct OnCollisionObstacle {};
    struct OnFairyFree {};
    struct OnGameOver {};
    struct OnTapFallenFather {};
    struct OnCompleteTapFallenFather {};
    struct OnClickBallsPoolArea {};
    // A dropped sticker landed; Value is the sticker.
    struct OnStickerDropped {
        engine::Ref<FairySticker> Value;
    };

    // ---- runner dreams ----
    struct OnCollisionBalloonObstacle {
        engine::Ref<BalloonObstacle> Value;
    };
    struct OnCollectClock {
        engine::Ref<KitesurfClock> Value;
    };
    struct OnCollectButterfly {
        engine::Ref<ButterflyCollectedItem> Value;
    };
    struct OnCollectAllButterfly {
        engine::Ref<ButterflyCollectedItem> Value;
    };
    struct OnCollisionFatherObstacle {
        engine::Ref<FatherRunnerObstacle> Value;
    };
    struct OnCollisionJumperItem {
        engine::Ref<JumperItemBase> Value;
    };

    // ---- second day quests ----
    struct OnGrandmatherPhotoMinigameComplete {};
    struct OnCompleteSearchPhoto {};
};
