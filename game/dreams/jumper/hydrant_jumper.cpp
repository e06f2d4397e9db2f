/*
 * Runs the hydrant game from trigger to point. A Character entering a hydrant's trigger makes it
 * the current one in the static m_Hydrant, lights its outline and starts the fire loop. A wrench
 * button press then goes through OnWrenchPress to WrenchController, which compares ids and sends a
 * pooled Wrench; its tween sequence calls Hydrant::Activate, and that raises the collision event
 * CollisionJumperItem counts. Boomerangs take another route: a tap asks for a throw, an animation
 * event releases it, and the Boomerang raises the same event when it meets a hydrant.
 */
#include "game/dreams/jumper/hydrant_jumper.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/physics2d/collider.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/color_target.h"
#include "engine/tween/ease.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/selectable.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_handler.h"
#include "framework/audio/playing_sound.h"
#include "game/dreams/runner/character_runner.h"
#include "game/dreams/runner/pool_copies.h"
#include "game/frame/animation_events.h"
#include "game/frame/camera_controller.h"
#include "game/frame/character.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/extensions.h"
#include "game/widgets/timer.h"

ENGINE_COMPONENT(HydrantJumper, "HydrantJumper");
ENGINE_COMPONENT(Hydrant, "Hydrant");
ENGINE_COMPONENT(Boomerang, "Boomerang");
ENGINE_COMPONENT(BoomerangHandler, "BoomerangHandler");
ENGINE_COMPONENT(Dreams::Jumper::Wrench, "Dreams::Jumper::Wrench");
ENGINE_COMPONENT(Dreams::Jumper::WrenchController, "Dreams::Jumper::WrenchController");
ENGINE_COMPONENT(Dreams::Jumper::WrenchUIButton, "Dreams::Jumper::WrenchUIButton");
ENGINE_METHOD(HydrantJumper, OnWrenchPress);
ENGINE_METHOD(BoomerangHandler, ThrowBoomerang);
ENGINE_METHOD(Dreams::Jumper::WrenchUIButton, OnButtonPress);

engine::Ref<Hydrant> HydrantJumper::m_Hydrant;

namespace {
// Drops the handle PlaySound returns, so a sound started here cannot be stopped later. The fire
// loop calls PlaySound itself for that reason.
void Fx(const std::string& name) {
    Zell::AudioController::PlaySound(name, Zell::StreamGroup::FX, 1, false);
}
}  // namespace

// ---- HydrantJumper ----

void HydrantJumper::Fields(engine::FieldVisitor& v) {
    Jumper::Fields(v);
    v("m_OnSpawnParticle", m_OnSpawnParticle);
    v("m_WrenchController", m_WrenchController);
}

// Clears the current hydrant only if it is still the one given. If the character enters hydrant B
// before leaving A, A's exit must not wipe out B.
void HydrantJumper::ClearHydrant(Hydrant* hydrant) {
    if (m_Hydrant && m_Hydrant.Get() == hydrant) m_Hydrant = {};
}

void HydrantJumper::Mission() {
    StartRunner(true);
    m_InGame = true;
    if (Timer::instance) Timer::instance->Show();
    StartTimerAfterVoice();
    SetSkin();
}

// Dad as the running character gets skin 5. In other cases, a missing runner included, skin 0 goes
// to the GrandPa instance if there is one.
void HydrantJumper::SetSkin() {
    Character* who = m_Runner ? m_Runner->GetCharacter() : nullptr;
    if (who && dynamic_cast<Characters::Dad*>(who)) {
        who->SetSkin(5);
        return;
    }
    if (Characters::GrandPa::instance) Characters::GrandPa::instance->SetSkin(0);
}

void HydrantJumper::EndGame() {
    if (Timer::instance) Timer::instance->StopTimer();
    if (m_Runner) m_Runner->StopGame();
    m_InGame = false;
    ShowResult();
    if (Timer::instance) Timer::instance->Hide();
}

