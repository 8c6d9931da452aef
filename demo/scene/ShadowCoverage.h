#pragma once
// Whether the cloud shadow map still lies under the ground the view shows,
// as the clouds' drift and the camera's turns and flight take the ground in
// sight toward its edge.
#include <Welkara/Matrix4.h>

// The ground the view shows lies between the heights low and high, within
// the view's frustum (modelview and projection as OpenGL reads them back,
// column by column) and within reach (a depth along the view); the map
// covers it when the world-to-shadow-texture matrix (row-major: rows 0 and
// 1 give s and t) takes all of it into the texture, give or take a fraction
// of its side. A view that shows no ground there is covered.
bool ShadowMapCoversGround(const Welkara::Matrix4& worldToShadow, const double modelview[16],
    const double projection[16], double low, double high, double reach);
