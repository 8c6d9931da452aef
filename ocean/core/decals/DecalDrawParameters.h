#pragma once
// The matrices every renderer hands its decal program for one decal seen by
// one camera, worked out here once; the renderers only upload them.
#include <Marova/Matrix4.h>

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

} // namespace Marova
