/*
 * Scatters the photos over hiding places, lets the player tap them up one by one and gives hints
 * when none is found for a while. A tapped photo just raises an event; the controller judges it,
 * shrinks it and drops it from m_Photos, and that list running empty ends the search.
 * OnCompleteSearchPhoto then tells the mission step to finish. The controller's Awake must have
 * set the static instance before the step's Mission looks it up.
 */
#include "game/quests/grandma/photo_search.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/random.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/graphic.h"
#include "framework/core/utils.h"
#include "game/frame/characters.h"
#include "game/frame/coroutine_extensions.h"
#include "game/frame/event_aggregator.h"
#include "game/quests/grandpa/voice_lines.h"
#include "game/widgets/progress_bar.h"

ENGINE_COMPONENT(GrandmotherPhoto, "GrandmotherPhoto");
ENGINE_COMPONENT(PhotoPosition, "PhotoPosition");
ENGINE_COMPONENT(GrandmotherPhotoController, "GrandmotherPhotoController");
ENGINE_COMPONENT(GrandmotherMissionSearch, "GrandmotherMissionSearch");

engine::Ref<GrandmotherPhotoController> GrandmotherPhotoController::instance;
ENGINE_STATIC_RESET([] { GrandmotherPhotoController::instance.Reset(); });

namespace tw = engine::tween;
using engine::Ref;
using PositionType = InteractiveObjectPosition::PositionType;

// ---- photo ----

void GrandmotherPhoto::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_HelperSilhouette", m_HelperSilhouette);
    v("m_ScaleInNightstand", m_ScaleInNightstand);
    v("m_ScaleUnderObjects", m_ScaleUnderObjects);
    v("m_PhotoInUI", m_PhotoInUI);
    v("m_OKImage", m_OKImage);
    v("m_NeedCollect", m_NeedCollect);
}

void GrandmotherPhoto::OnEnable() {
    EventAggregator::AddListener<EventsContainer::OnHelperCall<GrandmotherPhoto>>(
        this, {this, &GrandmotherPhoto::HelperCall});
    EventAggregator::AddListener<EventsContainer::OnHelperOff<GrandmotherPhoto>>(this,
                                                                                {this, &GrandmotherPhoto::HelperOff});
}

void GrandmotherPhoto::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnHelperCall<GrandmotherPhoto>>(this);
    EventAggregator::RemoveListener<EventsContainer::OnHelperOff<GrandmotherPhoto>>(this);
}

void GrandmotherPhoto::Action() {
    EventAggregator::Invoke(EventsContainer::OnTapGrandmatherPhoto{Ref<GrandmotherPhoto>(this)});
}

void GrandmotherPhoto::SetTypePosition(Ref<InteractiveObjectPosition> place) {
    m_PhotoPosition = std::move(place);
    // Only the two hiding kinds shrink the photo, over one second, to fit the place: by default to
    // 0.2 in a nightstand and 0.4 under an object. Other kinds keep the current scale.
    switch (TypePosition()) {
        case PositionType::InNightstand: tw::Scale(GetTransform(), m_ScaleInNightstand, 1); break;
        case PositionType::UnderObject: tw::Scale(GetTransform(), m_ScaleUnderObjects, 1); break;
        default: break;
    }
}

InteractiveObjectPosition::PositionType GrandmotherPhoto::TypePosition() const {
    return m_PhotoPosition ? m_PhotoPosition->Type() : PositionType::Standart;
}

void GrandmotherPhoto::ActivateOk() {
    if (m_OKImage) m_OKImage->SetActive(true);
    if (m_PhotoInUI) m_PhotoInUI->SetColor({1, 1, 1, 0.5f});
}

void GrandmotherPhoto::HelperCall(const EventsContainer::OnHelperCall<GrandmotherPhoto>&) {
    // A photo already tapped has this flag cleared and stays out of the hint, though it remains in
    // the controller's m_Photos while it shrinks.
    if (!m_NeedCollect) return;
    EnableHelper(1.2f);
    if (m_HelperSilhouette) m_HelperSilhouette->SetActive(true);
}

