#pragma once
// Zell::SceneManagement::TransitionMethod lives with the settings record that
// names a default one; this header is where the scene loader's users find it.
#include "framework/core/settings_types.h"
