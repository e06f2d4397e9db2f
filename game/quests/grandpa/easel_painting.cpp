/*
 * Runs the brush-throwing painting step. Awake gives the jars their colours and the brushes their
 * blot pictures; Mission brings the easel forward and sends the target round a random closed path.
 * A tap on a jar reaches TapJar, which takes a brush, and Throw animates it until Landed leaves
 * its blot on the easel. When no jar can be clicked any more, EndGame waits and takes a
 * screenshot, and OnPicture shows it, clears the blots and ends the step. m_CountFlyingBrush and
 * m_PathTween work together to hold the target still while a brush is in the air.
 */
#include "game/quests/grandpa/easel_painting.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/random.h"
#include "engine/physics2d/body.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "framework/ads/ads_manager.h"
#include "framework/audio/audio_controller.h"
#include "framework/core/utils.h"
#include "game/frame/coroutine_extensions.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/layer_controller.h"
#include "game/frame/sprite_utils.h"
#include "game/quests/grandpa/voice_lines.h"
#include "game/tutorials/hints.h"
#include "game/widgets/room_props.h"
#include "game/widgets/screenshots.h"

ENGINE_COMPONENT(EaselMinigame, "EaselMinigame");
ENGINE_COMPONENT(GranddadBrush, "GranddadBrush");
ENGINE_COMPONENT(GranddadPaintJar, "GranddadPaintJar");
ENGINE_COMPONENT(GranddadMissionEaselAndTube, "GranddadMissionEaselAndTube");

namespace tw = engine::tween;
using engine::Ref;
using engine::Vector3;

// ---- easel ----

void EaselMinigame::Fields(engine::FieldVisitor& v) { v("m_Easel", m_Easel); }

void EaselMinigame::Awake() {
    // Saved before StartMinigame moves the easel. EndMinigame restores position and sorting order
    // from here, while the scale is set to 1 rather than to a saved value.
    m_StartPosition = GetTransform().Position();
    if (auto r = GetSceneObject().GetComponent<engine::SpriteRenderer>()) m_StartOrderInLayer = r->SortingOrder();
}

EaselMinigame& EaselMinigame::StartMinigame() {
    LayerController::SetOrderInLayer(GetSceneObject(), 1100, LayerController::LayerDirection::Min);
    GetTransform().SetPosition({0, -0.34f, 0});
    GetTransform().SetLocalScale({1.4f, 1.4f, 1.4f});
    return *this;
}

EaselMinigame& EaselMinigame::EndMinigame() {
    LayerController::SetOrderInLayer(GetSceneObject(), m_StartOrderInLayer, LayerController::LayerDirection::Min);
    GetTransform().SetPosition(m_StartPosition);
    GetTransform().SetLocalScale({1, 1, 1});
    return *this;
}

EaselMinigame& EaselMinigame::OnComplete(engine::Action<> action) {
    m_OnComplete = std::move(action);
    return *this;
}

// ---- brush ----

void GranddadBrush::Fields(engine::FieldVisitor& v) {
    v("m_Paint", m_Paint);
    v("m_Blot", m_Blot);
    v("m_SplashEffect", m_SplashEffect);
    v("m_Rigidbody", m_Rigidbody);
}

void GranddadBrush::Awake() {
    if (m_Blot) m_Blot->GetSceneObject().SetActive(false);
}

void GranddadBrush::Initialize(const engine::Color& color, Ref<engine::Sprite> blot) {
    if (m_Paint) m_Paint->SetColor(color);
    if (!m_Blot) return;
    m_Blot->SetColor(color);
    if (blot) m_Blot->SetSprite(blot);
}

Ref<engine::SceneObject> GranddadBrush::Splash(engine::Transform& target) {
    if (m_SplashEffect) m_SplashEffect->Play();
    if (!m_Blot) return {};
    engine::SceneObject& blot = m_Blot->GetSceneObject();
    blot.SetActive(true);
    engine::Transform& t = blot.GetTransform();
    // Detached first so that the scale below is a world scale, free of the brush's shrinking.
    // Reparenting then keeps that size: 1.12 under an easel at 1.4 becomes a local scale of 0.8.
    t.SetParent(nullptr, true);
    const float s = engine::Random::Range(1.0f, 1.25f);
    t.SetLocalScale({s, s, s});
    t.SetParent(&target, true);
    return Ref<engine::SceneObject>(&blot);
}

