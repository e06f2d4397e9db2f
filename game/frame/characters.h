/*
 * Declares the family classes on top of Character, together with the accessory that three of them
 * carry. The accessory holds the scene objects and positions, while its owner holds the flag
 * telling whether it is turned. Each turn of the body passes through the owner's WhenFlipAction to
 * the accessory, so both change together.
 */
#pragma once
// The six family members: a static instance each (the last one created wins,
// valid while its scene lives) and the verbs that drive their animators.
#include "engine/core/scene_object.h"
#include "engine/math/vector.h"
#include "game/frame/character.h"

namespace Characters {

// The bow or hat: keeps its own facing when the body turns.
struct Accessory {
    // Where the handler stood before the last turn away; filled in by Flip, and meaningful only
    // while the owner's flag is true.
    engine::Vector3 HandlerInitPos{};
    engine::Ref<engine::SceneObject> Head;
    engine::Ref<engine::SceneObject> Handler;
    engine::Ref<engine::SceneObject> Picture;  // "BowSprite" or "HatSprite" in data
    // The handler's place for the turned body, in local coordinates; its z becomes 0 there.
    engine::Vector2 newPos{};

    // Moves the handler to its other place and mirrors the picture (and head).
    void Flip(bool& rotated);

protected:
    // Protected, so that data is read through BowRecord or HatRecord, which supply the right key.
    void FieldsNamed(engine::FieldVisitor& v, const char* pictureName);
};

struct BowRecord : Accessory {
    void Fields(engine::FieldVisitor& v) { FieldsNamed(v, "BowSprite"); }
};

struct HatRecord : Accessory {
    void Fields(engine::FieldVisitor& v) { FieldsNamed(v, "HatSprite"); }
};

// The two sisters wear a bow.
class BowWearer : public Character {
public:
    using Bow = BowRecord;

    void Fields(engine::FieldVisitor& v) override;

    Bow m_Bow;
    // True while the handler stands at newPos. It is separate from m_Direction, which may start at
    // either value, and should be changed by Flip alone.
    bool m_Rotated = false;

protected:
    // Called at the end of FlipCharacter, when the body has already been mirrored. An override
    // further down must call this one, or the bow turns with the body.
    void WhenFlipAction() override { m_Bow.Flip(m_Rotated); }
};

class TibbyStar : public BowWearer {
public:
    static engine::Ref<TibbyStar> instance;

    void Reaction();
    void Sit(bool value);
    void WaitToyStart();
    void WaitToyStop();
    void WantToy();
    void SitPlay();
    void SitPlay(int id);
    // Writes the same PlayID as SitPlay(int); call ClearPlayID when the play is over, or Reaction
    // and SitLaugh stay silent.
    void StandingPlay(int id);
    void ClearPlayID();
    void SitLaugh();
    void Dress();
    void Yawn();
    void SetAlbum(bool value);
    void SitInChair(bool value);
    void JoySand();
    void PlaySand();

    void Awake() override;
};

class Zinnie : public BowWearer {
public:
    static engine::Ref<Zinnie> instance;

    void Sit(bool value);
    void SetBack(bool value);
    void SetSoapBack();
    void SetTowelBack();
    void SetToothPasteBack();
    void SetToothCleanBack();
    void SetPlay(float speed);
    void SetPlay2(float speed);
    void SetPlay3(float speed);
    void SetJoy();
    void SetTowel();

    void Awake() override;
};

class Mother : public Character {
public:
    static engine::Ref<Mother> instance;

    void Bow();
    void CatchFlowers();
    void DressingShoes();
    void DressingDress();
    void DressingHat();
    void SitDown();
    void StandUp();
    void HandWork();

    void Awake() override;
};

class Dad : public Character {
public:
    // Spelled with a capital I, unlike the instance of the other classes.
    static engine::Ref<Dad> Instance;

    void Punch();
    void GiveHat();
    void GiveLeftHand();
    void GiveRightHand();
    void ReadBook(bool value);
    void ReadNewspaper(bool value);
    void Sit(bool value);
    void FastSit();
    void TakeCup(bool value);
    void Drink();
    void Kitesurf(bool value);
    void Fall(bool value);
    void CatchButterfly();
    void ReactionLeft();
    void ReactionRight();

    void Awake() override;
};

class GrandMa : public Character {
public:
    static engine::Ref<GrandMa> instance;

    void SetWaitPhotos(bool value);
    void SetBasket(bool value);
    void BasketCatch();
    void Joy();
    void SetTapFruitAnim();

    void Awake() override;
};

class GrandPa : public Character {
public:
    using Hat = HatRecord;
    static engine::Ref<GrandPa> instance;

    void WantPaints(bool value);
    void ShowTimer();
    void Punch();
    void SetTractor(bool value);

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    Hat m_Hat;
    // Plays the same part for the hat as the sisters' flag does for the bow; GrandPa has his own
    // because he does not derive from BowWearer.
    bool m_Rotated = false;

protected:
    void WhenFlipAction() override { m_Hat.Flip(m_Rotated); }
};

}  // namespace Characters
