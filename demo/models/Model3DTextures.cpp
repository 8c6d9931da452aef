// A model's textures, read through DevIL once, on its first draw.
#include "Model3D.h"

#include "gl/DemoGL.h"

#include <HalvaneCommon/DevILImageChecks.h>
#include <HalvanePlatform/DebugOutput.h>
#include <HalvanePlatform/Path.h>

#include <IL/il.h>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <vector>

namespace {

// Loads the file into DevIL's bound image. DevIL trusts what a file says of
// itself: a replaced texture could have it read past its palette or allocate
// gigabytes. So the header is checked first, the bytes are read as the format
// it showed, and colour-mapped pixels must name colours of their palette.
// False for a file that is missing, refused (why says why) or that DevIL
// could not read.
bool LoadCheckedImage(const std::string& path, unsigned largestSide, std::string& why)
{
    const std::string found = Platform::ResolveExistingPath(path);
    std::string bytes;
    if (found.empty() || !Platform::ReadWholeFile(found, bytes))
        return false;
    HalvaneCommon::ImageHeader header;
    why = HalvaneCommon::CheckImageHeader(
        reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), largestSide, header);
    if (!why.empty())
        return false;
    // DevIL loads a file cut short as a whole image and only leaves an
    // error behind: such a picture is refused as a missing one is.
    while (ilGetError() != IL_NO_ERROR) {
    }
    if (!ilLoadL(HalvaneCommon::DevILType(header.format), bytes.data(), static_cast<ILuint>(bytes.size()))
        || ilGetError() != IL_NO_ERROR)
        return false;
    why = HalvaneCommon::CheckPaletteIndices();
    return why.empty();
}

} // namespace

void Model3D::LoadTextures()
{
    if (!scene_)
        return;
    if (ilGetInteger(IL_VERSION_NUM) < kMinimumDevILVersion) {
        Platform::DebugOutput("Wrong DevIL version. Old devil.dll in system32/SysWow64?\n");
        return;
    }
    ilInit();
    if (scene_->HasTextures())
        Platform::DebugOutput("Support for meshes with embedded textures is not implemented\n");

    for (unsigned m = 0; m < scene_->mNumMaterials; ++m) {
        aiString path;
        for (unsigned i = 0; aiGetMaterialTexture(scene_->mMaterials[m], aiTextureType_DIFFUSE, i, &path) == AI_SUCCESS; ++i)
            textures_.emplace(MapTextureName(path.C_Str()), 0u);
    }
    if (textures_.empty())
        return;

    const ILsizei count = static_cast<ILsizei>(textures_.size());
    std::vector<ILuint> images(count);
    std::vector<GLuint> names(count);
    ilGenImages(count, images.data());
    glGenTextures(count, names.data());
    GLint largestSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestSide);
    std::size_t i = 0;
    for (auto entry = textures_.begin(); entry != textures_.end(); ++entry, ++i) {
        ilBindImage(images[i]);
        const std::string path = g_modelTextureFolder + entry->first;
        std::string why;
        if (!LoadCheckedImage(path, static_cast<unsigned>(largestSide), why)) {
            Platform::ShowAlert("ERROR", "Couldn't load Image: " + path + (why.empty() ? "" : ": " + why));
            continue;
        }
        if (!ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE)) {
            Platform::DebugOutput("Couldn't convert image\n");
            break;
        }
        glBindTexture(GL_TEXTURE_2D, names[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (mipmaps_) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        } else {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        }
        glTexImage2D(GL_TEXTURE_2D, 0, ilGetInteger(IL_IMAGE_BPP), ilGetInteger(IL_IMAGE_WIDTH),
            ilGetInteger(IL_IMAGE_HEIGHT), 0, ilGetInteger(IL_IMAGE_FORMAT), GL_UNSIGNED_BYTE, ilGetData());
        entry->second = names[i];
        names[i] = 0;
    }
    // Names that got no picture are not kept: those textures draw as 0.
    for (GLuint unused : names)
        if (unused)
            glDeleteTextures(1, &unused);
    ilDeleteImages(count, images.data());
}
