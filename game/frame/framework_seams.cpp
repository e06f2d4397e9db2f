/*
 * Gives the small-banner call a definition that does nothing.
 */
#include "game/frame/framework_seams.h"

namespace FrameworkSeams {

void HideSmallBanner() {}

}  // namespace FrameworkSeams
