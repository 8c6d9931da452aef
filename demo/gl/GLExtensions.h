#pragma once
// What the current OpenGL context offers, from its version and extension
// strings: looking an entry point up proves nothing here (the loader hands
// out a stub for any name).

// The extension is reported as a whole word.
bool HasGLExtension(const char* name);

// The context's version is at least major.minor.
bool GLVersionAtLeast(int major, int minor);
