#pragma once
// The scene and the view speak Windows virtual-key codes: letters and digits
// are their upper-case characters, the arrows VK_LEFT to VK_DOWN.
#include <SDL_keycode.h>

constexpr int kVirtualKeyLeft = 0x25;
constexpr int kVirtualKeyUp = 0x26;
constexpr int kVirtualKeyRight = 0x27;
constexpr int kVirtualKeyDown = 0x28;

// 0 for keys without a code of their own here.
int VirtualKeyFromSdl(SDL_Keycode key);
