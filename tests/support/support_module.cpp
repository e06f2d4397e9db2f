// Keeps the support library non-empty; fixtures live beside it.
namespace test {
int SupportModuleMarker() { return 0; }
}  // namespace test