// Both an opened hydrant and a boomerang hit arrive here and are worth one point. Items that are
// not hydrants, and an empty Value, are passed over.
void HydrantJumper::CollisionJumperItem(const EventsContainer::OnCollisionJumperItem& e) {
    auto* hydrant = e.Value ? dynamic_cast<Hydrant*>(e.Value.Get()) : nullptr;
    if (!hydrant) return;
    ++m_CountPoints;
    const engine::Vector3 p = hydrant->GetTransform().Position();
    m_OnSpawnParticle.Invoke({p.x, p.y});
    m_OnScoreUpdate.Invoke(m_CountPoints, true);
}

// A press away from a hydrant, or after the fitting wrench has left, finds m_Hydrant empty and
// does nothing. Without a spawn transform the wrench starts at the origin.
void HydrantJumper::OnWrenchPress(int id, engine::Ref<engine::Transform> spawnPosition) {
    if (!m_Hydrant || !m_WrenchController) return;
    const engine::Vector3 at = spawnPosition ? spawnPosition->Position() : engine::Vector3{};
    m_WrenchController->Activate(id, m_Hydrant, {at.x, at.y});
}

// ---- Hydrant ----

void Hydrant::Fields(engine::FieldVisitor& v) {
    JumperItemBase::Fields(v);
    v("m_Animator", m_Animator);
    v("m_OutLineSprites", m_OutLineSprites);
    v("m_Screws", m_Screws);
    // SetRandomScrew replaces this value in Start; it lasts only if m_Screws is empty.
    v("m_ID", m_ID);
}

void Hydrant::Start() {
    SetRandomScrew();
}

// Hides the whole set first so that one screw at most is showing, then picks one and uses its
// index as the id the wrench has to match.
void Hydrant::SetRandomScrew() {
    for (auto& screw : m_Screws)
        if (screw) screw->SetActive(false);
    if (m_Screws.empty()) return;
    m_ID = engine::Random::Range(0, static_cast<int>(m_Screws.size()));
    Screw = m_Screws[m_ID];
    if (Screw) Screw->SetActive(true);
}

void Hydrant::StopFire() {
    if (m_FireSound) m_FireSound->Stop();
    m_FireSound.reset();
}

// Reached from the wrench's sequence once the screw is turned. It swaps the fire loop for the
// water sound and raises the event that scores.
void Hydrant::Activate() {
    JumperItemBase::Activate();
    if (m_Animator) m_Animator->SetBool("Activate", true);
    StopFire();
    auto request = Zell::Audio::AudioControllerBase::Play(std::vector<std::string>{"voda"});
    request.SetIntervals({0.5f});
    request.Start();
    EventAggregator::Invoke(EventsContainer::OnCollisionJumperItem{engine::Ref<JumperItemBase>(this)});
}

void Hydrant::Deactivate() {
    JumperItemBase::Deactivate();
    if (m_Animator) m_Animator->SetBool("Activate", false);
    // A new screw is drawn here, so the hydrant may ask for a different wrench the next time it is
    // used.
    SetRandomScrew();
}

void Hydrant::OnDisable() {
    // The fire sound loops, so it would play on after the hydrant is switched off.
    StopFire();
}

void Hydrant::OnTriggerEnter(engine::physics2d::Collider& other) {
    if (!other.GetSceneObject().GetComponent<Character>()) return;
    HydrantJumper::SetHydrant(engine::Ref<Hydrant>(this));
    EnableOutLine();
    // Entering again while a loop still plays would overwrite its handle and leave it with nothing
    // to stop it.
    StopFire();
    m_FireSound = Zell::AudioController::PlaySound("fire", Zell::StreamGroup::FX, 1, false);
    if (m_FireSound) m_FireSound->Loop(true);
}

void Hydrant::OnTriggerExit(engine::physics2d::Collider& other) {
    if (!other.GetSceneObject().GetComponent<Character>()) return;
    HydrantJumper::ClearHydrant(this);
    DisableOutLine();
    StopFire();
}

