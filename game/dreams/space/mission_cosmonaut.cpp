/*
 * Ties together three processes that depend on m_InGame: Update steps the chunk chain by the
 * rocket's position, a coroutine sends out pooled planets, and a countdown ends the round. Awake
 * prepares the pools, Mission starts the round and EndGame closes it. Pickups and obstacles don't
 * call the mission directly; they raise events, which the listeners added in OnEnable turn into
 * score and time changes. Planets circulate: SpawnPlanet takes them from the pool and the trigger
 * in OnTriggerEnter puts them back.
 */
#include "game/dreams/space/mission_cosmonaut.h"

#include <algorithm>
#include <string>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/random.h"
#include "engine/physics2d/collider.h"
#include "engine/render/camera.h"
#include "engine/routine/routine.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/utils.h"
#include "game/dreams/runner/best_score.h"
#include "game/dreams/runner/fun_run.h"
#include "game/dreams/runner/pattern_level.h"
#include "game/dreams/runner/pool_copies.h"
#include "game/dreams/space/space_items.h"
#include "game/frame/camera_controller.h"
#include "game/frame/camera_repeat_background.h"
#include "game/frame/event_aggregator.h"
#include "game/widgets/timer.h"

ENGINE_COMPONENT(MissionCosmonaut, "MissionCosmonaut");

namespace {
engine::Routine PlanetRoutine(engine::Ref<MissionCosmonaut> self) {
    // The wait comes first, so the first planet appears m_TimeToSpawnPlanet seconds after the
    // start. The checks are repeated after it because the mission may have ended or been destroyed
    // in the meantime.
    while (self && self->m_InGame) {
        co_yield engine::WaitForSeconds{self->m_TimeToSpawnPlanet};
        if (!self || !self->m_InGame) break;
        self->SpawnPlanet();
    }
}
}  // namespace

void MissionCosmonaut::Fields(engine::FieldVisitor& v) {
    v("m_TimeForGame", m_TimeForGame);
    v("m_Rocket", m_Rocket);
    v("m_Patterns", m_Patterns);
    v("m_CountPatternInPool", m_CountPatternInPool);
    v("m_CurrentPattern", m_CurrentPattern);
    v("m_SpawnTransform", m_SpawnTransform);
    v("m_ScatterSpawnPositionX", m_ScatterSpawnPositionX);
    v("m_ScatterSpawnPositionY", m_ScatterSpawnPositionY);
    v("m_PlanetsPrefab", m_PlanetsPrefab);
    v("m_CountPlanetInPool", m_CountPlanetInPool);
    v("m_TimeToSpawnPlanet", m_TimeToSpawnPlanet);
    v("m_TimePerFuel", m_TimePerFuel);
    v("m_CameraRepeatBackground", m_CameraRepeatBackground);
    v("m_InGame", m_InGame);
    v("m_OnScoreUpdate", m_OnScoreUpdate);
    v("m_OnFuelUpdate", m_OnFuelUpdate);
}

void MissionCosmonaut::Awake() {
    if (m_Rocket) {
        if (auto camera = engine::Camera::Main()) {
            // The rocket starts five units right of the view's left edge, whatever the screen's
            // width; z is set to 0, where Rocket::Steer keeps it too.
            engine::Vector3 corner = camera->ScreenToWorldPoint(engine::Vector3(camera->PixelRect().x, 0, 0));
            corner.x += 5;
            corner.z = 0;
            m_Rocket->GetTransform().SetPosition(corner);
        }
    } else {
        engine::Log::Error("MissionCosmonaut '" + Name() + "' has no rocket");
    }
    // SpawnPlanet creates nothing and relies on the copies pooled here.
    AddInactiveCopies(m_PlanetsPrefab, m_CountPlanetInPool, m_PoolPlanet);
    Chain().Fill(m_CountPatternInPool);
}