// ---- jar ----

void GranddadPaintJar::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_Paints", m_Paints);
    v("m_Brush", m_Brush);
    v("m_Blots", m_Blots);
}

void GranddadPaintJar::Action() {
    EventAggregator::Invoke(EventsContainer::OnItemClick<GranddadPaintJar>{Ref<GranddadPaintJar>(this)});
}

void GranddadPaintJar::SetColor(const engine::Color& color) {
    // Each brush takes its own picture off the front of the shuffled list, which is shorter
    // afterwards; a null brush uses none up.
    m_Blots = Zell::Utils::Shuffle(m_Blots, true);
    for (auto& brush : m_Brush) {
        if (!brush) continue;
        Ref<engine::Sprite> blot;
        if (m_Blots.empty()) {
            engine::Log::Error("GranddadPaintJar '" + Name() + "': fewer blots than brushes; brush '" +
                               brush->Name() + "' keeps its own blot.");
        } else {
            blot = m_Blots.front();
            m_Blots.erase(m_Blots.begin());
        }
        brush->Initialize(color, blot);
    }
    for (auto& paint : m_Paints)
        if (paint) paint->SetColor(color);
}

Ref<GranddadBrush> GranddadPaintJar::GetBrush() {
    while (!m_Brush.empty()) {
        Ref<GranddadBrush> brush = m_Brush.front();
        m_Brush.erase(m_Brush.begin());
        if (!brush) continue;
        // The brush leaves the jar with its world pose kept, since TapJar slides an emptied jar
        // down and a child would be dragged along.
        brush->GetTransform().SetParent(nullptr, true);
        return brush;
    }
    return {};
}

// ---- the painting step ----

void GranddadMissionEaselAndTube::Fields(engine::FieldVisitor& v) {
    v("m_EaselMinigame", m_EaselMinigame);
    v("m_PaintJar", m_PaintJar);
    v("m_Colors", m_Colors);
    v("m_Target", m_Target);
    v("m_LeftBrushPosition", m_LeftBrushPosition);
    v("m_RightBrushPosition", m_RightBrushPosition);
    v("m_PathTransform", m_PathTransform);
    v("m_PhotoImage", m_PhotoImage);
    v("m_CurrentOrderInLayer", m_CurrentOrderInLayer);
}

void GranddadMissionEaselAndTube::Awake() {
    m_Blots.clear();
    // Colours are used up as they are dealt: with 5 colours and 4 jars, each jar gets a different
    // entry and one remains.
    m_Colors = Zell::Utils::Shuffle(m_Colors, true);
    for (auto& jar : m_PaintJar) {
        if (!jar) continue;
        if (m_Colors.empty()) {
            engine::Log::Error("GranddadMissionEaselAndTube: fewer colours than jars; jar '" + jar->Name() +
                               "' keeps its colour.");
            continue;
        }
        jar->SetColor(m_Colors.front());
        m_Colors.erase(m_Colors.begin());
    }
}

void GranddadMissionEaselAndTube::OnEnable() {
    MissionBase::OnEnable();
    EventAggregator::AddListener<EventsContainer::OnItemClick<GranddadPaintJar>>(
        this, {this, &GranddadMissionEaselAndTube::TapJar});
}

void GranddadMissionEaselAndTube::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnItemClick<GranddadPaintJar>>(this);
}

void GranddadMissionEaselAndTube::OnDestroy() { Unsubscribe(); }

// Called from OnPicture, from OnDestroy and just before subscribing, so the static event holds at
// most one entry for this step and none after it is destroyed.
void GranddadMissionEaselAndTube::Unsubscribe() {
    ScreenshotHandler::OnScreenshot.Remove({this, &GranddadMissionEaselAndTube::OnPicture});
}

