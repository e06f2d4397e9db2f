/*
 * Gives toys their resting pose, their answers to picks and hints, and their way out of the
 * shelves. TSSceneInitialize::Mission lays out the room first and then lets the controller mark
 * the wanted toys. Later draws filter by two flags, TibbyWantToPlay and NeedCollect, and use up
 * two lists, _playToys for play and m_Toys for collecting; toys from shelves join both draws
 * through m_AdditionalToys. A tap or a finished drag ends in TibbyStarToys::Action, which raises
 * OnPickToys for the running step.
 */
#include "game/quests/tibbystar/toys.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "framework/core/utils.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/extensions.h"
#include "game/frame/layer_controller.h"
#include "game/frame/mathematics.h"
#include "game/frame/mission_controller.h"
#include "game/frame/tween_extensions.h"
#include "game/quests/tibbystar/play_with_toys.h"
#include "game/widgets/popup_particle.h"

ENGINE_COMPONENT(TibbyStarToys, "TibbyStarToys");
ENGINE_COMPONENT(TSDragToys, "TSDragToys");
ENGINE_COMPONENT(TibbyStarToysController, "TibbyStarToysController");
ENGINE_COMPONENT(TSShelf, "TSShelf");
ENGINE_COMPONENT(TSSceneInitialize, "TSSceneInitialize");
ENGINE_METHOD(TibbyStarToys, SetCollect);
ENGINE_METHOD(TSDragToys, SetSilhouetteToClean);

engine::Ref<TibbyStarToysController> TibbyStarToysController::instance;
// A static outlives the scene, so it is emptied on a reset and filled again by the next Awake.
ENGINE_STATIC_RESET([] { TibbyStarToysController::instance.Reset(); });

using ToysRef = engine::Ref<TibbyStarToys>;

namespace TibbyRoom {

// Returns the running shrink so the caller can chain what follows. The target comes from the rest
// scale and not the current one, so an item caught in mid-pulse still ends at half size: 1 gives
// 0.5.
engine::tween::Tween TakeAway(engine::Transform& item, engine::Vector3 restScale, engine::Vector3 heartAt) {
    PopUpParticle::Play(heartAt, 0.3f, false);
    const float half = restScale.x * 0.5f;
    return engine::tween::Scale(item, engine::Vector3{half, half, half}, 0.5f).SetEase(engine::tween::Ease::InCirc);
}

engine::tween::Tween PutBack(engine::Transform& item, engine::Vector3 restScale, engine::Vector2 at) {
    // Detached first, so the local scale set below is a world scale too.
    item.SetParent(nullptr, true);
    item.SetEulerAngles({0, 0, 0});
    item.SetPosition({at.x, at.y, 0});
    // Starts small and pops up: a rest scale of 1 goes from 0.8 to 1 in 0.25 s. The end value uses
    // x for all three axes, so only a rest scale with equal axes comes back unchanged.
    item.SetLocalScale(restScale * 0.8f);
    const float x = restScale.x;
    return engine::tween::Scale(item, engine::Vector3{x, x, x}, 0.25f).SetEase(engine::tween::Ease::OutCirc);
}

}  // namespace TibbyRoom

// ---- toy ----

void TibbyStarToys::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("TibbyWantToPlay", TibbyWantToPlay);
    v("ScaleInHand", ScaleInHand);
    v("AnimationID", AnimationID);
    v("OrderStep", OrderStep);
    v("Limb", Limb);
    v("NeedCollect", NeedCollect);
    v("ToyForRotate", ToyForRotate);
    v("m_Target", m_Target);
    v("m_CurrentControl", m_CurrentControl);
    v("m_TargetControl", m_TargetControl);
    v("m_RotateObject", m_RotateObject);
    v("m_ZAxisRotationToVertical", m_ZAxisRotationToVertical);
    v("TargetFromShelves", TargetFromShelves);
    v("m_AngleZCleaning", m_AngleZCleaning);
    v("m_SpriteRenderer", m_SpriteRenderer);
}

void TibbyStarToys::Start() {
    ActionItemBase::Start();
    RecordStart();
}

