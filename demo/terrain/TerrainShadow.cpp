#include "TerrainShadow.h"

#include "gl/DemoGL.h"
#include "base/SceneFlags.h"

#include <initializer_list>

void BeginTerrainShadow(unsigned texture, const double matrix[16])
{
    if (!g_cloudShadowsOn)
        return;
    glActiveTexture(GL_TEXTURE2);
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
    for (GLenum unit : {GL_TEXTURE2, GL_TEXTURE1, GL_TEXTURE0}) {
        glActiveTexture(unit);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
}

void EndTerrainShadow()
{
    if (!g_cloudShadowsOn)
        return;
    glActiveTexture(GL_TEXTURE2);
    glDisable(GL_TEXTURE_2D);
    for (GLenum coordinate : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
        glDisable(coordinate);
    glActiveTexture(GL_TEXTURE0);
}
