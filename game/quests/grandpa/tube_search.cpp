/*
 * Hides tubes in shuffled places and gathers them into a box as the player taps them. A tap
 * travels from the tube over the event bus to the mission, which marks the tube as collected and
 * flies it off; Land then takes it from the list, and the last landing closes the step. The list
 * therefore holds both hidden and flying tubes, and NeedCollect tells them apart. Hints go the
 * other way, from the mission's Helper to the tubes, also as events.
 */
#include "game/quests/grandpa/tube_search.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/random.h"
#include "engine/physics2d/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/graphic.h"
#include "framework/core/utils.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/layer_controller.h"
#include "game/quests/grandpa/voice_lines.h"
#include "game/widgets/progress_bar.h"

ENGINE_COMPONENT(InteractiveObjectPosition, "InteractiveObjectPosition");
ENGINE_COMPONENT(Tube, "Tube");
ENGINE_COMPONENT(Locker, "Locker");
ENGINE_COMPONENT(GranddadMissionSearchTube, "GranddadMissionSearchTube");

namespace tw = engine::tween;
using engine::Ref;
using PositionType = InteractiveObjectPosition::PositionType;

void InteractiveObjectPosition::Fields(engine::FieldVisitor& v) { v("m_Type", m_Type); }

// ---- tube ----

void Tube::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_HelperSilhouette", m_HelperSilhouette);
    v("m_TubeInUI", m_TubeInUI);
    v("m_OKImage", m_OKImage);
    v("m_NeedCollect", m_NeedCollect);
}

void Tube::OnEnable() {
    EventAggregator::AddListener<EventsContainer::OnHelperCall<Tube>>(this, {this, &Tube::HelperCall});
    EventAggregator::AddListener<EventsContainer::OnHelperOff<Tube>>(this, {this, &Tube::HelperOff});
}

void Tube::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnHelperCall<Tube>>(this);
    EventAggregator::RemoveListener<EventsContainer::OnHelperOff<Tube>>(this);
}

// The tube only reports the tap; whether it counts is decided in TapTube.
void Tube::Action() { EventAggregator::Invoke(EventsContainer::OnTapTube{Ref<Tube>(this)}); }

void Tube::ActivateOk() {
    if (m_OKImage) m_OKImage->SetActive(true);
    if (m_TubeInUI) m_TubeInUI->SetColor({1, 1, 1, 0.5f});
}

InteractiveObjectPosition::PositionType Tube::TypePosition() const {
    // A tube that was given no hiding place counts as Standart, which leads Helper to its default
    // line.
    return m_TubePosition ? m_TubePosition->Type() : PositionType::Standart;
}

void Tube::HelperCall(const EventsContainer::OnHelperCall<Tube>& record) {
    // The call reaches every enabled tube, so those already collected drop out here.
    if (!m_NeedCollect) return;
    EnableHelper(1.2f);
    // All tubes still to be found answer with EnableHelper, but only the one named in the call
    // shows its silhouette.
    if (record.Value.Get() == this && m_HelperSilhouette) m_HelperSilhouette->SetActive(true);
}

void Tube::HelperOff(const EventsContainer::OnHelperOff<Tube>& record) {
    if (record.Value) DisableHelper(record.Value->GetTransform());
    // The silhouette goes off whichever tube the record names, so one event clears them all.
    if (m_HelperSilhouette) m_HelperSilhouette->SetActive(false);
}

// ---- locker ----

void Locker::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_OpenLocker", m_OpenLocker);
    v("m_SpriteMask", m_SpriteMask);
    v("m_OrderInLayerClosedLocker", m_OrderInLayerClosedLocker);
    v("m_ZOpenPosition", m_ZOpenPosition);
    v("m_Collider", m_Collider);
    v("m_IsOpen", m_IsOpen);
}

// Applies the open state set in the scene, so order, mask, depth and collider agree with it before
// the first tap.
void Locker::Awake() { SetActivateLocker(); }

void Locker::Action() {
    m_IsOpen = !m_IsOpen;
    SetActivateLocker();
}