void TibbyStarToys::RecordStart() {
    // A second call must not replace the resting pose with one taken after the toy has moved, been
    // scaled or been turned.
    if (m_Recorded) return;
    m_Recorded = true;
    engine::Transform& t = GetTransform();
    StartScale = t.LocalScale();
    // A hand scale of (1, 1, 1) counts as not set and takes the toy's own scale instead.
    if (ScaleInHand == engine::Vector3{1, 1, 1}) ScaleInHand = t.LocalScale();
    const engine::Vector3 p = t.Position();
    m_StartPosition = {p.x, p.y};
    m_StartRotation = t.EulerAngles();
    if (m_Target) {
        const engine::Vector3 home = m_Target->Position();
        m_ToysDeffaultPosition = {home.x, home.y};
    }
}

void TibbyStarToys::OnEnable() {
    _drag = GetSceneObject().GetComponent<TSDragToys>();
    // The end of a drag counts as a pick, just like a tap. OnDisable builds the same object and
    // method pair to remove it.
    if (_drag) _drag->Events.OnEndDrag.AddListener(engine::Action<>(this, &TibbyStarToys::Action));
    EventAggregator::AddListener<EventsContainer::OnHelperCall<TibbyStarToys>>(
        this, {this, &TibbyStarToys::HelperCall});
    EventAggregator::AddListener<EventsContainer::OnHelperOff<TibbyStarToys>>(
        this, {this, &TibbyStarToys::HelperDisable});
}

void TibbyStarToys::OnDisable() {
    if (_drag) _drag->Events.OnEndDrag.RemoveListener(engine::Action<>(this, &TibbyStarToys::Action));
    EventAggregator::RemoveListener<EventsContainer::OnHelperCall<TibbyStarToys>>(this);
    EventAggregator::RemoveListener<EventsContainer::OnHelperOff<TibbyStarToys>>(this);
}

// The drag is closed before the event goes out, because a listener may start to shrink and move
// the toy at once.
void TibbyStarToys::Action() {
    engine::Log::Info("Проигралась стандартная анимация игрушки");
    if (_drag) _drag->Action();
    EventAggregator::Invoke(EventsContainer::OnPickToys{ToysRef(this)});
}

void TibbyStarToys::HelperCall(const EventsContainer::OnHelperCall<TibbyStarToys>& record) {
    // Every enabled toy gets the event, so each must check that it is the one named and that there
    // is still something to do with it.
    if (record.Value.Get() != this || !(TibbyWantToPlay || NeedCollect)) return;
    if (_drag) _drag->m_CanDrag = true;
    SetClick(true);
    // One pulse at a time; dragging and clicks are switched on above even if it already runs.
    if (m_HelperTween.IsActive()) return;
    m_HelperTween = TweenExtensions::Pulse(GetTransform(), 1.2f, 0.5f).SetEase(engine::tween::Ease::OutBack);
}

void TibbyStarToys::HelperDisable(const EventsContainer::OnHelperOff<TibbyStarToys>& record) {
    // Runs for each off event, whichever toy it names; the last argument says whether it was this
    // one.
    TweenExtensions::StopPulse(m_HelperTween, GetTransform(), StartScale, record.Value.Get() == this);
}

void TibbyStarToys::SetCollect() {
    // CleaningMovement needs m_Target as its goal, so a toy without one is not marked for
    // collecting.
    if (!m_Target) return;
    NeedCollect = true;
    TibbyWantToPlay = false;
}

engine::Ref<engine::Sprite> TibbyStarToys::Sprite() const {
    return m_SpriteRenderer ? m_SpriteRenderer->Sprite() : engine::Ref<engine::Sprite>{};
}

