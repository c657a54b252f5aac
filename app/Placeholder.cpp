// Keeps the window library non-empty until the window classes land.
namespace sky::app {
int PlaceholderSymbol() { return 0; }
}  // namespace sky::app
