/*
 * Drops fruit from a pool for Grandma to catch in her basket and counts the fruit that the task
 * panel asks for. Mission fills the pool, draws the first task and starts the Spawn routine, while
 * Update moves the character with the pointer and starts the catching animation. The basket
 * doesn't know the game: it raises an event, and OnBasketEnter judges the fruit, updates the task
 * and gives extra time. A fruit's active state is the pool's only bookkeeping, so hiding one makes
 * it available again. The round timer ends in GameEnd, which stops the spawning, saves a new best
 * score and shows the result.
 */
#include "game/dreams/family/fruit_collecting.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/physics2d/body.h"
#include "engine/physics2d/collider.h"
#include "engine/physics2d/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/image.h"
#include "framework/audio/audio_controller.h"
#include "framework/core/next_frame_call.h"
#include "framework/core/utils.h"
#include "game/dreams/family/family_voices.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/fsm.h"
#include "game/progress/content_book.h"
#include "game/widgets/end_panels.h"
#include "game/widgets/small_widgets.h"
#include "game/widgets/timer.h"
#include "game/widgets/voice_reactions.h"

ENGINE_COMPONENT(Dreams::GrandMa::Fruit, "Dreams::GrandMa::Fruit");
ENGINE_COMPONENT(Dreams::GrandMa::Basket, "Dreams::GrandMa::Basket");
ENGINE_COMPONENT(Dreams::GrandMa::TaskFruitUIElement, "Dreams::GrandMa::TaskFruitUIElement");
ENGINE_COMPONENT(Dreams::GrandMa::TaskPanel, "Dreams::GrandMa::TaskPanel");
ENGINE_COMPONENT(Dreams::GrandMa::SunFlowerHat, "Dreams::GrandMa::SunFlowerHat");
ENGINE_COMPONENT(Dreams::GrandMa::ChickenAnimation, "Dreams::GrandMa::ChickenAnimation");
ENGINE_COMPONENT(Dreams::GrandMa::Cell, "Dreams::GrandMa::Cell");
ENGINE_COMPONENT(Dreams::GrandMa::CollectFruits, "Dreams::GrandMa::CollectFruits");
ENGINE_METHOD_OF(Dreams::GrandMa::Cell, SetFruit, void(int));
ENGINE_METHOD_OF(Dreams::GrandMa::Cell, Indication, void(int));

