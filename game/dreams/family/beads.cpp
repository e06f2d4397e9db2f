/*
 * Runs a walking mission in which tapped beads fly into panel slots until the shown slots are
 * full. Mission fills the chunk pool, reads the task size, shows that many slots and sets the
 * grandma walking with the camera on her; Update then moves chunks and foam by the camera's
 * position. A tap reserves a slot through m_BeadsCounter, ToSlot fills it when the flight ends,
 * and the last slot calls Complete. That stores the next task size, passes the collected image
 * indices to BufferManager and ends the mission 4 s later.
 */
#include "game/dreams/family/beads.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/store/key_value_store.h"
#include "engine/tween/ease.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/image.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_group.h"
#include "framework/core/buffer_manager.h"
#include "framework/core/next_frame_call.h"
#include "framework/core/utils.h"
#include "game/dreams/family/family_voices.h"
#include "game/dreams/runner/chunk_chain.h"
#include "game/frame/animation_events.h"
#include "game/frame/camera_controller.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/layer_controller.h"
#include "game/frame/transform_utils.h"

ENGINE_COMPONENT(Dreams::GrandMa::BeadUI, "Dreams::GrandMa::BeadUI");
ENGINE_COMPONENT(Dreams::GrandMa::Bead, "Dreams::GrandMa::Bead");
ENGINE_COMPONENT(Dreams::GrandMa::BeadPatternLevel, "Dreams::GrandMa::BeadPatternLevel");
ENGINE_COMPONENT(Dreams::GrandMa::CollectBeads, "Dreams::GrandMa::CollectBeads");

namespace Dreams::GrandMa {

namespace tw = engine::tween;

// ---- a slot or rope image ----

void BeadUI::Fields(engine::FieldVisitor& v) {
    v("Active", Active);
    v("RectTransform", RectTransform);
    v("IndexImage", IndexImage);
    v("m_BeadsTypes", m_BeadsTypes);
    v("Indicator", Indicator);
}

void BeadUI::Awake() {
    // Select and DeSelect both scale from this stored value, so repeated selecting stays at 1.2
    // times the start size instead of growing.
    if (Indicator) m_IndicatorInitScale = Indicator->LocalScale();
}

// A bad index is logged and gives an empty Ref; the shown image, IndexImage and Active stay as
// they were. On success IndexImage is what Complete later collects.
engine::Ref<engine::ui::Image> BeadUI::SetBead(int Index) {
    if (Index < 0 || Index >= static_cast<int>(m_BeadsTypes.size())) {
        engine::Log::Error("BeadUI '" + Name() + "': no bead image " + std::to_string(Index));
        return {};
    }
    EnableBead(m_BeadsTypes[Index]);
    IndexImage = Index;
    return m_BeadsTypes[Index];
}

engine::Ref<engine::ui::Image> BeadUI::SetBead(const engine::Ref<engine::Sprite>& sprite) {
    for (size_t i = 0; i < m_BeadsTypes.size(); ++i) {
        const auto& image = m_BeadsTypes[i];
        // Sprites are matched by identity, not by content, and the first match wins if two images
        // share one.
        if (!image || image->Sprite().Get() != sprite.Get()) continue;
        IndexImage = static_cast<int>(i);
        EnableBead(image);
        return image;
    }
    engine::Log::Error("BeadUI '" + Name() + "': no bead image shows that sprite");
    return {};
}

// Switching all off first leaves at most one image showing. Active turns true even when the given
// image is null.
void BeadUI::EnableBead(const engine::Ref<engine::ui::Image>& image) {
    for (auto& each : m_BeadsTypes)
        if (each) each->GetSceneObject().SetActive(false);
    if (image) image->GetSceneObject().SetActive(true);
    Active = true;
}

void BeadUI::Select() {
    if (!Indicator) return;
    m_IndicatorTween.Kill();
    m_IndicatorTween = tw::Scale(*Indicator, m_IndicatorInitScale * 1.2f, 0.25f).SetEase(tw::Ease::OutCirc);
}

void BeadUI::DeSelect() {
    if (!Indicator) return;
    m_IndicatorTween.Kill();
    m_IndicatorTween = tw::Scale(*Indicator, m_IndicatorInitScale, 0.25f).SetEase(tw::Ease::InCirc);
}

// ---- a bead on the beach ----

void Bead::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("SpriteRenderer", SpriteRenderer);
}

