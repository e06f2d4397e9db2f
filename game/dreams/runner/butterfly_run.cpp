/*
 * Turns trigger contacts into catches, bounces and stickers. Butterflies and obstacles only raise
 * events through EventAggregator; ButterflyRunner listens while enabled and decides what counts. A
 * touch while Dad runs scores and starts his catch animation, whose StartCatching and StopCatching
 * events open and close m_IsCatching, the window in which further butterflies score. A butterfly's
 * m_IsFree flag ends its bobbing and keeps it from scoring twice, and enabling it again restores
 * it. EndGame shuts the round down before the sticker book and the score take over.
 */
#include "game/dreams/runner/butterfly_run.h"

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/math/random.h"
#include "engine/physics2d/collider.h"
#include "engine/render/particles.h"
#include "engine/tween/ease.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/playing_sound.h"
#include "game/dreams/runner/fun_run.h"
#include "game/dreams/runner/top_landing.h"
#include "game/dreams/stickers/fairy_book.h"
#include "game/dreams/stickers/fairy_sticker.h"
#include "game/dreams/stickers/sticker_row.h"
#include "game/frame/animation_events.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/fsm.h"
#include "game/widgets/popup_particle.h"
#include "game/widgets/timer.h"

ENGINE_COMPONENT(ButterflyRunner, "ButterflyRunner");
ENGINE_COMPONENT(CharacterButterflyRunner, "CharacterButterflyRunner");
ENGINE_COMPONENT(ButterflyCollectedItem, "ButterflyCollectedItem");
ENGINE_COMPONENT(FatherRunnerObstacle, "FatherRunnerObstacle");
ENGINE_METHOD(FatherRunnerObstacle, SetActiveObstacle);

namespace {
// A missing character or state viewer reads as Idle, so the tests for Run and CatchButterfly
// simply fail and callers need no null checks of their own.
Enums::FatherState StateOf(const Character* character) {
    if (!character || !character->StateViewer) return Enums::FatherState::Idle;
    return character->StateViewer->GetState<Enums::FatherState>();
}
}  // namespace

// ---- the step ----

void ButterflyRunner::Fields(engine::FieldVisitor& v) {
    Runner::Fields(v);
    v("m_ButterflyNet", m_ButterflyNet);
    v("m_ContentBook", m_ContentBook);
    v("m_StickersContainer", m_StickersContainer);
}

void ButterflyRunner::OnEnable() {
    MissionBase::OnEnable();
    EventAggregator::AddListener<EventsContainer::OnCollectButterfly>(
        this, [this](const EventsContainer::OnCollectButterfly& e) { CollectButterfly(e); });
    EventAggregator::AddListener<EventsContainer::OnCollectAllButterfly>(
        this, [this](const EventsContainer::OnCollectAllButterfly& e) { CollectAllButterfly(e); });
    EventAggregator::AddListener<EventsContainer::OnCollisionFatherObstacle>(
        this, [this](const EventsContainer::OnCollisionFatherObstacle& e) { CollisionFatherObstacle(e); });
    EventAggregator::AddListener<EventsContainer::OnStickerDropped>(
        this, [this](const EventsContainer::OnStickerDropped& e) { StickerDropped(e); });
    auto* dad = m_Runner ? m_Runner->GetCharacter() : nullptr;
    // Without Dad or his animation events nothing sets m_IsCatching, so only the running catch can
    // score.
    if (!dad || !dad->AnimationEventHandler) return;
    auto& events = *dad->AnimationEventHandler;
    // Removed before being added, so enabling the step again doesn't leave an earlier handler
    // beside the new one.
    events.RemoveEvent("StartCatching");
    events.RemoveEvent("StopCatching");
    events.AddEvent("StartCatching", [this] {
        Zell::AudioController::PlaySound("sachok swipe", Zell::StreamGroup::FX, 1, false);
        m_IsCatching = true;
    });
    events.AddEvent("StopCatching", [this] { m_IsCatching = false; });
}

