/*
 * Runs a walking round in which each level is one chunk of stones and clearing it sends the
 * character one chunk width further. A tap travels two ways: Stone::OnTap broadcasts each tap,
 * which raises the dust, while the completing tap also reaches ItemClickHandler through the base
 * class and scores. Two chunks are held, the one in play and the one ahead, and
 * m_PatternStepCounter ties the walking target to the chunk positions. Mission has to prepare the
 * spawn condition, the pool and the start position before the first InitLevel.
 */
#include "game/dreams/tap/mine.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/random.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/audio/audio_handler.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/utils.h"
#include "game/dreams/sorter/sorter.h"
#include "game/dreams/stickers/fairy_book.h"
#include "game/dreams/stickers/fairy_sticker.h"
#include "game/dreams/stickers/sticker_row.h"
#include "game/frame/camera_controller.h"
#include "game/frame/camera_repeat_background.h"
#include "game/frame/character.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/tween_extensions.h"
#include "game/widgets/popup_particle.h"

ENGINE_COMPONENT(Dreams::Tap::CavePattern, "Dreams::Tap::CavePattern");
ENGINE_COMPONENT(Dreams::Tap::CavePatternGenerator, "Dreams::Tap::CavePatternGenerator");
ENGINE_COMPONENT(Dreams::Tap::Stone, "Dreams::Tap::Stone");
ENGINE_COMPONENT(Dreams::Tap::Mine::Clock, "Dreams::Tap::Mine::Clock");
ENGINE_COMPONENT(Dreams::Tap::TapMine, "Dreams::Tap::TapMine");

