/*
 * Runs a present from its first tap to the toy inside. Taps on the box travel as events to the
 * controller, which reads them by phase: the first one removes the bow and enables the rubbing
 * mask, the mask's completion calls UnPackage, and later taps fill the progress bar. A full bar
 * saves the toy as used and, after a delay, calls its Action, which leads back to the controller's
 * Reveal. There a toy that is new for this scene becomes a sticker for the book, and a known one
 * goes straight to the end panel. IsOpen, isUnPackage and isComplete keep these phases in order.
 */
#include "game/dreams/family/surprise_box.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/input/input.h"
#include "engine/math/color.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "engine/time/time.h"
#include "engine/tween/color_target.h"
#include "engine/tween/ease.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/core/next_frame_call.h"
#include "framework/core/utils.h"
#include "game/dreams/family/family_voices.h"
#include "game/dreams/stickers/fairy_book.h"
#include "game/frame/animation_events.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/progress/content_book.h"
#include "game/tutorials/hints.h"
#include "game/widgets/draw_erase_mask.h"
#include "game/widgets/end_panels.h"
#include "game/widgets/progress_bar.h"

ENGINE_COMPONENT(SurpriseBox, "SurpriseBox");
ENGINE_COMPONENT(SurpriseLoot, "SurpriseLoot");
ENGINE_COMPONENT(ZinnieSurpriseBoxController, "ZinnieSurpriseBoxController");
ENGINE_METHOD(SurpriseBox, HideBow);
ENGINE_METHOD(ZinnieSurpriseBoxController, ShowSurpriseBox);
ENGINE_METHOD(ZinnieSurpriseBoxController, EraseBox);

namespace tw = engine::tween;
using Mask = DrawAndErase::ControllerMask;

namespace {

constexpr const char* kTapVoice = "ts_dz-153";
constexpr const char* kHintSound = "pulse";

// Empty pieces are kept: "A||B" names three toys, one of them nameless.
std::vector<std::string> SplitNames(const std::string& text) {
    // The last piece is added before the loop returns, so the list has at least one entry; an
    // empty text gives one empty name. For "A||B" the bars at 1 and 2 give "A" and an empty piece,
    // and the search from 3 finds no bar and adds "B".
    std::vector<std::string> names;
    size_t from = 0;
    for (;;) {
        const size_t bar = text.find('|', from);
        names.push_back(text.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos) return names;
        from = bar + 1;
    }
}

// The reverse of SplitNames: a bar goes before each name but the first, so empty names survive the
// round trip. An empty list would come back as one empty name, but SaveUsedLoot adds a name before
// it joins them.
std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) text += '|';
        text += names[i];
    }
    return text;
}

void PlayEffect(const std::string& clip) {
    Zell::AudioController::PlaySound(clip, Zell::StreamGroup::FX, 1, false);
}

}  // namespace

// ---- the box ----

void SurpriseBox::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_bow", m_bow);
}

// The box does not know its controller; it only publishes itself, and the controller's listener
// decides what the tap means.
void SurpriseBox::Action() {
    EventsContainer::OnClickSurpriseBox record;
    record.Value = engine::Ref<SurpriseBox>(this);
    EventAggregator::Invoke(record);
}

void SurpriseBox::HideBow() {
    if (m_bow) m_bow->SetActive(false);
}

// ---- a toy ----

const std::vector<std::string> SurpriseLoot::m_hexColors = {"59bebe", "e30613", "c2d100", "ffdd00",
                                                            "289b38", "7263a9", "7e4795", "ee7203",
                                                            "ea5195", "abdcec", "009e44"};

void SurpriseLoot::Fields(engine::FieldVisitor& v) {
    v("type", type);
    v("m_highlightSprite", m_highlightSprite);
    v("m_lootSprite", m_lootSprite);
}

// This name is used in three places: in the saved list of used toys, at the end of the content
// book key and as the sprite's file name under "Stickers/". Renaming a value of Type therefore
// loses the match with saved progress and with the sprite.
std::string SurpriseLoot::TypeName() const {
    return engine::EnumInfo<Type>::Name(type);
}

// For the toy picked by Mission, InteractAction is the controller's Reveal, which activates the
// toy before the glow starts. Other toys have no action set here and just glow.
void SurpriseLoot::Action() {
    if (InteractAction) InteractAction();
    HighlightCycle();
}

