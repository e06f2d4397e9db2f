#pragma once
// Framework services this game frame calls before they are in the tree.
// Each stands in for one framework call and does nothing more.
#include "engine/core/component.h"
#include "engine/ui/event_system.h"

namespace FrameworkSeams {

// Forwards to Zell::AdsManager::HideSmallBanner once the advert manager is here.
void HideSmallBanner();

// Stands for Zell::PointerClickBase: a click of the object reaches Click.
class PointerClickBase : public engine::Behaviour, public engine::ui::IPointerClick {
public:
    void OnPointerClick(engine::ui::PointerEvent& e) override { Click(&e); }
    virtual void Click(engine::ui::PointerEvent* eventData = nullptr) = 0;
};

}  // namespace FrameworkSeams
