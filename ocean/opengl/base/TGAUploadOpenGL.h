#pragma once
// Uploads a loaded TGA image into the texture bound on GL_TEXTURE_2D with a
// full mipmap chain: RGB for 24-bit images, RGBA for 32-bit, one channel
// (red) for 8-bit. Callers bind the texture and set its wrap modes and
// filters first.

namespace Marova {

class Environment;
class TGALoader;

// False (nothing uploaded) when the loader holds no image.
bool UploadTGATexture(const TGALoader& image, const Environment* environment);

} // namespace Marova
