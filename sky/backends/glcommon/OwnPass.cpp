/*
 * Holds off, for its lifetime, OpenGL switches that would spoil the back-end's own passes, and
 * forces filled polygons; the destructor turns on again just those the constructor found on.
 */
#include "OwnPass.h"

#include "Backend.h"

namespace WelkaraGL {

OwnPass::OwnPass()
{
    for (int i = 0; i < kCount; ++i) {
        const GLenum cap = Caps()[i];
        // Zero marks a switch the core profile lacks; passing it to glIsEnabled would raise an
        // error.
        enabled_[i] = cap != 0 && glIsEnabled(cap);
        if (enabled_[i]) glDisable(cap);
    }
    glGetIntegerv(GL_POLYGON_MODE, polygonMode_);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

OwnPass::~OwnPass()
{
    for (int i = 0; i < kCount; ++i)
        if (enabled_[i]) glEnable(Caps()[i]);
    // The front mode stands for both: OpenGL 3.2 sets them together.
    glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode_[0]));
}

const GLenum* OwnPass::Caps()
{
    // Both tables keep one order, so an index into enabled_ means the same place in either.
    static const GLenum compatibility[kCount] = {
        GL_ALPHA_TEST, GL_POLYGON_STIPPLE, GL_COLOR_LOGIC_OP, GL_RASTERIZER_DISCARD, GL_DEPTH_CLAMP,
        GL_CLIP_DISTANCE0, GL_CLIP_DISTANCE1, GL_CLIP_DISTANCE2, GL_CLIP_DISTANCE3,
        GL_CLIP_DISTANCE4, GL_CLIP_DISTANCE5, GL_CLIP_DISTANCE6, GL_CLIP_DISTANCE7};
    static const GLenum core[kCount] = {
        0, 0, GL_COLOR_LOGIC_OP, GL_RASTERIZER_DISCARD, GL_DEPTH_CLAMP,
        GL_CLIP_DISTANCE0, GL_CLIP_DISTANCE1, GL_CLIP_DISTANCE2, GL_CLIP_DISTANCE3,
        GL_CLIP_DISTANCE4, GL_CLIP_DISTANCE5, GL_CLIP_DISTANCE6, GL_CLIP_DISTANCE7};
    return Backend::Instance().GetProfile().IsCore() ? core : compatibility;
}

} // namespace WelkaraGL