// Fades the outline sprites to alpha 1 together over 0.3 s, then plays the pulse sound at the end
// of the pass.
void Hydrant::EnableOutLine() {
    m_OutLineSequence.Kill();
    m_OutLineSequence = engine::tween::NewSequence();
    for (auto& sprite : m_OutLineSprites)
        if (sprite) m_OutLineSequence.Join(engine::tween::detail::AlphaOf(*sprite, 1, 0.3f));
    for (size_t i = 0; i < m_OutLineSprites.size(); ++i) m_OutLineSequence.AppendCallback([] { Fx("pulse kolonka"); });
    // The largest 32-bit int as loop count keeps the pulse going until DisableOutLine kills it.
    // Yoyo runs alternate passes backwards, so one fade up and down takes 0.6 s.
    m_OutLineSequence.SetLoops(2147483647, engine::tween::LoopType::Yoyo);
}

void Hydrant::DisableOutLine() {
    if (m_OutLineSequence.IsActive()) m_OutLineSequence.Complete(false);
    m_OutLineSequence.Kill();
    // The pulse can stop at any alpha, so the outline is hidden explicitly. This also sets the
    // sprites' tint to white.
    for (auto& sprite : m_OutLineSprites)
        if (sprite) sprite->SetColor({1, 1, 1, 0});
}

// ---- boomerangs ----

void Boomerang::Fields(engine::FieldVisitor& v) {
    v("Ready", Ready);
}

// Blends two lerps with a third. With x values 0, 10 and 0 and v = 0.5, the inner lerps both give
// 5 and so does the result: the curve is pulled towards p1 without reaching it.
engine::Vector3 Boomerang::Bezier(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, float v) {
    return engine::Vector3::LerpUnclamped(engine::Vector3::LerpUnclamped(p0, p1, v),
                                          engine::Vector3::LerpUnclamped(p1, p2, v), v);
}

// Builds one sequence of two curved legs, out through ToTarget and back through ToStart, each
// lasting Duration. The boomerang counts as not Ready until the last callback has run.
engine::tween::Sequence Boomerang::Throw(engine::Transform& StartPosition, engine::Transform& Target,
                                         engine::Transform& ToTarget, engine::Transform& ToStart, float Duration) {
    Ready = false;
    GetSceneObject().SetActive(true);
    GetTransform().SetPosition(StartPosition.Position());
    engine::Ref<Boomerang> self(this);
    engine::Ref<engine::Transform> start(&StartPosition), target(&Target), toTarget(&ToTarget), toStart(&ToStart);
    // Shared by both legs as their starting point. It holds the throw position on the way out and
    // is overwritten at the turn.
    auto from = std::make_shared<engine::Vector3>(StartPosition.Position());
    auto place = [self, from](engine::Ref<engine::Transform> p1, engine::Ref<engine::Transform> p2) {
        // The control and end points are read again at each step, so the path bends along if those
        // transforms move in flight. If one of them is gone, the boomerang stays where it is.
        return [self, from, p1, p2](float v) {
            if (!self || !p1 || !p2) return;
            engine::Vector3 at = Bezier(*from, p1->Position(), p2->Position(), v);
            self->GetTransform().SetPosition({at.x, at.y, 0});
        };
    };
    // Two full turns per leg. The tween runs on its own angle counter because a rotation read back
    // from the transform could not tell 720 degrees from 0.
    auto spin = [self](float duration) {
        auto angle = std::make_shared<float>(0);
        return engine::tween::To<float>([angle] { return *angle; },
                                        [self, angle](float a) {
                                            if (!self) return;
                                            // Rotate adds to the present rotation, so just the
                                            // change is passed on: going from 36 to 54 turns the
                                            // boomerang by 18.
                                            const float step = a - *angle;
                                            *angle = a;
                                            self->GetTransform().Rotate({0, 0, step});
                                        },
                                        720, duration)
            .SetEase(engine::tween::Ease::Linear);
    };
    m_Flight.Kill();
    m_Flight = engine::tween::NewSequence();
    // OutSine slows the boomerang towards the target and InSine speeds it up on the way back, so
    // it lingers at the far end, where a hit can score.
    m_Flight.Append(engine::tween::To<float>([] { return 0.0f; }, place(toTarget, target), 1, Duration)
                        .SetEase(engine::tween::Ease::OutSine));
    m_Flight.Join(spin(Duration));
    m_Flight.Join(engine::tween::Scale(GetTransform(), 0.7f, Duration));
    // Has to run between the legs: the return curve starts from this value, and without the update
    // it would jump back to the throw position.
    m_Flight.AppendCallback([from, target] {
        if (target) *from = target->Position();
    });
    m_Flight.Append(engine::tween::To<float>([] { return 0.0f; }, place(toStart, start), 1, Duration)
                        .SetEase(engine::tween::Ease::InSine));
    m_Flight.Join(spin(Duration));
    m_Flight.Join(engine::tween::Scale(GetTransform(), 1.0f, Duration));
    // Hidden first, then handed back to BoomerangHandler as ready for another throw.
    m_Flight.AppendCallback([self] {
        if (!self) return;
        self->GetSceneObject().SetActive(false);
        self->Ready = true;
    });
    return m_Flight;
}

