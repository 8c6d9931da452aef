/*
 * Reduces a framebuffer to one brightness per pixel and measures the result. Read and Minus each
 * build a new frame, so a test can subtract a reference picture and count what is left. Values
 * after Minus may be negative.
 */
#include "GreyFrame.h"

#include <algorithm>
#include <cstdint>

namespace BackendTest {

GreyFrame GreyFrame::Read(const Platform::GLContextEGL& gl)
{
    GreyFrame frame(gl.Width(), gl.Height());
    const std::vector<std::uint8_t> rgba = gl.ReadPixels(0, 0, gl.Width(), gl.Height());
    // The second bound leaves pixels at 0 if fewer bytes came back than expected. Pure red (255,
    // 0, 0) becomes 1/3.
    for (size_t i = 0; i < frame.values_.size() && 4 * i + 2 < rgba.size(); ++i)
        frame.values_[i] = (rgba[4 * i] + rgba[4 * i + 1] + rgba[4 * i + 2]) / (3.0 * 255.0);
    return frame;
}

GreyFrame GreyFrame::Minus(const GreyFrame& other) const
{
    GreyFrame difference(width_, height_);
    for (size_t i = 0; i < values_.size() && i < other.values_.size(); ++i)
        difference.values_[i] = values_[i] - other.values_[i];
    return difference;
}

double GreyFrame::Median() const
{
    std::vector<double> sorted = values_;
    if (sorted.empty()) return 0.0;
    // Only the middle element has to be in its sorted place, so a full sort is spared. With an
    // even count this is the upper of the two middle values: index 2 of 4.
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    return sorted[sorted.size() / 2];
}

int GreyFrame::CountAbove(double threshold) const
{
    return static_cast<int>(std::count_if(values_.begin(), values_.end(), [&](double v) { return v > threshold; }));
}

int GreyFrame::CountPeaks(double contrast) const
{
    int peaks = 0;
    for (int y = 1; y + 1 < height_; ++y)
        for (int x = 1; x + 1 < width_; ++x) {
            const double centre = At(x, y);
            double sum = 0.0;
            bool peak = true;
            for (int dy = -1; dy <= 1 && peak; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    const double neighbour = At(x + dx, y + dy);
                    // Equal neighbours disqualify only the later pixel in scan order, so of two
                    // equal bright pixels side by side the left one counts.
                    const bool scannedBefore = dy < 0 || (dy == 0 && dx < 0);
                    if (neighbour > centre || (scannedBefore && neighbour == centre)) {
                        peak = false;
                        break;
                    }
                    sum += neighbour;
                }
            // The sum covers all eight neighbours only if no early exit happened, hence peak is
            // tested first.
            if (peak && centre - sum / 8.0 > contrast) ++peaks;
        }
    return peaks;
}

} // namespace BackendTest
