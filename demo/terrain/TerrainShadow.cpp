#include "TerrainShadow.h"

#include "TerrainGL.h"
#include "base/SceneFlags.h"
#include "gl/DemoGL.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

bool g_begun = false;

// The colour SetTerrainMaterial set last, while `g_materialSet`: the tiles
// share one colour, and each would otherwise set it again.
float g_material[4] = {};
bool g_materialSet = false;

// The light on level ground as Begin found it, per channel: the scene's and
// light 0's ambient, and light 0's diffuse times its cosine to the up.
struct GroundLight {
    float ambient[3] = {0, 0, 0};
    float sun[3] = {0, 0, 0};
};
GroundLight g_light;

GroundLight ReadGroundLight()
{
    GroundLight light;
    GLfloat scene[4] = {0, 0, 0, 0}, ambient[4] = {0, 0, 0, 0}, diffuse[4] = {0, 0, 0, 0}, position[4] = {0, 0, 0, 0};
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, scene);
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    // Both in eye space: the light's direction as it was set, the world's up
    // as the modelview turns it.
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    GLdouble modelview[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    const double up[3] = {modelview[4], modelview[5], modelview[6]};
    const double upLength = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    const double lightLength =
        std::sqrt(position[0] * position[0] + position[1] * position[1] + position[2] * position[2]);
    double cosine = 0.0;
    if (upLength > 0.0 && lightLength > 0.0)
        cosine = std::max((up[0] * position[0] + up[1] * position[1] + up[2] * position[2]) / (upLength * lightLength),
            0.0);
    for (int c = 0; c < 3; ++c) {
        light.ambient[c] = scene[c] + ambient[c];
        light.sun[c] = static_cast<float>(diffuse[c] * cosine);
    }
    return light;
}

} // namespace

void BeginTerrainShadow(unsigned texture, const double matrix[16])
{
    if (!g_cloudShadowsOn)
        return;
    g_begun = true;
    g_light = ReadGroundLight();
    // The shadowed colour follows the light.
    g_materialSet = false;
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Ground past the map's edge lies under no cloud the map holds: it looks
    // up white, where the edge's own texels stretched across it.
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    glTexGendv(GL_S, GL_EYE_PLANE, matrix);
    glTexGendv(GL_T, GL_EYE_PLANE, matrix + 4);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    // The lit colour where the map is white, the ambient light's share of it
    // where it is black: lit x shade + shadowed x (1 - shade).
    // SetTerrainMaterial gives the shadowed colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    for (unsigned unit : {kBaseUnit, kDetailUnit}) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    glActiveTexture(GL_TEXTURE0);
}

void EndTerrainShadow()
{
    if (!g_begun)
        return;
    g_begun = false;
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glDisable(GL_TEXTURE_2D);
    for (GLenum coordinate : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
        glDisable(coordinate);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glActiveTexture(GL_TEXTURE0);
}

bool TerrainShadowBegun()
{
    return g_begun;
}

void ForgetTerrainMaterial()
{
    g_materialSet = false;
}

void SetTerrainMaterial(const float colour[4])
{
    if (g_materialSet && std::equal(colour, colour + 4, g_material))
        return;
    std::copy(colour, colour + 4, g_material);
    g_materialSet = true;
    glMaterialfv(GL_FRONT, GL_AMBIENT, colour);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, colour);
    if (!g_begun)
        return;
    // In full shadow the ground keeps the ambient light's share of what it
    // shows in sunlight. Where the sunlit colour passes 1 OpenGL clamps it,
    // so the ambient light alone nearly fills it at noon: the shadow takes
    // that share of the clamped colour, ambient / max(1, lit) of the
    // material, and where it stays under 1, the ambient light itself.
    // The light is level ground's on every slope: a shadow keeps the same
    // light whichever way the ground faces.
    GLfloat shadowed[4] = {0, 0, 0, 1};
    for (int c = 0; c < 3; ++c) {
        const float lit = colour[c] * (g_light.ambient[c] + g_light.sun[c]);
        shadowed[c] = colour[c] * g_light.ambient[c] / std::max(lit, 1.0f);
    }
    GLint unit = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, shadowed);
    glActiveTexture(static_cast<GLenum>(unit));
}
