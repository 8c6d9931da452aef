#pragma once
// A scene of the overlay alone: the frame cleared to a fixed sky colour, the
// info bar along the bottom with the frame-rate read-out, and the program's
// caption, drawn as the full scene draws its overlay.
#include "Scene.h"

#include <cstdint>

class OverlayOnlyScene : public Scene {
public:
    static constexpr float kClearColor[3] = {0.25f, 0.45f, 0.70f};
    static constexpr const char* kCaption = "Vornis Halvane";

    bool SetUp(const SceneSetup& setup) override;
    void Render() override;
    void OnKeyUp(int virtualKey) override;

private:
    void UpdateFrameRate();
    void DrawInfoBar(int width, int height) const;
    void DrawTitle(int width) const;

    bool m_showFrameRate = true;
    double m_framesPerSecond = 0.0;
    std::uint32_t m_rateStart = 0;
    int m_rateFrames = 0;
};
