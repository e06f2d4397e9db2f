/*
 * Sets up a jumper round and holds what its variants share. InitJumper chooses a candidate,
 * activates its runner, starts the intro voices and hands both to the Jumper step before ending
 * its own. From then on items report contact with a CharacterRunner through EventAggregator, and
 * the enabled Jumper passes the report to its subclass, which decides between points and a knock.
 * Chunks set their moving items going when the runner enters and put their items back in
 * ResetPatter.
 */
#include "game/dreams/jumper/jumper.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/physics2d/collider.h"
#include "engine/physics2d/physics.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/utils.h"
#include "framework/scenes/scene_loader.h"
#include "framework/scenes/scene_loader_base.h"
#include "game/dreams/jumper/nail_jumper.h"
#include "game/dreams/runner/character_runner.h"
#include "game/dreams/runner/fun_run.h"
#include "game/dreams/runner/runner_widgets.h"
#include "game/frame/camera_repeat_background.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/widgets/timer.h"

ENGINE_COMPONENT(InitJumper, "InitJumper");
ENGINE_COMPONENT(JumperItemBase, "JumperItemBase");
ENGINE_COMPONENT(JumperPatternLevel, "JumperPatternLevel");
ENGINE_COMPONENT(MovableJumperItem, "MovableJumperItem");

// ---- InitJumper ----

CharacterRunner* InitJumper::CharacterJumper::Jumper() const {
    return m_Runner ? m_Runner.Get() : nullptr;
}

engine::Transform* InitJumper::CharacterJumper::ParticleSpawnPosition() const {
    return m_ParticleSPawnPosition ? m_ParticleSPawnPosition.Get() : nullptr;
}

void InitJumper::CharacterJumper::Fields(engine::FieldVisitor& v) {
    v("m_Runner", m_Runner);
    v("m_ParticleSPawnPosition", m_ParticleSPawnPosition);
    v("m_Character", m_Character);
}

void InitJumper::Fields(engine::FieldVisitor& v) {
    v("m_Jumper", m_Jumper);
    v("m_ScorePanel", m_ScorePanel);
    v("m_Characters", m_Characters);
}

void InitJumper::OnDestroy() {
    // The Jumper step may hold the same voice through its own shared pointer, so releasing this
    // one need not silence it; it is stopped first.
    if (m_Speaker) m_Speaker->Stop();
    m_Speaker.reset();
}

// Returns an index into m_Characters, not a character. With Dad and Mom listed, "MomSleep" gives
// 1, while "ZinnieSleep" and a scene outside the table both give -1.
int InitJumper::CandidateFor(const std::string& previousScene) const {
    static const std::pair<const char*, Enums::Characters> kBedrooms[] = {
        {"GranddadSleep", Enums::Characters::Grandpa}, {"DadSleep", Enums::Characters::Dad},
        {"TibbySleep", Enums::Characters::TibbyStar},  {"ZinnieSleep", Enums::Characters::Zinnie},
        {"MomSleep", Enums::Characters::Mom},          {"GrandmaSleep", Enums::Characters::Grandma},
    };
    for (const auto& [bedroom, who] : kBedrooms) {
        if (previousScene != bedroom) continue;
        for (size_t i = 0; i < m_Characters.size(); ++i)
            if (m_Characters[i].m_Character == who) return static_cast<int>(i);
        return -1;
    }
    return -1;
}

// The character changes just the first line, and whoever is not the one tested for gets the second
// choice: in "JumperNail" Dad hears "ts_dz-203" and Mom hears "ts_dz-204".
std::vector<std::string> InitJumper::IntroLines(const std::string& scene, Enums::Characters character) {
    using C = Enums::Characters;
    if (scene == "JumperNail")
        return {character == C::Dad ? "ts_dz-203" : "ts_dz-204", "ts_dz-127", "ts_dz-205"};
    if (scene == "JumperPuddle")
        return {character == C::TibbyStar ? "ts_dz-201" : "ts_dz-202", "ts_dz-127", "ts_dz-239"};
    if (scene == "JumperSurprise")
        return {character == C::Mom ? "ts_dz-209" : "ts_dz-210", "ts_dz-127", "ts_dz-211"};
    if (scene == "JumperHydrant") return {character == C::Dad ? "ts_dz-206" : "ts_dz-207", "ts_dz-208"};
    return {};
}

