#pragma once
// Blobs handed out by the shader compilers: one public reference, freed by
// the last Release.
#include <HalvaneD3D/d3dcommon.h>

#include <string>

namespace D3DCommon {

ID3DBlob* CreateBlob(const void* data, std::size_t size);
// Text with its terminating NUL counted in the size.
ID3DBlob* CreateTextBlob(const std::string& text);

} // namespace D3DCommon
