/*
 * Turns presses on a ring of holes into a closed seam. Each hole polls the pointer and reports
 * through static events, which any enabled SewMinigame hears. A press raises OnFirstSelected and
 * then OnSelected, so Stitch has moved the ring's state on before NeedleAndCheck tests for
 * completion. The lift after the closing stitch hides the cloth and runs the stored completion
 * action. Init has to choose the cloth before StartMinigame grows it.
 */
#include "game/quests/laundry/sewing.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/input/input.h"
#include "engine/render/render_tweens.h"
#include "engine/render/sprite_renderer.h"
#include "engine/routine/routine.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "game/frame/extensions.h"
#include "game/quests/kitchen/kitchen_common.h"
#include "game/tutorials/hints.h"

namespace tw = engine::tween;
using engine::Ref;

ENGINE_COMPONENT(SewMinigameHole, "SewMinigameHole");
ENGINE_COMPONENT(SewMinigame, "SewMinigame");
ENGINE_METHOD(SewMinigame, ResetHoles);

engine::Event<Ref<SewMinigameHole>> SewMinigameHole::OnFirstSelected;
engine::Event<Ref<SewMinigameHole>> SewMinigameHole::OnSelected;
engine::Event<> SewMinigameHole::OnUnselected;
// Static events outlive the objects that subscribed to them, so a reset has to empty them.
ENGINE_STATIC_RESET([] {
    SewMinigameHole::OnFirstSelected.Clear();
    SewMinigameHole::OnSelected.Clear();
    SewMinigameHole::OnUnselected.Clear();
});

// ---- a hole ----

void SewMinigameHole::Fields(engine::FieldVisitor& v) {
    v("isClicked", isClicked);
    v("isAllowed", isAllowed);
    v("raycastAll", raycastAll);
    v("m_thread", m_thread);
}

// Only x is kept, and StopHighLight writes it to all three axes, so a hole needs a uniform rest
// scale.
void SewMinigameHole::Start() {
    m_startScale = GetTransform().LocalScale().x;
    m_started = true;
}

void SewMinigameHole::Update() {
    // A hole that is no longer allowed skips the lift code too. That is how sewn holes keep
    // isClicked and go on counting towards completion.
    if (!isAllowed) return;
    const auto& pointer = engine::Input::PrimaryPointer();
    // A held pointer counts like a fresh press, so one drag across the ring can take hole after
    // hole.
    if ((pointer.down || pointer.held) && !isClicked && Extensions::IsHit<SewMinigameHole>(this, raycastAll)) {
        StopHighLight();
        // Set before the events go out, because NeedleAndCheck counts this hole during OnSelected.
        isClicked = true;
        Ref<SewMinigameHole> self(this);
        OnFirstSelected.Invoke(self);
        OnSelected.Invoke(self);
        Zell::AudioController::PlaySound("Button - Click", Zell::StreamGroup::FX, 1, false);
        engine::Log::Info("Star selected!");
        return;
    }
    if (pointer.up && isClicked) {
        OnUnselected.Invoke();
        isClicked = false;
    }
}

void SewMinigameHole::ShowThread(bool show) {
    // Scene files name no materials: the thread's alpha is its renderer's colour.
    if (m_thread) tw::Fade(*m_thread, show ? 1.0f : 0.0f, 0.5f);
}

void SewMinigameHole::Highlight() {
    // Stitch may highlight a hole that has not started yet; without this the pulse would use the
    // default scale of 1 instead of the hole's own.
    if (!m_started) Start();
    Pulse(1.5f * m_startScale);
}

// Each leg lasts 0.55 s and starts the next on completion: from rest scale 2 it goes to 3, back to
// 2, to 3 and so on until StopHighLight kills the tween. The exact comparison works because the
// target is a copy of m_startScale itself.
void SewMinigameHole::Pulse(float target) {
    m_tween.Kill();
    Ref<SewMinigameHole> self(this);
    m_tween = tw::Scale(GetTransform(), target, 0.55f).OnComplete([self, target] {
        if (self) self->Pulse(target == self->m_startScale ? 1.5f * self->m_startScale : self->m_startScale);
    });
}

void SewMinigameHole::StopHighLight() {
    if (!m_started) Start();
    m_tween.Kill();
    GetTransform().SetLocalScale({m_startScale, m_startScale, m_startScale});
}

// ---- the minigame ----