void MissionCosmonaut::OnEnable() {
    MissionBase::OnEnable();
    // The lambdas hold a plain this pointer, so each event type added here needs its removal in
    // OnDisable.
    EventAggregator::AddListener<EventsContainer::OnCollectCrystal>(
        this, [this](const EventsContainer::OnCollectCrystal& e) { CollectCrystal(e); });
    EventAggregator::AddListener<EventsContainer::OnCollectFuel>(
        this, [this](const EventsContainer::OnCollectFuel& e) { CollectFuel(e); });
    EventAggregator::AddListener<EventsContainer::OnTriggerObstacle>(
        this, [this](const EventsContainer::OnTriggerObstacle& e) { TriggerObstacle(e); });
}

void MissionCosmonaut::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnCollectCrystal>(this);
    EventAggregator::RemoveListener<EventsContainer::OnCollectFuel>(this);
    EventAggregator::RemoveListener<EventsContainer::OnTriggerObstacle>(this);
}

void MissionCosmonaut::OnDestroy() {
    if (m_Voice) m_Voice->Stop();
    m_Voice.reset();
}

void MissionCosmonaut::Mission() {
    // This has to be set before the coroutine starts, because PlanetRoutine ends at once when it
    // is false.
    m_InGame = true;
    if (m_Rocket) m_Rocket->StartGame();
    if (m_CameraRepeatBackground) m_CameraRepeatBackground->StartMove();
    if (Timer::instance) Timer::instance->Show();
    // Without this a repeated Mission call would leave two generators running and double the rate
    // of planets.
    StopCoroutine(m_PlanetGenerator);
    m_PlanetGenerator = StartCoroutine(PlanetRoutine(engine::Ref<MissionCosmonaut>(this)));
    if (m_Rocket && CameraController::instance) CameraController::instance->SetTarget(&m_Rocket->GetTransform());
    if (m_Voice) m_Voice->Stop();
    engine::Ref<MissionCosmonaut> self(this);
    // The countdown starts only when the voice lines are done, while chunks and planets are
    // already running, so the flight can last longer than m_TimeForGame.
    m_Voice = PlayIntroVoices({"ts_dz-184", "ts_dz-185", "ts_dz-186"}, [self] {
        if (!self || !self->m_InGame || !Timer::instance) return;
        Timer::instance->StartTimer(self->m_TimeForGame, 0).OnComplete([self] {
            if (self && self->m_InGame) self->EndGame();
        });
    });
}

ChunkChain MissionCosmonaut::Chain() {
    // The chain object is built anew for each call; what has to last between frames stays in these
    // four members.
    return {m_Patterns, m_CurrentPattern, m_LastPattern, m_PatternsPool};
}

void MissionCosmonaut::Update() {
    if (!m_InGame || !m_Rocket) return;
    Chain().Step(m_Rocket->GetTransform().Position(), kChainRules);
}

bool MissionCosmonaut::GenerateLevel() {
    return Chain().Place(kChainRules.pick);
}

void MissionCosmonaut::PatternToPool() {
    Chain().Recycle();
}

bool MissionCosmonaut::SpawnPlanet() {
    // Shuffling and taking the front makes the choice random. The planet then stays out of the
    // pool until OnTriggerEnter returns it, so it can't be drawn twice in one flight. An empty
    // reference is dropped from the pool and also gives false.
    Zell::Utils::ShuffleThis(m_PoolPlanet);
    if (m_PoolPlanet.empty()) return false;
    engine::Ref<Planet> planet = m_PoolPlanet.front();
    m_PoolPlanet.erase(m_PoolPlanet.begin());
    if (!planet) return false;
    const engine::Vector3 spawn = m_SpawnTransform ? m_SpawnTransform->Position() : engine::Vector3();
    const float x = engine::Random::Range(spawn.x - m_ScatterSpawnPositionX, spawn.x + m_ScatterSpawnPositionX);
    // With the default of 5.5 a planet appears 3 to 5.5 units above or below zero, never in the
    // middle band. The spawn point's own y is not used, and the scatter is expected to be at least
    // 3.
    const float h = engine::Random::Range(3.0f, m_ScatterSpawnPositionY);
    const float y = engine::Random::Value() > 0.5f ? h : -h;
    planet->GetSceneObject().SetActive(true);
    planet->GetTransform().SetPosition(engine::Vector3(x, y, 0));
    planet->Initialize();
    return true;
}