void Boomerang::OnTriggerEnter(engine::physics2d::Collider& other) {
    auto hydrant = other.GetSceneObject().GetComponent<Hydrant>();
    if (!hydrant) return;
    const float scale = GetTransform().LocalScale().x;
    // Scale stands in for the distance flown, since it shrinks from 1 to 0.7 on the way out and
    // grows again on the way back. At 0.72 a hit counts, at 0.8 it does not.
    if (scale < 0.7f || scale > 0.75f) return;
    EventAggregator::Invoke(EventsContainer::OnCollisionJumperItem{engine::Ref<JumperItemBase>(hydrant.Get())});
}

void BoomerangHandler::TrajectoryVisualize::Fields(engine::FieldVisitor& v) {
    v("LineRenderer", LineRenderer);
    v("PointNumber", PointNumber);
}

void BoomerangHandler::TrajectoryVisualize::BuildTrajectory(engine::Transform& StartPosition,
                                                            engine::Transform& Target, engine::Transform& ToTarget,
                                                            engine::Transform& ToStart) {
    // Both legs get the same number of points, so an odd count is rounded up: 51 becomes 52, or 26
    // per leg.
    if (PointNumber % 2 != 0) ++PointNumber;
    const int half = PointNumber / 2;
    if (half <= 0 || !LineRenderer) return;
    const float a = 1.0f / static_cast<float>(half);
    std::vector<engine::Vector3> points;
    const engine::Vector3 s = StartPosition.Position(), t = Target.Position();
    // With 50 points, half is 25 and the step 0.04, so v runs from 0 to 0.96. The target itself is
    // left to the next loop, whose first point it is; otherwise it would appear twice.
    for (int i = 0; i < half; ++i) {
        engine::Vector3 p = Boomerang::Bezier(s, ToTarget.Position(), t, a * i);
        points.push_back({p.x, p.y, 0});
    }
    for (int i = 0; i < half; ++i) points.push_back(Boomerang::Bezier(t, ToStart.Position(), s, a * i));
    // A line kept in its own space follows its parent (the curve rides along with the view).
    if (!LineRenderer->UseWorldSpace())
        for (auto& p : points) p = LineRenderer->GetTransform().InverseTransformPoint(p);
    LineRenderer->SetPositionCount(static_cast<int>(points.size()));
    LineRenderer->SetPositions(points);
}

