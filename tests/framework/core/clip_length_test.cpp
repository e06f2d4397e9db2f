/*
 * Checks that a clip's length is found on an animator by its exact, case-sensitive name, and that
 * a miss gives zero plus a logged error naming both the object and the clip.
 */
#include "framework/core/clip_length.h"

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/core/scene_object.h"
#include "tests/support/engine_test.h"

namespace {

using namespace engine;

const char* kController = R"({
  "clips": [{"name": "Idle", "length": 1}, {"name": "Wave", "length": 1.5}],
  "stateMachine": {"defaultState": "Idle", "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Wave", "clip": "Wave"}]}
})";

using ClipLength = test::EngineTest;

TEST_F(ClipLength, ClipByExactNameOrZeroWithTheError) {
    auto object = SceneObject::Create("Bird");
    auto animator = object->AddComponent<anim::Animator>();
    animator->SetController(Ref<anim::RuntimeController>(anim::Controller::FromJson(kController, "Bird")));

    EXPECT_FLOAT_EQ(Zell::Utils::GetClipLength(*animator, "Wave"), 1.5f);
    // Differs from "Wave" only in the case of one letter, so the lookup misses and gives 0 instead
    // of 1.5.
    EXPECT_FLOAT_EQ(Zell::Utils::GetClipLength(*animator, "wave"), 0.0f);
    EXPECT_TRUE(log().Contains(LogType::Error, "Animator [Bird] have no clip with name: wave"));
}

}  // namespace