// Plays one round of glowing and swaying and calls itself again when it ends, each time with
// another random colour. It needs both sprites; without them neither the cycle nor the turning in
// Update starts.
void SurpriseLoot::HighlightCycle() {
    if (!m_highlightSprite || !m_lootSprite) return;
    m_IsHighlight = true;
    engine::Color glow;
    // The table holds bare hex digits, so the number sign for the HTML form is added here.
    engine::Color::TryParseHtml("#" + Zell::Utils::GetRandomElement(m_hexColors), glow);
    engine::Ref<SurpriseLoot> self(this);
    // Two yoyo loops go there and back, so a round lasts 1.4 seconds and leaves colour, scale and
    // rotation where they began. The next round can then start without a jump.
    auto twice = [](auto t) { return t.SetLoops(2, tw::LoopType::Yoyo); };
    m_Highlight = tw::NewSequence()
                      .Append(twice(tw::detail::ColorOf(*m_highlightSprite, glow, 0.7f)))
                      .Join(twice(tw::Scale(m_highlightSprite->GetTransform(), 0.7f, 0.7f)))
                      .Join(twice(tw::LocalRotate(m_lootSprite->GetTransform(), {0, 0, 15}, 0.7f)))
                      .SetEase(tw::Ease::InOutSine)
                      .OnComplete([self] {
                          // The reference is tested, so the cycle ends by itself once the toy is
                          // destroyed.
                          if (self) self->HighlightCycle();
                      });
}

void SurpriseLoot::Update() {
    if (!m_IsHighlight || !m_highlightSprite) return;
    // Turns the highlight by 35 degrees a second, a full turn in a little over ten seconds,
    // independent of the frame rate. The tweens above rotate only the toy's own sprite, so the two
    // do not fight over one angle.
    angle += 35 * engine::Time::Delta();
    m_highlightSprite->GetTransform().SetLocalEulerAngles({0, 0, angle});
}

// ---- the step ----

void ZinnieSurpriseBoxController::Fields(engine::FieldVisitor& v) {
    v("m_surpriseLoots", m_surpriseLoots);
    v("m_eraseParticles", m_eraseParticles);
    v("m_particlesDelay", m_particlesDelay);
    v("m_contentBook", m_contentBook);
    v("m_surpriseBox", m_surpriseBox);
    v("m_surpriseBoxPosition", m_surpriseBoxPosition);
    v("m_packingBox", m_packingBox);
    v("m_unpackingBox", m_unpackingBox);
    v("m_fakeSurpriseBox", m_fakeSurpriseBox);
    v("m_stickerObject", m_stickerObject);
    v("m_transformationFading", m_transformationFading);
}

// The aggregator listeners are registered under this object, which is how OnDisable finds them
// again.
void ZinnieSurpriseBoxController::OnEnable() {
    MissionBase::OnEnable();
    engine::Ref<ZinnieSurpriseBoxController> self(this);
    EventAggregator::AddListener<EventsContainer::OnClickSurpriseBox>(this, [self](const auto& e) {
        if (self) self->SurpriseBoxAction(e);
    });
    EventAggregator::AddListener<EventsContainer::OnProgressBarComplete>(this, [self](const auto&) {
        if (self) self->ProgressComplete();
    });
    // Member actions: a lambda holding the step would keep it alive from its own items.
    if (auto mask = Mask::instance) mask->OnComplete.Add(engine::Action<>(this, &ZinnieSurpriseBoxController::UnPackage));
}

void ZinnieSurpriseBoxController::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnClickSurpriseBox>(this);
    EventAggregator::RemoveListener<EventsContainer::OnProgressBarComplete>(this);
    // The action is built anew from the same object and method as in OnEnable, which is what
    // identifies the entry to remove.
    if (auto mask = Mask::instance) mask->OnComplete.Remove(engine::Action<>(this, &ZinnieSurpriseBoxController::UnPackage));
}

void ZinnieSurpriseBoxController::OnDestroy() {
    if (m_Voice) m_Voice->Stop();
    m_Voice.reset();
}

