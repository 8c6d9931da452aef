#pragma once
// Uploading DDS pictures as OpenGL textures. Needs S3TC compressed textures
// (GL_EXT_texture_compression_s3tc); without them nothing is made.
#include "DdsImage.h"

#include <string>

struct TextureSampling {
    bool repeat = false;  // wrap in s and t, else clamp to the edge
    bool mipmaps = false; // minify from the mip levels (the nearer alone on a host rasterizer), else linear
};

// Every level of the image as a new 2-D texture (left bound); 0 without
// compressed textures. A chain shorter than the full one is used as far as
// it goes.
unsigned UploadCompressedTexture(const DdsImage& image, const TextureSampling& sampling);

// The file as a texture; 0 when it cannot be read or used. The first time a
// file fails, the debugger output gets one line naming it, why, and what
// goes without it (withoutIt: "its button is drawn blank", say).
unsigned LoadCompressedTexture(const std::string& path, const TextureSampling& sampling, const std::string& withoutIt);

bool HasCompressedTextures();
