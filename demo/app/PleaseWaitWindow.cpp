#include "PleaseWaitWindow.h"

#include <SDL.h>

#include <algorithm>

namespace {
// The dialog's 414 x 170 units at the usual 1.5 pixels per unit.
constexpr int kWidth = 621;
constexpr int kHeight = 255;
// The progress bar: a light trough across the sea with the done part in the
// sun's colour.
constexpr int kBarMargin = 20;
constexpr int kBarHeight = 10;
} // namespace

PleaseWaitWindow::~PleaseWaitWindow()
{
    Destroy();
}

bool PleaseWaitWindow::Show()
{
    m_window = SDL_CreateWindow("Please wait", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
        SDL_WINDOW_SHOWN);
    if (!m_window)
        return false;
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer) {
        Destroy();
        return false;
    }
    Paint();
    return true;
}

void PleaseWaitWindow::ShowProgress(double share)
{
    m_progress = std::min(1.0, std::max(0.0, share));
    if (!m_renderer)
        return;
    // Painting may make another OpenGL context current; the start goes on
    // drawing into its own.
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    Paint();
    if (context)
        SDL_GL_MakeCurrent(window, context);
}

void PleaseWaitWindow::Destroy()
{
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    if (m_window)
        SDL_DestroyWindow(m_window);
    m_renderer = nullptr;
    m_window = nullptr;
}

void PleaseWaitWindow::Paint()
{
    // Sky fading into sea with a low sun: the program's own picture.
    for (int y = 0; y < kHeight; ++y) {
        bool sea = y > kHeight * 2 / 3;
        double t = static_cast<double>(y) / kHeight;
        Uint8 r = static_cast<Uint8>(sea ? 20 : 90 + 120 * t);
        Uint8 g = static_cast<Uint8>(sea ? 60 + 40 * t : 140 + 60 * t);
        Uint8 b = static_cast<Uint8>(sea ? 110 + 40 * t : 220);
        SDL_SetRenderDrawColor(m_renderer, r, g, b, 255);
        SDL_RenderDrawLine(m_renderer, 0, y, kWidth - 1, y);
    }
    SDL_SetRenderDrawColor(m_renderer, 255, 230, 160, 255);
    SDL_Rect sun{kWidth / 2 - 20, kHeight * 2 / 3 - 40, 40, 40};
    SDL_RenderFillRect(m_renderer, &sun);

    const SDL_Rect trough{kBarMargin, kHeight - kBarMargin - kBarHeight, kWidth - 2 * kBarMargin, kBarHeight};
    SDL_SetRenderDrawColor(m_renderer, 200, 210, 225, 255);
    SDL_RenderFillRect(m_renderer, &trough);
    SDL_Rect done = trough;
    done.w = static_cast<int>(trough.w * m_progress);
    SDL_SetRenderDrawColor(m_renderer, 255, 200, 90, 255);
    SDL_RenderFillRect(m_renderer, &done);
    SDL_RenderPresent(m_renderer);
    // Let the window system map it before the long start-up blocks the thread.
    SDL_PumpEvents();
}