// Spin and flight run side by side, and only the flight is returned, so a caller's callback
// follows the landing. Without a home the result is an empty tween.
engine::tween::Tween TibbyStarToys::CleaningMovement(float duration, int numberOfRotations) {
    engine::Transform& t = GetTransform();
    if (!m_Target) {
        engine::Log::Error("TibbyStarToys '" + Name() + "' has no home to fly to");
        return {};
    }
    const engine::Vector3 from = t.Position();
    const engine::Vector3 home = m_Target->Position();
    if (m_RotateObject && ToyForRotate) {
        // Two half turns make one rotation: 2 rotations give 4 loops. For a 2 s flight each loop
        // takes 2 / 4 * 0.8 = 0.4 s, so the spin ends at 1.6 s, before landing. Zero rotations
        // still give one loop.
        const int turns = std::max(1, 2 * numberOfRotations);
        // The sign follows the direction of flight: with m_AngleZCleaning 0, a toy left of its
        // home turns by -180 per loop and one right of it by 180.
        const float angle = from.x < home.x ? m_AngleZCleaning - 180 : m_AngleZCleaning + 180;
        engine::tween::LocalRotate(*ToyForRotate, {0, 0, angle}, duration / static_cast<float>(turns) * 0.8f,
                                   engine::tween::RotateMode::Exact)
            .SetRelative(true)
            .SetEase(engine::tween::Ease::Linear)
            .SetLoops(turns, engine::tween::LoopType::Incremental);
    }
    // A missing control falls back to the nearer end of the curve; with both missing the flight is
    // a straight line.
    const engine::Vector3 c1 = m_CurrentControl ? m_CurrentControl->Position() : from;
    const engine::Vector3 c2 = m_TargetControl ? m_TargetControl->Position() : home;
    auto path = Mathematics::BezierCurve(100, from, home, c1, c2);
    // Makes the last waypoint the home itself, whatever point the sampling stops at.
    path.push_back(home);
    return engine::tween::Path(t, path, duration, engine::tween::PathType::Linear, engine::tween::PathMode::Full3D, 10)
        .SetEase(engine::tween::Ease::Linear);
}

engine::tween::Tween TibbyStarToys::MoveToPosition(float x, float y, float duration) {
    // Depth is not kept: the toy ends at z 0.
    return engine::tween::Move(GetTransform(), {x, y, 0}, duration);
}

engine::tween::Tween TibbyStarToys::RotateToStartRotation(float duration) {
    return engine::tween::Rotate(GetTransform(), m_StartRotation, duration);
}

// ---- drag handle ----

void TSDragToys::Fields(engine::FieldVisitor& v) {
    DragItemBase::Fields(v);
    v("_silhouetteCharacterPlay", _silhouetteCharacterPlay);
    v("_silhouetteCleaning", _silhouetteCleaning);
}

void TSDragToys::Start() {
    // SetSilhouetteToClean may have run before Start, and its choice must not be overwritten.
    if (!_currentSilhouette) _currentSilhouette = _silhouetteCharacterPlay;
}

void TSDragToys::ShowSilhouette(bool show) {
    if (_currentSilhouette) _currentSilhouette->SetActive(show);
}

void TSDragToys::OnStartDrag(engine::SceneObject* obj) {
    engine::Ref<TibbyStarToys> toy;
    if (obj) toy = obj->GetComponent<TibbyStarToys>();
    // The pulse is told to stop before the drag begins. With no toy on the object the record is
    // empty and names no one.
    EventAggregator::Invoke(EventsContainer::OnHelperOff<TibbyStarToys>{toy});
    ShowSilhouette(true);
    DragItemBase::OnStartDrag(obj);
}

void TSDragToys::OnEndDrag(engine::SceneObject* obj) {
    ShowSilhouette(false);
    DragItemBase::OnEndDrag(obj);
}

void TSDragToys::Action() {
    // Dragging stays off until HelperCall names this toy again.
    m_CanDrag = false;
    // A tap ends the toy while its press has already begun a drag: the drag
    // lets go of the game's one drag hold too, or no other toy could be dragged.
    if (m_IsDraged) {
        m_IsDraged = false;
        // Only its own hold is released; a drag of another item goes on.
        if (m_DraggedItem.Get() == this) m_DraggedItem.Reset();
    }
    ShowSilhouette(false);
}

void TSDragToys::SetSilhouetteToClean() {
    // Hidden before the switch, since afterwards nothing here would point to the old silhouette to
    // hide it.
    ShowSilhouette(false);
    _currentSilhouette = _silhouetteCleaning;
}

// ---- the room's toys ----

void TibbyStarToysController::Fields(engine::FieldVisitor& v) {
    v("m_Toys", m_Toys);
    v("m_NotAvailabeOnChair", m_NotAvailabeOnChair);
    v("m_CountPlayableToys", m_CountPlayableToys);
}

void TibbyStarToysController::Awake() {
    instance = engine::Ref<TibbyStarToysController>(this);
    // A copy, so a toy used up by the play draws is still in m_Toys when it is time to collect.
    _playToys = m_Toys;
}

void TibbyStarToysController::RandomizeToys() {
    m_Toys = Zell::Utils::Shuffle(m_Toys);
    // Capped at the list's size: a count of 4 with 3 toys marks 3. Empty entries use up a place.
    const int count = std::min(m_CountPlayableToys, static_cast<int>(m_Toys.size()));
    for (int i = 0; i < count; ++i) {
        if (!m_Toys[i]) continue;
        m_Toys[i]->TibbyWantToPlay = true;
        // Clicks stay off until a hint names the toy and HelperCall turns them on.
        m_Toys[i]->SetClick(false);
    }
}

