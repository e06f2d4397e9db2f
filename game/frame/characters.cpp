/*
 * Turns named verbs into animator parameters for each family member and keeps bows and hats right
 * when a body turns. A verb goes through the small helpers below, which skip a missing Animator,
 * so it is harmless on a character without one. Each Awake runs the Character setup and then
 * publishes the object as its class's static instance. FlipCharacter reaches Accessory::Flip
 * through WhenFlipAction.
 */
#include "game/frame/characters.h"

#include "engine/anim/animator.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/math/random.h"

namespace Characters {

ENGINE_COMPONENT(TibbyStar, "Characters::TibbyStar");
ENGINE_COMPONENT(Zinnie, "Characters::Zinnie");
ENGINE_COMPONENT(Mother, "Characters::Mother");
ENGINE_COMPONENT(Dad, "Characters::Dad");
ENGINE_COMPONENT(GrandMa, "Characters::GrandMa");
ENGINE_COMPONENT(GrandPa, "Characters::GrandPa");

engine::Ref<TibbyStar> TibbyStar::instance;
engine::Ref<Zinnie> Zinnie::instance;
engine::Ref<Mother> Mother::instance;
engine::Ref<Dad> Dad::Instance;
engine::Ref<GrandMa> GrandMa::instance;
engine::Ref<GrandPa> GrandPa::instance;

// Statics outlive a scene, so the references are emptied here; a new character class with an
// instance needs a line of its own.
ENGINE_STATIC_RESET([] {
    TibbyStar::instance.Reset();
    Zinnie::instance.Reset();
    Mother::instance.Reset();
    Dad::Instance.Reset();
    GrandMa::instance.Reset();
    GrandPa::instance.Reset();
});

// The picture's key is passed in because bows and hats store it under different names.
// HandlerInitPos is left out, since Flip measures it.
void Accessory::FieldsNamed(engine::FieldVisitor& v, const char* pictureName) {
    v("Head", Head);
    v("Handler", Handler);
    v(pictureName, Picture);
    v("newPos", newPos);
}

// The caller's flag says which of two places the handler is in. With the handler at (0.2, 1, 0)
// and newPos (-0.3, 1), the first flip stores the former and moves to (-0.3, 1, 0); the second
// puts the stored position back. Without a handler the flag stays as it is, but the parts are
// still mirrored.
void Accessory::Flip(bool& rotated) {
    if (Handler) {
        engine::Transform& h = Handler->GetTransform();
        if (!rotated) {
            // Measured on each turn away, so a handler that was moved in between returns to its
            // latest place.
            HandlerInitPos = h.LocalPosition();
            h.SetLocalPosition({newPos.x, newPos.y, 0});
            rotated = true;
        } else {
            h.SetLocalPosition(HandlerInitPos);
            rotated = false;
        }
    }
    // For parts below the mirrored root, this second negation of x cancels the first, so the
    // picture keeps its facing: -1 times -1 is 1.
    for (const auto& part : {Picture, Head}) {
        if (!part) continue;
        engine::Transform& t = part->GetTransform();
        const engine::Vector3 s = t.LocalScale();
        t.SetLocalScale({-s.x, s.y, s.z});
    }
}

namespace {
void Trigger(Character& c, const char* name) {
    if (c.Animator) c.Animator->SetTrigger(name);
}
void Bool(Character& c, const char* name, bool value) {
    if (c.Animator) c.Animator->SetBool(name, value);
}
void Int(Character& c, const char* name, int value) {
    if (c.Animator) c.Animator->SetInteger(name, value);
}
void Float(Character& c, const char* name, float value) {
    if (c.Animator) c.Animator->SetFloat(name, value);
}
// Without an Animator this gives 0, which is not the idle PlayID of -1, so the checks on PlayID
// fail and nothing is triggered.
int GetInt(Character& c, const char* name) {
    return c.Animator ? c.Animator->GetInteger(name) : 0;
}
bool GetBool(Character& c, const char* name) {
    return c.Animator && c.Animator->GetBool(name);
}
}  // namespace

// The base fields must be visited too, or the limbs, skins and Animator would be lost. m_Rotated
// is not stored: the scene is expected to hold the bow in its unturned place.
void BowWearer::Fields(engine::FieldVisitor& v) {
    Character::Fields(v);
    v("m_Bow", m_Bow);
}

// ---- TibbyStar ----

void TibbyStar::Awake() {
    // Comes first so that the default controller and footstep sounds are ready before others can
    // find the character through the static.
    Character::Awake();
    instance = engine::Ref<TibbyStar>(this);
}
// Plays only while PlayID is -1, meaning no play is chosen. After SitPlay(3) a call is ignored
// until ClearPlayID.
void TibbyStar::Reaction() {
    if (GetInt(*this, "PlayID") == -1) Trigger(*this, "Reaction");
}
void TibbyStar::Sit(bool value) { Bool(*this, "Sit", value); }
void TibbyStar::WaitToyStart() { Bool(*this, "WaitToy", true); }
void TibbyStar::WaitToyStop() { Bool(*this, "WaitToy", false); }
void TibbyStar::WantToy() { Trigger(*this, "WantToy"); }
void TibbyStar::SitPlay() { Trigger(*this, "SitPlay"); }
// Only selects the play by number and, unlike the version without an argument, fires no trigger.
// StandingPlay writes the same parameter, so the later call of the two wins.
void TibbyStar::SitPlay(int id) { Int(*this, "PlayID", id); }
void TibbyStar::StandingPlay(int id) { Int(*this, "PlayID", id); }
void TibbyStar::ClearPlayID() { Int(*this, "PlayID", -1); }
// Needs a sitting pose, by either of the two bools, and no chosen play. A call at the wrong moment
// is dropped, not kept for later.
void TibbyStar::SitLaugh() {
    if ((GetBool(*this, "Sit") || GetBool(*this, "SitWaitToy")) && GetInt(*this, "PlayID") == -1)
        Trigger(*this, "SitLaugh");
}
void TibbyStar::Dress() { Trigger(*this, "Dress"); }
void TibbyStar::Yawn() { Trigger(*this, "Yawn"); }
void TibbyStar::SetAlbum(bool value) { Bool(*this, "Album", value); }
void TibbyStar::SitInChair(bool value) { Bool(*this, "Chair", value); }
void TibbyStar::JoySand() { Trigger(*this, "JoySand"); }
void TibbyStar::PlaySand() { Trigger(*this, "PlaySand"); }

// ---- Zinnie ----

void Zinnie::Awake() {
    Character::Awake();
    instance = engine::Ref<Zinnie>(this);
}
void Zinnie::Sit(bool value) { Bool(*this, "Sit", value); }
void Zinnie::SetBack(bool value) { Bool(*this, "Back", value); }
void Zinnie::SetSoapBack() { Trigger(*this, "Soap_Back"); }
void Zinnie::SetTowelBack() { Trigger(*this, "Towel_Back"); }
void Zinnie::SetToothPasteBack() { Trigger(*this, "ToothPaste_Back"); }
void Zinnie::SetToothCleanBack() { Trigger(*this, "ToothClean_Back"); }
// The speed is written before the trigger, so the animation does not start at the previous speed.
// All three play verbs share PlaySpeed, so each call replaces the value left by the one before.
void Zinnie::SetPlay(float speed) {
    Float(*this, "PlaySpeed", speed);
    Trigger(*this, "Play");
}
void Zinnie::SetPlay2(float speed) {
    Float(*this, "PlaySpeed", speed);
    Trigger(*this, "Play2");
}
void Zinnie::SetPlay3(float speed) {
    Float(*this, "PlaySpeed", speed);
    Trigger(*this, "Play3");
}
void Zinnie::SetJoy() { Trigger(*this, "Joy"); }
void Zinnie::SetTowel() { Trigger(*this, "Towel"); }

// ---- Mother ----

void Mother::Awake() {
    Character::Awake();
    instance = engine::Ref<Mother>(this);
}
void Mother::Bow() { Trigger(*this, "Bow"); }
void Mother::CatchFlowers() { Trigger(*this, "CatchFlowers"); }
void Mother::DressingShoes() { Trigger(*this, "DressingShoes"); }
void Mother::DressingDress() { Trigger(*this, "DressingDress"); }
void Mother::DressingHat() { Trigger(*this, "DressingHat"); }
// "Sit" is a trigger for her, while TibbyStar, Zinnie and Dad use a bool of that name; her
// controller must declare it accordingly. Standing up is a separate trigger, so no parameter here
// tells whether she sits.
void Mother::SitDown() { Trigger(*this, "Sit"); }
void Mother::StandUp() { Trigger(*this, "IdleStay"); }
void Mother::HandWork() { Trigger(*this, "HandWork"); }

// ---- Dad ----

void Dad::Awake() {
    Character::Awake();
    Instance = engine::Ref<Dad>(this);
}
void Dad::Punch() {
    Trigger(*this, "PunchBall");
    // A fresh random number on every call picks the variant of the punch.
    Int(*this, "Punch", engine::Random::Range(0, 2));
}
void Dad::GiveHat() { Trigger(*this, "GiveHat"); }
void Dad::GiveLeftHand() { Trigger(*this, "GiveLeftHand"); }
void Dad::GiveRightHand() { Trigger(*this, "GiveRightHand"); }
void Dad::ReadBook(bool value) { Bool(*this, "ReadBook", value); }
void Dad::ReadNewspaper(bool value) { Bool(*this, "ReadNewspaper", value); }
void Dad::Sit(bool value) { Bool(*this, "Sit", value); }
// Also switches on the bool that Sit uses, so a later Sit(false) ends this pose as it does the
// ordinary one.
void Dad::FastSit() {
    Trigger(*this, "FastSit");
    Bool(*this, "Sit", true);
}
void Dad::TakeCup(bool value) { Bool(*this, "TakeCup", value); }
void Dad::Drink() { Trigger(*this, "Drink"); }
void Dad::Kitesurf(bool value) { Bool(*this, "Kitesurf", value); }
void Dad::Fall(bool value) { Bool(*this, "Fall", value); }
void Dad::CatchButterfly() { Trigger(*this, "CatchButterfly"); }
void Dad::ReactionLeft() { Trigger(*this, "ReactionLeft"); }
void Dad::ReactionRight() { Trigger(*this, "ReactionRight"); }

// ---- GrandMa ----

void GrandMa::Awake() {
    Character::Awake();
    instance = engine::Ref<GrandMa>(this);
}
void GrandMa::SetWaitPhotos(bool value) { Bool(*this, "WaitPhotos", value); }
void GrandMa::SetBasket(bool value) { Bool(*this, "Basket", value); }
void GrandMa::BasketCatch() { Trigger(*this, "BasketCatch"); }
void GrandMa::Joy() { Trigger(*this, "Joy"); }
void GrandMa::SetTapFruitAnim() { Trigger(*this, "TapFruit"); }

// ---- GrandPa ----

void GrandPa::Fields(engine::FieldVisitor& v) {
    Character::Fields(v);
    v("m_Hat", m_Hat);
}
void GrandPa::Awake() {
    Character::Awake();
    instance = engine::Ref<GrandPa>(this);
}
void GrandPa::WantPaints(bool value) { Bool(*this, "WantPaints", value); }
void GrandPa::ShowTimer() { Trigger(*this, "ShowTimer"); }
void GrandPa::Punch() { Trigger(*this, "Punch"); }
void GrandPa::SetTractor(bool value) { Bool(*this, "Tractor", value); }

}  // namespace Characters

// Verbs scene events call (the overloaded SitPlay is left to code).
ENGINE_METHOD(Characters::TibbyStar, Sit);
ENGINE_METHOD(Characters::TibbyStar, Dress);
ENGINE_METHOD(Characters::TibbyStar, Yawn);
ENGINE_METHOD(Characters::TibbyStar, ClearPlayID);
// The name given here is the one events look up. A verb that is not listed can still be called
// from code, but a scene event needs an entry.
ENGINE_METHOD(Characters::Zinnie, SetJoy);
ENGINE_METHOD(Characters::Zinnie, Sit);
ENGINE_METHOD(Characters::Mother, Bow);
ENGINE_METHOD(Characters::Mother, SitDown);
ENGINE_METHOD(Characters::Mother, StandUp);
ENGINE_METHOD(Characters::Dad, Sit);
ENGINE_METHOD(Characters::Dad, Drink);
ENGINE_METHOD(Characters::GrandMa, Joy);
ENGINE_METHOD(Characters::GrandPa, ShowTimer);