// The animation handlers hold a plain `this`, so they have to leave Dad's event table here;
// otherwise a later swing would call into a disabled or destroyed step.
void ButterflyRunner::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnCollectButterfly>(this);
    EventAggregator::RemoveListener<EventsContainer::OnCollectAllButterfly>(this);
    EventAggregator::RemoveListener<EventsContainer::OnCollisionFatherObstacle>(this);
    EventAggregator::RemoveListener<EventsContainer::OnStickerDropped>(this);
    auto* dad = m_Runner ? m_Runner->GetCharacter() : nullptr;
    if (!dad || !dad->AnimationEventHandler) return;
    dad->AnimationEventHandler->RemoveEvent("StartCatching");
    dad->AnimationEventHandler->RemoveEvent("StopCatching");
}

// Dad starts running at once, but m_InGame and the game timer wait for the intro voices, and the
// collect and obstacle handlers ignore events until then. A health of -1 means there is no health
// to report.
void ButterflyRunner::Mission() {
    if (m_Health != -1) m_OnHealthUpdate.Invoke(m_Health);
    StartBackdrops();
    StartRunner(true);
    if (Timer::instance) Timer::instance->Show();
    if (m_Voice) m_Voice->Stop();
    // The voices can outlast this component, so the callback holds a Ref and tests it before
    // touching the step.
    engine::Ref<ButterflyRunner> self(this);
    m_Voice = PlayIntroVoices({"ts_dz-125", "ts_dz-126", "ts_dz-127"}, [self] {
        if (!self) return;
        self->m_InGame = true;
        self->StartGameTimer();
    });
}

bool ButterflyRunner::DadRuns() const {
    return StateOf(m_Runner ? m_Runner->GetCharacter() : nullptr) == Enums::FatherState::Run;
}

void ButterflyRunner::CollectButterfly(const EventsContainer::OnCollectButterfly& record) {
    // DadRuns is also the null check for the code below: it can be true only when m_Runner and its
    // character exist.
    if (!m_InGame || !DadRuns()) return;
    ++m_CountPoints;
    if (auto* dad = dynamic_cast<Characters::Dad*>(m_Runner->GetCharacter())) dad->CatchButterfly();
    FlyToNet(record.Value);
}

// Catches during the swing. The butterfly leaves m_IsFree to this handler, because a touch outside
// the window must stay free for a later contact. Once accepted, the flag has to be cleared here,
// or the next OnTriggerStay would score the same butterfly again.
void ButterflyRunner::CollectAllButterfly(const EventsContainer::OnCollectAllButterfly& record) {
    if (!m_InGame || !m_IsCatching) return;
    ++m_CountPoints;
    if (record.Value) record.Value->SetFree(false);
    FlyToNet(record.Value);
}

// Draws a caught butterfly into the net and hides it on arrival. The point is already in
// m_CountPoints by then; only the score display waits for the flight, so two overlapping flights
// can both report the later total.
void ButterflyRunner::FlyToNet(engine::Ref<ButterflyCollectedItem> butterfly) {
    engine::Ref<ButterflyRunner> self(this);
    engine::tween::Value(0, 1, 1,
                         [self, butterfly](float v) {
                             if (!self || !butterfly) return;
                             auto& t = butterfly->GetTransform();
                             if (self->m_ButterflyNet) {
                                 // Both ends are read anew on each tick, so the path follows a
                                 // moving net. The remaining gap shrinks by the share v: at v =
                                 // 0.5 half of what is left goes, and at v = 1 the butterfly sits
                                 // exactly on the net.
                                 const engine::Vector3 p = t.Position(), net = self->m_ButterflyNet->Position();
                                 t.SetPosition(p + (net - p) * v);
                             }
                             // Scale closes in the same way, ending at half size in x and y.
                             const engine::Vector3 s = t.LocalScale(), small{0.5f, 0.5f, 0};
                             t.SetLocalScale(s + (small - s) * v);
                         })
        .SetEase(engine::tween::Ease::OutCirc)
        .OnComplete([self, butterfly] {
            if (!self) return;
            self->m_OnScoreUpdate.Invoke(self->m_CountPoints, true);
            if (butterfly) butterfly->GetSceneObject().SetActive(false);
        });
}