namespace {
// Adds from b only what is not there yet, so a toy in both lists, or added twice, gets no extra
// chance in a draw.
std::vector<ToysRef> Union(const std::vector<ToysRef>& a, const std::vector<ToysRef>& b) {
    std::vector<ToysRef> all = a;
    for (const auto& t : b)
        if (std::find(all.begin(), all.end(), t) == all.end()) all.push_back(t);
    return all;
}
void Erase(std::vector<ToysRef>& list, const ToysRef& toy) {
    list.erase(std::remove(list.begin(), list.end(), toy), list.end());
}
}  // namespace

// Draws a wanted toy and takes it off _playToys, so it is not drawn from there again; toys from
// m_AdditionalToys stay and can come up again. The loop runs over a new list, so the erase does
// not disturb it. Empty when she wants none.
ToysRef TibbyStarToysController::GetRandomToy() {
    for (const auto& toy : Zell::Utils::Shuffle(Union(_playToys, m_AdditionalToys))) {
        if (!toy || !toy->TibbyWantToPlay) continue;
        Erase(_playToys, toy);
        return toy;
    }
    return {};
}

// The same draw for collecting, but it uses up m_Toys and leaves _playToys alone.
ToysRef TibbyStarToysController::GetRandomCollectToys() {
    for (const auto& toy : Zell::Utils::Shuffle(Union(m_Toys, m_AdditionalToys))) {
        if (!toy || !toy->NeedCollect) continue;
        Erase(m_Toys, toy);
        return toy;
    }
    return {};
}

// Empty lists count as collected.
bool TibbyStarToysController::ToysCollected() const {
    for (const auto* list : {&m_Toys, &m_AdditionalToys})
        for (const auto& toy : *list)
            if (toy && toy->NeedCollect) return false;
    return true;
}

// Both flags are set, so a toy from a shelf takes part in play and in collecting. Duplicates are
// not checked here; Union drops them in the draws.
void TibbyStarToysController::AddToy(ToysRef toy) {
    if (!toy) return;
    toy->TibbyWantToPlay = true;
    toy->NeedCollect = true;
    m_AdditionalToys.push_back(toy);
}

bool TibbyStarToysController::IsAdditional(const TibbyStarToys& toy) const {
    for (const auto& t : m_AdditionalToys)
        if (t.Get() == &toy) return true;
    return false;
}

void TibbyStarToysController::SetChair(bool state) {
    // Sets the flag both ways: sitting down clears it for each listed toy, and getting up sets it,
    // whatever it was before.
    for (auto& toy : m_NotAvailabeOnChair)
        if (toy) toy->TibbyWantToPlay = !state;
}

// Only looks: unlike GetRandomToy it removes nothing, so the toy shown need not be the next one
// drawn.
engine::Ref<engine::Sprite> TibbyStarToysController::GetRandomToySprite() const {
    std::vector<ToysRef> wished;
    for (const auto& toy : Union(_playToys, m_AdditionalToys))
        if (toy && toy->TibbyWantToPlay) wished.push_back(toy);
    if (wished.empty()) return {};
    return Zell::Utils::GetRandomElement(wished)->Sprite();
}

// ---- shelf ----

void TSShelf::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_Shelf", m_Shelf);
    v("m_Index", m_Index);
    v("Toy", Toy);
    v("IsOpen", IsOpen);
}

void TSShelf::Action() {
    // The index is the shelf's state: 0 is closed and anything else open.
    m_Index = Extensions::IncrementIndexRange(m_Index, 0, 1);
    if (m_Index == 0) {
        if (m_Shelf) m_Shelf->SetActive(false);
        IsOpen = false;
        return;
    }
    IsOpen = true;
    auto controller = MissionController::Instance;
    if (Toy && controller && controller->GetCurrentMissionType() == typeid(TibbyStarMissionPlayWithToys)) {
        // No taps while the toy is coming out, or the shelf could close or start a second release;
        // ReleaseToy turns them on again.
        SetClick(false);
        // Taken off the shelf with its world pose kept, so it no longer follows m_Shelf when that
        // is switched off.
        Toy->GetTransform().SetParent(nullptr, true);
        engine::Ref<TSShelf> self(this);
        engine::tween::DelayedCall(0.3f, [self] {
            if (self) self->ReleaseToy();
        });
    }
    if (m_Shelf) m_Shelf->SetActive(true);
}

