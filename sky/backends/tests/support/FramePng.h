#pragma once
// Saves what a rendering test drew, so that a person can look at it: the
// bound framebuffer of the context as an RGB PNG, top row first.
#include <HalvanePlatform/GLContextEGL.h>

#include <string>

namespace BackendTest {

bool SaveFramePng(const Platform::GLContextEGL& gl, const std::string& path);

} // namespace BackendTest