namespace Dreams::GrandMa {

namespace tw = engine::tween;
using Type = Fruit::FruitType;

namespace {

void PlayEffect(const std::string& clip) {
    Zell::AudioController::PlaySound(clip, Zell::StreamGroup::FX, 1, false);
}

// The kinds a task can ask for; a kind left out here is not drawn by NewTask.
const std::vector<Type>& AllKinds() {
    static const std::vector<Type> kinds = {Type::Apple, Type::Cherry, Type::Peach, Type::Pear, Type::Plum};
    return kinds;
}

}  // namespace

// ---- a fruit and the basket ----

void Fruit::Fields(engine::FieldVisitor& v) { v("Type", Type); }

// Turns the physics contact into an event that CollectFruits listens for. Anything without a Fruit
// component is ignored.
void Basket::OnTriggerEnter(engine::physics2d::Collider& other) {
    auto fruit = other.GetSceneObject().GetComponent<Fruit>();
    if (!fruit) return;
    EventsContainer::OnTriggerEnter2D<Fruit> record;
    record.Value = fruit;
    EventAggregator::Invoke(record);
}

// ---- the task panel ----

void TaskFruitUIElement::FruitUI::Fields(engine::FieldVisitor& v) {
    v("Image", Image);
    v("FruitType", FruitType);
}

void TaskFruitUIElement::Fields(engine::FieldVisitor& v) {
    v("m_Fruits", m_Fruits);
    v("m_OK_Image", m_OK_Image);
    v("m_CollectedColor", m_CollectedColor);
}

void TaskFruitUIElement::SetTask(Type type) {
    m_Collected = false;
    if (m_OK_Image) m_OK_Image->GetSceneObject().SetActive(false);
    // All pictures are hidden first, so the one from the previous task doesn't stay beside the new
    // one.
    for (auto& f : m_Fruits)
        if (f.Image) f.Image->GetSceneObject().SetActive(false);
    for (auto& f : m_Fruits) {
        if (!f.Image || f.FruitType != type) continue;
        // SetCollected may have tinted this picture in an earlier task, so its colour is set back.
        f.Image->SetColor(engine::Color(1, 1, 1, 1));
        f.Image->GetSceneObject().SetActive(true);
        break;
    }
}

void TaskFruitUIElement::SetCollected() {
    m_Collected = true;
    // The active picture is the one SetTask chose, so only that one is tinted.
    for (auto& f : m_Fruits)
        if (f.Image && f.Image->GetSceneObject().ActiveSelf()) f.Image->SetColor(m_CollectedColor);
    if (m_OK_Image) m_OK_Image->GetSceneObject().SetActive(true);
}

void TaskPanel::Fields(engine::FieldVisitor& v) {
    v("m_RectTransform", m_RectTransform);
    v("m_TaskItems", m_TaskItems);
}

void TaskPanel::SetTask(Type type) {
    for (auto& item : m_TaskItems)
        if (item) item->SetTask(type);
}

// Ticks the first open item and stops, so one call stands for one caught fruit. With three items
// and m_MaxNumber at 3, the third catch ticks the last item just as the count reaches 0. When all
// are ticked nothing happens.
void TaskPanel::SetCollected() {
    for (auto& item : m_TaskItems) {
        if (!item || item->Collected()) continue;
        item->SetCollected();
        return;
    }
}

void TaskPanel::Indication() {
    // A pulse that is still running is left to finish; a new one begun halfway would take the
    // enlarged size as its starting point.
    if (m_IndicationTween.IsActive() || !m_RectTransform) return;
    // Two yoyo loops of half a second: up to 1.1 and back again.
    m_IndicationTween = tw::Scale(*m_RectTransform, 1.1f, 0.5f).SetLoops(2, tw::LoopType::Yoyo);
}

engine::tween::Tween TaskPanel::ShowPanel() {
    if (!m_RectTransform) return {};
    return tw::AnchorPos(*m_RectTransform, {0, -45}, 1);
}

// ---- decorations ----

void SunFlowerHat::Fields(engine::FieldVisitor& v) { v("m_Sign", m_Sign); }

// The sign flips on each call. With an angle of 20 and a sign of 1, the hat is sent to 20, then to
// -20, then to 20 again. The running turn is killed so that two don't pull at the same transform.
void SunFlowerHat::ChangeDirection(float Angle) {
    m_Tween.Kill();
    m_Tween = tw::Rotate(GetTransform(), {0, 0, Angle * static_cast<float>(m_Sign)}, 1);
    m_Sign = -m_Sign;
}

void ChickenAnimation::Fields(engine::FieldVisitor& v) { v("m_Animator", m_Animator); }

void ChickenAnimation::Start() {
    // A random speed for each chicken keeps them from moving in step.
    if (m_Animator) m_Animator->SetFloat("Speed", engine::Random::Range(0.25f, 1.0f));
}

void Cell::Fields(engine::FieldVisitor& v) {
    v("m_Indication", m_Indication);
    v("m_Fruits", m_Fruits);
}

// The index comes from outside the class, so both its range and a null entry are tested before
// use. Fruits shown earlier stay on.
void Cell::SetFruit(int Index) {
    if (Index < 0 || Index >= static_cast<int>(m_Fruits.size()) || !m_Fruits[Index]) {
        engine::Log::Error("Cell '" + Name() + "': no fruit " + std::to_string(Index));
        return;
    }
    m_Fruits[Index]->GetSceneObject().SetActive(true);
}

void Cell::Indication(int Number) {
    if (m_Indication) m_Indication->Indication(Number);
}

void Cell::Indication() {
    if (m_Indication) m_Indication->Indication();
}

// ---- the step ----

void CollectFruits::Fields(engine::FieldVisitor& v) {
    v("m_FruitsTemplates", m_FruitsTemplates);
    v("m_SpawnPoints", m_SpawnPoints);
    v("m_NumberOnScene", m_NumberOnScene);
    v("m_SunFlowerHats", m_SunFlowerHats);
    v("m_Angle", m_Angle);
    v("m_NumberToChangeAngle", m_NumberToChangeAngle);
    v("m_MaxNumber", m_MaxNumber);
    v("m_TaskPanel", m_TaskPanel);
    v("m_AdditionalTime", m_AdditionalTime);
    v("m_Character", m_Character);
    v("m_Basket", m_Basket);
    v("m_LeftBorder", m_LeftBorder);
    v("m_RightBorder", m_RightBorder);
}

void CollectFruits::OnEnable() {
    MissionBase::OnEnable();
    engine::Ref<CollectFruits> self(this);
    EventAggregator::AddListener<EventsContainer::OnTriggerEnter2D<Fruit>>(this, [self](const auto& e) {
        if (self) self->OnBasketEnter(e);
    });
}

void CollectFruits::OnDisable() { EventAggregator::RemoveListener<EventsContainer::OnTriggerEnter2D<Fruit>>(this); }

void CollectFruits::OnDestroy() {
    if (m_Voice) m_Voice->Stop();
    m_Voice.reset();
}

// The pool must be filled and a task drawn before Spawn starts, and m_InGame is what lets Update
// do its work.
void CollectFruits::Mission() {
    engine::Ref<CollectFruits> self(this);
    m_Voice = Dreams::Family::PlayVoices({"ts_dz-173", "ts_dz-174", "ts_dz-175"}, {1, 0.3f, 0.3f});
    if (m_Voice)
        m_Voice->OnComplete([self] {
            if (self) self->StartRoundTimer();
        });
    // The scene name begins the keys for unlocked content and the best score, so after renaming
    // the scene earlier saves would no longer be found.
    m_ScaneName = engine::SceneManager::ActiveScene().Name();
    if (auto grandma = Characters::GrandMa::instance) grandma->SetBasket(true);
    if (m_TaskPanel) {
        engine::Ref<TaskPanel> panel = m_TaskPanel;
        tw::DelayedCall(2, [panel] {
            if (panel) panel->ShowPanel();
        });
    }
    for (auto kind : AllKinds()) m_FruitsCounter[kind] = 0;
    for (const auto& templ : m_FruitsTemplates) {
        if (!templ) continue;
        // Each template gets as many copies as may be in the air together. With five templates and
        // a limit of 4 the pool holds 20, so even four fruits of one kind can fall at once.
        for (int i = 0; i < m_NumberOnScene; ++i) {
            auto copy = engine::Instantiate(*templ, templ->GetTransform().Parent());
            if (!copy) continue;
            copy->GetSceneObject().SetActive(false);
            m_FruitPool.push_back(copy);
        }
    }
    NewTask();
    m_InGame = true;
    m_GameProcess = StartCoroutine(Spawn());
}

void CollectFruits::StartRoundTimer() {
    // Both the intro's end and each basket catch come here; the first call wins, and later ones
    // must not restart the clock.
    if (m_VoiceSkip) return;
    m_VoiceSkip = true;
    auto timer = Timer::instance;
    if (!timer) {
        engine::Log::Error("CollectFruits: the scene has no timer");
        return;
    }
    timer->StartTimer(kRoundSeconds, 0);
    timer->Show();
    timer->OnComplete(engine::Action<>(this, &CollectFruits::GameEnd));
}

// Exactly one kind is asked for at a time. The draw doesn't look at the last task, so the same
// kind can come twice in a row.
void CollectFruits::NewTask() {
    m_Tasks.clear();
    const auto kinds = Zell::Utils::Shuffle(AllKinds());
    m_Tasks[kinds.front()] = m_MaxNumber;
    if (m_TaskPanel) m_TaskPanel->SetTask(kinds.front());
}

// Counts the active fruits of the pool. A caught or missed fruit is inactive and drops out of the
// count, which lets Spawn go on.
int CollectFruits::FruitsInTheAir() const {
    return static_cast<int>(std::count_if(m_FruitPool.begin(), m_FruitPool.end(), [](const engine::Ref<Fruit>& f) {
        return f && f->GetSceneObject().ActiveSelf();
    }));
}

// Drops at most one fruit per pass, a second after the previous pass has ended. With a limit of 4,
// the routine halts after the fourth fruit until one is caught or missed, then waits another
// second. It runs until GameEnd stops it.
engine::Routine CollectFruits::Spawn() {
    for (int spawn = 0;; ++spawn) {
        co_yield engine::WaitForSeconds{1};
        // Shuffling a copy makes the first idle fruit found a random one, so the kinds come mixed.
        const auto pool = Zell::Utils::Shuffle(m_FruitPool);
        auto idle = std::find_if(pool.begin(), pool.end(),
                                 [](const engine::Ref<Fruit>& f) { return f && !f->GetSceneObject().ActiveSelf(); });
        // With no idle fruit or no spawn points the drop is skipped, but the hats below still get
        // their turn.
        if (idle != pool.end() && !m_SpawnPoints.empty()) {
            auto point = Zell::Utils::GetRandomElement(m_SpawnPoints);
            auto& t = (*idle)->GetTransform();
            // Position and rotation are set while the fruit is still inactive, so it doesn't
            // appear where it was last caught or missed.
            if (point) t.SetPosition(point->Position());
            t.SetEulerAngles({0, 0, 0});
            (*idle)->GetSceneObject().SetActive(true);
            // A fruit back from the pool falls anew.
            if (auto body = (*idle)->GetSceneObject().GetComponent<engine::physics2d::Body>()) body->SetVelocity({0, 0});
        }
        // Hats turn on passes 0, 2, 4 and so on. The shuffle picks different ones each time, and
        // the loop stops early if there are fewer hats than m_NumberToChangeAngle.
        if (spawn % 2 == 0) {
            const auto hats = Zell::Utils::Shuffle(m_SunFlowerHats);
            for (int i = 0; i < m_NumberToChangeAngle && i < static_cast<int>(hats.size()); ++i)
                if (hats[i]) hats[i]->ChangeDirection(m_Angle);
        }
        co_yield engine::WaitWhile{[this] { return FruitsInTheAir() >= m_NumberOnScene; }};
    }
}

void CollectFruits::Update() {
    // Once GameEnd has cleared the flag, the character no longer follows the pointer.
    if (!m_InGame) return;
    FollowPointer();
    CatchAnimation();
}

void CollectFruits::FollowPointer() {
    auto camera = engine::Camera::Main();
    if (!camera || !m_Character) return;
    const auto pointer = engine::Input::MousePosition();
    const auto world = camera->ScreenToWorldPoint({pointer.x, pointer.y, 0});
    // Only x follows the pointer, held between the borders: with borders at -5 and 5, a pointer at
    // 7 gives 5. A missing border leaves its side open, and y is kept.
    float x = world.x;
    if (m_LeftBorder) x = std::max(x, m_LeftBorder->Position().x);
    if (m_RightBorder) x = std::min(x, m_RightBorder->Position().x);
    const auto p = m_Character->Position();
    m_Character->SetPosition({x, p.y, 0});
}

void CollectFruits::CatchAnimation() {
    auto grandma = Characters::GrandMa::instance;
    if (!m_Basket || !grandma || !grandma->StateViewer) return;
    // Update calls this each frame, so without the Idle test a fruit above the basket would ask
    // for the catch again and again.
    if (grandma->StateViewer->GetState<Enums::GrandMaState>() != Enums::GrandMaState::Idle) return;
    const auto from = m_Basket->Position();
    // Looks two units straight up from the basket, so the animation begins before the fruit
    // arrives. One fruit is enough; the catch itself is counted by the basket's trigger.
    for (const auto& hit : engine::physics2d::Physics::RaycastAll({from.x, from.y}, {0, 1}, 2)) {
        if (!hit.collider || !hit.collider->GetSceneObject().GetComponent<Fruit>()) continue;
        grandma->BasketCatch();
        return;
    }
}

void CollectFruits::OnTriggerEnter(engine::physics2d::Collider& other) {
    // A fruit that reached the ground under the basket: missed.
    if (other.GetSceneObject().GetComponent<Fruit>()) other.GetSceneObject().SetActive(false);
}

void CollectFruits::OnBasketEnter(const EventsContainer::OnTriggerEnter2D<Fruit>& e) {
    auto fruit = e.Value;
    if (!fruit) return;
    StartRoundTimer();
    PlayEffect("korzina");
    // Hiding the fruit returns it to the pool, whether or not it was wanted.
    fruit->GetSceneObject().SetActive(false);
    const Type kind = fruit->Type;
    // Counts every caught fruit by kind and is used for the log line below; the result uses
    // m_CollectedCounter, which takes only wanted ones.
    ++m_FruitsCounter[kind];
    auto wanted = m_Tasks.find(kind);
    if (wanted != m_Tasks.end()) {
        PlayEffect("scores");
        ++m_CollectedCounter;
        VoiceReactions::PlayRndSuccessSounds(3);
        // The test keeps the count from falling below 0, which the all_of check further down
        // relies on.
        if (wanted->second > 0) --wanted->second;
        if (wanted->second == 0) {
            const std::string key = m_ScaneName + engine::EnumInfo<Type>::Name(kind);
            // A finished kind unlocks its content once per scene; when it is already unlocked,
            // nothing is written or saved.
            if (ContentBook::ContentBook::Locked(key)) {
                ContentBook::ContentBook::UnlockContent(key);
                Zell::NextFrameCall::SavePrefs();
            }
        }
        // Must come before NewTask, or the tick would land on the new task's first item.
        if (m_TaskPanel) m_TaskPanel->SetCollected();
        const bool done = std::all_of(m_Tasks.begin(), m_Tasks.end(), [](const auto& t) { return t.second == 0; });
        if (done) {
            // NewTask clears m_Tasks, which makes the iterator wanted invalid, so it must not be
            // used after this call.
            NewTask();
            if (auto timer = Timer::instance) timer->AddTime(m_AdditionalTime);
        }
    } else {
        // A wrong fruit costs neither points nor time; it only brings a sound and a pulse of the
        // panel.
        VoiceReactions::PlayRndNotCorrectSounds(3);
        if (m_TaskPanel) m_TaskPanel->Indication();
    }
    engine::Log::Info(std::string(engine::EnumInfo<Type>::Name(kind)) + " : " + std::to_string(m_FruitsCounter[kind]));
}

// Called when the round timer completes.
void CollectFruits::GameEnd() {
    if (auto timer = Timer::instance) {
        timer->StopTimer();
        timer->Hide();
    }
    m_InGame = false;
    if (!m_GameProcess.IsNone()) StopCoroutine(m_GameProcess);
    m_GameProcess = {};
    auto& store = engine::Store();
    const std::string key = m_ScaneName + "Score";
    // Stays the earlier record even when it is beaten, and the panel gets both values. With a best
    // of 8 and 11 collected, 11 is stored and the panel receives 11 and 8. An equal score is not
    // written again.
    const int best = store.HasKey(key) ? store.GetInt(key) : 0;
    if (m_CollectedCounter > best) {
        store.SetInt(key, m_CollectedCounter);
        Zell::NextFrameCall::SavePrefs();
    }
    ResultPanel::ShowPanel(m_CollectedCounter, best);
}

}  // namespace Dreams::GrandMa