void ZinnieSurpriseBoxController::Start() {
    if (auto zinnie = Characters::Zinnie::instance)
        m_characterAnimator = zinnie->GetSceneObject().GetComponentInChildren<engine::anim::Animator>(true);
    m_SceneName = engine::SceneManager::ActiveScene().Name();
    // Triggers go to the wrapped box at first; SurpriseBoxAction switches this to the unpacking
    // box after the bow's trigger is sent.
    m_surpriseBoxAnimator = m_packingBox;
    if (!m_packingBox) return;
    auto events = m_packingBox->GetSceneObject().GetComponent<AnimationEventHandler>();
    // Skips the registration when the event is already there, so the swap does not run twice.
    if (!events || events->HasEventWithKey("RemoveBow")) return;
    events->AddEvent("RemoveBow", engine::Action<>(this, &ZinnieSurpriseBoxController::HidePackingBox));
}

// Picks a toy not yet found in this round and hooks Reveal to it. The toy itself stays untouched
// until the bar is full.
void ZinnieSurpriseBoxController::Mission() {
    m_Voice = Zell::AudioController::PlayVoice("ts_dz-152", 1, false);
    auto left = LoadUsedLoots();
    if (left.empty()) {
        engine::Log::Error("ZinnieSurpriseBoxController: the scene offers no toy");
    } else {
        m_surpriseLoot = Zell::Utils::GetRandomElement(left);
        m_surpriseLoot->InteractAction = engine::Action<>(this, &ZinnieSurpriseBoxController::Reveal);
    }
    // The hint waits for the voice line to finish and then 1.5 seconds more: with 4 seconds of
    // speech left it comes after 5.5.
    const float wait = Dreams::Family::SecondsLeft(m_Voice) + 1.5f;
    const auto at = m_fakeSurpriseBox ? m_fakeSurpriseBox->GetTransform().Position()
                                      : (m_surpriseBox ? m_surpriseBox->GetTransform().Position() : engine::Vector3{});
    ShowTapHint(wait, at);
}

// Returns the toys that may still be picked and loads m_usedLoot for SaveUsedLoot to extend. With
// toys A, B and C, a saved "A|C" leaves B. A saved "A|B|C" leaves none, so the list is cleared and
// all three are offered again. The result is empty only if the scene has no toys.
std::vector<engine::Ref<SurpriseLoot>> ZinnieSurpriseBoxController::LoadUsedLoots() {
    auto& store = engine::Store();
    m_usedLoot.clear();
    if (store.HasKey(kUsedLootsKey)) m_usedLoot = SplitNames(store.GetString(kUsedLootsKey));
    std::vector<engine::Ref<SurpriseLoot>> left;
    for (const auto& loot : m_surpriseLoots)
        if (loot) left.push_back(loot);
    // Found toys go first, so names of toys this scene does not offer cannot
    // hold the round open; with none left the round starts again.
    std::vector<engine::Ref<SurpriseLoot>> remaining = left;
    // Each saved name takes out at most one toy, and a name without a match is passed over.
    for (const auto& name : m_usedLoot) {
        auto it = std::find_if(remaining.begin(), remaining.end(),
                               [&](const engine::Ref<SurpriseLoot>& l) { return l->TypeName() == name; });
        if (it != remaining.end()) remaining.erase(it);
    }
    if (!remaining.empty()) return remaining;
    // Cleared in memory only; the stored text stays until SaveUsedLoot overwrites it with the
    // first name of the new round.
    m_usedLoot.clear();
    return left;
}

// Adds to the list read by LoadUsedLoots, so that has to run first. It is called when the bar is
// full, which means a toy from a box left unopened is not counted as used.
void ZinnieSurpriseBoxController::SaveUsedLoot() {
    if (!m_surpriseLoot) return;
    m_usedLoot.push_back(m_surpriseLoot->TypeName());
    engine::Store().SetString(kUsedLootsKey, JoinNames(m_usedLoot));
    Zell::NextFrameCall::SavePrefs();
}

void ZinnieSurpriseBoxController::ShowTapHint(float delay, engine::Vector3 at) {
    HelperTutorial::Show(delay, HelperType::Tap, std::string(kTapVoice), std::string(kHintSound), std::nullopt,
                         {at});
}