void BoomerangHandler::Fields(engine::FieldVisitor& v) {
    v("m_Boomerangs", m_Boomerangs);
    v("m_SpawnPosition", m_SpawnPosition);
    v("m_Target", m_Target);
    v("m_ToTarget", m_ToTarget);
    v("m_ToSpawn", m_ToSpawn);
    v("m_FlyingDuration", m_FlyingDuration);
    v("m_Line", m_Line);
    v("m_AnimationEventHandler", m_AnimationEventHandler);
    v("m_OnThrow", m_OnThrow);
}

void BoomerangHandler::Start() {
    // The line is worked out once, here; Update merely shows or hides it.
    if (m_SpawnPosition && m_Target && m_ToTarget && m_ToSpawn)
        m_Line.BuildTrajectory(*m_SpawnPosition, *m_Target, *m_ToTarget, *m_ToSpawn);
    if (m_Line.LineRenderer) m_Line.LineRenderer->GetSceneObject().SetActive(false);
    engine::Ref<BoomerangHandler> self(this);
    // The animation decides the moment of release: Update's m_OnThrow asks for a throw, and this
    // event lets the boomerang go. The key check keeps a second handler from being added.
    if (m_AnimationEventHandler && !m_AnimationEventHandler->HasEventWithKey("Boomerang_Throw"))
        m_AnimationEventHandler->AddEvent("Boomerang_Throw", [self] {
            if (self) self->ThrowBoomerang();
        });
}

int BoomerangHandler::ReadyCount() const {
    return static_cast<int>(
        std::count_if(m_Boomerangs.begin(), m_Boomerangs.end(), [](const auto& b) { return b && b->Ready; }));
}

void BoomerangHandler::Update() {
    // The curve shows only while no boomerang is in the air. A null entry counts towards the size
    // but never as ready, so it would keep the line hidden.
    const bool allHome = ReadyCount() == static_cast<int>(m_Boomerangs.size());
    if (m_Line.LineRenderer) m_Line.LineRenderer->GetSceneObject().SetActive(allHome);
    // Taps on the interface, such as a wrench button, must not throw a boomerang as well.
    if (!engine::Input::PrimaryPointer().down || Extensions::IsPointerOverUIObject()) return;
    // Requests may not outnumber the boomerangs at home. With three ready and two pending the tap
    // is accepted; with three pending, or none ready and none pending, it is ignored.
    if (ReadyCount() != m_BoomerangThrowCounter) {
        m_OnThrow.Invoke();
        ++m_BoomerangThrowCounter;
    }
}

// Sends the first ready boomerang and settles one pending request. If none is ready, the counter
// is left as it is.
void BoomerangHandler::ThrowBoomerang() {
    if (!m_SpawnPosition || !m_Target || !m_ToTarget || !m_ToSpawn) return;
    for (auto& boomerang : m_Boomerangs) {
        if (!boomerang || !boomerang->Ready) continue;
        boomerang->Throw(*m_SpawnPosition, *m_Target, *m_ToTarget, *m_ToSpawn, m_FlyingDuration);
        --m_BoomerangThrowCounter;
        return;
    }
}

// ---- wrenches ----

