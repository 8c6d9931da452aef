#pragma once
// The values every renderer hands its decal program for one decal seen by
// one camera, and for the camera itself, worked out here once; the renderers
// only upload them.
#include "base/ParameterPair.h"

#include <Marova/Matrix4.h>
#include <Marova/Vector3.h>
#include <Marova/Vector4.h>

#include <functional>

namespace Marova {

class Camera;
class Decal;
class DecalManager;

// Takes the decal's box corners (offsets from the box's centre, as its
// buffers hold them) into the world: stretched by the decal's scales along
// the local east and north at the camera, turned about the camera's up by
// the decal's rotation and moved to its position. With B the camera's local
// basis (local to world, DecalManager::ComputeLocalBasis) and row vectors,
// the stretch is B^-1 S B: into the local frame, scaled, back. (B S B^-1
// scales the world's own axes instead, which only agrees where B is no
// turn, as in a flat Y-up world.)
Matrix4 ComputeDecalBoxMatrix(const DecalManager& manager, const Decal& decal, const Camera& camera);

struct DecalDrawParameters {
    Matrix4 mvProj;       // box corner to clip space: the box matrix, the camera's modelview and projection
    Matrix4 decalMatrix;  // world relative to the camera to decal space (Decal::GetDecalMatrix)
};

DecalDrawParameters ComputeDecalDrawParameters(const DecalManager& manager, const Decal& decal,
                                               const Camera& camera);

// The camera's values (DecalParameterList.inc names each with its field).
struct DecalCameraConstants {
    Matrix4 inverseView;
    Matrix4 projection;
    Matrix4 inverseProjection;
    Vector4 viewport;                 // x, y, width, height
    ParameterPair inverseViewport;    // 1 / width, 1 / height; 0 across an empty viewport
    double depthOffset = 0.0;         // the manager's
    Vector3 fogColor;                 // above the water
    double fogDensity = 0.0;
};

// viewRelativeToCamera: the inverse view is that of the modelview without
// its translation (the Direct3D programs), else of the whole modelview.
// currentViewport gives the renderer's viewport (x, y, width, height), asked
// for only when the camera has none of its own.
DecalCameraConstants ComputeDecalCameraConstants(const DecalManager& manager, const Camera& camera,
                                                 bool viewRelativeToCamera,
                                                 const std::function<Vector4()>& currentViewport);

} // namespace Marova
