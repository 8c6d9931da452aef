#pragma once
// The small "Please wait" window shown while the scene starts, which can take
// long. Its picture is drawn in code; it is painted at once when shown, and
// again with a bar along its foot as the start goes on.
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
    // The share of the start done, 0 to 1.
    void ShowProgress(double share);
    void Destroy();

private:
    void Paint();

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    double m_progress = 0.0;
};
