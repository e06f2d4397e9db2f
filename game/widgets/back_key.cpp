#include "game/widgets/back_key.h"

#include <algorithm>

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/time/time.h"
#include "framework/core/key_listener.h"
#include "framework/scenes/scene_switch.h"
#include "framework/ui/quit_menu.h"
#include "game/widgets/room_props.h"

ENGINE_COMPONENT(DreamBackKey, "DreamBackKey");
ENGINE_COMPONENT(PanelBackKey, "PanelBackKey");

using Zell::KeyListener;

namespace {

std::vector<PanelBackKey*> s_Open;
// The scene backs the open panels put to rest, woken when the last one closes.
std::vector<engine::Ref<engine::Behaviour>> s_Resting;
// One Escape closes one panel, also when the panel closes at once and the next one becomes the top.
int s_HandledFrame = -1;

ENGINE_STATIC_RESET([] {
    s_Open.clear();
    s_Resting.clear();
    s_HandledFrame = -1;
});

template <class T>
void Rest() {
    for (auto& back : engine::FindObjectsOfType<T>()) {
        if (!back || !back->Enabled()) continue;
        s_Resting.emplace_back(back.Get());
        back->SetEnabled(false);
    }
}

}  // namespace

// ---- a dream's back key ----

void DreamBackKey::Fields(engine::FieldVisitor& v) {
    v("m_Back", m_Back);
}

void DreamBackKey::Awake() {
    if (!m_Back) return;
    const Zell::Scenes target = GoToCharacterScene::Target();
    if (target == Zell::Scenes::None) {
        m_Back->SetEnabled(false);
        return;
    }
    m_Back->sceneName.clear();
    m_Back->target_scene = target;
}

// ---- an open panel's back key ----

bool PanelBackKey::AnyOpen() {
    return !s_Open.empty();
}

void PanelBackKey::Fields(engine::FieldVisitor& v) {
    v("m_OnBack", m_OnBack);
}

void PanelBackKey::OnEnable() {
    if (s_Open.empty()) {
        Rest<Zell::SceneManagement::SwitchBackToScene>();
        Rest<Zell::QuitMenu>();
    }
    s_Open.push_back(this);
    KeyListener::AddKey(engine::KeyCode::Escape, KeyListener::Handler(this, &PanelBackKey::ProcessKey));
}

void PanelBackKey::OnDisable() {
    KeyListener::RemoveOnKeyPressed(KeyListener::Handler(this, &PanelBackKey::ProcessKey));
    s_Open.erase(std::remove(s_Open.begin(), s_Open.end(), this), s_Open.end());
    if (!s_Open.empty()) return;
    // Woken backs listen from the next frame on: the key that closed the panel is spent.
    auto resting = std::move(s_Resting);
    s_Resting.clear();
    for (auto& back : resting)
        if (back) back->SetEnabled(true);
}

void PanelBackKey::ProcessKey(engine::KeyCode key) {
    if (key != engine::KeyCode::Escape || s_Open.empty() || s_Open.back() != this) return;
    if (s_HandledFrame == engine::Time::FrameCount()) return;
    s_HandledFrame = engine::Time::FrameCount();
    m_OnBack.Invoke();
}