void InitJumper::Mission() {
    const std::string previous = Zell::SceneManagement::SceneLoaderBase::GetPreviousSceneName();
    int chosen = CandidateFor(previous);
    if (chosen < 0 && !m_Characters.empty()) {
        // Any other scene, or a bedroom whose member is not listed: a random candidate.
        const bool bedroom = previous.size() > 5 && previous.compare(previous.size() - 5, 5, "Sleep") == 0;
        // A scene from outside the bedrooms picks at random silently; only a name such as
        // "MomSleep" is worth a warning. The length test above also keeps size() - 5 from wrapping
        // on short names.
        if (bedroom)
            engine::Log::Warning("InitJumper '" + Name() + "': no candidate for '" + previous +
                                 "', a random one plays");
        // The shuffle reorders m_Characters itself, so index 0 becomes the random pick and indices
        // taken earlier no longer fit.
        Zell::Utils::ShuffleThis(m_Characters);
        chosen = 0;
    }
    // A negative index is left only when the list is empty, and it is tested before it could be
    // used as a subscript. End() is called here too, so the step finishes even though nothing was
    // handed over.
    if (chosen < 0 || !m_Characters[chosen].m_Runner) {
        engine::Log::Error("InitJumper '" + Name() + "' has no candidate to play");
        End();
        return;
    }
    // EnableSpeaker reads the character from this copy, so it has to be filled in first.
    m_CharacterJumper = m_Characters[chosen];
    m_CharacterJumper.m_Runner->GetSceneObject().SetActive(true);
    // This fills m_Speaker and so must run before SetVoice below; the Jumper would otherwise
    // receive no voice and start its clock at once.
    EnableSpeaker();
    if (m_Jumper) {
        m_Jumper->SetJumper(m_CharacterJumper.m_Runner);
        m_Jumper->SetVoice(m_Speaker);
    }
    if (m_ScorePanel && m_CharacterJumper.m_ParticleSPawnPosition)
        m_ScorePanel->m_ParticleSpawnPos = m_CharacterJumper.m_ParticleSPawnPosition;
    End();
}

void InitJumper::EnableSpeaker() {
    const std::string scene = Zell::SceneName(Zell::SceneLoader::GetCurrentScene());
    const auto who = m_CharacterJumper.m_Character;
    if (scene == "JumperPuddle") {
        // Everyone but TibbyStar takes the Zinnie branch, the same split IntroLines makes for this
        // scene.
        const bool tibby = who == Enums::Characters::TibbyStar;
        Character* dressed = tibby ? static_cast<Character*>(Characters::TibbyStar::instance.Get())
                                   : static_cast<Character*>(Characters::Zinnie::instance.Get());
        if (dressed) dressed->SetSkin(0);
    }
    auto lines = IntroLines(scene, who);
    // An earlier voice is stopped so that two intros cannot overlap. When the scene has no lines
    // m_Speaker stays null, which the Jumper treats as nothing to wait for.
    if (m_Speaker) m_Speaker->Stop();
    m_Speaker.reset();
    if (!lines.empty()) m_Speaker = PlayIntroVoices(lines, nullptr);
}

// ---- Jumper ----

void Jumper::SubscribeJumper() {
    EventAggregator::AddListener<EventsContainer::OnCollisionJumperItem>(
        this, [this](const EventsContainer::OnCollisionJumperItem& e) { CollisionJumperItem(e); });
}

void Jumper::UnsubscribeJumper() {
    EventAggregator::RemoveListener<EventsContainer::OnCollisionJumperItem>(this);
}

