#pragma once
// The shipped clips for a bench that builds its scene in code: the game's
// start-up installs them after its first scene, which such a bench never loads.
#include <memory>

#include "framework/localization/localization_manager.h"
#include "framework/localization/localization_storage.h"

inline void UseShippedSounds() {
    Zell::LocalizationManager::Initialize(std::make_shared<Zell::Localization::LocalizationResources>(),
                                          Languages::Language::English);
}