void ButterflyRunner::CollisionFatherObstacle(const EventsContainer::OnCollisionFatherObstacle&) {
    if (!m_InGame || !m_Runner) return;
    // The obstacle is looked up under Dad's feet instead of being taken from the event: finding
    // one means he landed on top, finding none means he hit a side and is knocked back. A top
    // landing gives a bounce and perhaps a sticker, but no point.
    if (auto obstacle = TopLanding::First<FatherRunnerObstacle>(m_Runner->GroundedPosition())) {
        obstacle->SetActiveObstacle(false);
        obstacle->Drop();
        m_Runner->CollisionWithBalloonObstacle();
        Zell::AudioController::PlaySound("score up", Zell::StreamGroup::FX, 1, false);
        return;
    }
    Runner::CollisionObstacle();
}

// Shrinks the dropped sticker to nothing under a burst of hearts, and only then adds its image to
// the container that EndGame passes to the book.
void ButterflyRunner::StickerDropped(const EventsContainer::OnStickerDropped& record) {
    if (!record.Value) return;
    engine::Ref<FairySticker> sticker = record.Value;
    engine::Ref<engine::ParticleSystem> hearts = PopUpParticle::Play(sticker->GetTransform().Position(), 0, false);
    if (hearts) hearts->GetTransform().SetLocalScale(hearts->GetTransform().LocalScale() * 4);
    engine::Ref<ButterflyRunner> self(this);
    engine::tween::Scale(sticker->GetTransform(), engine::Vector3{0, 0, 0}, 0.5f)
        .SetEase(engine::tween::Ease::InBack)
        .OnComplete([self, sticker, hearts] {
            if (self && self->m_StickersContainer && sticker) self->m_StickersContainer->AddImage(sticker->Sticker());
            // Undoes the enlargement above, 4 * 0.25 = 1, so the hearts keep their own size for
            // later use. This runs even if the step is gone by now.
            if (hearts) hearts->GetTransform().SetLocalScale(hearts->GetTransform().LocalScale() * 0.25f);
        });
}

// m_InGame goes false before anything is shown, so late contacts can't change the score. With a
// book and a container the score waits for the sticker scene to finish; if either is missing it
// comes at once.
void ButterflyRunner::EndGame() {
    StopBackdrops();
    if (Timer::instance) Timer::instance->StopTimer().Hide();
    if (m_Runner) m_Runner->StopGame();
    m_InGame = false;
    if (!m_ContentBook || !m_StickersContainer) {
        CalculateResultScore();
        return;
    }
    engine::Ref<ButterflyRunner> self(this);
    m_ContentBook->PlayStickerEnd(*m_StickersContainer, [self] {
        if (self) self->CalculateResultScore();
    });
}

void ButterflyRunner::CalculateResultScore() {
    ShowResult();
}

// ---- butterflies ----

void ButterflyCollectedItem::Fields(engine::FieldVisitor& v) {
    v("m_Range", m_Range);
    v("m_Speed", m_Speed);
    v("m_RangeSpeed", m_RangeSpeed);
}

// Remembers the resting pose that OnEnable restores, so it has to run first. m_Speed is
// overwritten by its own random draw: 1 with a spread of 0.5 becomes something from 0.5 to 1.5,
// which keeps neighbours from bobbing in step.
void ButterflyCollectedItem::Awake() {
    m_StartYPos = GetTransform().Position().y;
    m_Direction = engine::Random::Value() > 0.5f ? 1 : -1;
    m_Speed = engine::Random::Range(m_Speed - m_RangeSpeed, m_Speed + m_RangeSpeed);
    m_StartScale = GetTransform().LocalScale();
    m_StartPosition = GetTransform().LocalPosition();
}

