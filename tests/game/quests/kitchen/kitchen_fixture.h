#pragma once
// Mom's shipped kitchen scenes, opened and tapped as Dad's are, and the
// kitchen's sounds.
#include <gtest/gtest.h>

#include <string>

#include "framework/audio/audio_controller_base.h"
#include "tests/game/quests/father/father_fixture.h"

namespace kitchentest {

class KitchenSceneTest : public fathertest::FatherSceneTest {
protected:
    static bool Playing(const std::string& clip) { return Zell::Audio::AudioControllerBase::IsSoundPlaying(clip); }
};

}  // namespace kitchentest
