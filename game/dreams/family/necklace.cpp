/*
 * Runs a bead-threading step. Mission turns a list of bead types into scroll items and lights the
 * matching rope places, and m_Index names the place that takes the next tapped bead. A tap on a
 * scroll item reaches the step through the mission controller, while a tap on the rope only moves
 * m_Index. A place counts as empty for as long as its Indicator is active; when none is left,
 * Complete slides the panel away, plays the rope animation and ends the step.
 */
#include "game/dreams/family/necklace.h"

#include <algorithm>
#include <string>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/math/random.h"
#include "engine/routine/routine.h"
#include "engine/tween/ease.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "framework/ads/ads_manager.h"
#include "framework/audio/audio_controller.h"
#include "framework/core/buffer_manager.h"
#include "game/dreams/family/beads.h"
#include "game/dreams/family/family_voices.h"
#include "game/frame/mission_controller.h"

ENGINE_COMPONENT(Dreams::GrandMa::BeadScrollItem, "Dreams::GrandMa::BeadScrollItem");
ENGINE_COMPONENT(Dreams::GrandMa::CollectNecklace, "Dreams::GrandMa::CollectNecklace");
ENGINE_METHOD(Dreams::GrandMa::BeadScrollItem, SetInteractable);
ENGINE_METHOD(Dreams::GrandMa::CollectNecklace, OnScrollItemClick);
ENGINE_METHOD(Dreams::GrandMa::CollectNecklace, RopeIndicatorClick);