namespace Dreams::Tap {

namespace tw = engine::tween;
using Sorter::PlayFx;

namespace {
// Used as an index into the character's Skins, so at least five entries are needed for it to
// apply.
constexpr int kMinerSkin = 4;
}

// ---- chunks ----

void CavePattern::StonePattern::Fields(engine::FieldVisitor& v) {
    v("StonePatternGO", StonePatternGO);
    v("Stones", Stones);
}

void CavePattern::Level::Fields(engine::FieldVisitor& v) {
    v("m_StonePatterns", m_StonePatterns);
}

// Picks a random pattern by shuffling the indices and taking the first. The choice stays in
// m_SelectedIndex because GetStonesCount reads it afterwards.
void CavePattern::Level::SetActiveStonePattern() {
    if (m_StonePatterns.empty()) return;
    std::vector<int> order(m_StonePatterns.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    m_SelectedIndex = Zell::Utils::Shuffle(order).front();
    auto& pattern = m_StonePatterns[m_SelectedIndex];
    if (pattern.StonePatternGO) pattern.StonePatternGO->SetActive(true);
    for (auto& stone : pattern.Stones) {
        if (!stone) continue;
        // Undoes what play did to the stone: OnTap changed its picture and hid it, and
        // TapItem::Action switched its clicks off. Clearing the counter keeps taps from an earlier
        // use from breaking it too soon.
        stone->SetDefaultSprite();
        stone->SetClick(true);
        stone->ClearTapCounter();
        stone->GetSceneObject().SetActive(true);
    }
}

void CavePattern::Fields(engine::FieldVisitor& v) {
    v("m_Levels", m_Levels);
    v("m_TimerPosition", m_TimerPosition);
}

engine::Vector3 CavePattern::TimerPosition() const {
    return m_TimerPosition ? m_TimerPosition->Position() : GetTransform().Position();
}

const CavePattern::Level* CavePattern::LevelAt(int level) const {
    if (m_Levels.empty()) return nullptr;
    // With three levels, level 7 gives index 2 and level -1 gives index 0. The max has to come
    // before the cast, since a negative number turned into size_t would be huge and select the
    // last level.
    return &m_Levels[std::clamp<size_t>(static_cast<size_t>(std::max(level, 0)), 0, m_Levels.size() - 1)];
}

void CavePattern::ActivateStonePattern(int level) {
    if (!LevelAt(level)) {
        engine::Log::Error("CavePattern " + GetSceneObject().Name() + " has no stone levels");
        return;
    }
    // LevelAt is const so that GetStonesCount can share it; the cast only restores the write
    // access this non-const method already has to its own m_Levels.
    const_cast<Level*>(LevelAt(level))->SetActiveStonePattern();
}

// Reads the pattern chosen by the last ActivateStonePattern; before any activation that is index
// 0. No levels or no patterns gives 0.
int CavePattern::GetStonesCount(int level) const {
    const Level* l = LevelAt(level);
    if (!l || l->m_StonePatterns.empty()) return 0;
    return static_cast<int>(l->m_StonePatterns[l->m_SelectedIndex].Stones.size());
}

void CavePatternGenerator::Fields(engine::FieldVisitor& v) {
    v("m_PatternPrefabs", m_PatternPrefabs);
}

// ---- stones ----

void Stone::Fields(engine::FieldVisitor& v) {
    TapItem::Fields(v);
    v("m_SpriteRenderer", m_SpriteRenderer);
    v("m_SpriteDestruction", m_SpriteDestruction);
    v("m_CavePattern", m_CavePattern);
    v("m_Sticker", m_Sticker);
    v("m_ChanceDropSticker", m_ChanceDropSticker);
}

void Stone::SetDefaultSprite() {
    // The first picture is the whole stone, which is why OnTap begins with index 1.
    if (m_SpriteRenderer && !m_SpriteDestruction.empty()) m_SpriteRenderer->SetSprite(m_SpriteDestruction.front());
}

// Called by TapItem::Action with the taps still needed. On the last tap the stone is already
// hidden when Action goes on to send the completion record, so handlers of that record work with
// an inactive object.
void Stone::OnTap(int tapsLeft) {
    EventsContainer::OnItemClick<Stone> record;
    record.Value = engine::Ref<Stone>(this);
    EventAggregator::Invoke(record);
    auto hit = Zell::Audio::AudioControllerBase::PlayRandom({"molotok", "Stone hit 1", "Stone hit 2"});
    Zell::AudioHandlerExtensions::SetGroup(hit, Zell::StreamGroup::FX);
    hit.Start();
    // It breaks on its completing tap whatever its pictures: with fewer
    // cracks than taps the last one stays until then.
    if (tapsLeft <= 0) {
        // A chance of 0.25 lets about one broken stone in four drop its sticker; the default 0
        // lets none.
        if (m_Sticker && engine::Random::Value() < m_ChanceDropSticker) m_Sticker->DropSticker();
        GetSceneObject().SetActive(false);
        return;
    }
    if (m_SpriteDestruction.empty() || !m_SpriteRenderer) return;
    // With three taps and three pictures, the first tap has 2 left and shows picture 1, the second
    // has 1 left and shows picture 2, and the third breaks the stone. With only two pictures the
    // second tap is held at picture 1.
    const int done = NumberOfTaps - tapsLeft;
    m_SpriteRenderer->SetSprite(m_SpriteDestruction[std::clamp(done, 0, static_cast<int>(m_SpriteDestruction.size()) - 1)]);
}

// ---- the clock ----

namespace Mine {

// One clock serves all timer stones, so a call while it is still out moves it to the new stone and
// starts over. The old sequence is killed first, or it would keep writing the same position and
// scale as the new one.
void Clock::Spawn(engine::Vector3 position, engine::Vector3 jumpPosition) {
    PlayFx("budilnik");
    auto& t = GetTransform();
    if (m_Spawn.IsActive()) m_Spawn.Kill();
    GetSceneObject().SetActive(true);
    t.SetPosition(position);
    t.SetLocalScale({0, 0, 0});
    // The clock grows from nothing while it jumps; both tweens take 0.5 s and run together because
    // the second is joined.
    m_Spawn = tw::NewSequence();
    m_Spawn.Append(tw::Scale(t, 1.0f, 0.5f));
    m_Spawn.Join(TweenExtensions::DOJump(t, jumpPosition, 1, 1, 0.5f));
}

// Gives only the sound; the bonus and the hiding happen in TapMine::ActionItemClick.
void Clock::Action() {
    PlayFx("budilnik click");
}

}  // namespace Mine

// ---- the game ----

void TapMine::Fields(engine::FieldVisitor& v) {
    TapGame::Fields(v);
    v("m_ParalaxCamera", m_ParalaxCamera);
    v("m_Character", m_Character);
    v("m_CavePatternGenerator", m_CavePatternGenerator);
    v("m_Particles", m_Particles);
    v("m_Colors", m_Colors);
    v("m_Clock", m_Clock);
    v("m_PatternWidth", m_PatternWidth);
    v("m_ContentBook", m_ContentBook);
    v("m_StickersContainer", m_StickersContainer);
}

// The base call adds the listener that brings completed stones to ItemClickHandler. The lambdas
// hold a plain this, so each type added here needs its removal in OnDisable.
void TapMine::OnEnable() {
    TapGame::OnEnable();
    EventAggregator::AddListener<EventsContainer::OnItemClick<Stone>>(
        this, [this](const EventsContainer::OnItemClick<Stone>& r) { OnStoneClick(r); });
    EventAggregator::AddListener<EventsContainer::OnStickerDropped>(
        this, [this](const EventsContainer::OnStickerDropped& r) { StickerDropped(r); });
    EventAggregator::AddListener<EventsContainer::OnItemClick<ActionItemBase>>(
        this, [this](const EventsContainer::OnItemClick<ActionItemBase>& r) { ActionItemClick(r); });
}

void TapMine::OnDisable() {
    TapGame::OnDisable();
    EventAggregator::RemoveListener<EventsContainer::OnItemClick<Stone>>(this);
    EventAggregator::RemoveListener<EventsContainer::OnStickerDropped>(this);
    EventAggregator::RemoveListener<EventsContainer::OnItemClick<ActionItemBase>>(this);
}

void TapMine::OnDestroy() {
    TapGame::OnDestroy();
    // This is the same voice as m_Voice, which the base has just stopped, so only the extra hold
    // on it is left to drop.
    m_Speaker.reset();
}

// The order matters: PlaceChunk passes m_SpawnCondition on and draws on the pool, and InitLevel
// measures the walk from m_CharacterStartX. PlayIntro sets m_Voice, so m_Speaker can be copied
// only after it.
void TapMine::Mission() {
    // Held by the game itself and called only from it.
    m_SpawnCondition = [this](CavePattern& chunk) {
        // A chunk may be reused when it is inactive or lies a full width behind the character:
        // with width 21.6, one at x 21.6 is free once the character reaches 43.2. Without a
        // character only inactive chunks qualify.
        if (!chunk.GetSceneObject().ActiveSelf()) return true;
        return m_Character &&
               m_Character->GetTransform().Position().x - chunk.GetTransform().Position().x >= m_PatternWidth;
    };
    if (CameraController::instance && m_Character) CameraController::instance->SetTarget(&m_Character->GetTransform());
    if (m_CavePatternGenerator) m_CavePatternGenerator->CreatePool(5);
    if (m_Character) m_CharacterStartX = m_Character->GetTransform().Position().x;
    InitLevel();
    PlayIntro("ts_dz-195", "ts_dz-196");
    m_Speaker = m_Voice;
    if (m_Character) {
        m_Character->SetTransitionToIdle(true);
        // The miner's outfit; a scene without it walks in the everyday one.
        if (static_cast<int>(m_Character->Skins.size()) > kMinerSkin)
            m_Character->SetSkin(kMinerSkin);
        else
            engine::Log::Error("TapMine: " + m_Character->GetSceneObject().Name() + " has no skin " +
                               std::to_string(kMinerSkin));
    }
}

// Step 2 with width 21.6 places the chunk at x 43.2. The result can be empty, so callers have to
// check it.
engine::Ref<CavePattern> TapMine::PlaceChunk(int step) {
    if (!m_CavePatternGenerator) return {};
    return m_CavePatternGenerator->ForceCreatePattern({m_PatternWidth * static_cast<float>(step), 0, 0},
                                                      m_SpawnCondition);
}

// Runs from Mission and again after each cleared level. With s = 0 the character walks one width
// from its start and chunks 1 and 2 are placed; with s = 1 it walks to two widths, chunk 2 comes
// into play and chunk 3 is placed ahead.
void TapMine::InitLevel() {
    const int s = m_PatternStepCounter;
    if (m_ParalaxCamera) m_ParalaxCamera->StartMove();
    if (m_Character) {
        const engine::Vector3 at = m_Character->GetTransform().Position();
        engine::Ref<CameraRepeatBackground> backdrop = m_ParalaxCamera;
        m_Character->SetTarget(engine::Vector2{m_CharacterStartX + m_PatternWidth * static_cast<float>(s + 1), at.y})
            .SetMoveSpeed(2, 2.5f)
            .Play();
        // The backdrop halts when the walk ends, and the next InitLevel starts it again. The
        // callback holds its own reference instead of this, so it does not depend on the game
        // still existing.
        m_Character->OnComplete([backdrop] {
            if (backdrop) backdrop->StopMove();
        });
    }
    m_CavePattern = m_FutureCavePattern ? m_FutureCavePattern : PlaceChunk(s + 1);
    m_FutureCavePattern = PlaceChunk(s + 2);
    if (!m_CavePattern) {
        engine::Log::Error("TapMine: no cave chunk is free for level " + std::to_string(Level));
        TapItemsNumber(0);
        return;
    }
    // Activation must precede the count, because it selects the pattern whose stones are counted.
    m_CavePattern->ActivateStonePattern(Level);
    TapItemsNumber(m_CavePattern->GetStonesCount(Level));
}

void TapMine::OnLevelComplete() {
    // CompleteLevel calls this just before InitLevel, which therefore sees the new step. The step
    // goes on rising after Level has reached its maximum, so the walk continues through chunks of
    // the last difficulty.
    ++m_PatternStepCounter;
}

// Replaces the base handler instead of calling it, because that one would release the bonus at
// once, while here the clock has to be tapped first. The first completed stone also starts the
// round timer if the intro has not done so.
void TapMine::ItemClickHandler(TapItem& item) {
    if (!InGame) return;
    StartRoundTimerOnce();
    if (auto* stone = dynamic_cast<Stone*>(&item); stone && stone->DropTimer() && m_Clock) {
        const engine::Vector3 jump =
            stone->m_CavePattern ? stone->m_CavePattern->TimerPosition() : stone->GetTransform().Position();
        m_Clock->Spawn(stone->GetTransform().Position(), jump);
    }
    // Comes last because it may complete the level and bring in the next chunk; the clock has
    // taken its positions by then.
    AddScore();
}

void TapMine::ActionItemClick(const EventsContainer::OnItemClick<ActionItemBase>& record) {
    // The record can carry other action items, so only this game's clock is let through.
    if (!m_Clock || !(record.Value == m_Clock)) return;
    const engine::Vector3 at = m_Clock->GetTransform().Position();
    SpawnTimerBonus(at);
    m_Clock->GetSceneObject().SetActive(false);
}

void TapMine::OnStoneClick(const EventsContainer::OnItemClick<Stone>& record) {
    if (!record.Value) return;
    // Takes the first particle system that is idle; when all are busy the tap simply gets no dust.
    auto free = std::find_if(m_Particles.begin(), m_Particles.end(),
                             [](const engine::Ref<engine::ParticleSystem>& p) { return p && !p->IsPlaying(); });
    if (free == m_Particles.end()) return;
    auto& puff = **free;
    puff.GetTransform().SetPosition(record.Value->GetTransform().Position());
    if (!m_Colors.empty())
        puff.SetStartColor(m_Colors[std::clamp(record.Value->Tapnumber() - 1, 0, static_cast<int>(m_Colors.size()) - 1)]);
    puff.Play();
}

// Shrinks the sticker away in 0.5 s and then adds its image to the row. The references are checked
// again in the callback since the objects may be gone by then.
void TapMine::StickerDropped(const EventsContainer::OnStickerDropped& record) {
    if (!record.Value) return;
    engine::Ref<FairySticker> sticker = record.Value;
    engine::Ref<engine::ParticleSystem> hearts = PopUpParticle::Play(sticker->GetTransform().Position(), 0, false);
    if (hearts) hearts->GetTransform().SetLocalScale(hearts->GetTransform().LocalScale() * 4);
    engine::Ref<FlexibleImageContainer> row = m_StickersContainer;
    tw::Scale(sticker->GetTransform(), engine::Vector3{0, 0, 0}, 0.5f)
        .SetEase(tw::Ease::InBack)
        .OnComplete([row, sticker, hearts] {
            if (row && sticker) row->AddImage(sticker->Sticker());
            // Undoes the factor 4 above, 1 to 4 and back to 1, so that a reused particle object
            // does not grow with each sticker.
            if (hearts) hearts->GetTransform().SetLocalScale(hearts->GetTransform().LocalScale() * 0.25f);
        });
}

// InGame is cleared at once so that stones completed during the closing sticker show no longer
// score.
void TapMine::MissionComplete() {
    if (m_Character) m_Character->Stop();
    if (m_ParalaxCamera) m_ParalaxCamera->StopMove();
    InGame = false;
    engine::Ref<TapMine> self(this);
    engine::Action<> end([self] {
        // The qualified call reaches the base ending, which shows the result; an unqualified one
        // would enter this override again.
        if (self) self->TapGame::MissionComplete();
    });
    // Without a book or a row there is nothing to show first, so the result follows directly.
    if (!m_ContentBook || !m_StickersContainer) {
        end();
        return;
    }
    m_ContentBook->PlayStickerEnd(*m_StickersContainer, end);
}

}  // namespace Dreams::Tap
