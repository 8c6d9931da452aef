#pragma once
// The small "Please wait" window shown while the scene starts, which can take
// long. Its picture is drawn in code; it is painted at once when shown.
struct SDL_Window;
struct SDL_Renderer;

class PleaseWaitWindow {
public:
    PleaseWaitWindow() = default;
    PleaseWaitWindow(const PleaseWaitWindow&) = delete;
    PleaseWaitWindow& operator=(const PleaseWaitWindow&) = delete;
    ~PleaseWaitWindow();

    // False when the window could not be made; start-up goes on without it.
    bool Show();
    void Destroy();

private:
    void Paint();

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
};
