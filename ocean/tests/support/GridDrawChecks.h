#pragma once
// Checks of the per-frame matrices a renderer hands its grid effect against
// the camera as the test placed it (LookAlong and Perspective of
// ViewMatrices.h), computed here from the placement alone: a wrong matrix
// draws the sea elsewhere. Matrices are 16 floats in the library's row-vector
// convention, row after row.
#include <Marova/Vector3.h>

#include <vector>

namespace MarovaTest {

struct CameraPlacement {
    Marova::Vector3 eye;
    Marova::Vector3 forward;
    Marova::Vector3 up;
    double verticalFov;  // radians
    double aspect;
    double zNear;
};

// The inverse view-projection takes each point of the screen back onto the
// ray through it from the eye (from the origin when cameraRelative): the
// screen's centre along forward, its edges at the placement's half angles,
// depth -1 on the near plane.
void ExpectInverseViewProjection(const std::vector<float>& inverse, const CameraPlacement& camera,
                                 bool cameraRelative);

// The projector lays the grid's square (-1 to 1 both ways, as the Direct3D
// grids lay their points) over the whole screen with its rows along the
// horizon of a flat sea whose up is worldUp.
void ExpectProjectorCoversTheSea(const std::vector<float>& projector, const CameraPlacement& camera,
                                 const Marova::Vector3& worldUp);

// The basis (its 3 x 3 corner) turns the world's up into the local frame's z
// (row-vector product) and keeps lengths; the inverse basis undoes it.
void ExpectBasisTurnsUpToTheLocalZ(const std::vector<float>& basis, const std::vector<float>& inverse,
                                   const Marova::Vector3& worldUp);

} // namespace MarovaTest