void SewMinigame::SewCloth::Fields(engine::FieldVisitor& v) {
    v("cloth", cloth);
    v("patchPosition", patchPosition);
}

void SewMinigame::Fields(engine::FieldVisitor& v) {
    v("m_SewClothes", m_SewClothes);
    v("m_background", m_background);
    v("m_needleHandler", m_needleHandler);
    v("m_patch", m_patch);
    v("m_sewMinigameHoles", m_sewMinigameHoles);
}

void SewMinigame::OnEnable() {
    SewMinigameHole::OnFirstSelected.Add({this, &SewMinigame::Stitch});
    SewMinigameHole::OnSelected.Add({this, &SewMinigame::NeedleAndCheck});
    SewMinigameHole::OnUnselected.Add({this, &SewMinigame::ResetHoles});
}

void SewMinigame::OnDisable() {
    SewMinigameHole::OnFirstSelected.Remove({this, &SewMinigame::Stitch});
    SewMinigameHole::OnSelected.Remove({this, &SewMinigame::NeedleAndCheck});
    SewMinigameHole::OnUnselected.Remove({this, &SewMinigame::ResetHoles});
}

void SewMinigame::Init(int clothIndex) {
    if (clothIndex < 0 || clothIndex >= static_cast<int>(m_SewClothes.size()) || !m_SewClothes[clothIndex].cloth) {
        engine::Log::Error("SewMinigame has no cloth for shirt " + std::to_string(clothIndex) + ".");
        return;
    }
    m_currentCloth = m_SewClothes[clothIndex];
    auto& cloth = *m_currentCloth.cloth;
    cloth.GetSceneObject().SetActive(true);
    // There is one patch for all cloths, so it is moved under the chosen one and reset to that
    // anchor.
    if (m_patch && m_currentCloth.patchPosition) {
        m_patch->SetParent(m_currentCloth.patchPosition.Get(), false);
        m_patch->SetLocalPosition({0, 0, 0});
        m_patch->SetLocalRotation(engine::Quat::Identity());
        m_patch->GetSceneObject().SetActive(true);
    }
    // Starts at zero so that StartMinigame can grow it to 1.5 in 0.5 s.
    cloth.SetLocalScale({0, 0, 0});
}

void SewMinigame::StartMinigame(engine::Action<> onMinigameComplete) {
    // An empty argument keeps an action already stored in OnComplete.
    if (onMinigameComplete) OnComplete = std::move(onMinigameComplete);
    if (m_background) m_background->SetActive(true);
    const auto weak = Kitchen::Weak(*this);
    Zell::Audio::AudioControllerBase::PlayVoice("ts_dz-63", 1, false)->OnComplete([weak] {
        if (Kitchen::Lock(weak)) Zell::Audio::AudioControllerBase::PlayVoice("ts_dz-64", 1, false);
    });
    if (!m_currentCloth.cloth) {
        engine::Log::Error("SewMinigame: no cloth chosen before the minigame starts.");
        return;
    }
    // The first hint waits for the growth to end, since it reads the holes' positions at the
    // moment it is shown.
    tw::Scale(*m_currentCloth.cloth, 1.5f, 0.5f).OnComplete([weak] {
        if (auto self = Kitchen::Lock(weak)) self->Hint(0, 1);
    });
}

void SewMinigame::Hint(int from, int to) {
    const int n = static_cast<int>(m_sewMinigameHoles.size());
    if (from < 0 || to < 0 || from >= n || to >= n || !m_sewMinigameHoles[from] || !m_sewMinigameHoles[to]) return;
    HelperTutorial::Show(4, HelperType::Drag, std::nullopt, std::nullopt, std::string("Minigame"),
                         {m_sewMinigameHoles[from]->GetTransform().Position(),
                          m_sewMinigameHoles[to]->GetTransform().Position()});
}

void SewMinigame::HideMinigame(float delay) {
    HelperTutorial::Stop();
    Ref<SewMinigame> self(this);
    m_hide = Kitchen::AfterRealtime(*this, delay, [self] {
        if (!self) return;
        auto finish = [self] {
            if (!self) return;
            if (self->m_background) self->m_background->SetActive(false);
            if (self->OnComplete) {
                // Runs a copy, so the action may assign a new OnComplete without destroying the
                // function being executed.
                auto action = self->OnComplete;
                action();
            }
        };
        if (self->m_currentCloth.cloth)
            tw::Scale(*self->m_currentCloth.cloth, 0.0f, 0.5f).OnComplete(finish);
        else
            finish();
    });
}