// A catch leaves the butterfly shrunken, moved to the net and inactive. Resetting flag, scale and
// position here makes it catchable again when its chunk is reused.
void ButterflyCollectedItem::OnEnable() {
    m_IsFree = true;
    GetTransform().SetLocalScale(m_StartScale);
    GetTransform().SetLocalPosition(m_StartPosition);
}

void ButterflyCollectedItem::Update() {
    if (!m_IsFree) return;
    auto& t = GetTransform();
    engine::Vector3 p = t.Position();
    // Turns round at either edge of the band: a start height of 2 with a range of 0.5 reverses at
    // 2.5 and at 1.5.
    if (p.y >= m_StartYPos + m_Range || p.y <= m_StartYPos - m_Range) m_Direction = -m_Direction;
    p.y += m_Speed * m_Direction * engine::Time::Delta();
    p.z = 0;
    t.SetPosition(p);
}

// The first contact counts only while the character runs. One who arrives in another state, such
// as a jump, is left to OnTriggerStay.
void ButterflyCollectedItem::OnTriggerEnter(engine::physics2d::Collider& other) {
    if (!m_IsFree) return;
    auto character = other.GetSceneObject().GetComponent<Character>();
    if (!character || StateOf(character.Get()) != Enums::FatherState::Run) return;
    EventAggregator::Invoke(EventsContainer::OnCollectButterfly{engine::Ref<ButterflyCollectedItem>(this)});
    m_IsFree = false;
}

// Repeats the test while the contact lasts. It covers a character who began to run, or to swing,
// after entering the trigger.
void ButterflyCollectedItem::OnTriggerStay(engine::physics2d::Collider& other) {
    if (!m_IsFree) return;
    auto character = other.GetSceneObject().GetComponent<Character>();
    if (!character) return;
    if (StateOf(character.Get()) == Enums::FatherState::CatchButterfly)
        EventAggregator::Invoke(EventsContainer::OnCollectAllButterfly{engine::Ref<ButterflyCollectedItem>(this)});
    // m_IsFree is read again because the event above may already have led to a catch.
    if (m_IsFree && StateOf(character.Get()) == Enums::FatherState::Run) {
        EventAggregator::Invoke(EventsContainer::OnCollectButterfly{engine::Ref<ButterflyCollectedItem>(this)});
        m_IsFree = false;
    }
}

// ---- bounce obstacles ----

void FatherRunnerObstacle::Fields(engine::FieldVisitor& v) {
    v("m_Animator", m_Animator);
    v("m_Patricle", m_Patricle);
    v("m_Sticker", m_Sticker);
    v("m_ChanceDropSticker", m_ChanceDropSticker);
}

// Switches the obstacle back on each time it is enabled, undoing the switch-off by an earlier
// landing.
void FatherRunnerObstacle::OnEnable() {
    SetActiveObstacle(true);
}

void FatherRunnerObstacle::SetActiveObstacle(bool value) {
    if (m_Animator) m_Animator->SetBool("Active", value);
}

// Reports the contact from whichever side it came; CollisionFatherObstacle tells a top landing
// from a side hit.
void FatherRunnerObstacle::OnTriggerEnter(engine::physics2d::Collider& other) {
    if (!other.GetSceneObject().GetComponent<Character>()) return;
    EventAggregator::Invoke(EventsContainer::OnCollisionFatherObstacle{engine::Ref<FatherRunnerObstacle>(this)});
}

void FatherRunnerObstacle::Drop() {
    if (m_Patricle) m_Patricle->Play();
    // A drop above the threshold: a threshold of 0.2 drops four times in five.
    if (engine::Random::Value() > m_ChanceDropSticker && m_Sticker) m_Sticker->DropSticker();
}
