/*
 * Builds a pool of hidden colour balls in Awake and spends one on each press. Shoot sends the ball
 * along a short arc, and on landing ColorBall::Splash moves its blot to the easel's board and
 * hides the ball. Colour and size are drawn per ball in its own Awake, which also prepares the
 * blot in the same colour. The sorting order rises by 2 per shot, so later balls are layered above
 * earlier ones.
 */
#include "game/quests/grandpa/color_ball_easel.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "framework/core/utils.h"
#include "game/frame/layer_controller.h"
#include "game/quests/grandpa/easel_painting.h"

ENGINE_COMPONENT(Blot, "Blot");
ENGINE_COMPONENT(ColorBall, "ColorBall");
ENGINE_COMPONENT(GranddadMissionEasel, "GranddadMissionEasel");

namespace tw = engine::tween;
using engine::Ref;

void Blot::Fields(engine::FieldVisitor& v) {
    v("m_Blots", m_Blots);
    v("m_Sprite", m_Sprite);
}

void Blot::Initialize(const engine::Color& color) {
    m_Blots = Zell::Utils::Shuffle(m_Blots, true);
    if (!m_Sprite) return;
    if (!m_Blots.empty()) m_Sprite->SetSprite(m_Blots.front());
    m_Sprite->SetColor(color);
    m_Sprite->SetEnabled(false);
}

Blot& Blot::Splash(engine::Transform& parent) {
    GetTransform().SetParent(&parent, true);
    if (m_Sprite) {
        m_Sprite->SetEnabled(true);
        // Takes off the 1000 that Shoot adds for a flying ball: a sprite at 2104 is given 1104,
        // beneath balls still in the air.
        LayerController::SetOrderInLayer(GetSceneObject(), m_Sprite->SortingOrder() - 1000,
                                         LayerController::LayerDirection::Min);
    }
    return *this;
}

void ColorBall::Fields(engine::FieldVisitor& v) {
    v("m_Sprite", m_Sprite);
    v("m_Blot", m_Blot);
    v("m_Color", m_Color);
}

void ColorBall::Awake() {
    m_Color = {engine::Random::Value(), engine::Random::Value(), engine::Random::Value(), 1};
    if (m_Sprite) m_Sprite->SetColor(m_Color);
    if (m_Blot) m_Blot->Initialize(m_Color);
    const float s = engine::Random::Range(0.5f, 2.0f);
    GetTransform().SetLocalScale({s, s, 0});
}

Ref<Blot> ColorBall::Splash(engine::Transform& parent) {
    Ref<Blot> blot = m_Blot;
    // The blot moves to its new parent before the ball is switched off; a blot still under the
    // ball would vanish with it.
    if (blot) blot->Splash(parent);
    GetSceneObject().SetActive(false);
    return blot;
}

void GranddadMissionEasel::Fields(engine::FieldVisitor& v) {
    v("m_EaselMinigame", m_EaselMinigame);
    v("m_ColorBall", m_ColorBall);
    v("m_CountColorBallsInPool", m_CountColorBallsInPool);
    v("m_TimeFlyColorBall", m_TimeFlyColorBall);
    v("m_CurrentOrderInLayerForBlot", m_CurrentOrderInLayerForBlot);
}

void GranddadMissionEasel::Awake() {
    m_Blots.clear();
    m_PoolColorBalls.clear();
    // Without a ball to copy, the pool stays empty and Shoot returns at once.
    if (!m_ColorBall) return;
    for (int i = 0; i < m_CountColorBallsInPool; ++i) {
        auto ball = engine::Instantiate(*m_ColorBall, &GetTransform());
        if (!ball) continue;
        ball->GetSceneObject().SetActive(false);
        m_PoolColorBalls.push_back(ball);
    }
}

void GranddadMissionEasel::Mission() {
    if (!m_EaselMinigame) return;
    m_EaselMinigame->StartMinigame();
    m_EaselMinigame->OnComplete(engine::Action<>([] {}));
}

void GranddadMissionEasel::Update() {
    if (m_InGame && engine::Input::PrimaryPointer().down) Shoot();
}

void GranddadMissionEasel::Shoot() {
    if (m_PoolColorBalls.empty()) return;
    Ref<ColorBall> ball = m_PoolColorBalls.front();
    // Balls aren't put back, so the pool size, 100 by default, also limits the number of shots.
    m_PoolColorBalls.erase(m_PoolColorBalls.begin());
    if (!ball) return;
    ball->GetSceneObject().SetActive(true);
    const float x = engine::Random::Range(-1.0f, 1.0f);
    const float y = engine::Random::Range(-1.0f, 1.0f);
    const float h = engine::Random::Range(0.5f, 1.5f);
    // First shot with the default: 1102 becomes 1104 and the ball is given 2104; the second gives
    // 1106 and 2106.
    m_CurrentOrderInLayerForBlot += 2;
    LayerController::SetOrderInLayer(ball->GetSceneObject(), m_CurrentOrderInLayerForBlot + 1000,
                                     LayerController::LayerDirection::Min);
    Ref<GranddadMissionEasel> self(this);
    // The first waypoint lies h above the landing point, so the ball drops onto it: x 0.2, y -0.4
    // and h 1 give (0.2, 0.6), then (0.2, -0.4).
    tw::Path(ball->GetTransform(), {{x, y + h, 0}, {x, y, 0}}, m_TimeFlyColorBall, tw::PathType::CatmullRom,
             tw::PathMode::Full3D, 10)
        .OnComplete([self, ball] {
            // Step, ball or easel may be gone after the flight; then no blot is left.
            if (!self || !ball || !self->m_EaselMinigame) return;
            auto board = self->m_EaselMinigame->Easel();
            if (!board) return;
            if (auto blot = ball->Splash(*board)) self->m_Blots.push_back(blot);
        });
}
