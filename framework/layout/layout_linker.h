#pragma once
// Other names under which scene data may use the layout and localized
// components; each behaves exactly as its base.
#include "framework/layout/alignment.h"
#include "framework/layout/safe_area.h"
#include "framework/layout/smart_ratio.h"
#include "framework/ui/endless_rotation.h"

namespace Zell::Linker {

class Alignment : public Zell::Alignment {};
class SafeAreaAlignment : public Zell::Utility::SafeAreaAlignment {};
class SafeAreaContainer : public Zell::Utility::SafeAreaContainer {};
class SmartAspectRatio : public Zell::SmartAspectRatio {};
class EndlessRotation : public Zell::EndlessRotation {};

}  // namespace Zell::Linker