// The flag lets a lift through once per seam, so the hide is not scheduled twice; Stitch clears it
// at the first hole.
void SewMinigame::ResetHoles() {
    if (m_reset) return;
    m_reset = true;
    if (m_minigameComplete) HideMinigame(1.5f);
}

int SewMinigame::IndexOf(const Ref<SewMinigameHole>& hole) const {
    for (size_t i = 0; i < m_sewMinigameHoles.size(); ++i)
        if (m_sewMinigameHoles[i] == hole) return static_cast<int>(i);
    return -1;
}

// Closes the ring for a single step past either end: with 8 holes, 8 becomes 0 and -1 becomes 7.
int SewMinigame::Wrap(int index) const {
    const int last = static_cast<int>(m_sewMinigameHoles.size()) - 1;
    if (index > last) return 0;
    if (index < 0) return last;
    return index;
}

// Advances the seam by one hole. The first press opens both neighbours, the second fixes the
// direction and shuts the other neighbour, and from then on only the next hole is open.
void SewMinigame::Stitch(Ref<SewMinigameHole> hole) {
    HelperTutorial::Stop();
    const int index = IndexOf(hole);
    if (index < 0) {
        engine::Log::Error("SewMinigame: a hole outside its ring was taken.");
        return;
    }
    engine::Log::Info("SewMinigame: previous hole " + std::to_string(m_selectedIndex) + " of " +
                      std::to_string(m_sewMinigameHoles.size()));
    m_selectedIndex = index;
    auto at = [this](int i) { return m_sewMinigameHoles[i]; };
    if (!m_startDraging) {
        m_startIndex = index;
        m_startDraging = true;
        m_reset = false;
        for (auto& h : m_sewMinigameHoles)
            if (h) h->isAllowed = false;
        m_previousIndex = Wrap(index - 1);
        if (auto previous = at(m_previousIndex)) {
            previous->isAllowed = true;
            previous->Highlight();
        }
    } else {
        if (m_previousIndex != -1) {
            // After starting at 0 of 4 holes, 1 and 3 are open. Taking 1 gives direction 1 and
            // shuts 3; taking 3 gives -1 and shuts 1.
            const int other = index == m_nextIndex ? m_previousIndex : m_nextIndex;
            m_direction = index == m_nextIndex ? 1 : -1;
            if (auto h = at(other)) {
                h->isAllowed = false;
                h->StopHighLight();
            }
            // -1 marks the direction as settled, so later holes skip this block.
            m_previousIndex = -1;
        }
        // A thread belongs to the lower end of its stitch in ring order. Going from 1 to 2 shows
        // thread 1; going back from 2 to 1 also shows thread 1, this time as the hole just
        // reached.
        if (auto sewn = at(m_direction == -1 ? index : Wrap(index - 1))) sewn->ShowThread(true);
    }
    engine::Log::Info("SewMinigame: direction " + std::to_string(m_direction));
    m_nextIndex = Wrap(index + m_direction);
    hole->isAllowed = false;
    auto next = at(m_nextIndex);
    if (!next) return;
    next->isAllowed = true;
    if (next->isClicked) {
        // Past the closing stitch the next hole is already sewn. It gets no hint but stays
        // allowed, and being clicked it is the one that reports the final lift to ResetHoles.
        if (m_nextIndex != m_startIndex) return;
        // The start hole must be pressed a second time to close the ring, so its click is taken
        // back; until then completion stays false.
        next->isClicked = false;
    }
    Hint(index, m_nextIndex);
    next->Highlight();
}

void SewMinigame::NeedleAndCheck(Ref<SewMinigameHole> hole) {
    if (m_needleHandler && hole) {
        m_needleHandler->SetPosition(hole->GetTransform().Position());
        if (auto animator = m_needleHandler->GetSceneObject().GetComponentInChildren<engine::anim::Animator>())
            animator->SetTrigger("Needle");
    }
    if (m_minigameComplete) return;
    bool all = !m_sewMinigameHoles.empty();
    // An empty slot in the list, like an empty list, keeps the seam from counting as complete.
    for (auto& h : m_sewMinigameHoles) all = all && h && h->isClicked;
    m_minigameComplete = all;
    engine::Log::Info(std::string("Minigame complete - ") + (all ? "True" : "False"));
}
