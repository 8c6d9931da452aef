#pragma once
// Filling the set-up record that the GPU back-end wrappers hand to their
// plug-ins. Each wrapper fills its own subset; the rest stays zero.
#include <Marova/Direct3DTypes.h>
#include <Marova/FFTSetupParams.h>

namespace Marova {

class Environment;

// Tile sizes, world scale, height read-back, spray switch and threshold,
// gravity.
void FillCommonSetupParams(FFTSetupParams& params, const Environment& environment, bool heightReads);

// The graphics interface of the environment's renderer type and its device.
// False for a type outside the enumeration.
bool FillGraphicsSetupParams(FFTSetupParams& params, const Environment& environment);

// Device choice, synchronisation and direct upload, which only CUDA reads.
void FillCUDASetupParams(FFTSetupParams& params, bool directUpload);

// The environment's Direct3D 9 device; null for other renderer types.
IDirect3DDevice9* Direct3D9Device(const Environment* environment);

} // namespace Marova