void GranddadMissionEaselAndTube::Mission() {
    Zell::AdsManager::HideSmallBanner();
    if (m_EaselMinigame) m_EaselMinigame->StartMinigame();
    for (auto& point : m_PathTransform) {
        if (!point) continue;
        // Each point is shifted by up to 3 units per axis and the order is shuffled below, so the
        // route varies.
        Vector3 p = point->Position();
        p.x += engine::Random::Range(-3.0f, 3.0f);
        p.y += engine::Random::Range(-3.0f, 3.0f);
        p.z = 0;
        point->SetPosition(p);
    }
    Zell::Utils::ShuffleThis(m_PathTransform);
    // The target's own position comes last; as the target also starts there, each restarted loop
    // joins up without a jump.
    if (m_Target) m_PathTransform.push_back(m_Target);
    m_Path.clear();
    for (auto& point : m_PathTransform)
        if (point) m_Path.push_back(point->Position());
    if (m_Target && !m_Path.empty())
        m_PathTween = tw::Path(*m_Target, m_Path, 10, tw::PathType::CatmullRom, tw::PathMode::Full3D, 10)
                          .SetEase(tw::Ease::Linear)
                          .SetLoops(-1, tw::LoopType::Restart);
    if (!m_PaintJar.empty()) {
        auto jar = Zell::Utils::GetRandomElement(m_PaintJar);
        if (jar) FingerHelper::Show(0, jar->GetTransform().Position() + Vector3{-0.5f, 1.2f, 0}, 45, 2);
    }
    GrandVoice::Say(m_Voice, "ts_dz-99");
}

void GranddadMissionEaselAndTube::TapJar(const EventsContainer::OnItemClick<GranddadPaintJar>& record) {
    Ref<GranddadPaintJar> jar = record.Value;
    if (!jar || jar->CountBrush() == 0) return;
    FingerHelper::Hide();
    // Freezes the target so that the position Throw reads is still right when the brush arrives.
    m_PathTween.Pause();
    ++m_CountFlyingBrush;
    Ref<GranddadBrush> brush = jar->GetBrush();
    m_CurrentOrderInLayer += 2;
    if (jar->CountBrush() == 0) {
        jar->clickAllowed = false;
        tw::Move(jar->GetTransform(), {0, -10, 0}, 1);
        const bool allEmpty =
            std::none_of(m_PaintJar.begin(), m_PaintJar.end(), [](auto& j) { return j && j->clickAllowed; });
        // Comes before the last brush is thrown; EndGame switches the target object off but keeps
        // it, so Throw can still read its position.
        if (allEmpty) EndGame();
    }
    // The first jar in the list counts as the left one, any other as the right.
    if (brush) Throw(brush, !m_PaintJar.empty() && m_PaintJar.front() == jar);
}

