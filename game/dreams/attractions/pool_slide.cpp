/*
 * Runs two rides and colours the pool's balls. In the pool, a tap on the area button goes out on
 * the event bus and reaches the ride controller, which pushes the visitor's physics body toward
 * the tapped side; the processing step then reads that body's vertical speed to drive the jump
 * animation and the landing sound. The slide is one coroutine that walks, seats and slides the
 * visitor in turn and then asks the mission controller to unload the ride.
 */
#include "game/dreams/attractions/pool_slide.h"

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/physics2d/body.h"
#include "engine/render/camera.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "game/frame/character.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/tutorials/hints.h"
#include "game/widgets/room_props.h"

ENGINE_COMPONENT(PoolAttractionController, "PoolAttractionController");
ENGINE_COMPONENT(PoolAreaButton, "PoolAreaButton");
ENGINE_COMPONENT(BallPool, "BallPool");
ENGINE_COMPONENT(SlideController, "SlideController");
ENGINE_METHOD(SlideController, StartSlide);
ENGINE_METHOD(SlideController, SitForSlide);
ENGINE_METHOD(SlideController, CharacterJoyAnimation);

namespace tw = engine::tween;
using engine::physics2d::BodyType;

namespace {
void PlayFx(const char* name) {
    Zell::AudioController::PlaySound(name, Zell::StreamGroup::FX, 1, false);
}
}  // namespace

// ---- ball pool ----

void PoolAttractionController::Fields(engine::FieldVisitor& v) {
    AttractionBase::Fields(v);
    v("m_rigidbody2D", m_rigidbody2D);
    v("m_horizontalForce", m_horizontalForce);
    v("m_verticalForce", m_verticalForce);
}

// Keeps a body set in the scene data and otherwise looks one up on the visitor. While neither
// exists it returns null and the next call tries again. IsGrounded reads the field directly, so
// callers run Body() first.
engine::Ref<engine::physics2d::Body> PoolAttractionController::Body() {
    if (!m_rigidbody2D && m_character)
        m_rigidbody2D = m_character->GetSceneObject().GetComponent<engine::physics2d::Body>();
    return m_rigidbody2D;
}

void PoolAttractionController::Init() {
    if (!m_character) return;
    Body();
    LayerVisitor(*m_character, 110);
}

void PoolAttractionController::Activate() {
    EventAggregator::AddListener<EventsContainer::OnClickBallsPoolArea>(
        this, engine::Action<const EventsContainer::OnClickBallsPoolArea&>(
                  this, &PoolAttractionController::JumpCharacter));
    if (auto body = Body()) body->SetType(BodyType::Dynamic);
    if (m_character)
        HelperTutorial::Show(0, HelperType::Tap, std::nullopt, std::nullopt, std::nullopt,
                             {m_character->GetTransform().Position() + engine::Vector3{2, 1.5f, 0}});
    if (!m_fakeProccess) ForceBanner();
}

// Judges by vertical speed alone, with no contact test: 0.03 counts as standing and allows a jump,
// 0.2 does not. Without a body the answer is no.
bool PoolAttractionController::IsGrounded() const {
    if (!m_rigidbody2D) return false;
    const float vy = m_rigidbody2D->Velocity().y;
    return vy >= -0.05f && vy <= 0.05f;
}

void PoolAttractionController::JumpCharacter(const EventsContainer::OnClickBallsPoolArea&) {
    HelperTutorial::Stop();
    if (!Body() || !m_character || !IsGrounded()) return;
    PlayFx("Rustle_plastic_1");
    m_TouchTheGround = false;
    // With no main camera the pointer counts as being at the visitor's own x, which is not left,
    // so the jump goes right.
    float pointerX = m_character->GetTransform().Position().x;
    if (auto camera = engine::Camera::Main()) {
        const engine::Vector2 p = engine::Input::PrimaryPointer().position;
        pointerX = camera->ScreenToWorldPoint({p.x, p.y, 0}).x;
    }
    const bool left = pointerX < m_character->GetTransform().Position().x;
    const int direction = m_character->Direction();
    // Direction() runs against the x axis here: -1 is turned round for a jump to the left and 1
    // for a jump to the right. A visitor who already faces the tap is left alone.
    if ((left && direction == -1) || (!left && direction == 1)) m_character->FlipCharacter();
    const float side = left ? -1.0f : 1.0f;
    m_rigidbody2D->AddForce({side * m_horizontalForce, m_verticalForce},
                            engine::physics2d::ForceMode::Impulse);
}

void PoolAttractionController::SetCharacterLayer(Character& character) {
    LayerVisitor(character, 55);
}

// Passes the sign of the vertical speed to the jump animation: 1 rising, -1 falling. Near rest the
// sign is overruled, so a speed of 0.03 first gives 1 and then 0.
void PoolAttractionController::ProcessAttraction() {
    if (!Body() || !m_character) return;
    const float vy = m_rigidbody2D->Velocity().y;
    int v = vy > 0 ? 1 : (vy < 0 ? -1 : 0);
    if (IsGrounded()) {
        // The flag starts true and only a jump clears it, so each jump gets one landing sound and
        // settling in at the start gets none.
        if (!m_TouchTheGround) {
            PlayFx("Rustle_plastic_2");
            m_TouchTheGround = true;
        }
        v = 0;
    }
    m_character->JumpVelocityUpdate(v);
}

