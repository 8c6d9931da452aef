#pragma once
// What the fake FFT plug-in module records about the host's calls, read by
// the tests through the module's "FakeFFTPluginState" export.
#include <Marova/FFTSetupParams.h>

namespace Marova {
class Allocator;
class ResourceLoader;
}

struct FakeFFTPluginState {
    Marova::Allocator* allocator = nullptr; // as handed to the last factory call
    int factoryCalls = 0;
    int liveObjects = 0;                    // interface objects not yet destroyed
    int cleanupCalls = 0;
    int setupCalls = 0;
    bool setupResult = true;                // what Setup answers
    unsigned int nx = 0, ny = 0;
    int fieldCount = 0;
    Marova::ResourceLoader* loader = nullptr;
    Marova::FFTSetupParams params = {};
    int transformCalls = 0;
    float time = 0.0f, timeStep = 0.0f, choppiness = 0.0f, depth = 0.0f, loopPeriod = 0.0f;
    bool h0Changed = false;
    int updateCalls = 0;
    unsigned int glTextures[2] = {0, 0};
    const void* d3d11Textures[2] = {nullptr, nullptr}; // textures, or the compute shader's records
    const void* d3d9Device = nullptr;
    int deviceLostCalls = 0;
    bool sprayFlag = false;
    int sprayEnabled = -1;
    bool openCLDeviceIsCPU = false;         // what the OpenCL device query answers
    unsigned int transformDelayMicroseconds = 0; // how long each IPP transform call takes at least
    bool transformAnswersAtOnce = false;          // the IPP transform returns without filling its fields
};

using FakeFFTPluginStateFunction = FakeFFTPluginState* (*)();