// Builds two legs from values read at the start: 1 s up and over to the swing point while growing
// to 1.5 times the brush's x scale, then 0.75 s to the target while shrinking to 0.75 times it.
// The right side mirrors the turns, 200 degrees becoming -200.
void GranddadMissionEaselAndTube::Throw(Ref<GranddadBrush> brush, bool left) {
    Ref<engine::Transform> swing = left ? m_LeftBrushPosition : m_RightBrushPosition;
    engine::Transform& t = brush->GetTransform();
    const Vector3 from = t.Position();
    const Vector3 swingAt = swing ? swing->Position() : from;
    const Vector3 target = m_Target ? m_Target->Position() : from;
    // Points from the swing point to the target and is given to the body at landing, so the brush
    // goes on in the direction of the throw: (-4, 1) to (0, 0) gives (4, -1).
    const engine::Vector2 velocity{target.x - swingAt.x, target.y - swingAt.y};
    const float sx = t.LocalScale().x;
    const float side = left ? 1.0f : -1.0f;
    // Copied because another tap may raise the member before this brush reaches its waypoint.
    const int order = m_CurrentOrderInLayer;
    Ref<GranddadMissionEaselAndTube> self(this);
    tw::NewSequence()
        .Append(tw::Path(t, {from + Vector3{0, 2.5f, 0}, swingAt}, 1, tw::PathType::CatmullRom, tw::PathMode::Full3D, 10)
                    .SetEase(tw::Ease::Linear)
                    .OnWaypointChange([brush, order](int index) {
                        if (index == 1 && brush)
                            LayerController::SetOrderInLayer(brush->GetSceneObject(), order,
                                                             LayerController::LayerDirection::Min);
                    }))
        .Join(tw::Rotate(t, {0, 0, 200 * side}, 1, tw::RotateMode::Exact).SetRelative(true).SetEase(tw::Ease::Linear))
        .Join(tw::Scale(t, 1.5f * sx, 1).SetEase(tw::Ease::Linear))
        .Append(tw::Move(t, target, 0.75f).SetEase(tw::Ease::InBack))
        .Join(tw::Scale(t, 0.75f * sx, 0.75f).SetEase(tw::Ease::InBack))
        .Join(tw::Rotate(t, {0, 0, 90 * side}, 0.75f).SetEase(tw::Ease::InBack))
        .OnComplete([self, brush, left, velocity] {
            if (self && brush) self->Landed(brush, left, velocity);
        });
}

void GranddadMissionEaselAndTube::Landed(Ref<GranddadBrush> brush, bool left, engine::Vector2 velocity) {
    Zell::AudioController::PlaySound("Kist 2", Zell::StreamGroup::FX, 1, false);
    // With two brushes in the air, the first landing leaves the count at 1 and the target frozen;
    // the second sets it moving again.
    if (--m_CountFlyingBrush == 0) m_PathTween.Play();
    if (m_EaselMinigame)
        if (auto blot = brush->Splash(m_EaselMinigame->GetTransform())) m_Blots.push_back(blot);
    if (auto body = brush->Rigidbody()) {
        body->SetVelocity(velocity);
        body->SetType(engine::physics2d::BodyType::Dynamic);
    }
    // Three loops of 3 s, so the loose brush is switched off 9 s after landing.
    tw::Rotate(brush->GetTransform(), {0, 0, left ? -360.0f : 360.0f}, 3, tw::RotateMode::Exact)
        .SetRelative(true)
        .SetEase(tw::Ease::Linear)
        .SetLoops(3, tw::LoopType::Restart)
        .OnComplete([brush] {
            if (brush) brush->GetSceneObject().SetActive(false);
        });
}

void GranddadMissionEaselAndTube::EndGame() {
    if (m_Target) m_Target->GetSceneObject().SetActive(false);
    engine::tween::Tween path = m_PathTween;
    // The path is killed at the end of a loop, not at once: it is paused at this point and runs on
    // after the last brush lands.
    m_PathTween.OnStepComplete([path] { path.Kill(); });
    Ref<GranddadMissionEaselAndTube> self(this);
    // The last flight takes 1 + 0.75 = 1.75 s, so by 5 s its blot is on the easel for the picture.
    CoroutineExtensions::DelayedCall(*this, 5, [self] {
        if (!self) return;
        ScreenshotHandler::MakeScreenshot(385, 400);
        self->Unsubscribe();
        ScreenshotHandler::OnScreenshot.Add({self.Get(), &GranddadMissionEaselAndTube::OnPicture});
    });
}

void GranddadMissionEaselAndTube::OnPicture(const std::vector<std::uint8_t>& png) {
    // One picture is enough; unsubscribing first keeps a later screenshot from ending the step
    // again.
    Unsubscribe();
    if (m_PhotoImage) {
        m_PhotoImage->SetSprite(SpriteUtils::GenerateSprite(png));
        m_PhotoImage->GetSceneObject().SetActive(true);
    }
    // The blots had to stay until the picture was taken; they go before the easel returns to its
    // place.
    for (auto& blot : m_Blots)
        if (blot) engine::Destroy(*blot);
    m_Blots.clear();
    if (m_EaselMinigame) m_EaselMinigame->EndMinigame();
    End();
}
