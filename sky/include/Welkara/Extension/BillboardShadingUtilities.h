#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// Writes the billboard program's constants around one draw. Built on the
// caller's stack; with a null program every operation does nothing, and the
// caller draws with fixed-function state instead.
#include <Welkara/MemObject.h>

namespace Welkara {

class BillboardMatrixSource;
class BillboardShaderConstantLocations;
class Camera;
class Color;
class Renderer;
class ThreadCameraStreamData;
struct BillboardConstantValues;

class BillboardShadingUtilities : public MemObject {
public:
    BillboardShadingUtilities(void* program, BillboardShaderConstantLocations* locations,
                              ThreadCameraStreamData* stream);
    BillboardShadingUtilities(const BillboardShadingUtilities&) = delete;
    BillboardShadingUtilities& operator=(const BillboardShadingUtilities&) = delete;
    virtual ~BillboardShadingUtilities() = default;

    // Binds the program, writes the default colour and the nine per-draw
    // constants, then saves the fixed-function fog flag into *fogWasEnabled
    // and switches that fog off: the program applies fog itself.
    void SetBillboardConstants(double fade, float outputScale, bool useCameraBasis, unsigned nowMilliseconds,
                               Camera* camera, BillboardMatrixSource* matrixSource, bool* fogWasEnabled);
    // The same with values already gathered (by a caller that also needs
    // them for itself or gathers them with other spin settings).
    void SetBillboardConstants(const BillboardConstantValues& values, bool* fogWasEnabled);
    void SetBillboardColor(const Color& colour);
    // The stream's colour override while it is on, else white.
    void SetDefaultBillboardColor();
    // Unbinds the program and restores the fog flag SetBillboardConstants saved.
    void UnbindAndEnableFog(bool fogOn);

private:
    // The nine per-draw constants, "wk_modelView" to "wk_noSpin", in that order.
    void WriteConstants(const BillboardConstantValues& values);
    void WriteVector(int location, const char* name, const float* v);
    void WriteMatrix(int location, const char* name, const float* m);
    bool ByLocation() const;

    void* program_;
    BillboardShaderConstantLocations* locations_;
    ThreadCameraStreamData* stream_;
    Renderer* renderer_;
};

} // namespace Welkara
