// An empty Windows program started the way qor64.exe starts (GUI, static, wWinMain): the yardstick of
// the start-up benchmark under Wine.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return 0; }
