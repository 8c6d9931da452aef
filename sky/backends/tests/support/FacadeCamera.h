#pragma once
// Hands a sky camera's view and projection to the façade as a host hands its
// OpenGL matrices (column-major): how the back-end tests and the sky
// benchmarks place their view. Header-only, so the benchmarks use it without
// the tests' support library.
#include <Welkara/Atmosphere.h>
#include <Welkara/Camera.h>

namespace BackendTest {

inline void SetFacadeCamera(Welkara::Atmosphere& facade, const Welkara::Camera& camera)
{
    double modelview[16], projection[16];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            modelview[column * 4 + row] = camera.GetModelview().elem[row][column];
            projection[column * 4 + row] = camera.GetProjection().elem[row][column];
        }
    facade.SetCameraMatrix(modelview);
    facade.SetProjectionMatrix(projection);
}

} // namespace BackendTest
