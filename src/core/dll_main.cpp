// Entry point of Kivbcd.dll. The library keeps no state, so there is nothing
// to set up or tear down: every notification succeeds.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