void Locker::SetActivateLocker() {
    engine::Transform& t = GetTransform();
    // A copy of the position: x and y stay, only z differs between open and closed, and it is
    // written back once after the branches.
    engine::Vector3 p = t.Position();
    if (m_IsOpen) {
        // Undoes the sorting order that the closed state imposes.
        LayerController::SetInitialParams(GetSceneObject());
        if (m_SpriteMask) m_SpriteMask->SetActive(false);
        p.z = m_ZOpenPosition;
        // The tap area moves down by 0.6 with the open locker and returns to zero when it closes.
        if (m_Collider) m_Collider->SetOffset({0, -0.6f});
    } else {
        LayerController::SetOrderInLayer(GetSceneObject(), m_OrderInLayerClosedLocker,
                                         LayerController::LayerDirection::Min);
        if (m_SpriteMask) m_SpriteMask->SetActive(true);
        p.z = -5;
        if (m_Collider) m_Collider->SetOffset({0, 0});
    }
    t.SetPosition(p);
    if (m_OpenLocker) m_OpenLocker->SetActive(m_IsOpen);
}

// ---- the search ----

void GranddadMissionSearchTube::Fields(engine::FieldVisitor& v) {
    v("m_StartTransform", m_StartTransform);
    v("m_Tubes", m_Tubes);
    v("m_TubesPositions", m_TubesPositions);
    v("m_Box", m_Box);
    v("m_TimeDelayForHelp", m_TimeDelayForHelp);
    v("m_SpriteMasks", m_SpriteMasks);
    v("m_Lockers", m_Lockers);
    v("m_VoiceHelp", m_VoiceHelp);
}

void GranddadMissionSearchTube::Awake() {
    if (m_StartTransform) m_StartPosition = {m_StartTransform->Position().x, m_StartTransform->Position().y};
    // Places are dealt by index after the shuffle. With three tubes and five places, the first
    // three shuffled places are used and two stay empty; with only two places, the third tube is
    // logged and not moved.
    m_TubesPositions = Zell::Utils::Shuffle(m_TubesPositions, true);
    for (std::size_t i = 0; i < m_Tubes.size(); ++i) {
        if (!m_Tubes[i]) continue;
        if (i >= m_TubesPositions.size() || !m_TubesPositions[i]) {
            engine::Log::Error("GranddadMissionSearchTube: no hiding place for tube '" + m_Tubes[i]->Name() +
                               "'; it stays where the scene put it.");
            continue;
        }
        m_Tubes[i]->GetTransform().SetPosition(m_TubesPositions[i]->GetTransform().Position());
        // The tube remembers its place because Helper picks the spoken hint by its type.
        m_Tubes[i]->SetTypePosition(m_TubesPositions[i]);
    }
    if (m_Box) {
        m_BoxPosition = {m_Box->Position().x, m_Box->Position().y};
        // A point above the box, so tubes drop in from the top: a box at (2, -3) gives (2, -1.5).
        m_NearBoxPosition = m_BoxPosition + engine::Vector2{0, 1.5f};
    }
}

void GranddadMissionSearchTube::OnEnable() {
    MissionBase::OnEnable();
    EventAggregator::AddListener<EventsContainer::OnTapTube>(this, {this, &GranddadMissionSearchTube::TapTube});
}

void GranddadMissionSearchTube::OnDisable() { EventAggregator::RemoveListener<EventsContainer::OnTapTube>(this); }

void GranddadMissionSearchTube::SetMasks(bool active) {
    for (auto& mask : m_SpriteMasks)
        if (mask) mask->GetSceneObject().SetActive(active);
}

void GranddadMissionSearchTube::Mission() {
    Ref<GranddadMissionSearchTube> self(this);
    // The line is spoken from a delayed call, not inside Mission, so the step is checked again for
    // having ended.
    tw::DelayedCall(0, [self] {
        if (self && !self->IsEnd()) GrandVoice::SayLines(self->m_Voice, {"ts_dz-96"}, {});
    });
    auto grandpa = Characters::GrandPa::instance;
    if (!grandpa) {
        engine::Log::Error("GranddadMissionSearchTube: the scene has no GrandPa.");
        return;
    }
    grandpa->SetTarget(m_StartPosition).SetMoveSpeed(2.5f, 1.5f).Play();
    // The search opens only when GrandPa arrives: masks, progress bar and reminders start
    // together, and taps before that are ignored through m_IsStartMission.
    grandpa->OnComplete([self] {
        if (!self || self->IsEnd()) return;
        self->SetMasks(true);
        if (ProgressBar::instance) ProgressBar::instance->Show(-40);
        self->ReloadCoroutine(self->Helper());
        self->m_IsStartMission = true;
        GrandVoice::Say(self->m_Voice, "ts_dz-97");
    });
}