// The listener is registered under this object's address and removed by it in OnDisable, so item
// reports arrive only while the step is enabled.
void Jumper::OnEnable() {
    MissionBase::OnEnable();
    SubscribeJumper();
}

void Jumper::OnDisable() {
    UnsubscribeJumper();
}

void Jumper::StartTimerAfterVoice() {
    // The callback may fire after this step is gone, so it holds a Ref and tests it instead of
    // using a bare this.
    engine::Ref<Jumper> self(this);
    auto start = [self] {
        if (self) self->StartGameTimer();
    };
    if (m_Voice && m_Voice->IsLive())
        m_Voice->OnComplete(start);
    else
        start();
}

// The backdrop and runner start and the timer is shown right away; only the counting waits for the
// voice.
void Jumper::Mission() {
    if (m_CameraRepeatBackground) m_CameraRepeatBackground->StartMove();
    StartRunner(true);
    m_InGame = true;
    if (Timer::instance) Timer::instance->Show();
    StartTimerAfterVoice();
}

// Movement, clock and runner are halted and m_InGame is cleared before the result is shown.
void Jumper::EndGame() {
    if (m_CameraRepeatBackground) m_CameraRepeatBackground->StopMove();
    if (Timer::instance) Timer::instance->StopTimer();
    if (m_Runner) m_Runner->StopGame();
    m_InGame = false;
    ShowResult();
    if (Timer::instance) Timer::instance->Hide();
}

// ---- items and chunks ----

void JumperItemBase::Fields(engine::FieldVisitor& v) {
    v("m_IsActive", m_IsActive);
}

// Reports every contact with a runner, even for an item already used; receivers check IsActive()
// themselves where it matters.
void JumperItemBase::OnCollisionEnter(const engine::physics2d::Collision& collision) {
    if (!collision.collider || !collision.Other().GetSceneObject().GetComponent<CharacterRunner>()) return;
    EventAggregator::Invoke(EventsContainer::OnCollisionJumperItem{engine::Ref<JumperItemBase>(this)});
}

void JumperPatternLevel::Fields(engine::FieldVisitor& v) {
    PatternLevel::Fields(v);
    v("m_InteractiveElements", m_InteractiveElements);
}

// Deactivate is virtual, so each item restores its own kind of state: a nail stands up again, a
// hook returns to its start.
void JumperPatternLevel::ResetPatter() {
    for (auto& item : m_InteractiveElements)
        if (item) item->Deactivate();
}

void JumperPatternLevel::OnTriggerEnter(engine::physics2d::Collider& other) {
    if (!other.GetSceneObject().GetComponent<CharacterRunner>()) return;
    for (auto& item : m_InteractiveElements) {
        if (!item) continue;
        // Only items that move are started here. For nails, puddles and boxes Activate means they
        // have been landed on, so calling it now would use them up before the runner reached them.
        if (dynamic_cast<Hook*>(item.Get()) || dynamic_cast<MovableJumperItem*>(item.Get())) item->Activate();
    }
}

void MovableJumperItem::Fields(engine::FieldVisitor& v) {
    JumperItemBase::Fields(v);
    v("m_MoveSpeed", m_MoveSpeed);
}

void MovableJumperItem::Awake() {
    // The local position is kept, so the item returns to its place within the chunk wherever the
    // chunk has been moved meanwhile.
    m_StartPosition = engine::Vector2(GetTransform().LocalPosition());
}

void MovableJumperItem::Deactivate() {
    m_isMove = false;
    GetTransform().SetLocalPosition({m_StartPosition.x, m_StartPosition.y, 0});
}

// Moves along world x by speed times frame time, so the pace does not depend on frame rate: at
// speed 1 a 0.02 second frame shifts it 0.02 units left.
void MovableJumperItem::Update() {
    if (!m_isMove) return;
    auto& t = GetTransform();
    engine::Vector3 p = t.Position();
    p.x -= m_MoveSpeed * engine::Time::Delta();
    t.SetPosition(p);
}
