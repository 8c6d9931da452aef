#pragma once
// Everything tests may ask of the Direct3D 11 layer. Library code never
// includes these headers.
#include <HalvaneD3D11Test/CompileLog.h>
#include <HalvaneD3D11Test/Contents.h>
#include <HalvaneD3D11Test/Device.h>
#include <HalvaneD3D11Test/DrawLog.h>
#include <HalvaneD3D11Test/EffectValues.h>
#include <HalvaneD3D11Test/Objects.h>
#include <HalvaneD3D11Test/PipelineState.h>
#include <HalvaneD3DTest/DebugMessages.h>
#include <HalvaneD3DTest/FailureInjection.h>
#include <HalvaneD3DTest/LiveBlobs.h>