// ResetPatter enables the beads of a reused chunk again, so the click state is cleared on enabling
// rather than once at creation.
void Bead::OnEnable() {
    ClearClick();
}

void BeadPatternLevel::Fields(engine::FieldVisitor& v) {
    PatternLevel::Fields(v);
    v("m_Beads", m_Beads);
}

void BeadPatternLevel::ResetPatter() {
    for (auto& bead : m_Beads) {
        if (!bead) continue;
        // The scale is restored before the bead is switched on, so it never appears at a leftover
        // size.
        bead->GetTransform().SetLocalScale(bead->StartScale);
        bead->GetSceneObject().SetActive(true);
    }
}

// ---- the step ----

void CollectBeads::BeadsContainer::Fields(engine::FieldVisitor& v) {
    v("ParentPosition", ParentPosition);
    v("TempImage", TempImage);
}

void CollectBeads::WaterFoam::Fields(engine::FieldVisitor& v) {
    v("Transforms", Transforms);
}

void CollectBeads::Fields(engine::FieldVisitor& v) {
    v("m_BeadsContainers", m_BeadsContainers);
    v("m_BeadsUIList", m_BeadsUIList);
    v("m_Panel", m_Panel);
    v("m_Patterns", m_Patterns);
    v("m_CountPatternInPool", m_CountPatternInPool);
    v("m_CurrentPattern", m_CurrentPattern);
    v("m_OnComplete", m_OnComplete);
    v("m_WaterFoam", m_WaterFoam);
    v("m_CollectNumberTask", m_CollectNumberTask);
}

void CollectBeads::OnEnable() {
    MissionBase::OnEnable();
    engine::Ref<CollectBeads> self(this);
    // The listener is registered under this component, and OnDisable removes it by the same key;
    // the two have to stay paired.
    EventAggregator::AddListener<EventsContainer::OnItemClick<ActionItemBase>>(this, [self](const auto& e) {
        if (self) self->OnBeadClicked(e);
    });
}

// Disabling silences the beach loop but lets a spoken line go on; that one is stopped in
// OnDestroy.
void CollectBeads::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnItemClick<ActionItemBase>>(this);
    if (m_BackgroundSound) m_BackgroundSound->Stop();
}

void CollectBeads::OnDestroy() {
    if (m_Voice) m_Voice->Stop();
    m_Voice.reset();
    m_BackgroundSound.reset();
}

void CollectBeads::Mission() {
    m_BackgroundSound = Zell::AudioController::PlaySound("Beach loop", Zell::StreamGroup::FX, 1, true);
    m_Voice = Family::PlayVoices({"ts_dz-168", "ts_dz-169"}, {1, 0.5f});
    // Filling the pool happens before any chunk has been passed, so it gets a throwaway list;
    // Update hands over m_LastPattern, which lasts between frames.
    std::deque<engine::Ref<PatternLevel>> unused;
    ChunkChain(m_Patterns, m_CurrentPattern, unused, m_PatternsPool).Fill(m_CountPatternInPool);

    auto& store = engine::Store();
    // A size stored by an earlier completion takes priority over the one set on the component.
    m_TaskSize = store.HasKey(kTaskKey) ? store.GetInt(kTaskKey) : m_CollectNumberTask;
    // Hides every slot first, because ActiveSlots later counts whatever is showing. The second
    // loop stops at the containers there are: a task of 7 with 5 containers shows 5.
    for (auto& slot : m_BeadsContainers)
        if (slot.ParentPosition) slot.ParentPosition->GetSceneObject().SetActive(false);
    for (int i = 0; i < m_TaskSize && i < static_cast<int>(m_BeadsContainers.size()); ++i)
        if (auto& p = m_BeadsContainers[i].ParentPosition) p->GetSceneObject().SetActive(true);

    // With no chunk set as current, the first pooled one takes the role. It leaves the pool so
    // that it can't be handed out again while in use.
    if (!m_CurrentPattern && !m_PatternsPool.empty()) {
        m_CurrentPattern = m_PatternsPool.front();
        m_PatternsPool.erase(m_PatternsPool.begin());
        if (m_CurrentPattern) m_CurrentPattern->GetSceneObject().SetActive(true);
    }
    if (auto grandma = Characters::GrandMa::instance) {
        const float y = grandma->GetTransform().Position().y;
        // The target lies so far along x that she just keeps walking at her own height until
        // Complete stops her.
        grandma->SetTarget(engine::Vector2{2147483648.0f, y}).SetMoveSpeed(1, 1.5f).Play();
        if (auto camera = CameraController::instance) camera->m_Target = engine::Ref<engine::Transform>(&grandma->GetTransform());
    }
}

