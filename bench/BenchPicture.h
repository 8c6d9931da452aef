#pragma once
// The picture a benchmark measures, for looking at it and for comparing it
// with the same benchmark built from an earlier commit: when the environment
// variable HALVANE_BENCH_PNG_DIR names a folder, the context's framebuffer
// is saved there as <name>.png; otherwise nothing happens.
#include <HalvanePlatform/GLContextEGL.h>
#include <TestSupport/PngFile.h>

#include <cstdio>
#include <cstdlib>
#include <string>

inline void SaveBenchPicture(const Platform::GLContextEGL& context, const char* name)
{
    const char* folder = std::getenv("HALVANE_BENCH_PNG_DIR");
    if (!folder || !*folder) return;
    const std::string path = std::string(folder) + "/" + name + ".png";
    if (!TestSupport::SavePng(path, context.Width(), context.Height(),
                              context.ReadPixels(0, 0, context.Width(), context.Height())))
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
}
