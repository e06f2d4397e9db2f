/*
 * Finds an animation clip's length by a linear, exact name search.
 */
#include "framework/core/clip_length.h"

#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/base/log.h"

namespace Zell::Utils {

float GetClipLength(const engine::anim::Animator& animator, const std::string& clipName) {
    for (const auto& clip : animator.Clips())
        if (clip && clip->Name() == clipName) return clip->Length();
    engine::Log::Error("Animator [" + animator.Name() + "] have no clip with name: " + clipName);
    // A clip of length zero gives 0 too; the logged error tells them apart.
    return 0.0f;
}

}  // namespace Zell::Utils