void PoolAttractionController::ResetAttraction() {
    EventAggregator::RemoveListener<EventsContainer::OnClickBallsPoolArea>(this);
    if (!Body()) return;
    m_rigidbody2D->SetType(BodyType::Kinematic);
    // A kinematic body keeps moving at the velocity it has, so the leftover speed must be cleared.
    m_rigidbody2D->SetVelocity({0, 0});
}

void PoolAttractionController::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnClickBallsPoolArea>(this);
}

void PoolAreaButton::Action() {
    EventAggregator::Invoke<EventsContainer::OnClickBallsPoolArea>();
}

const std::vector<std::string> BallPool::kDefaultColors = {"59bebe", "e30613", "c2d100", "ffdd00",
                                                           "289b38", "7263a9", "7e4795", "ee7203",
                                                           "ea5195", "abdcec", "009e44"};

void BallPool::Fields(engine::FieldVisitor& v) {
    v("m_hexColors", m_hexColors);
    v("m_SvgColor", m_SvgColor);
}

void BallPool::Start() {
    if (!m_SvgColor) m_SvgColor = GetSceneObject().GetComponent<SVGColor>();
    if (m_hexColors.empty() || !m_SvgColor) return;
    const std::string& hex = m_hexColors[engine::Random::Range(0, static_cast<int>(m_hexColors.size()))];
    // The list holds bare digits, so 59bebe is parsed as #59bebe. An entry that does not parse is
    // logged and the ball keeps the colour it had.
    if (!engine::Color::TryParseHtml(m_hexSymbol + hex, color)) {
        engine::Log::Warning("BallPool on '" + Name() + "': '" + hex + "' is no colour");
        return;
    }
    m_SvgColor->SetColor(color);
}

// ---- slide ----

void SlideController::Fields(engine::FieldVisitor& v) {
    AttractionBase::Fields(v);
    v("m_stairsPoint", m_stairsPoint);
    v("m_startPoint", m_startPoint);
    v("m_sitPoint", m_sitPoint);
    v("m_middlePoint", m_middlePoint);
    v("m_endPoint", m_endPoint);
}

void SlideController::Init() {
    if (m_character) LayerVisitor(*m_character, 1000);
}

void SlideController::Activate() {
    StartSlide();
    if (!m_fakeProccess) ForceBanner();
}

void SlideController::SetCharacterLayer(Character& character) {
    LayerVisitor(character, 40, true);
}

void SlideController::StartSlide() {
    if (!m_character) return;
    // A repeat call restarts the ride: the old coroutine and its tween must both stop first, or
    // two runs would pull at the same visitor.
    if (!m_run.IsNone()) StopCoroutine(m_run);
    m_move.Kill();
    m_run = StartCoroutine(SlideRun());
}

void SlideController::SitForSlide() {
    if (m_characterAnimator) m_characterAnimator->SetTrigger("SitForSlide");
}

void SlideController::CharacterJoyAnimation() {
    if (!m_character) return;
    // Compares the exact dynamic type, so a class derived from TibbyStar is turned away too. The
    // static_cast below relies on this test, and the dereference relies on the null check above.
    if (typeid(*m_character.Get()) != typeid(Characters::TibbyStar)) return;
    static_cast<Characters::TibbyStar*>(m_character.Get())->JoySand();
}

engine::Routine SlideController::SlideRun() {
    engine::Ref<Character> visitor = m_character;
    auto walkTo = [&](engine::Ref<engine::Transform>& point) {
        if (visitor && point) visitor->SetTarget(*point).SetMoveSpeed(2, 0).Play();
    };
    walkTo(m_stairsPoint);
    PlayFx("Footsteps+slide_down");
    // Polled frame by frame: waits holding captured references in their
    // predicates broke under g++ 12's coroutine temporaries.
    while (visitor && visitor->IsMove) co_yield engine::NextFrame;
    walkTo(m_startPoint);
    while (visitor && visitor->IsMove) co_yield engine::NextFrame;
    if (!visitor) co_return;
    if (m_sitPoint) {
        m_move = tw::Move(visitor->GetTransform(), m_sitPoint->Position(), 0.3f);
        while (m_move.IsActive()) co_yield engine::NextFrame;
    }
    SitForSlide();
    // Unset points are left out: with both, the curve runs through the middle to the end; with
    // none, the slide is skipped and the ride unloads right away.
    std::vector<engine::Vector3> path;
    if (m_middlePoint) path.push_back(m_middlePoint->Position());
    if (m_endPoint) path.push_back(m_endPoint->Position());
    if (!path.empty() && visitor) {
        m_move =
            tw::Path(visitor->GetTransform(), path, 2.8f, tw::PathType::CatmullRom, tw::PathMode::Full3D, 10)
                .SetEase(tw::Ease::OutCubic);
        while (m_move.IsActive()) co_yield engine::NextFrame;
    }
    if (auto controller = AttractionMissionController::GetInstance()) controller->UnloadAttraction();
}

void SlideController::OnDestroy() {
    // The tween moves the visitor's transform, not one owned by this object, so it must not go on
    // after the ride is gone.
    m_move.Kill();
    if (Zell::AudioController::IsSoundPlaying("Footsteps+slide_down"))
        Zell::AudioController::StopSound("Footsteps+slide_down");
}