void GranddadMissionSearchTube::TapTube(const EventsContainer::OnTapTube& record) {
    Ref<Tube> tube = record.Value;
    // NeedCollect is already false for a flying tube, so a second tap cannot start a second
    // flight.
    if (!m_IsStartMission || !tube || !tube->NeedCollect()) return;
    // The event is shared by all tubes, so one that is not on this mission's list is left alone.
    if (std::find(m_Tubes.begin(), m_Tubes.end(), tube) == m_Tubes.end()) return;
    tube->ActivateOk();
    LayerController::SetOrderInLayer(tube->GetSceneObject(), 15, LayerController::LayerDirection::Min);
    EventAggregator::Invoke(EventsContainer::OnHelperOff<Tube>{tube});
    // Restarting the reminder gives the player a full delay after each find.
    ReloadCoroutine(Helper());
    // From here Helper skips this tube, although it stays in the list until it lands.
    tube->SetNeedCollect(false);
    // GrandPa reacts to every third find, beginning with the first: counts 0, 3 and 6 are the
    // first, fourth and seventh tubes.
    if (m_ReactionCount % 3 == 0) {
        if (auto grandpa = Characters::GrandPa::instance) grandpa->YesAnim();
        GrandVoice::Say(m_Voice, engine::Random::Value() > 0.5f ? "ts_dz-10" : "ts_dz-11");
    }
    ++m_ReactionCount;
    Ref<GranddadMissionSearchTube> self(this);
    tw::Path(tube->GetTransform(), {{m_NearBoxPosition.x, m_NearBoxPosition.y, 0}, {m_BoxPosition.x, m_BoxPosition.y, 0}},
             1.5f, tw::PathType::CatmullRom, tw::PathMode::Full3D, 10)
        .OnWaypointChange([tube](int index) {
            // The tube flies at order 15 and drops to 5 for the last stretch, so it can pass
            // behind things sorted between the two as it enters the box.
            if (index == 1 && tube)
                LayerController::SetOrderInLayer(tube->GetSceneObject(), 5, LayerController::LayerDirection::Min);
        })
        .OnComplete([self, tube] {
            if (self) self->Land(tube);
        });
}

void GranddadMissionSearchTube::Land(Ref<Tube> tube) {
    auto it = std::find(m_Tubes.begin(), m_Tubes.end(), tube);
    if (it == m_Tubes.end()) return;
    // Removal waits for the landing, so the step cannot finish while a tube is in the air. If the
    // last two fly together, the first to land leaves one in the list and returns below.
    m_Tubes.erase(it);
    if (!m_Tubes.empty() || IsEnd()) return;
    // Helper loops without end, so it is stopped before the final pause, and the last hint is
    // cleared with it.
    DisableHelperCoroutine();
    EventAggregator::Invoke(EventsContainer::OnHelperOff<Tube>{tube});
    if (ProgressBar::instance) ProgressBar::instance->Hide();
    // Lockers could be opened at any time so far; now they stay as they are until the step ends.
    for (auto& locker : m_Lockers)
        if (locker) locker->clickAllowed = false;
    SetMasks(false);
    StartCoroutine(EndInRealTime());
}

engine::Routine GranddadMissionSearchTube::EndInRealTime() {
    // Real time keeps this pause at two seconds even if the game's time scale changes.
    co_yield engine::WaitForSecondsRealtime{2};
    End();
}

engine::Routine GranddadMissionSearchTube::Helper() {
    while (true) {
        co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
        // The first uncollected tube in list order is hinted at, so the hint stays with the same
        // tube until it is found. If none is left, the loop goes back to its wait.
        Ref<Tube> meant;
        for (auto& tube : m_Tubes)
            if (tube && tube->NeedCollect()) {
                meant = tube;
                break;
            }
        // Every tube left is on its way to the box.
        if (!meant) continue;
        EventAggregator::Invoke(EventsContainer::OnHelperCall<Tube>{meant});
        if (!m_VoiceHelp.empty()) {
            // Each of these lines is spoken once, in order. With two of them, the third reminder
            // is the first to be chosen by hiding place. The text is copied because erasing the
            // entry would invalidate a reference to it.
            const std::string line = m_VoiceHelp.front();
            m_VoiceHelp.erase(m_VoiceHelp.begin());
            GrandVoice::Say(m_Voice, line);
            continue;
        }
        switch (meant->TypePosition()) {
            case PositionType::InNightstand: GrandVoice::Say(m_Voice, "ts_dz-83"); break;
            case PositionType::UnderObject: GrandVoice::Say(m_Voice, "ts_dz-82"); break;
            default: GrandVoice::Say(m_Voice, "ts_dz-98"); break;
        }
    }
}