namespace Dreams::GrandMa {

namespace tw = engine::tween;

// ---- a bead of the scroll panel ----

void BeadScrollItem::Fields(engine::FieldVisitor& v) {
    v("BeadUI", BeadUI);
}

// The listener is added on each enable and cleared on each disable, so an item that is switched
// off and on again still reports a tap once.
void BeadScrollItem::OnEnable() {
    m_Button = GetSceneObject().GetComponent<engine::ui::Button>();
    if (m_Button) m_Button->OnClick().AddListener(engine::Action<>(this, &BeadScrollItem::Clicked));
}

void BeadScrollItem::OnDisable() {
    if (m_Button) m_Button->OnClick().RemoveAllListeners();
}

void BeadScrollItem::Clicked() {
    auto controller = MissionController::Instance;
    if (!controller) return;
    if (auto step = controller->GetMission<CollectNecklace>()) step->OnScrollItemClick(this);
}

// Sets the bead to the type it already has, because SetBead hands back the image that the button
// then uses as its target graphic.
void BeadScrollItem::SetInteractable(bool State) {
    if (!m_Button) return;
    m_Button->SetInteractable(State);
    if (!BeadUI) return;
    if (auto image = BeadUI->SetBead(BeadUI->IndexImage)) m_Button->SetTargetGraphic(image);
}

// ---- the step ----

void CollectNecklace::Fields(engine::FieldVisitor& v) {
    v("m_Animator", m_Animator);
    v("m_BeadsUIList", m_BeadsUIList);
    v("m_BeadsContainer", m_BeadsContainer);
    v("m_BeadScrollItemTemplate", m_BeadScrollItemTemplate);
}

// The voices started by Mission are stopped here so that they do not outlast the step.
void CollectNecklace::OnDestroy() {
    if (m_Voice) m_Voice->Stop();
    m_Voice.reset();
}

// Places lie two apart and are centred on 7: four beads start at 7 - 3 = 4 and give 4, 6, 8, 10,
// and one bead gives just 7. The clamp keeps each index within 1..13, and zero or fewer beads give
// an empty list.
std::vector<int> CollectNecklace::PlacesFor(int beads) {
    std::vector<int> places;
    beads = std::clamp(beads, 0, kMostBeads);
    for (int k = 0; k < beads; ++k) places.push_back(7 - (beads - 1) + 2 * k);
    return places;
}

void CollectNecklace::Mission() {
    m_Voice = Family::PlayVoices({"ts_dz-170", "ts_dz-171"}, {0.5f, 0.5f});
    auto types = Zell::BufferManager::GetVar<std::vector<int>>(CollectBeads::kBufferKey);
    if (types.empty()) {
        for (int i = 0; i < kMostBeads; ++i) types.push_back(engine::Random::Range(0, 4));
    }
    if (static_cast<int>(types.size()) > kMostBeads) types.resize(kMostBeads);

    m_BeadsScrollItems.clear();
    if (m_BeadScrollItemTemplate) {
        auto* parent = m_BeadScrollItemTemplate->GetTransform().Parent();
        for (size_t i = 0; i < types.size(); ++i) {
            // The template itself serves as the first item and only the later ones are copies, so
            // no spare template is left over in the panel.
            engine::Ref<BeadScrollItem> item = m_BeadScrollItemTemplate;
            if (i > 0) {
                auto copy = engine::Instantiate(m_BeadScrollItemTemplate->GetSceneObject(), parent, false);
                item = copy ? copy->GetComponent<BeadScrollItem>() : engine::Ref<BeadScrollItem>{};
            }
            // A copy that failed is left out, and the rope places below are counted from the items
            // that were made, not from the types asked for.
            if (!item) continue;
            if (item->BeadUI) item->BeadUI->SetBead(types[i]);
            m_BeadsScrollItems.push_back(item);
        }
    }

    // Every place is hidden first, so only those picked below remain visible.
    for (auto& place : m_BeadsUIList)
        if (place) place->GetSceneObject().SetActive(false);
    m_BeadsUIInGame.clear();
    for (int index : PlacesFor(static_cast<int>(m_BeadsScrollItems.size()))) {
        // A place missing from the rope is logged and skipped. The step then has fewer places than
        // beads and completes when the existing ones are filled.
        if (index >= static_cast<int>(m_BeadsUIList.size()) || !m_BeadsUIList[index]) {
            engine::Log::Error("CollectNecklace: the rope has no place " + std::to_string(index));
            continue;
        }
        m_BeadsUIList[index]->GetSceneObject().SetActive(true);
        m_BeadsUIInGame.push_back(m_BeadsUIList[index]);
    }
    // m_Index counts within m_BeadsUIInGame, not along the whole rope: with five beads, index 0 is
    // rope place 3.
    m_Index = 0;
    if (!m_BeadsUIInGame.empty()) m_BeadsUIInGame[0]->Select();
    SlidePanel(-100);
}

void CollectNecklace::SlidePanel(float x) {
    if (!m_BeadsContainer) return;
    tw::AnchorPos(*m_BeadsContainer, {x, m_BeadsContainer->Position().y}, 1);
}

void CollectNecklace::OnScrollItemClick(BeadScrollItem* item) {
    if (!item || m_Completing || m_Index >= static_cast<int>(m_BeadsUIInGame.size())) return;
    auto place = m_BeadsUIInGame[m_Index];
    // RopeIndicatorClick can select a place without checking that it is empty, so this test keeps
    // a second bead off a filled one. The tapped item stays in the panel.
    if (!place || !place->Indicator || !place->Indicator->GetSceneObject().ActiveSelf()) return;
    Zell::AudioController::PlaySound("scores", Zell::StreamGroup::FX, 1, false);
    item->GetSceneObject().SetActive(false);
    // Switching the indicator off is what marks the place as filled. It must happen before the
    // search below, or the same place would be found again and the step would never complete.
    place->Indicator->GetSceneObject().SetActive(false);
    place->SetBead(item->BeadUI ? item->BeadUI->IndexImage : 0);
    auto& t = place->GetTransform();
    // The full scale is read before the halving, so the tween ends at the size the place had: 1
    // drops to 0.5 and grows back to 1.
    const auto full = t.LocalScale();
    t.SetLocalScale(full * 0.5f);
    tw::Scale(t, full, 0.25f).SetEase(tw::Ease::OutCirc);

    // The search runs from the start of the list, not from the current place: if 3 was just filled
    // and 0 and 4 are empty, 0 comes next.
    auto empty = std::find_if(m_BeadsUIInGame.begin(), m_BeadsUIInGame.end(), [](const auto& p) {
        return p && p->Indicator && p->Indicator->GetSceneObject().ActiveSelf();
    });
    if (empty == m_BeadsUIInGame.end()) {
        Zell::AdsManager::HideSmallBanner();
        Complete();
        return;
    }
    m_Index = static_cast<int>(empty - m_BeadsUIInGame.begin());
    (*empty)->Select();
}

// Moves the selection to the tapped place. Places outside this run's list are ignored, as is the
// one already selected, and the others are deselected before the new one is selected.
void CollectNecklace::RopeIndicatorClick(Dreams::GrandMa::BeadUI* beadUI) {
    auto it = std::find_if(m_BeadsUIInGame.begin(), m_BeadsUIInGame.end(),
                           [beadUI](const auto& p) { return p.Get() == beadUI; });
    if (it == m_BeadsUIInGame.end() || m_Completing) return;
    const int index = static_cast<int>(it - m_BeadsUIInGame.begin());
    if (index == m_Index) return;
    m_Index = index;
    for (auto& place : m_BeadsUIInGame)
        if (place && place.Get() != beadUI) place->DeSelect();
    (*it)->Select();
}

// The flag is raised before the panel starts to move, so taps during the slide and the animation
// change nothing. Without a container the ending starts at once.
void CollectNecklace::Complete() {
    m_Completing = true;
    // The callbacks run later, when the step may already be destroyed, so each one tests this
    // reference before using it.
    engine::Ref<CollectNecklace> self(this);
    auto then = [self] {
        if (!self) return;
        self->StartCoroutine(self->StraightenBeads());
        if (self->m_Animator) self->m_Animator->SetTrigger("RopeToNecklace");
        // The 2 seconds run from the same moment as the straightening, which lasts 1.2 seconds and
        // so is over before End.
        tw::DelayedCall(2, [self] {
            if (self) self->End();
        });
    };
    if (m_BeadsContainer)
        tw::AnchorPos(*m_BeadsContainer, {150, m_BeadsContainer->Position().y}, 1).OnComplete(then);
    else
        then();
}

// Holds the threaded beads upright while the rope animation plays, by resetting their rotation at
// the end of each frame, after whatever turned them earlier in that frame.
engine::Routine CollectNecklace::StraightenBeads() {
    std::vector<engine::Ref<Dreams::GrandMa::BeadUI>> beads;
    for (auto& p : m_BeadsUIInGame)
        if (p && p->Active) beads.push_back(p);
    // The flag is shared because the delayed call may fire after the coroutine is gone; its own
    // copy of the pointer keeps the target alive.
    auto flag = std::make_shared<bool>(true);
    tw::DelayedCall(1.2f, [flag] { *flag = false; });
    while (*flag) {
        co_yield engine::WaitForEndOfFrame{};
        for (auto& b : beads)
            if (b) b->GetTransform().SetRotation(engine::Quat::Identity());
    }
}

}  // namespace Dreams::GrandMa
