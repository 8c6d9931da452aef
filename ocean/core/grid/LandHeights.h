#pragma once
// The lowest and highest ground over regions of the host's terrain, for
// telling on the CPU where the sea lies under land or over deep water:
// pyramids of minima and maxima over blocks of 2 x 2, 4 x 4, ... samples of
// its height map.
#include <Marova/Matrix4.h>
#include <Marova/MemObject.h>
#include <Marova/Vector3.h>

#include <vector>

namespace Marova {

class LandHeights : public MemObject {
public:
    // heights: width x height values, row after row, row v x height and
    // column u x width at the map's (u, v); worldToMap takes a world point
    // (w = 1, row vector) to (u, v).
    void Build(const float* heights, int width, int height, const Matrix4& worldToMap);
    bool IsEmpty() const { return levels_.empty(); }

    // A world point's place on the map: (u, v, 0).
    Vector3 ToMap(const Vector3& world) const;
    // The lowest ground over the box [u0, u1] x [v0, v1] of the map, widened
    // by a sample on every side, or -infinity when the box reaches beyond the
    // map, where the sea runs on.
    double LowestGround(double u0, double v0, double u1, double v1) const;
    // The highest ground over the box likewise, where the parts of it beyond
    // the map count as ground at the height given.
    double HighestGround(double u0, double v0, double u1, double v1, double beyond) const;

private:
    struct Level {
        int width = 0;
        int height = 0;
        std::vector<float> minima;
        std::vector<float> maxima;
    };
    // Level i holds the minima and maxima over blocks of 2^(i + 1) samples a
    // side.
    std::vector<Level> levels_;
    // The finest level whose blocks span the samples [c0, c1] x [r0, r1] in
    // a few a side.
    std::size_t LevelFor(int c0, int c1, int r0, int r1) const;
    // Calls visit(level, block) for the blocks of that level over the box's
    // part on the map, widened by a sample on every side.
    template <typename Visit>
    void ForBlocks(double u0, double v0, double u1, double v1, Visit visit) const;
    int width_ = 0;
    int height_ = 0;
    Matrix4 worldToMap_;
};

} // namespace Marova