void ZinnieSurpriseBoxController::ShowSurpriseBox() {
    HelperTutorial::Stop();
    if (!m_surpriseBox) return;
    m_surpriseBox->GetSceneObject().SetActive(true);
    if (m_fakeSurpriseBox) m_fakeSurpriseBox->SetActive(false);
    auto& box = m_surpriseBox->GetTransform();
    const auto target = m_surpriseBoxPosition ? m_surpriseBoxPosition->Position() : box.Position();
    tw::Move(box, target, 0.65f);
    engine::Ref<SurpriseBox> boxRef = m_surpriseBox;
    // Taps are accepted only once the box has arrived, so the bow cannot be taken off during the
    // move.
    tw::Scale(box, 0.75f, 0.65f).OnComplete([boxRef] {
        if (boxRef) boxRef->SetClick(true);
    });
    // Uses the target and not the box's position, since the box is still on its way.
    ShowTapHint(2.3f, target);
}

// The first tap takes off the bow, later ones fill the bar. Taps between the two, while the
// wrapping is still being rubbed away, are dropped by the isUnPackage check.
void ZinnieSurpriseBoxController::SurpriseBoxAction(const EventsContainer::OnClickSurpriseBox& e) {
    auto box = e.Value;
    if (!box) return;
    if (!box->IsOpen) {
        HelperTutorial::Stop();
        if (m_characterAnimator) m_characterAnimator->SetTrigger("ClapHands");
        if (m_surpriseBoxAnimator) m_surpriseBoxAnimator->SetTrigger("TakeOffBow");
        box->IsOpen = true;
        if (auto mask = Mask::instance) mask->EnableAction();
        // Has to follow the TakeOffBow trigger, which belongs to the packing box. From here on
        // TryToOpenBox and OpenBox go to the unpacking box.
        m_surpriseBoxAnimator = m_unpackingBox;
        PlayEffect("Knopka");
        HelperTutorial::Show(3.1f, HelperType::Shake, std::string("ts_dz-154"), std::string(kHintSound),
                             std::nullopt, {box->GetTransform().Position()});
        return;
    }
    if (!isUnPackage) return;
    HelperTutorial::Stop();
    if (m_surpriseBoxAnimator) {
        // The random ID is set before the trigger, so the animator already has the new value when
        // it reacts.
        m_surpriseBoxAnimator->SetInteger("ID", engine::Random::Range(1, 6));
        m_surpriseBoxAnimator->SetTrigger("TryToOpenBox");
    }
    // m_StepProgress is in percent and the bar takes a fraction, so a step of 20 would add 0.2.
    if (auto bar = ProgressBar::instance) bar->AddProgress(static_cast<float>(m_StepProgress) / 100.0f, 0.3f);
    PlayEffect("Knopka");
}

// Called again and again while the player rubs. The ready flag lets one burst through per
// m_particlesDelay, and the sound starts only when it is not already playing.
void ZinnieSurpriseBoxController::EraseBox() {
    HelperTutorial::Stop();
    if (m_eraseParticleReady) {
        m_eraseParticleReady = false;
        auto idle = std::find_if(m_eraseParticles.begin(), m_eraseParticles.end(),
                                 [](const auto& p) { return p && !p->IsPlaying(); });
        if (idle != m_eraseParticles.end()) {
            if (auto camera = engine::Camera::Main()) {
                const auto pointer = engine::Input::MousePosition();
                auto p = camera->ScreenToWorldPoint({pointer.x, pointer.y, 0});
                (*idle)->GetTransform().SetPosition({p.x, p.y, 0});
            }
            (*idle)->Play();
        }
        // The flag opens again after the delay even if no particle system was idle, so a busy
        // moment does not stop later bursts.
        engine::Ref<ZinnieSurpriseBoxController> self(this);
        tw::DelayedCall(m_particlesDelay, [self] {
            if (self) self->m_eraseParticleReady = true;
        });
    }
    if (!Zell::AudioController::IsSoundPlaying("swoosh multi")) PlayEffect("swoosh multi");
}

// Runs when the mask reports the wrapping gone. It opens the second tap phase in SurpriseBoxAction
// and shows the bar those taps fill.
void ZinnieSurpriseBoxController::UnPackage() {
    isUnPackage = true;
    if (!m_surpriseBox) return;
    m_surpriseBox->OnMouseDown = true;
    if (auto bar = ProgressBar::instance) bar->Show(-40);
    ShowTapHint(1.5f, m_surpriseBox->GetTransform().Position());
}

// Called by the RemoveBow animation event, so the two boxes change places at the moment the
// animation chooses and not at the tap.
void ZinnieSurpriseBoxController::HidePackingBox() {
    if (m_packingBox) m_packingBox->GetSceneObject().SetActive(false);
    if (m_unpackingBox) m_unpackingBox->GetSceneObject().SetActive(true);
}

