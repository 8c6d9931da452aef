#include "TerrainShadow.h"

#include "TerrainGL.h"
#include "base/SceneFlags.h"
#include "gl/DemoGL.h"

#include <algorithm>
#include <initializer_list>

namespace {

bool g_begun = false;

} // namespace

void BeginTerrainShadow(unsigned texture, const double matrix[16])
{
    if (!g_cloudShadowsOn)
        return;
    g_begun = true;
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
    // The lit colour where the map is white, the ambient light alone where
    // it is black: lit x shade + ambient x (1 - shade), which is ambient +
    // diffuse x shade. SetTerrainMaterial gives the ambient light.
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

void SetTerrainMaterial(const float colour[4])
{
    glMaterialfv(GL_FRONT, GL_AMBIENT, colour);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, colour);
    if (!g_begun)
        return;
    // The scene's ambient light and light 0's, on the material.
    GLfloat scene[4] = {0, 0, 0, 0}, light[4] = {0, 0, 0, 0};
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, scene);
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, light);
    GLfloat ambient[4] = {0, 0, 0, 1};
    for (int c = 0; c < 3; ++c)
        ambient[c] = std::min((scene[c] + light[c]) * colour[c], 1.0f);
    GLint unit = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, ambient);
    glActiveTexture(static_cast<GLenum>(unit));
}
