/*
 * Runs a picture book whose tabs pick a character and a category and whose pages place that
 * category's items on fixed points. Enable pauses the game and activates the animator; from then
 * on the animator's state changes, received in StateChanged, decide when parts slide in, when
 * items appear and when closing is finished. Selecting a tab or turning a page only places the
 * items and leaves them hidden, and ShowPageItems reveals them once the book is idle again.
 * m_AllowAction gates tabs and page turns, while m_Closing guards the way out. Unlock flags live
 * in the key-value store, apart from this flow.
 */
#include "game/progress/content_book.h"

#include <algorithm>

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/math/random.h"
#include "engine/store/key_value_store.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/audio/audio_handler.h"
#include "framework/core/pause_manager.h"
#include "game/frame/fsm.h"
#include "game/progress/content_book_items.h"
#include "game/widgets/swipe_input.h"

namespace ContentBook {

ENGINE_COMPONENT(ContentBook, "ContentBook::ContentBook");
ENGINE_METHOD(ContentBook, Enable);
ENGINE_METHOD(ContentBook, CloseBook);
ENGINE_METHOD(ContentBook, ChangePage);
ENGINE_METHOD(ContentBook, StateChanged);

engine::Ref<ContentBook> ContentBook::m_Instance;

namespace {
namespace tw = engine::tween;
using Category = ContentBook::ContentCategory;
using BookState = ContentBook::BookState;

ENGINE_STATIC_RESET([] { ContentBook::m_Instance.Reset(); });

// How far the tabs and buttons slide in and out, in world units.
constexpr float kSlide = 2;
constexpr float kSlideSeconds = 0.5f;

// Enable pauses the game while the book is open, so its sounds must ignore the pause to be heard.
void PlayUnpaused(const std::string& name) {
    Zell::Audio::AudioControllerBase::Play(name).IgnorePause(true).Start();
}

// Inactive ones too, in hierarchy order.
template <class T>
void Gather(const engine::Ref<engine::Transform>& parent, std::vector<engine::Ref<T>>& list) {
    // Cleared first, so a missing parent gives an empty list and not the entries of an earlier
    // opening.
    list.clear();
    if (parent) list = parent->GetSceneObject().GetComponentsInChildren<T>(true);
}

void Show(const engine::Ref<engine::Transform>& t, bool on) {
    if (t) t->GetSceneObject().SetActive(on);
}

void Shift(const engine::Ref<engine::Transform>& t, engine::Vector3 by) {
    if (t) t->SetPosition(t->Position() + by);
}

}  // namespace

// +1 slides the parts out (tabs apart, buttons down), -1 back in; unscaled.
engine::tween::Sequence ContentBook::Slide(int direction) {
    // Targets are relative to where the parts are now. With +1 the character tabs move 2 to the
    // right, the category tabs 2 to the left and the buttons 2 down; -1 reverses each. Outward and
    // inward moves must therefore balance.
    const float d = kSlide * static_cast<float>(direction);
    const std::pair<engine::Ref<engine::Transform>*, engine::Vector3> parts[] = {
        {&m_ContentPack.ParentCharacterToggles, {d, 0, 0}},
        {&m_ContentPack.ParentCategoryToggles, {-d, 0, 0}},
        {&m_Buttons.CloseButton, {0, -d, 0}},
        {&m_Buttons.RightButton, {0, -d, 0}},
        {&m_Buttons.LeftButton, {0, -d, 0}}};
    tw::Sequence seq = tw::NewSequence();
    // Joined so all parts travel together; a part not set in the scene is left out.
    for (const auto& [t, by] : parts)
        if (*t) seq.Join(tw::Move(**t, (*t)->Position() + by, kSlideSeconds));
    seq.SetUpdate(true);
    return seq;
}

// ---- stored flags ----

void ContentBook::UnlockContent(const std::string& Key) {
    engine::Store().SetInt(kKeyPrefix + Key, 1);
}

bool ContentBook::Locked(const std::string& Key) {
    // A key that was never stored reads as 0, so content counts as locked until UnlockContent
    // writes 1.
    return engine::Store().GetInt(kKeyPrefix + Key, 0) == 0;
}

// ---- scene data ----

void ContentBook::State::Fields(engine::FieldVisitor& v) {
    v("Character", Character);
    v("Content", Content);
}

void ContentBook::ContentPack::Fields(engine::FieldVisitor& v) {
    v("ParentCharacterToggles", ParentCharacterToggles);
    v("ParentCategoryToggles", ParentCategoryToggles);
    v("ParentContentItems", ParentContentItems);
}

void ContentBook::SheetSettings::Fields(engine::FieldVisitor& v) {
    v("Points", Points);
    v("Points1", Points1);
    v("CurrentPage", CurrentPage);
}

void ContentBook::AnimationSettings::Fields(engine::FieldVisitor& v) {
    v("Animator", Animator);
    v("StateListener", StateListener);
}

void ContentBook::Buttons::Fields(engine::FieldVisitor& v) {
    v("CloseButton", CloseButton);
    v("LeftButton", LeftButton);
    v("RightButton", RightButton);
}

void ContentBook::Fields(engine::FieldVisitor& v) {
    v("m_Background", m_Background);
    v("m_State", m_State);
    v("m_ContentPack", m_ContentPack);
    v("m_SheetSettings", m_SheetSettings);
    v("m_AnimationSettings", m_AnimationSettings);
    v("m_Buttons", m_Buttons);
    v("OnOpenBook", OnOpenBook);
    v("OnCloseBook", OnCloseBook);
    v("m_SingleTurnSounds", m_SingleTurnSounds);
}

void ContentBook::Awake() {
    m_Instance = engine::Ref<ContentBook>(this);
}

void ContentBook::OnDisable() {
    // The object can be disabled while the book is open, without FinishClosing having run, so the
    // listeners and the pause are released here too.
    Unsubscribe();
    // TogglePause flips the state, so it is called only when paused; an unchecked call would pause
    // a running game.
    if (Zell::PauseManager::IsPaused()) Zell::PauseManager::TogglePause();
}

// ---- opening and closing ----

void ContentBook::Enable() {
    auto& animator = m_AnimationSettings.Animator;
    // The animator's active object marks the book as open. Further calls do nothing until
    // FinishClosing switches it off.
    if (!animator || animator->GetSceneObject().ActiveSelf()) return;
    if (!Zell::PauseManager::IsPaused()) Zell::PauseManager::TogglePause();
    if (m_Background) m_Background->SetActive(true);
    OnOpenBook.Invoke();
    // Must come before SetAllowAction and the tab loops below, which walk the lists gathered here.
    // It follows OnOpenBook, so changes its listeners make under the parents are picked up.
    Collect();
    // Closed means no actions: tabs wait for the slide-in before they react.
    SetAllowAction(false);

    animator->GetSceneObject().SetActive(true);
    // Parts stay hidden during the opening animation; SlideIn shows them when it ends.
    Show(m_ContentPack.ParentCharacterToggles, false);
    Show(m_ContentPack.ParentCategoryToggles, false);
    Show(m_ContentPack.ParentContentItems, false);
    Show(m_Buttons.CloseButton, false);
    Show(m_Buttons.RightButton, false);
    Show(m_Buttons.LeftButton, false);
    m_SheetSettings.CurrentPage = 0;
    m_Closing = false;

    // Marks the tab that matches the remembered character. Actions are already blocked, so a
    // SelectCharacter call that this might cause returns at once.
    for (auto& tab : m_ContentPack.ToggleCharacters)
        if (tab && tab->Character() == m_State.Character) {
            tab->SetToggleIsOn(true);
            break;
        }
    for (auto& tab : m_ContentPack.ToggleCategories)
        if (tab && tab->Character() == m_State.Character && tab->Category() == m_State.Content) {
            tab->SetToggleIsOn(true);
            break;
        }
    // Shows this character's tabs and lays out the first category's opening page, still hidden,
    // ready for the end of the slide-in.
    CharacterSelection(m_State.Character);

    // Unsubscribe removes these by naming the same object and methods, so a handler added here
    // needs its counterpart there.
    Varnel::Swipe::OnSwipeLeft.Add(engine::Action<>(this, &ContentBook::OnSwipeLeft));
    Varnel::Swipe::OnSwipeRight.Add(engine::Action<>(this, &ContentBook::OnSwipeRight));
    if (m_AnimationSettings.StateListener)
        m_AnimationSettings.StateListener->OnStateChanged.AddListener(
            engine::Action<>(this, &ContentBook::StateChanged));
}

void ContentBook::CloseBook() {
    // A second tap, or one during the slide-in, would slide the parts twice
    // and leave them displaced for the next opening.
    if (m_Closing || m_Sequence.IsActive()) return;
    m_Closing = true;
    SetAllowAction(false);
    engine::Ref<ContentBook> self(this);
    m_Sequence = Slide(+1);
    // The book is told to shut only after the parts have slid out and been hidden, so they do not
    // hang over the closing animation. The Idle to Close change then leads StateChanged to
    // FinishClosing.
    m_Sequence.OnComplete([self] {
        if (!self) return;
        auto& me = *self;
        Show(me.m_ContentPack.ParentCharacterToggles, false);
        Show(me.m_ContentPack.ParentCategoryToggles, false);
        Show(me.m_ContentPack.ParentContentItems, false);
        for (auto& item : me.m_ContentItems)
            if (item) item->SetActive(false);
        Show(me.m_Buttons.CloseButton, false);
        Show(me.m_Buttons.RightButton, false);
        Show(me.m_Buttons.LeftButton, false);
        if (me.m_AnimationSettings.Animator) me.m_AnimationSettings.Animator->SetTrigger("CloseBook");
    });
}

void ContentBook::StateChanged() {
    auto& listener = m_AnimationSettings.StateListener;
    if (!listener) return;
    // The pair of states matters, not just the new one: Idle is reached both from opening and from
    // a turn, and each needs a different reaction. Pairs not named below are ignored.
    const BookState previous = listener->GetPrevState<BookState>();
    const BookState current = listener->GetState<BookState>();
    if (previous == BookState::Open && current == BookState::Idle) {
        SlideIn();
    } else if (previous == BookState::TurnSheet && current == BookState::Idle) {
        // A turn that ends after closing began must not enable the tabs again or bring the items
        // back.
        if (m_Closing) return;
        SetAllowAction(true);
        ShowPageItems();
    } else if (previous == BookState::Idle && current == BookState::TurnSheet) {
        SetAllowAction(false);
    } else if (previous == BookState::Idle && current == BookState::Close) {
        FinishClosing();
    }
}

void ContentBook::SlideIn() {
    // Jumps the parts outward before Slide(-1) brings them back, because Slide works from current
    // positions. Tabs resting at x 5 jump to 7 and glide to 5.
    Shift(m_ContentPack.ParentCharacterToggles, {kSlide, 0, 0});
    Shift(m_ContentPack.ParentCategoryToggles, {-kSlide, 0, 0});
    for (auto* b : {&m_Buttons.CloseButton, &m_Buttons.RightButton, &m_Buttons.LeftButton})
        Shift(*b, {0, -kSlide, 0});
    Show(m_ContentPack.ParentCharacterToggles, true);
    Show(m_ContentPack.ParentCategoryToggles, true);
    Show(m_ContentPack.ParentContentItems, true);
    Show(m_Buttons.CloseButton, true);
    Show(m_Buttons.RightButton, true);
    Show(m_Buttons.LeftButton, true);

    engine::Ref<ContentBook> self(this);
    // Stops an earlier slide before its handle is replaced, or both would move the same parts.
    m_Sequence.Kill();
    m_Sequence = Slide(-1);
    m_Sequence.OnComplete([self] {
        if (!self || self->m_Closing) return;
        self->SetAllowAction(true);
        self->ShowPageItems();
    });
}

void ContentBook::FinishClosing() {
    if (m_AnimationSettings.Animator) m_AnimationSettings.Animator->GetSceneObject().SetActive(false);
    Unsubscribe();
    // Undoes the outward slide while the parts are hidden. Tabs that closed at x 7 return to 5,
    // the resting place from which the next SlideIn starts; without this each opening would drift
    // by 2.
    Shift(m_ContentPack.ParentCharacterToggles, {-kSlide, 0, 0});
    Shift(m_ContentPack.ParentCategoryToggles, {kSlide, 0, 0});
    for (auto* b : {&m_Buttons.CloseButton, &m_Buttons.RightButton, &m_Buttons.LeftButton})
        Shift(*b, {0, kSlide, 0});
    m_Closing = false;
    if (Zell::PauseManager::IsPaused()) Zell::PauseManager::TogglePause();
    // Raised after the game has resumed and m_Closing is cleared, but before the background is
    // switched off.
    OnCloseBook.Invoke();
    if (m_Background) m_Background->SetActive(false);
}

void ContentBook::Unsubscribe() {
    Varnel::Swipe::OnSwipeLeft.Remove(engine::Action<>(this, &ContentBook::OnSwipeLeft));
    Varnel::Swipe::OnSwipeRight.Remove(engine::Action<>(this, &ContentBook::OnSwipeRight));
    if (m_AnimationSettings.StateListener)
        m_AnimationSettings.StateListener->OnStateChanged.RemoveAllListeners();
}

void ContentBook::OnSwipeLeft() {
    ChangePage(true);
}

void ContentBook::OnSwipeRight() {
    ChangePage(false);
}

// ---- tabs and pages ----

void ContentBook::SetAllowAction(bool allow) {
    // The flag stops ChangePage, SelectCharacter and SelectCategory, and the loops make the tabs
    // match it. CloseBook does not consult it and relies on its own checks.
    m_AllowAction = allow;
    for (auto& tab : m_ContentPack.ToggleCharacters)
        if (tab) tab->SetToggleInteractable(allow);
    for (auto& tab : m_ContentPack.ToggleCategories)
        if (tab) tab->SetToggleInteractable(allow);
}

void ContentBook::Collect() {
    Gather(m_ContentPack.ParentCharacterToggles, m_ContentPack.ToggleCharacters);
    Gather(m_ContentPack.ParentCategoryToggles, m_ContentPack.ToggleCategories);
    Gather(m_ContentPack.ParentContentItems, m_ContentPack.ContentItems);
}

int ContentBook::Places() const {
    // The number of points is the page size. It depends on m_Position, which CategorySelection
    // sets, so the answer belongs to the category laid out last.
    const auto& points =
        m_Position == PageLayout::TwoPicturesBook ? m_SheetSettings.Points1 : m_SheetSettings.Points;
    return static_cast<int>(points.size());
}

int ContentBook::CountItems(Category k) const {
    // Counts by category alone: neither the selected character nor the unlock flags are
    // considered, and empty entries are skipped.
    return static_cast<int>(std::count_if(m_ContentPack.ContentItems.begin(),
                                          m_ContentPack.ContentItems.end(),
                                          [k](const auto& item) { return item && item->Category() == k; }));
}

void ContentBook::ChangePage(bool Left) {
    // Swipes arrive here at any time while subscribed, so turns are refused during slides and
    // running page animations.
    if (!m_AllowAction) return;
    const int n = CountItems(m_State.Content);
    const int p = Places();
    int& page = m_SheetSettings.CurrentPage;
    auto& animator = m_AnimationSettings.Animator;
    if (Left) {
        // Left means forward. With 2 places and 5 items, page 0 (2 < 5) and page 1 (4 < 5) may
        // advance, but page 2 (6 >= 5) is the last.
        if (p * (page + 1) >= n) return;
        ++page;
        if (animator) animator->SetTrigger("Turn_Rt");
    } else {
        // The first page has nothing before it, so no trigger or sound is fired.
        if (page == 0) return;
        --page;
        if (animator) animator->SetTrigger("Turn_Lf");
    }
    if (!m_SingleTurnSounds.empty())
        PlayUnpaused(
            m_SingleTurnSounds[engine::Random::Range(0, static_cast<int>(m_SingleTurnSounds.size()))]);
    // The category is unchanged, so CategorySelection keeps the page number just set. The new
    // items stay hidden until the turn returns to Idle.
    CategorySelection(m_State.Content, page);
}

void ContentBook::SelectCharacter(Enums::Characters Character) {
    auto& book = m_Instance;
    // Choosing the character already shown is ignored, so its tab does not replay the turn.
    if (!book || !book->m_AllowAction || Character == book->m_State.Character) return;
    if (book->m_AnimationSettings.Animator) book->m_AnimationSettings.Animator->SetTrigger("FastTurn_Lf");
    book->CharacterSelection(Character);
    PlayUnpaused("book multiply");
}

void ContentBook::SelectCategory(Category Content) {
    auto& book = m_Instance;
    if (!book || !book->m_AllowAction || Content == book->m_State.Content) return;
    // While CharacterSelection switches a tab on, the character's own turn is already playing, so
    // a second trigger is held back.
    if (!book->m_ChangeCharacter && book->m_AnimationSettings.Animator)
        book->m_AnimationSettings.Animator->SetTrigger("FastTurn_Rt");
    book->CategorySelection(Content, 0);
    PlayUnpaused("book multiply");
}

void ContentBook::CharacterSelection(Enums::Characters c) {
    m_State.Character = c;
    auto& tabs = m_ContentPack.ToggleCategories;
    // Every category tab is hidden first, then only this character's are shown; the first of them
    // in list order becomes the selected one.
    for (auto& tab : tabs)
        if (tab) tab->GetSceneObject().SetActive(false);
    engine::Ref<ToggleCategory> first;
    for (auto& tab : tabs) {
        if (!tab || tab->Character() != c) continue;
        tab->GetSceneObject().SetActive(true);
        if (!first) first = tab;
    }
    if (!first) return;  // a character without tabs shows the page it had
    const Category k = first->Category();
    for (auto& tab : tabs)
        if (tab && tab->Category() != k) tab->SetToggleIsOn(false);
    // Raised only around this one toggle, so a SelectCategory call it causes can be told from a
    // player's tap.
    m_ChangeCharacter = true;
    first->SetToggleIsOn(true);
    m_ChangeCharacter = false;
    // Called directly because SelectCategory returns early when the category is already current or
    // actions are blocked, as they are during Enable.
    CategorySelection(k, 0);
}

void ContentBook::CategorySelection(Category k, int page) {
    if (k != m_State.Content) {
        m_SheetSettings.CurrentPage = 0;
        m_State.Content = k;
    }
    // Hides all items, so those of the previous page cannot remain beside the new ones.
    for (auto& item : m_ContentPack.ContentItems)
        if (item) item->GetSceneObject().SetActive(false);
    // The first tab of this category decides the layout, whichever character it belongs to; with
    // no such tab the default points are used.
    m_Position = PageLayout::Default;
    for (auto& tab : m_ContentPack.ToggleCategories)
        if (tab && tab->Category() == k) {
            m_Position = tab->PagePosition();
            break;
        }
    // Read only after m_Position is settled, since the layout decides which set of points and how
    // many places apply.
    const auto& points =
        m_Position == PageLayout::TwoPicturesBook ? m_SheetSettings.Points1 : m_SheetSettings.Points;
    const int p = static_cast<int>(points.size());
    m_ContentItems.clear();
    // Items to pass over before this page. Page 2 with 3 points skips 6 items of the category, and
    // the next three take points 0 to 2.
    int skip = page * p;
    for (auto& item : m_ContentPack.ContentItems) {
        if (!item || item->Category() != k) continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        // Stops at a full page. With no points at all it stops at the first item, before points is
        // indexed.
        if (static_cast<int>(m_ContentItems.size()) == p) break;
        // The count of items placed so far is also the index of the next point. An empty point
        // leaves the item where it was but still uses up the place.
        if (const auto& place = points[m_ContentItems.size()])
            item->GetTransform().SetPosition(place->Position());
        m_ContentItems.emplace_back(&item->GetSceneObject());
    }
}

void ContentBook::ShowPageItems() {
    // Shows what CategorySelection laid out last; items destroyed since then are skipped.
    for (auto& item : m_ContentItems)
        if (item) item->SetActive(true);
}

}  // namespace ContentBook