// isComplete lets this run once, so the toy is saved and revealed a single time. Clearing
// isUnPackage makes further taps on the box do nothing.
void ZinnieSurpriseBoxController::ProgressComplete() {
    if (isComplete) return;
    isUnPackage = false;
    isComplete = true;
    engine::Log::Info("Поиграли с игрушками");
    HelperTutorial::Stop();
    if (auto bar = ProgressBar::instance) bar->Hide();
    SaveUsedLoot();
    if (m_surpriseBoxAnimator) m_surpriseBoxAnimator->SetTrigger("OpenBox");
    PlayEffect("roliki chimes");
    // The delayed call holds the toy and not the controller. Its Action starts both Reveal and the
    // glow.
    engine::Ref<SurpriseLoot> loot = m_surpriseLoot;
    tw::DelayedCall(
        kRealDelayBeforeReveal,
        [loot] {
            if (loot) loot->Action();
        },
        true);
}

// Reached through the toy's Action. The toy rises by 3 units in one second while growing to full
// scale, from y -1 to y 2 for example, and its z becomes 0. After a further pause its content book
// key decides how the step ends.
void ZinnieSurpriseBoxController::Reveal() {
    if (!m_surpriseLoot) return;
    auto& toy = m_surpriseLoot->GetTransform();
    m_surpriseLoot->GetSceneObject().SetActive(true);
    const auto p = toy.Position();
    engine::Ref<ZinnieSurpriseBoxController> self(this);
    tw::NewSequence()
        .Append(tw::Move(toy, {p.x, p.y + 3, 0}, 1))
        .Join(tw::Scale(toy, 1.0f, 1))
        .OnComplete([self] {
            tw::DelayedCall(
                kRealDelayAfterRise,
                [self] {
                    if (!self || !self->m_surpriseLoot) return;
                    // The scene name is part of the key, so the same toy counts as new again in
                    // another scene.
                    const std::string key = self->m_SceneName + self->m_surpriseLoot->TypeName();
                    if (ContentBook::ContentBook::Locked(key)) {
                        self->TransformationToSticker();
                        // Unlocked and saved while the sticker animation is still running, so
                        // leaving during it does not lose the find.
                        ContentBook::ContentBook::UnlockContent(key);
                        Zell::NextFrameCall::SavePrefs();
                    } else {
                        CongratulationsPanel::Show(0);
                    }
                },
                true);
        });
}

// Swaps the toy for its sticker behind a fading sprite: that grows to 1.1, the swap happens at its
// largest, it shrinks to 0, and then the sticker goes into the book. Without the sprite the same
// steps run at once, one after the other.
void ZinnieSurpriseBoxController::TransformationToSticker() {
    engine::Ref<ZinnieSurpriseBoxController> self(this);
    auto showSticker = [self] {
        if (!self) return;
        if (self->m_surpriseLoot) {
            self->m_surpriseLoot->GetSceneObject().SetActive(false);
            if (auto sticker = self->m_stickerObject) {
                sticker->SetSprite(
                    engine::Resources::Load<engine::Sprite>("Stickers/" + self->m_surpriseLoot->TypeName()));
                // Takes over the toy's raised position, so the sticker appears exactly where the
                // toy was.
                sticker->GetTransform().SetPosition(self->m_surpriseLoot->GetTransform().Position());
                sticker->GetSceneObject().SetActive(true);
            }
        }
        auto intoBook = [self] {
            if (!self) return;
            // Both branches lead to the congratulations panel; with a book it waits until the
            // sticker animation reports its end.
            if (!self->m_contentBook) {
                CongratulationsPanel::Show(0);
                return;
            }
            self->m_contentBook->PlayStickerEnd(
                self->m_stickerObject, [] { CongratulationsPanel::Show(0); }, true);
        };
        if (self->m_transformationFading)
            tw::Scale(*self->m_transformationFading, 0.0f, 0.6f).OnComplete(intoBook);
        else
            intoBook();
    };
    // Each callback tests the controller again, because the scene may close during either of the
    // 0.6 second tweens.
    if (m_transformationFading)
        tw::Scale(*m_transformationFading, 1.1f, 0.6f).OnComplete(showSticker);
    else
        showSticker();
}
