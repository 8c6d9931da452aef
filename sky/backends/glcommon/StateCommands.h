#pragma once
// Clearing, raster state, the state stack and the fixed-function values, as
// the library sets them for one stream.
#include "StreamContext.h"

namespace WelkaraGL {

class StateCommands {
public:
    static StateCommands& Instance();

    void ClearScreen(StreamContext& ctx, const float* rgba);
    // Clears depth to the far value (1, or 0 under reversed depth). The value
    // handed over is not a depth: the sky pass passes its fog density there,
    // and clearing to it would hide everything drawn afterwards.
    void ClearDepth(StreamContext& ctx, double ignored);
    void SetReverseZ(StreamContext& ctx, bool reverse);

    bool EnableBlending(StreamContext& ctx, int source, int destination);
    void DisableBlending(StreamContext& ctx);
    bool EnableBackfaceCulling(StreamContext& ctx, bool enable);
    void BackfaceCullClockwise(StreamContext& ctx, bool clockwise);
    bool EnableDepthReads(StreamContext& ctx, bool enable);
    bool EnableDepthWrites(StreamContext& ctx, bool enable);

    void SetViewport(StreamContext& ctx, int x, int y, int width, int height);
    void GetViewport(int* x, int* y, int* width, int* height);
    void SetDepthRange(StreamContext& ctx, float zNear, float zFar);
    void GetDepthRange(float* zNear, float* zFar);

    void PushAllState(StreamContext& ctx);
    void PopAllState(StreamContext& ctx);
    bool SetDefaultState(StreamContext& ctx);

    bool EnableFog(StreamContext& ctx, bool enable);
    bool ConfigureFog(StreamContext& ctx, double density, double start, double end, const float* rgba);
    void EnableLighting(StreamContext& ctx, bool enable);
    void EnableTexture2D(StreamContext& ctx, bool enable);
    void EnableTexture3D(StreamContext& ctx, bool enable);
    void SetCurrentColor(StreamContext& ctx, const float* rgba);

    bool SetModelviewMatrix(StreamContext& ctx, const double* m);
    void SetProjectionMatrix(StreamContext& ctx, const double* m);
    // Also handed to the bound program's "wk_textureMatrix" when it has one.
    bool SetTextureMatrix(StreamContext& ctx, const double* m);
    // The stream's texture matrix into the bound program's "wk_textureMatrix".
    void ApplyTextureMatrixToProgram(const StreamContext& ctx);
    void GetModelviewMatrix(StreamContext& ctx, double* m);
    void GetTextureMatrix(StreamContext& ctx, double* m);
    // Vertical field of view of the current projection, in radians.
    void GetFOV(StreamContext& ctx, double* fieldOfView);
};

} // namespace WelkaraGL
