#pragma once
// The projected grid's own parameters in its grid and patch effects: camera,
// projector, earth shape, fog, reflection, height map and breaking waves.
#include <HalvaneD3D9/d3dx9effect.h>

namespace Marova {

class Camera;
class Matrix4;
class ProjectedGrid;

// The parameters every renderer's grid programs take
// (grid/GridParameterList.inc), then the Direct3D 9 effects' own.
enum GridParameterDX9 {
#define MAROVA_GRID_PARAMETER(Id, Name, Kind, Field, Group) k##Id,
#include "grid/GridParameterList.inc"
    kDepthOnly, kHasHeightMap, kHeightMap, kHeightMapMatrix, kHasDepthMap, kDepthMap,
    kGridParameterCount
};

struct GridHandlesDX9 {
    D3DXHANDLE handles[kGridParameterCount] = {};
    D3DXHANDLE operator[](GridParameterDX9 parameter) const { return handles[parameter]; }
};

// Looks the block up, "modelMatrix" only for the patch effect and the
// breaking-wave parameters only while breakingWaves is set. A missing
// breaking-wave parameter clears breakingWaves (for good: the caller keeps it).
void LookUpGridHandles(ID3DXEffect* effect, bool patch, bool& breakingWaves, GridHandlesDX9& handles);

// Writes the grid's values for the camera (the fog as above or below water)
// and, for the patch effect, the model matrix; false (after "Failed to set
// one or more shader parameters in the DX9 projected grid shader.") when a
// write failed.
bool UploadGridParameters(ID3DXEffect* effect, const GridHandlesDX9& handles, const ProjectedGrid& grid,
                          bool breakingWaves, bool aboveWater, const Matrix4* modelMatrix, Camera* camera);

} // namespace Marova