void TSShelf::ReleaseToy() {
    ToysRef toy = Toy;
    if (!toy) {
        SetClick(true);
        return;
    }
    engine::Transform& t = toy->GetTransform();
    if (toy->TargetFromShelves) {
        const engine::Vector3 p = toy->TargetFromShelves->Position();
        // Set before PutBack reads it, so the toy lands here now and also returns here after later
        // plays.
        toy->SetStartPosition({p.x, p.y});
    }
    auto heart = PopUpParticle::Play(t.Position(), 0.3f, false);
    if (heart) {
        try {
            // One above the toy, so the heart is drawn over it: order 12 gives 13.
            LayerController::SetOrderInLayer(heart->GetSceneObject(),
                                             LayerController::GetOrderInLayer(toy->GetSceneObject()) + 1);
        } catch (const std::exception&) {
            // A toy without renderers keeps the burst's own order.
        }
    }
    const float half = toy->StartScale.x * 0.5f;
    engine::Ref<TSShelf> self(this);
    engine::tween::Scale(t, engine::Vector3{half, half, half}, 0.5f)
        .SetEase(engine::tween::Ease::InCirc)
        .OnComplete([self, toy] {
            if (!toy) return;
            TibbyRoom::PutBack(toy->GetTransform(), toy->StartScale, toy->StartPosition()).OnComplete([self, toy] {
                if (!toy) return;
                toy->SetClick(true);
                // Joins the draws only after it has landed, so no hint can name a toy still on its
                // way.
                if (TibbyStarToysController::instance) TibbyStarToysController::instance->AddToy(toy);
                if (!self) return;
                // The shelf is now empty, so opening it again releases nothing.
                self->Toy.Reset();
                self->SetClick(true);
            });
        });
}

// Keeps the child's world pose, so it does not jump when it is put in.
void TSShelf::SetChild(engine::Transform& child) {
    if (m_Shelf) child.SetParent(&m_Shelf->GetTransform(), true);
}

// ---- laying the room out ----

void TSSceneInitialize::ShelvesToys::Fields(engine::FieldVisitor& v) {
    v("ShelvesList", ShelvesList);
    v("ToysList", ToysList);
}

void TSSceneInitialize::Fields(engine::FieldVisitor& v) {
    v("m_ShelvesToys", m_ShelvesToys);
    v("m_TakeOffPoint", m_TakeOffPoint);
}

// Each group keeps one random toy in its shelf: of three toys, one stays and two go to
// m_TakeOffPoint. All of it happens within this call, which then ends the step.
void TSSceneInitialize::Mission() {
    if (Characters::TibbyStar::instance) Characters::TibbyStar::instance->SetOrderInLayer(30);
    for (auto& group : m_ShelvesToys) {
        std::vector<ToysRef> toys;
        for (const auto& t : Zell::Utils::Shuffle(group.ToysList))
            if (t) toys.push_back(t);
        // The list is replaced by the shuffled one without empty entries, so front() below is a
        // valid random toy.
        group.ToysList = toys;
        if (toys.empty()) continue;
        ToysRef first = toys.front();
        engine::Ref<TSShelf> shelf;
        // The shelf is looked up from the toy's parent, so the toys must still lie in their
        // shelves when this runs.
        if (auto* parent = first->GetTransform().Parent())
            shelf = parent->GetSceneObject().GetComponentInParent<TSShelf>();
        // The group is left as it lies; the other groups are still laid out.
        if (!shelf) {
            engine::Log::Error("TSSceneInitialize: toy '" + first->Name() + "' lies in no shelf");
            continue;
        }
        shelf->Toy = first;
        // What remains in the list are the toys that leave the shelf.
        group.ToysList.erase(group.ToysList.begin());
        for (auto& other : group.ToysList) {
            engine::Transform& t = other->GetTransform();
            t.SetParent(nullptr, true);
            if (m_TakeOffPoint) t.SetPosition(m_TakeOffPoint->Position());
        }
    }
    // After the layout the controller marks toys from its own list, whichever of them stayed in a
    // shelf.
    if (TibbyStarToysController::instance) TibbyStarToysController::instance->RandomizeToys();
    End();
}
