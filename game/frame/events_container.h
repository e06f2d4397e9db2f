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

// Fairy dream.
class FairyObstacle;
class FairyClock;
class FairyBoss;
// Space flight dream.
class Crystal;
class Fuel;
class CosmounautObstacle;

class ActionItemBase;
class AttractionOnMap;
class Chair;
class TibbyStarToys;
class TibbyStarPajamas;
class TrainInteractAction;
class FairySticker;
class InteractiveItem;
class ButtonPlay;
class Curtain;
class ZinnieClothes;
class Crane;
class ZiniToys;
class Bubble;
class Product;
class CookingTimerBtn;
class GrandmotherWood;
class GrandmotherPhoto;
class GrandmotherPhotoMinigame;
class Tube;
class SurpriseBox;
class PickableItem;
class MotherPhoto;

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
    struct OnTapCupVariant {
        engine::Ref<class CupVariant> Value;
    };
    struct OnPickPaintingInstruments {
        engine::Ref<ActionItemBase> Value;
    };
    // The C is a Cyrillic Es: the name is kept as the scenes' code knows it.
    struct OnTapСhair {
        engine::Ref<Chair> Value;
    };
    struct OnPickToys {
        engine::Ref<TibbyStarToys> Value;
    };
    struct OnPickPajamas {
        engine::Ref<TibbyStarPajamas> Value;
    };

    // ---- Zinnie's bathroom ----
    struct OnPickInteractiveItem {
        engine::Ref<InteractiveItem> Value;
    };
    struct OnTapPlayButton {
        engine::Ref<ButtonPlay> Value;
    };
    struct OnTapCurtains {
        engine::Ref<Curtain> Value;
    };
    struct OnTapClothes {
        engine::Ref<ZinnieClothes> Value;
    };
    struct OnTapCrane {
        engine::Ref<Crane> Value;
    };
    struct OnZinnieMissionPlayBathroomActivated {
        engine::Ref<ZiniToys> Value;
    };
    struct OnPickZiniToys {
        engine::Ref<ZiniToys> Value;
    };
    struct OnTapBubble {
        engine::Ref<Bubble> Value;
    };

    // ---- first dream minigames ----
    struct OnCollectItem {};
    struct OnCollisionObstacle {};
    struct OnFairyFree {};
    struct OnGameOver {};
    struct OnTapFallenFather {};
    struct OnCompleteTapFallenFather {};
    struct OnClickBallsPoolArea {};
    struct OnClickAttractionOnMap {
        engine::Ref<AttractionOnMap> Value;
    };
    struct OnClickTrainPart {
        engine::Ref<TrainInteractAction> Value;
    };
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

    // ---- space flight dream ----
    struct OnCollectCrystal {
        engine::Ref<Crystal> Value;
    };
    struct OnCollectFuel {
        engine::Ref<Fuel> Value;
    };
    struct OnTriggerObstacle {
        engine::Ref<CosmounautObstacle> Value;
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

    // ---- fairy dream ----
    struct OnCollisionFairyObstacle {
        engine::Ref<FairyObstacle> Value;
    };
    struct OnAddPoints {
        engine::Ref<FairyObstacle> Value;
    };
    struct OnTapClock {
        engine::Ref<FairyClock> Value;
    };
    struct OnVictoryFairyBoss {
        engine::Ref<FairyBoss> Value;
    };

    // ---- second day quests ----
    struct OnGrandmatherPhotoMinigameComplete {};
    struct OnCompleteSearchPhoto {};
    struct OnPickProduct {
        engine::Ref<Product> Value;
    };
    struct OnClickTimerButton {
        engine::Ref<CookingTimerBtn> Value;
    };
    struct OnTapWood {
        engine::Ref<GrandmotherWood> Value;
    };
    struct OnTapGrandmatherPhoto {
        engine::Ref<GrandmotherPhoto> Value;
    };
    struct OnStartDragGrandmatherPhotoMinigame {
        engine::Ref<GrandmotherPhotoMinigame> Value;
    };
    struct OnCompleteDragGrandmatherPhotoMinigame {
        engine::Ref<GrandmotherPhotoMinigame> Value;
    };
    struct OnNotCompleteDragGrandmatherPhotoMinigame {
        engine::Ref<GrandmotherPhotoMinigame> Value;
    };
    struct OnTapTube {
        engine::Ref<Tube> Value;
    };
    struct OnPickItem {
        engine::Ref<PickableItem> Value;
    };

    // ---- third dream minigames ----
    struct OnClickSurpriseBox {
        engine::Ref<SurpriseBox> Value;
    };
    struct OnTapMatherPhoto {
        engine::Ref<MotherPhoto> Value;
    };
};
