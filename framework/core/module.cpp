// Keeps the framework object library non-empty while areas land.
namespace Zell {
int FrameworkModuleMarker() {
    return 0;
}
}  // namespace Zell