void CollectBeads::Update() {
    auto camera = engine::Camera::Main();
    if (!camera) return;
    const engine::Vector3 at = camera->GetTransform().Position();
    MoveFoam(at);
    ChunkChain(m_Patterns, m_CurrentPattern, m_LastPattern, m_PatternsPool)
        .Step({at.x, at.y, 0}, {20, 40, ChunkChain::Pick::First});
}

// Recycles the foam tiles so that they keep up with the camera. For a strip with tiles at 0 and
// one step, the camera reaching one step sends the tile at 0 to two steps, ahead of its neighbour.
// A call moves at most one tile per strip.
void CollectBeads::MoveFoam(engine::Vector3 camera) {
    float least = std::numeric_limits<float>::infinity();
    for (auto& strip : m_WaterFoam)
        for (auto& tile : strip.Transforms)
            if (tile) least = std::min(least, tile->Position().x);
    // With no tiles least stays infinite, the difference is minus infinity and the method leaves
    // here.
    if (!(camera.x - least >= kFoamStep)) return;
    for (auto& strip : m_WaterFoam) {
        engine::Transform* first = nullptr;
        for (auto& tile : strip.Transforms)
            if (tile && (!first || tile->Position().x < first->Position().x)) first = tile.Get();
        if (!first) continue;
        auto p = first->Position();
        first->SetPosition({p.x + 2 * kFoamStep, p.y, p.z});
    }
}

// Counts each slot's own switch, so hiding a parent object doesn't change the number.
int CollectBeads::ActiveSlots() const {
    int n = 0;
    for (auto& slot : m_BeadsContainers)
        if (slot.ParentPosition && slot.ParentPosition->GetSceneObject().ActiveSelf()) ++n;
    return n;
}

void CollectBeads::OnBeadClicked(const EventsContainer::OnItemClick<ActionItemBase>& e) {
    // The event arrives for any action item, and the cast lets only beads through.
    auto* bead = dynamic_cast<Bead*>(e.Value.Get());
    if (!bead) return;
    // Every shown slot is taken: a late bead stays where it is.
    const int slot = m_BeadsCounter;
    if (slot >= ActiveSlots() || slot >= static_cast<int>(m_BeadsUIList.size())) return;
    Zell::AudioController::PlaySound("scores", Zell::StreamGroup::FX, 1, false);
    // The joy waits for her next "StartWalk" animation event and runs once, so it doesn't break
    // into the middle of a step.
    if (auto grandma = Characters::GrandMa::instance; grandma && grandma->AnimationEventHandler)
        grandma->AnimationEventHandler->AddEventOnceExecution(
            "StartWalk", engine::Action<>(grandma.Get(), &Characters::GrandMa::Joy));
    // Counted at the tap, not at the landing: two quick taps get slots 0 and 1 even though the
    // first bead is still in flight.
    ++m_BeadsCounter;
    ToSlot(*bead, slot);
    auto& voices = Zell::AudioController::GetGroup(Zell::StreamGroup::VOICE);
    // Praise needs a silent voice group and then a draw of at most 0.3, so it neither talks over
    // another line nor follows every bead.
    if (!voices.IsSoundPlayingAny() && engine::Random::Value() <= 0.3f) {
        static const std::vector<std::string> kPraise = {"ts_dz-10", "ts_dz-11", "ts_dz-82"};
        Zell::AudioController::PlaySound(Zell::Utils::GetRandomElement(kPraise), Zell::StreamGroup::VOICE, 1,
                                         false);
    }
}

