/*
 * Copies the view's part of the back buffer into one texture and queues it as an image behind
 * ImGui's windows. Take must run after the scene is drawn and before the swap; Draw then repeats
 * that picture until the next Take. The texture is kept between takes until Release.
 */
#include "ViewSnapshot.h"

#include <GL/gl.h>

#include <imgui.h>

#include <cstdint>

ViewSnapshot::~ViewSnapshot()
{
    Release();
}

void ViewSnapshot::Take(const ViewRect& rect)
{
    m_rect = rect;
    if (rect.width <= 0 || rect.height <= 0)
        return;
    // Saves the caller's texture binding and read buffer, both changed below.
    glPushAttrib(GL_TEXTURE_BIT | GL_PIXEL_MODE_BIT);
    if (m_texture == 0)
        glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glReadBuffer(GL_BACK);
    // An unchanged size reuses the texture's storage; a new one allocates it again.
    if (rect.width == m_textureWidth && rect.height == m_textureHeight) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rect.x, rect.y, rect.width, rect.height);
    } else {
        // The default minifying filter expects mipmaps, without which the texture would be
        // incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, rect.x, rect.y, rect.width, rect.height, 0);
        m_textureWidth = rect.width;
        m_textureHeight = rect.height;
    }
    glPopAttrib();
}

void ViewSnapshot::Draw(float windowHeight) const
{
    if (m_texture == 0 || m_rect.width <= 0 || m_rect.height <= 0)
        return;
    // Texture rows go upwards, ImGui's downwards.
    const float top = windowHeight - static_cast<float>(m_rect.y + m_rect.height);
    // With a window 600 high and a rectangle at y 22, 559 high, top is 600 - 581 = 19.
    ImGui::GetBackgroundDrawList()->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(m_texture)),
        ImVec2(static_cast<float>(m_rect.x), top),
        ImVec2(static_cast<float>(m_rect.x + m_rect.width), top + static_cast<float>(m_rect.height)), ImVec2(0, 1),
        ImVec2(1, 0));
}

void ViewSnapshot::Release()
{
    if (m_texture != 0)
        glDeleteTextures(1, &m_texture);
    m_texture = 0;
    m_textureWidth = m_textureHeight = 0;
}
