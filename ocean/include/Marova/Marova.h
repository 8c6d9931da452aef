#pragma once
// The ocean library: include this one header from a host program. It holds
// what a host calls (the environment, the ocean, the wake sources, the
// settings and resource loading, the math types) and the boundary the FFT
// plug-in modules are built against.
#include <Marova/Allocator.h>
#include <Marova/MemObject.h>
#include <Marova/MarovaAllocator.h>
#include <Marova/Lazy.h>
#include <Marova/Vector3.h>
#include <Marova/Vector4.h>
#include <Marova/Matrix3.h>
#include <Marova/Matrix4.h>
#include <Marova/ConfigEntry.h>
#include <Marova/Configuration.h>
#include <Marova/ResourceLoader.h>
#include <Marova/RendererType.h>
#include <Marova/CoordinateSystem.h>
#include <Marova/WaterModelType.h>
#include <Marova/EnvironmentError.h>
#include <Marova/OrientedBox.h>
#include <Marova/Camera.h>
#include <Marova/WindFetch.h>
#include <Marova/Swell.h>
#include <Marova/BreakingWavesParameters.h>
#include <Marova/EnvironmentListener.h>
#include <Marova/Environment.h>
#include <Marova/Stream.h>
#include <Marova/UserShaderList.h>
#include <Marova/SprayBounds.h>
#include <Marova/WaterModelInitRecord.h>
#include <Marova/Ocean.h>
#include <Marova/BowSprayEmitter.h>
#include <Marova/WakeGeneratorParameters.h>
#include <Marova/WakeGenerator.h>
#include <Marova/RotorWash.h>
#include <Marova/Impact.h>
#include <Marova/TidalStreamWake.h>
#include <Marova/Direct3DTypes.h>
#include <Marova/SprayPoint.h>
#include <Marova/FFTSetupParams.h>
#include <Marova/FFTTextureDirectX11.h>
#include <Marova/FFTPluginExport.h>
#include <Marova/IFFTCUDA.h>
#include <Marova/IFFTOpenCL.h>
#include <Marova/IFFTComputeShader.h>
#include <Marova/IFFTIPP.h>