namespace Dreams::Jumper {

void Wrench::Fields(engine::FieldVisitor& v) {
    v("m_ID", m_ID);
}

// Plays on a fixed timeline: flight to the screw from 0 to 1 s, turning until 1.5 s, then the
// hydrant opens and the wrench shrinks away by 1.7 s.
void Wrench::ActivateHydrant(engine::Ref<Hydrant> hydrant, engine::Vector2 spawnPosition) {
    if (!hydrant) return;
    IsActive = true;
    auto& t = GetTransform();
    GetSceneObject().SetActive(true);
    // An earlier use left this pooled wrench at scale 0 and turned, so its pose is set afresh.
    t.SetLocalScale({1, 1, 1});
    t.SetEulerAngles({0, 0, 25});
    t.SetPosition({spawnPosition.x, spawnPosition.y, 0});
    engine::Ref<engine::SceneObject> screw = hydrant->Screw;
    // Read once at the start; the hydrant's own position serves if it has no screw.
    const engine::Vector3 screwAt = screw ? screw->GetTransform().Position() : hydrant->GetTransform().Position();
    engine::Ref<Wrench> self(this);
    m_ActionAnimation.Kill();
    m_ActionAnimation = engine::tween::NewSequence();
    m_ActionAnimation.Insert(0, engine::tween::Move(t, screwAt, 1));
    m_ActionAnimation.Insert(0, engine::tween::Rotate(t, {0, 0, 0}, 1));
    m_ActionAnimation.InsertCallback(1, [] { Fx("vodokluch"); });
    m_ActionAnimation.Insert(
        1, engine::tween::Rotate(t, {0, 0, -225}, 0.5f, engine::tween::RotateMode::Shortest).SetEase(engine::tween::Ease::Linear));
    // The screw gets the same end angle, time and ease as the wrench.
    if (screw)
        m_ActionAnimation.Insert(1, engine::tween::Rotate(screw->GetTransform(), {0, 0, -225}, 0.5f,
                                                          engine::tween::RotateMode::Shortest)
                                        .SetEase(engine::tween::Ease::Linear));
    // The hydrant may be gone by now, so the reference is tested again.
    m_ActionAnimation.InsertCallback(1.5f, [hydrant] {
        if (!hydrant) return;
        hydrant->Activate();
        hydrant->DisableOutLine();
    });
    m_ActionAnimation.Insert(1.5f, engine::tween::Scale(t, 0.0f, 0.2f).SetEase(engine::tween::Ease::InBack));
    m_ActionAnimation.InsertCallback(1.7f, [self] {
        if (!self) return;
        self->IsActive = false;
        self->GetSceneObject().SetActive(false);
    });
}

void WrenchController::Fields(engine::FieldVisitor& v) {
    v("m_WrenchesPrefabs", m_WrenchesPrefabs);
    v("m_NumberOfPrefab", m_NumberOfPrefab);
}

void WrenchController::CreatePool() {
    // The pool is not among the visited fields, as it is filled here at run time.
    AddInactiveCopies(m_WrenchesPrefabs, m_NumberOfPrefab, m_WrenchesPool);
}

// A wrong id plays the mistake sound and leaves the hydrant current, so the player can try another
// button. A right id takes the first free wrench with that id; if all are in use, nothing flies
// and the hydrant also stays current.
void WrenchController::Activate(int id, engine::Ref<Hydrant> hydrant, engine::Vector2 spawnPosition) {
    if (!hydrant) return;
    if (id != hydrant->ID()) {
        Fx("Knopka mistake");
        return;
    }
    Fx("Button - Click");
    for (auto& wrench : m_WrenchesPool) {
        if (!wrench || wrench->ID() != id || wrench->IsActive) continue;
        wrench->ActivateHydrant(hydrant, spawnPosition);
        // Stops a second press from sending another wrench to the same hydrant.
        HydrantJumper::ClearHydrant(hydrant.Get());
        return;
    }
}

void WrenchUIButton::Fields(engine::FieldVisitor& v) {
    v("m_Index", m_Index);
    v("m_WrenchSpawnPosition", m_WrenchSpawnPosition);
    v("m_OnWrenchPressEvent", m_OnWrenchPressEvent);
}

void WrenchUIButton::Start() {
    m_Button = GetSceneObject().GetComponent<engine::ui::Button>();
    if (m_Button) m_Button->OnClick().AddListener(engine::Action<>(this, &WrenchUIButton::OnButtonPress));
}

// Passes on the index and spawn point in the order HydrantJumper::OnWrenchPress takes them.
void WrenchUIButton::OnButtonPress() {
    m_OnWrenchPressEvent.Invoke(m_Index, m_WrenchSpawnPosition);
}

}  // namespace Dreams::Jumper