void MissionCosmonaut::OnTriggerEnter(engine::physics2d::Collider& other) {
    auto& object = other.GetSceneObject();
    // Planets are handled first and return early, because they go back to the pool, while other
    // moving items are only switched off.
    if (auto planet = object.GetComponent<Planet>()) {
        object.SetActive(false);
        // A duplicate entry would let the same planet be drawn again while it is still flying.
        if (std::find(m_PoolPlanet.begin(), m_PoolPlanet.end(), planet) == m_PoolPlanet.end())
            m_PoolPlanet.push_back(planet);
        return;
    }
    if (object.GetComponent<MovingItem>()) object.SetActive(false);
}

void MissionCosmonaut::CollectCrystal(const EventsContainer::OnCollectCrystal& record) {
    ++m_CountCollectedCrystal;
    // Listeners get the running total, not the increase.
    m_OnScoreUpdate.Invoke(m_CountCollectedCrystal, true);
    if (record.Value) record.Value->GetSceneObject().SetActive(false);
}

void MissionCosmonaut::CollectFuel(const EventsContainer::OnCollectFuel& record) {
    // This goes out for each pickup, even when AddFuel then adds nothing because the timer is not
    // counting.
    m_OnFuelUpdate.Invoke(-1, true);
    AddFuel();
    if (record.Value) record.Value->GetSceneObject().SetActive(false);
}

namespace {
// Only a running countdown takes time changes: during the intro voices the
// timer is not set yet, and a change would land on its next round.
bool TimerCounting() { return Timer::instance && Timer::instance->IsCounting(); }
}  // namespace

void MissionCosmonaut::AddFuel() {
    if (!m_InGame || !TimerCounting()) return;
    Timer::instance->AddTime(m_TimePerFuel);
}

void MissionCosmonaut::TriggerObstacle(const EventsContainer::OnTriggerObstacle& record) {
    if (!record.Value) return;
    // Only some obstacles push the rocket back, but while the timer counts each of them costs
    // time: with the default of 5, the timer is given -5.
    if (record.Value->IsThrowAway() && m_Rocket) m_Rocket->CollisionWithObtacle();
    if (TimerCounting()) Timer::instance->AddTime(-m_TimePerFuel);
    engine::Ref<CosmounautObstacle> obstacle = record.Value;
    // Shrinking takes 0.3 seconds and hiding follows 0.7 seconds later, so the object stays active
    // for a full second after the hit. CosmounautObstacle::OnEnable restores the scale when it is
    // used again.
    engine::tween::Scale(obstacle->GetTransform(), 0.0f, 0.3f).OnComplete([obstacle] {
        engine::tween::DelayedCall(0.7f, [obstacle] {
            if (obstacle) obstacle->GetSceneObject().SetActive(false);
        });
    });
}

void MissionCosmonaut::EndGame() {
    // The rocket and the moving items stop through their own listeners for this event; nothing
    // below stops them.
    EventAggregator::Invoke<EventsContainer::OnGameOver>();
    // With this cleared Update places no more chunks, and a late timer completion can't call
    // EndGame a second time.
    m_InGame = false;
    StopCoroutine(m_PlanetGenerator);
    if (m_CameraRepeatBackground) m_CameraRepeatBackground->StopMove();
    if (Timer::instance) Timer::instance->StopTimer();
    ShowScoreResult("MissionCosmonaut '" + Name() + "'", m_CountCollectedCrystal);
    if (Timer::instance) Timer::instance->Hide();
}