void GrandmotherPhoto::HelperOff(const EventsContainer::OnHelperOff<GrandmotherPhoto>& record) {
    // The event reaches each enabled photo, so one tap hides the silhouettes of them all, while
    // record.Value names the photo that was tapped.
    if (record.Value) DisableHelper(record.Value->GetTransform());
    if (m_HelperSilhouette) m_HelperSilhouette->SetActive(false);
}

// ---- controller ----

void GrandmotherPhotoController::Fields(engine::FieldVisitor& v) {
    v("m_Photos", m_Photos);
    v("m_PhotosPosition", m_PhotosPosition);
    v("m_TimeDelayForHelp", m_TimeDelayForHelp);
    v("m_VoiceHelp", m_VoiceHelp);
}

void GrandmotherPhotoController::Awake() { instance = Ref<GrandmotherPhotoController>(this); }

void GrandmotherPhotoController::OnEnable() {
    EventAggregator::AddListener<EventsContainer::OnTapGrandmatherPhoto>(this,
                                                                        {this, &GrandmotherPhotoController::TapPhoto});
}

void GrandmotherPhotoController::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnTapGrandmatherPhoto>(this);
}

// Photos and places are shuffled separately and paired by index. With 6 photos and 8 places,
// indices 0 to 5 are used and two places stay empty; with 5 places, the photo at index 5 is logged
// and gets no move.
void GrandmotherPhotoController::ScatterPhotos() {
    m_Photos = Zell::Utils::Shuffle(m_Photos, true);
    m_PhotosPosition = Zell::Utils::Shuffle(m_PhotosPosition, true);
    for (std::size_t i = 0; i < m_Photos.size(); ++i) {
        auto& photo = m_Photos[i];
        if (!photo) continue;
        if (i >= m_PhotosPosition.size() || !m_PhotosPosition[i]) {
            engine::Log::Error("GrandmotherPhotoController: no hiding place for photo '" + photo->Name() +
                               "'; it stays where it lies.");
            continue;
        }
        const float d = engine::Random::Range(0.8f, 1.2f);
        photo->SetTypePosition(m_PhotosPosition[i]);
        const float r = engine::Random::Range(10.0f, 15.0f);
        engine::Transform& t = photo->GetTransform();
        tw::NewSequence()
            .Append(tw::Move(t, m_PhotosPosition[i]->GetTransform().Position(), d).SetEase(tw::Ease::OutQuint))
            .Join(tw::LocalRotate(t, {0, 0, r}, d));
    }
}

void GrandmotherPhotoController::StartMinigame() {
    if (ProgressBar::instance) ProgressBar::instance->Show(-40);
    m_MinigameIsStarted = true;
    ReloadCoroutine(Helper());
    GrandVoice::Say(m_Voice, "ts_dz-79");
}

// Stopping the old routine first keeps a single helper alive, and a new Helper() begins with a
// full m_TimeDelayForHelp wait.
void GrandmotherPhotoController::ReloadCoroutine(engine::Routine&& routine) {
    StopHelper();
    m_Helper = StartCoroutine(std::move(routine));
}

void GrandmotherPhotoController::StopHelper() {
    if (!m_Helper.IsNone()) StopCoroutine(m_Helper);
}

