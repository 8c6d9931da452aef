#pragma once
// Marks the module's plain exports; everything else is hidden
// (-fvisibility=hidden and a linker version script).
#define WK_EXPORT extern "C" __attribute__((visibility("default")))
