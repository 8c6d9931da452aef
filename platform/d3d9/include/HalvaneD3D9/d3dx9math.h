#pragma once
// The vector and matrix types that effect parameters are written with.
#include <HalvaneD3D9/d3d9types.h>

struct D3DXVECTOR4 {
    D3DXVECTOR4() = default;
    D3DXVECTOR4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// Row-major: m[row][column]; points are row vectors (p' = p * M).
struct D3DXMATRIX : D3DMATRIX {
    D3DXMATRIX() : D3DMATRIX{} {}
    explicit D3DXMATRIX(const float* rowMajor16)
    {
        for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = rowMajor16[i];
    }
    float& operator()(int row, int column) { return m[row][column]; }
    float operator()(int row, int column) const { return m[row][column]; }
};