void GrandmotherPhotoController::TapPhoto(const EventsContainer::OnTapGrandmatherPhoto& record) {
    Ref<GrandmotherPhoto> photo = record.Value;
    // Until StartMinigame has run, taps do nothing, even though the listener is active from
    // OnEnable.
    if (!m_MinigameIsStarted || !photo || !photo->NeedCollect()) return;
    if (std::find(m_Photos.begin(), m_Photos.end(), photo) == m_Photos.end()) return;
    photo->ActivateOk();
    EventAggregator::Invoke(EventsContainer::OnHelperOff<GrandmotherPhoto>{photo});
    ReloadCoroutine(Helper());
    // The count is read before it is raised, so the 1st, 4th and 7th finds get a voice line,
    // picked at random from two.
    if (m_ReactionCount % 3 == 0) GrandVoice::Say(m_Voice, engine::Random::Value() > 0.5f ? "ts_dz-10" : "ts_dz-11");
    ++m_ReactionCount;
    // Cleared before the 0.75 s shrink, because the photo stays in m_Photos until Collected runs
    // and could otherwise be tapped and counted twice.
    photo->SetNeedCollect(false);
    Ref<GrandmotherPhotoController> self(this);
    // The callback holds Refs and tests self, since the controller may be gone when the tween
    // ends.
    tw::Scale(photo->GetTransform(), 0.0f, 0.75f).SetEase(tw::Ease::InBack).OnComplete([self, photo] {
        if (self) self->Collected(photo);
    });
}

// Runs after a photo's shrink. Only the one that empties the list stops the hints, hides the bar
// and, a second later, announces the end.
void GrandmotherPhotoController::Collected(Ref<GrandmotherPhoto> photo) {
    auto it = std::find(m_Photos.begin(), m_Photos.end(), photo);
    if (it == m_Photos.end()) return;
    m_Photos.erase(it);
    if (!m_Photos.empty()) return;
    StopHelper();
    if (ProgressBar::instance) ProgressBar::instance->Hide();
    CoroutineExtensions::DelayedCall(*this, 1, [] { EventAggregator::Invoke<EventsContainer::OnCompleteSearchPhoto>(); });
}

// Loops until StopHelper ends it. Each round waits first, then calls for the silhouettes and says
// one line: the prepared m_VoiceHelp lines in order, then lines chosen by where the remaining
// photos lie. With two prepared lines and a delay of 4, they come at about 4 and 8 seconds, and
// the chosen ones from 12 on if no tap restarts the wait.
engine::Routine GrandmotherPhotoController::Helper() {
    while (true) {
        co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
        EventAggregator::Invoke(EventsContainer::OnHelperCall<GrandmotherPhoto>{});
        if (!m_VoiceHelp.empty()) {
            // Copied before the erase, which would leave a reference to the front element
            // dangling. The removal lasts across restarts, so a used entry isn't said again.
            const std::string line = m_VoiceHelp.front();
            m_VoiceHelp.erase(m_VoiceHelp.begin());
            GrandVoice::Say(m_Voice, line);
            continue;
        }
        auto lies = [this](PositionType kind) {
            return std::any_of(m_Photos.begin(), m_Photos.end(),
                               [kind](auto& p) { return p && p->TypePosition() == kind; });
        };
        // Nightstands take precedence: with one photo there and three under objects, ts_dz-83 is
        // said.
        if (lies(PositionType::InNightstand))
            GrandVoice::Say(m_Voice, "ts_dz-83");
        else if (lies(PositionType::UnderObject))
            GrandVoice::Say(m_Voice, "ts_dz-82");
        else
            GrandVoice::Say(m_Voice, "ts_dz-80");
    }
}

// ---- the step ----

void GrandmotherMissionSearch::OnEnable() {
    MissionBase::OnEnable();
    EventAggregator::AddListener<EventsContainer::OnCompleteSearchPhoto>(this,
                                                                        {this, &GrandmotherMissionSearch::Complete});
}

void GrandmotherMissionSearch::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnCompleteSearchPhoto>(this);
}

void GrandmotherMissionSearch::Mission() {
    if (auto controller = GrandmotherPhotoController::instance)
        controller->StartMinigame();
    else
        engine::Log::Error("GrandmotherMissionSearch: the scene has no photo controller.");
    if (auto grandma = Characters::GrandMa::instance) grandma->SetWaitPhotos(true);
}

void GrandmotherMissionSearch::Complete(const EventsContainer::OnCompleteSearchPhoto&) {
    if (auto grandma = Characters::GrandMa::instance) grandma->SetWaitPhotos(false);
    // The guard keeps a repeated event from ending the step twice.
    if (!IsEnd()) End();
}
