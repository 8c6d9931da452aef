#pragma once
// Test-side view of the recording back-end module: the calls it received and
// the answers it gives. Reached through the module's one extra export,
// WelkaraRecordingControl. Only tests and the module include this header.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace WelkaraRecording {

struct Control {
    // Every call in order, as "Name(arg,arg,...)": numbers in decimal (%g for
    // floating point), bools as true/false, texts as written or null, other
    // pointers as ptr or null.
    std::vector<std::string> calls;

    // Answers by function name. Bool results default to true, numbers to 0;
    // for pointer results (handles, SetEnvironment's context) 0 means null
    // and any other value a non-null dummy.
    std::map<std::string, std::int64_t> results;

    // Shader files whose LoadShaderFromFile fails.
    std::vector<std::string> failingShaders;

    // When set, LoadTextureFromFile hands out a texture for every name (as
    // LoadTexture does) instead of answering without one.
    bool texturesFromFiles = false;

    // The defines handed to each LoadShaderFromFile, in call order (empty for
    // a null list).
    std::vector<std::vector<std::string>> shaderDefines;

    // What the read-back functions report.
    int viewport[4] = {0, 0, 640, 480};
    float depthRange[2] = {0.0f, 1.0f};
    double fieldOfView = 0.75;
    double modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // row after row

    // Live buffers and shaders made by the module.
    int liveVertexBuffers = 0;
    int liveIndexBuffers = 0;
    int liveShaders = 0;
    int liveTextures = 0;

    // The bytes of each LoadTexture and Load3DTextureLA (two per texel) and
    // Load3DTextureRGB (three per voxel) upload that made a texture, in call
    // order.
    std::vector<std::vector<unsigned char>> textureUploads;

    int Count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& call : calls)
            if (call.compare(0, name.size() + 1, name + "(") == 0) ++n;
        return n;
    }
};

using ControlFn = Control* (*)();

} // namespace WelkaraRecording