// Flies the bead out, drawn one order above its own, then shows its sprite in the reserved slot.
// The slot index is within both lists because OnBeadClicked checked it against ActiveSlots and
// m_BeadsUIList.
void CollectBeads::ToSlot(Bead& bead, int slot) {
    engine::Ref<CollectBeads> self(this);
    engine::Ref<Bead> beadRef(&bead);
    const int order = LayerController::GetOrderInLayer(bead.GetSceneObject()) + 1;
    tw::NewSequence().Append(TransformUtils::TakeItem(bead, 0.5f, true, 0.3f, order)).AppendCallback([self, beadRef, slot] {
        if (!self || !beadRef) return;
        beadRef->GetTransform().SetLocalScale(beadRef->StartScale);
        auto ui = self->m_BeadsUIList[slot];
        const auto& container = self->m_BeadsContainers[slot];
        if (ui && container.ParentPosition) {
            ui->SetBead(beadRef->SpriteRenderer ? beadRef->SpriteRenderer->Sprite() : engine::Ref<engine::Sprite>{});
            auto& t = ui->GetTransform();
            t.SetPosition(beadRef->GetTransform().Position());
            // Shrinks the image to a small world size. At local scale 1 under a parent scaled
            // 0.02, the lossy scale is 0.02, so the local scale becomes 0.5 and the world size
            // 0.01. The tests avoid dividing by a zero axis.
            const auto world = t.LossyScale();
            t.SetLocalScale({world.x ? 0.01f / world.x : 0.01f, world.y ? 0.01f / world.y : 0.01f,
                             world.z ? 0.01f / world.z : 0.01f});
            // Passing true keeps the world size, so the local scale changes to suit the new
            // parent. That is why full is read only after this call; the image then grows to it
            // from half.
            t.SetParent(container.ParentPosition.Get(), true);
            t.SetLocalPosition({0, 0, 0});
            const auto full = t.LocalScale();
            t.SetLocalScale(full * 0.5f);
            tw::Scale(t, full, 0.25f).SetEase(tw::Ease::OutCirc);
        }
        if (container.TempImage) container.TempImage->SetActive(false);
        // Checked on landing, so the last bead is in place before the mission ends. With 5 slots,
        // slot 4 is the one that completes it.
        if (slot + 1 >= self->ActiveSlots()) self->Complete();
    });
}

void CollectBeads::Complete() {
    // The flag lets the completion run only once.
    if (!m_InGame) return;
    m_InGame = false;
    m_OnComplete.Invoke();
    // Raises the task by 2 within 5 to 7: 3 gives 5, 4 gives 6, and 7 stays 7.
    const int next = std::max(5, std::min(m_TaskSize + 2, 7));
    m_CollectNumberTask = next;
    engine::Store().SetInt(kTaskKey, next);
    Zell::NextFrameCall::SavePrefs();
    engine::Log::Info(std::to_string(next));
    // Gathers the image index of each filled slot in list order, for whoever reads the buffer key.
    std::vector<int> types;
    for (auto& ui : m_BeadsUIList)
        if (ui && ui->Active) types.push_back(ui->IndexImage);
    Zell::BufferManager::SetVar(kBufferKey, types);
    engine::Log::Info(std::to_string(types.size()));
    if (auto grandma = Characters::GrandMa::instance) {
        grandma->Stop();
        grandma->YesAnim();
    }
    if (m_Panel) tw::AnchorPos(*m_Panel, {0, 50}, 1);
    engine::Ref<CollectBeads> self(this);
    // The pause leaves room for her gesture and the panel's 1 s slide before End.
    tw::DelayedCall(4, [self] {
        if (self) self->End();
    });
}

}  // namespace Dreams::GrandMa
