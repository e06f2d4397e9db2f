/*
 * Plays the reading scene and remembers how the lamp and the curtains were left. Mission dresses
 * Dad, walks him to his armchair and only on arrival opens the Book state, in which PickBook
 * accepts one listed item. The pick starts two things side by side: a sequence that puts the item
 * into his hand and starts the matching animation, and a timer that ends the step. Lamp and window
 * work independently of the step, through values in BufferManager that are read in Awake and
 * written on each tap.
 */
#include "game/quests/father/father_living_room.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "framework/core/buffer_manager.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/frame/layer_controller.h"
#include "game/frame/transform_utils.h"
#include "game/widgets/room_props.h"
#include "game/widgets/wish_cloud.h"

namespace tw = engine::tween;
using engine::Ref;

ENGINE_COMPONENT(ReadItem, "ReadItem");
ENGINE_COMPONENT(FatherLamp, "FatherLamp");
ENGINE_COMPONENT(FatherWindow, "FatherWindow");
ENGINE_COMPONENT(FatherMissionStartLivingRoom, "FatherMissionStartLivingRoom");
ENGINE_METHOD(FatherLamp, SwichSprite);

// ---- reading, lamp and window ----

void ReadItem::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_Color", m_Color);
    v("m_Type", m_Type);
}

void ReadItem::Action() {
    EventAggregator::Invoke(EventsContainer::OnItemClick<ReadItem>{Ref<ReadItem>(this)});
}

void FatherLamp::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_Sprite", m_Sprite);
    v("m_FirsStprite", m_FirsStprite);
    v("m_SecondStprite", m_SecondStprite);
}

void FatherLamp::Awake() {
    // The stored choice replaces the member's default; true, the first sprite, is used when
    // nothing has been stored yet.
    m_UseFirstSprite = Zell::BufferManager::GetVar<bool>("FatherLamp", true);
    Show();
}

void FatherLamp::Show() {
    if (m_Sprite) m_Sprite->SetSprite(m_UseFirstSprite ? m_FirsStprite : m_SecondStprite);
}

// The new choice is stored at once, so a lamp created later under the same key wakes with it.
void FatherLamp::SwichSprite() {
    m_UseFirstSprite = !m_UseFirstSprite;
    Show();
    Zell::BufferManager::SetVar<bool>("FatherLamp", m_UseFirstSprite);
}

void FatherWindow::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_SpriteRenderer", m_SpriteRenderer);
    v("m_OpenCurtains", m_OpenCurtains);
    v("m_ClosedCurtains", m_ClosedCurtains);
}

void FatherWindow::Awake() {
    // Works like the lamp, under its own key: the curtains count as open until a tap has stored
    // something else.
    m_IsOpen = Zell::BufferManager::GetVar<bool>("FatherWindow", true);
    Show();
}

void FatherWindow::Show() {
    if (m_SpriteRenderer) m_SpriteRenderer->SetSprite(m_IsOpen ? m_OpenCurtains : m_ClosedCurtains);
}

void FatherWindow::Action() {
    m_IsOpen = !m_IsOpen;
    Show();
    Zell::BufferManager::SetVar<bool>("FatherWindow", m_IsOpen);
}

// ---- the step ----

void FatherMissionStartLivingRoom::Fields(engine::FieldVisitor& v) {
    v("m_ArmchairPosition", m_ArmchairPosition);
    v("m_Books", m_Books);
    v("m_BookInFatherHand", m_BookInFatherHand);
    // m_CurrentState is not visited: it always starts at None and only Mission opens it.
    v("m_TimeDelayForHelp", m_TimeDelayForHelp);
}

void FatherMissionStartLivingRoom::OnEnable() {
    FatherStep::OnEnable();
    EventAggregator::AddListener<EventsContainer::OnItemClick<ReadItem>>(
        this, [this](const EventsContainer::OnItemClick<ReadItem>& e) {
            if (e.Value) PickBook(*e.Value);
        });
}

void FatherMissionStartLivingRoom::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnItemClick<ReadItem>>(this);
}

// Reminds once. PickBook cancels the wait, so the line is not said after a choice.
engine::Routine FatherMissionStartLivingRoom::HelpRoutine() {
    co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
    Say("ts_dz-14");
}

void FatherMissionStartLivingRoom::Mission() {
    auto dad = Characters::Dad::Instance;
    if (!dad || !m_ArmchairPosition) {
        engine::Log::Error("FatherMissionStartLivingRoom: Dad or his armchair is missing.");
        return;
    }
    // Puts on the slippers chosen in the hallway. If that step has not stored an index, costume 0
    // is used.
    SetCostume(*dad, Zell::BufferManager::GetVar<int>("FatherSlippers", 0));
    dad->SetMoveSpeed(2.5f, 1.5f).SetTarget(*m_ArmchairPosition).Play();
    Ref<FatherMissionStartLivingRoom> self(this);
    dad->OnComplete([self] {
        // The walk takes time, and the step may have been switched off before Dad arrives.
        if (!self || !self->GetSceneObject().ActiveInHierarchy()) return;
        self->Say("ts_dz-13");
        if (auto dad = Characters::Dad::Instance) dad->Sit(true);
        if (WishCloud::instance) {
            WishCloud::instance->Show();
            WishCloud::instance->ShowElement(0, 0);
        }
        // Opened only after Dad sits and the wish is shown; a book tapped while he is still
        // walking is ignored.
        self->m_CurrentState = State::Book;
        self->ReloadCoroutine(self->HelpRoutine());
    });
}

void FatherMissionStartLivingRoom::PickBook(ReadItem& item) {
    if (m_CurrentState != State::Book) return;
    // Clicks from all ReadItems arrive here, so the item has to be one this step lists.
    if (std::find(m_Books.begin(), m_Books.end(), Ref<ReadItem>(&item)) == m_Books.end()) return;
    DisableHelperCoroutine();
    if (WishCloud::instance) WishCloud::instance->Hide();
    // One choice per step: closing the state before the sequence starts makes further taps
    // harmless while the item is on its way.
    m_CurrentState = State::None;

    Ref<FatherMissionStartLivingRoom> self(this);
    Ref<ReadItem> ref(&item);
    // The callback runs only when the item has been taken, so Dad does not start to read before it
    // reaches him. If he or the item is gone by then, reading is skipped, but the timer below
    // still ends the step.
    tw::NewSequence()
        .Append(TransformUtils::TakeItem(item, 0.5f, true, 0.3f, 2000))
        .AppendCallback([self, ref] {
            auto dad = Characters::Dad::Instance;
            if (!self || !ref || !dad) return;
            LayerController::SetOrderInLayer(ref->GetSceneObject(), -1000,
                                             LayerController::LayerDirection::Min);
            if (auto hand = dad->GetLimb(Character::Limbs::LeftHand))
                TransformUtils::ShowInLimb(*ref, *hand, 0.25f, 1);
            if (ref->Type() == ReadItem::TypeReadItem::NewsPaper) {
                dad->ReadNewspaper(true);
            } else {
                // One book graphic serves all books, so it takes the colour of the picked item
                // before the animation shows it. A newspaper needs no tint.
                if (self->m_BookInFatherHand) self->m_BookInFatherHand->SetColor(ref->ColorItem());
                dad->ReadBook(true);
            }
        });
    // Real time: reading is not slowed by the game's time scale.
    tw::DelayedCall(
        7,
        [self] {
            if (self && self->GetSceneObject().ActiveInHierarchy()) self->End();
        },
        true);
}
