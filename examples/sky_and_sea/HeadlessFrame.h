#pragma once
// The example's drawing surface: an OpenGL compatibility context on EGL's
// surfaceless platform with a framebuffer object of its own (there is no
// window), read back as RGBA rows, bottom row first.
#include <cstdint>
#include <string>
#include <vector>

class HeadlessFrame {
public:
    HeadlessFrame(int width, int height);
    ~HeadlessFrame();
    HeadlessFrame(const HeadlessFrame&) = delete;
    HeadlessFrame& operator=(const HeadlessFrame&) = delete;

    // Empty when the context and framebuffer are current; else what failed.
    const std::string& Error() const { return error_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    std::vector<std::uint8_t> ReadPixels() const;

private:
    int width_;
    int height_;
    std::string error_;
    void* display_ = nullptr;
    void* context_ = nullptr;
    unsigned framebuffer_ = 0;
    unsigned renderbuffers_[2] = {0, 0};
};
