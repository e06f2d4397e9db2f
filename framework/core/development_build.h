#pragma once
// The build's development flag, as the framework's default log switches read it.
namespace Zell {
bool IsDevelopmentBuild();
}  // namespace Zell
