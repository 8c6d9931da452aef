#pragma once
// Everything tests may ask of the Direct3D 9 layer. Library code never
// includes these headers.
#include <HalvaneD3D9Test/Contents.h>
#include <HalvaneD3D9Test/Device.h>
#include <HalvaneD3D9Test/DrawLog.h>
#include <HalvaneD3D9Test/EffectValues.h>
#include <HalvaneD3D9Test/Objects.h>
#include <HalvaneD3D9Test/State.h>
#include <HalvaneD3DTest/DebugMessages.h>
#include <HalvaneD3DTest/FailureInjection.h>
#include <HalvaneD3DTest/LiveBlobs.h>
