/*
 * Binds the billboard program, fills its constants and restores the fixed fog state afterwards.
 * Each write goes through WriteVector or WriteMatrix, which choose between a looked-up location
 * and the constant's name. A draw calls SetBillboardConstants, may then change the colour with
 * SetBillboardColor, and ends with UnbindAndEnableFog. With a null program these calls do nothing.
 */
#include <Welkara/Extension/BillboardShadingUtilities.h>

#include <Welkara/Color.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/ThreadCameraStreamData.h>

#include "BillboardConstantValues.h"
#include "BillboardShaderConstantLocations.h"

namespace Welkara {

using Locations = BillboardShaderConstantLocations;

// The stream must not be null, as its renderer is fetched here and kept for all later calls.
BillboardShadingUtilities::BillboardShadingUtilities(void* program, BillboardShaderConstantLocations* locations,
                                                     ThreadCameraStreamData* stream)
    : program_(program), locations_(locations), stream_(stream), renderer_(stream->GetRenderer())
{
}

bool BillboardShadingUtilities::ByLocation() const
{
    // Both conditions count: an OpenGL renderer without a location table still writes by name, as
    // other renderers do.
    return locations_ && renderer_->IsOpenGL();
}

void BillboardShadingUtilities::WriteVector(int location, const char* name, const float* v)
{
    if (ByLocation())
        renderer_->SetConstantVector4AtLocation(program_, locations_->Get(location), v);
    else
        renderer_->SetConstantVector4(program_, name, v);
}

void BillboardShadingUtilities::WriteMatrix(int location, const char* name, const float* m)
{
    if (ByLocation())
        renderer_->SetConstantMatrix4AtLocation(program_, locations_->Get(location), m);
    else
        renderer_->SetConstantMatrix4(program_, name, m);
}

// Leaves out the billboard colour, which has its own setter so that it can change between draws
// without rewriting the matrices.
void BillboardShadingUtilities::WriteConstants(const BillboardConstantValues& values)
{
    const char* const* names = Locations::kNames;
    WriteMatrix(Locations::kModelView, names[Locations::kModelView], values.modelView);
    WriteMatrix(Locations::kModelViewProj, names[Locations::kModelViewProj], values.modelViewProj);
    WriteMatrix(Locations::kBillboard, names[Locations::kBillboard], values.billboard);
    WriteMatrix(Locations::kBasis, names[Locations::kBasis], values.basis);
    WriteVector(Locations::kFlipTCoordsAndFogDensity, names[Locations::kFlipTCoordsAndFogDensity],
                values.flipTCoordsAndFogDensity);
    WriteVector(Locations::kFogColor, names[Locations::kFogColor], values.fogColor);
    WriteVector(Locations::kFade, names[Locations::kFade], values.fade);
    WriteVector(Locations::kOutputScale, names[Locations::kOutputScale], values.outputScale);
    WriteVector(Locations::kNoSpin, names[Locations::kNoSpin], values.noSpin);
}

void BillboardShadingUtilities::SetBillboardConstants(double fade, float outputScale, bool useCameraBasis,
                                                      unsigned nowMilliseconds, Camera* camera,
                                                      BillboardMatrixSource* matrixSource, bool* fogWasEnabled)
{
    // Tested before gathering, so a null program costs no work and leaves *fogWasEnabled as the
    // caller set it.
    if (!program_) return;
    SetBillboardConstants(GatherBillboardConstants(stream_, fade, outputScale, useCameraBasis, nowMilliseconds,
                                                   camera, matrixSource, false),
                          fogWasEnabled);
}

// Takes values gathered beforehand. The default colour is written on each call, so a colour set
// for an earlier draw does not carry over.
void BillboardShadingUtilities::SetBillboardConstants(const BillboardConstantValues& values, bool* fogWasEnabled)
{
    if (!program_) return;
    renderer_->BindShader(program_);
    SetDefaultBillboardColor();
    WriteConstants(values);
    // The state has to be read before fog is switched off below, or the caller would always get
    // false. A null pointer means the caller does not want it.
    if (fogWasEnabled) *fogWasEnabled = renderer_->IsFogEnabled();
    renderer_->EnableFog(false);
}

void BillboardShadingUtilities::SetBillboardColor(const Color& colour)
{
    if (!program_) return;
    const float rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    WriteVector(Locations::kBillboardColor, Locations::kNames[Locations::kBillboardColor], rgba);
}

// White unless the stream's parameters hold an active override.
void BillboardShadingUtilities::SetDefaultBillboardColor()
{
    SetBillboardColor(stream_->GetBillboardRenderingParameters()->GetDefaultBillboardColor());
}

// Pass the state that SetBillboardConstants reported, so that fog returns to what it was before
// the draw.
void BillboardShadingUtilities::UnbindAndEnableFog(bool fogOn)
{
    if (!program_) return;
    renderer_->UnbindShader();
    renderer_->EnableFog(fogOn);
}

} // namespace Welkara
