// The game layer's translation units register themselves; this one keeps the
// object library non-empty until the first game areas land.
namespace game {
int ModuleMarker() { return 0; }
}  // namespace game
