// The sky pass of AnalyticSky: the sky box drawn behind the scene with the sky
// program and its constants (or per-vertex colours when there is no program),
// and the render state around it.
#include "AnalyticSky.h"

#include "ColorConversion.h"
#include "SkyShaderConstants.h"
#include "SkyShaders.h"
#include "Stars.h"
#include "core/BlendFactorCodes.h"
#include "core/ScopedTimer.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/SkyDrawingParameters.h>
#include <Welkara/Extension/ToneMapper.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <cmath>

namespace Welkara {

namespace {

// Stars show only while the zenith is darker than this.
constexpr double kStarZenithLuminance = 0.01;

// Renderers other than OpenGL look the constant up by name, while OpenGL uses a location found
// beforehand. A negative location means the program has no such constant and the upload is
// skipped, so callers may set a constant without asking whether the program has it.
void SetMatrixConstant(Renderer* renderer, void* program, const SkyShaderConstantLocations& locations, int constant,
                       const Matrix4& value)
{
    if (!renderer->IsOpenGL()) {
        renderer->SetConstantMatrix4(program, SkyShaderConstantLocations::kNames[constant], value);
    } else if (locations.Get(constant) >= 0) {
        renderer->SetConstantMatrix4AtLocation(program, locations.Get(constant), value);
    }
}

} // namespace

// Returns true on each path, also when nothing is drawn. The order inside matters: the parameters
// go into members the helpers read, then come the constants and the render state, then the box,
// stars, sun and moon from back to front, since no depth is written that could sort them.
bool AnalyticSky::Draw(const SkyDrawingParameters& parameters, RandomNumberGenerator*, unsigned milliseconds,
                       Camera* camera)
{
    if (!renderer) return true;
    // Only a pass whose sun glare waits replaces the waiting one: an
    // environment map's faces draw theirs with the sky and leave the view's.
    if (sunGlareOverScene) waitingSunGlare.waiting = false;
    // Stored ahead of the early return below, so these follow the parameters even when nothing is
    // drawn. StarsVisible reads infrared, and DrawSun adds viewHorizonAngle to its horizon test.
    infrared = parameters.darkSky;
    conditionsFog = parameters.fog;
    viewHorizonAngle = parameters.skyBoxOffsetAngle;
    bool toneMappingOff = false;
    Configuration::GetBool("disable-tone-mapping", toneMappingOff);
    // The tone mapper must have the setting before ComputeSkyConstants asks for it with
    // IsDisabled. Both functions choose the shader by this flag, and a mismatch would upload the
    // constants to one program and draw with another.
    toneMapper->SetDisabled(toneMappingOff);
    ScopedTimer timer("Draw sky");
    // Leaves before any render state has changed, so there is nothing to restore.
    if (parameters.drawingDisabled != 0 || !camera) return true;

    if (parameters.drawSkyBox) ComputeSkyConstants(parameters.outputScale);

    const bool fogWasOn = renderer->IsFogEnabled();
    renderer->EnableFog(false);
    float depthNear = 0.0f, depthFar = 1.0f;
    if (!parameters.clearDepth) {
        // Behind everything already drawn: at the far end of the depth range.
        renderer->GetDepthRange(&depthNear, &depthFar);
        // With both ends equal, each sky fragment gets the far depth, 1 in a range of 0 to 1. The
        // depth test then keeps the sky off pixels where something nearer has been drawn.
        renderer->SetDepthRange(depthFar, depthFar);
        renderer->EnableDepthReads(true);
    } else {
        renderer->EnableDepthReads(false);
    }
    // The box has a finite size. If it wrote its depth, scene objects drawn later and farther away
    // than its faces would be hidden by it.
    renderer->EnableDepthWrites(false);
    renderer->EnableBackfaceCulling(false);
    renderer->EnableTexture2D(false);
    renderer->EnableLighting(false);
    if (blendSky) renderer->EnableBlending(kBlendSourceAlpha, kBlendOneMinusSourceAlpha, false);
    else renderer->DisableBlending();
    renderer->DisableTexture(0);
    renderer->DisableTexture(1);

    // Two frames are in use. skyModelview is the view without the camera's position, and
    // boxModelview also applies the inverse of the camera's basis. The box takes the second;
    // stars, sun and moon take the first when the pass is geocentric.
    const Matrix4 skyModelview = SkyBoxModelview(*camera, parameters);
    const Matrix4 boxModelview = skyModelview * camera->GetInverseBasis4x4();
    renderer->SetModelviewMatrix(boxModelview);
    SkyShaders* shaders = stream ? stream->GetSkyShaders(simpleShader ? 1 : 0) : nullptr;
    void* program = shaders ? shaders->GetShader(skyModel, toneMappingOff) : nullptr;
    // Non-null only together with the main program. The block below can therefore use shaders
    // unchecked, and DrawSkyBoxFaces can count on the main program being bound after this one.
    void* aboveBandProgram = program ? AboveBandProgram(toneMappingOff) : nullptr;
    if (program) {
        const SkyShaderConstantLocations& locations = *shaders->GetConstantLocations(skyModel, toneMappingOff);
        SetMatrixConstant(renderer, program, locations, SkyShaderConstantLocations::kModelView, boxModelview);
        SetMatrixConstant(renderer, program, locations, SkyShaderConstantLocations::kModelViewProj,
                          camera->GetProjection() * boxModelview);
    }
    if (aboveBandProgram) {
        // These locations are chosen by SunlightAlone, the same flag AboveBandProgram passes on,
        // so both lookups have to use it alike. This program is given the combined matrix and no
        // separate modelview.
        const SkyShaderConstantLocations& locations =
            *shaders->GetAboveBandConstantLocations(colorModel.SunlightAlone());
        SetMatrixConstant(renderer, aboveBandProgram, locations, SkyShaderConstantLocations::kModelViewProj,
                          camera->GetProjection() * boxModelview);
    }

    if (parameters.drawSkyBox) {
        if (infrared) {
            const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            // The infrared sky is plain opaque black in place of the box. StarsVisible and the
            // moon's condition below test the same flag, which leaves at most the sun to be drawn
            // over the black.
            renderer->ClearScreen(black);
        } else {
            DrawSkyBoxFaces(program, aboveBandProgram);
        }
    }

    // Billboards turn toward the viewer in the sky box's local frame, except
    // in the geocentric frame.
    BillboardMatrixSource matrixSource(camera);
    if (!parameters.geocentric) matrixSource.Set(camera->GetBasis4x4() * camera->GetBillboardMatrix());

    // The sky is at infinity: no billboard fog during the rest of the pass.
    BillboardRenderingParameters* billboardParameters = stream->GetBillboardRenderingParameters();
    // The parameters belong to the stream, so the old density is set back once the moon is drawn.
    // A return added in between would leave later billboards without fog.
    const double billboardFogDensity = billboardParameters ? billboardParameters->GetFogDensity() : 0.0;
    if (billboardParameters) billboardParameters->SetFogDensity(BillboardRenderingParameters::kNoFogDensity);

    // Sun, moon and stars are placed in the geocentric frame without the
    // camera's basis.
    if (parameters.geocentric) renderer->SetModelviewMatrix(skyModelview);
    // A copy, so that the caller's camera keeps its own modelview. Its matrix has to match the one
    // now in the renderer, which is still boxModelview unless the geocentric branch has just
    // replaced it.
    Camera skyCamera(*camera, true, false);
    skyCamera.SetModelview(parameters.geocentric ? skyModelview : boxModelview);
    if (stars && StarsVisible(parameters)) {
        Stars::Haze haze;
        GetHazeParameters(&haze.color, &haze.density, &haze.distance);
        // Both values fade with altitudeFactor. At a factor of 0.5, a density of 0.2 over a
        // distance of 10 reaches the stars as 0.1 over 5, and at 0 no haze is left.
        haze.density *= altitudeFactor;
        haze.distance *= altitudeFactor;
        stars->Draw(haze, parameters.geocentric, parameters.lightPollution, parameters.outputScale, milliseconds,
                    &skyCamera, matrixSource);
    }
    if (parameters.drawSunAndMoon) {
        // Additive blending in which each colour is weighted by itself: a black texel leaves the
        // sky unchanged, and a value of 0.5 adds 0.25.
        renderer->EnableBlending(kBlendSourceColor, kBlendOne, false);
        DrawSun(parameters.geocentric, infrared, parameters.outputScale, milliseconds, &skyCamera, matrixSource);
        if (!infrared) {
            // DrawSun sets blend factors of its own, so they are set afresh for the moon.
            renderer->EnableBlending(kBlendSourceColor, kBlendOne, false);
            DrawMoon(parameters.geocentric, parameters.outputScale, milliseconds, camera, &skyCamera, matrixSource);
        }
    }
    if (billboardParameters) billboardParameters->SetFogDensity(billboardFogDensity);

    // The depth state is undone along the branch that set it: a saved range exists only without
    // clearDepth, where depth reads are already on. Blending and face culling stay as the pass
    // left them, so later passes have to set their own.
    renderer->SetModelviewMatrix(boxModelview);
    if (parameters.clearDepth) renderer->EnableDepthReads(true);
    else renderer->SetDepthRange(depthNear, depthFar);
    renderer->EnableDepthWrites(true);
    renderer->EnableLighting(false);
    renderer->SetModelviewMatrix(camera->GetModelview());
    renderer->SetProjectionMatrix(camera->GetProjection());
    if (fogWasOn) renderer->EnableFog(true);
    return true;
}

// Gives null with the simple shader, and the main program then draws the whole box. Draw and
// ComputeSkyConstants both ask here, so the constants land in the program that is bound later.
void* AnalyticSky::AboveBandProgram(bool toneMappingOff) const
{
    SkyShaders* shaders = stream && !simpleShader ? stream->GetSkyShaders(0) : nullptr;
    return shaders ? shaders->GetAboveBandShader(skyModel, toneMappingOff, colorModel.SunlightAlone())
                   : nullptr;
}

// Splits each face at firstAboveBandStrip: strips from there on go to the above-band program,
// those before it to the main program. Without an above-band program the second loop draws the
// full index range, from the vertex colours if there is no main program either.
void AnalyticSky::DrawSkyBoxFaces(void* program, void* aboveBandProgram)
{
    if (!indexBuffer) return;
    // A strip is a row pair and the degenerate pair that joins it to the
    // next; every strip starts on an even index, which keeps the winding.
    const int stripIndices = 2 * cols + 2;
    // The vertex layout carries the colours the no-program path computed.
    auto draw = [this](int face, int start, int count) {
        VertexBuffer* buffer = faceVertexBuffers[face];
        if (buffer && count > 0)
            renderer->DrawStrip(buffer->GetHandle(), indexBuffer->GetHandle(), start, count, buffer->GetCount(), true,
                                true);
    };
    if (aboveBandProgram) {
        renderer->BindShader(aboveBandProgram);
        for (int face = 0; face < kFaceCount; ++face) {
            const int start = firstAboveBandStrip[face] * stripIndices;
            draw(face, start, indexCount - start);
        }
    }
    if (program) renderer->BindShader(program);
    // The 2 taken off is the degenerate pair that would lead into the next strip. With 10 columns
    // a strip has 22 indices, so a split at strip 3 draws indices 0 to 63 here and from 66 on
    // above. A split at strip 0 gives -2, which the lambda skips.
    for (int face = 0; face < kFaceCount; ++face)
        draw(face, 0, aboveBandProgram ? firstAboveBandStrip[face] * stripIndices - 2 : indexCount);
    if (program) renderer->UnbindShader();
}

// Keeps the camera's rotation and replaces its translation, so the box stays around the viewer
// wherever the camera goes. The y entry shifts the box by the offset angle, measured at half its
// size: a size of 1000 and 0.1 radians give 500 * 0.1003, about 50.
Matrix4 AnalyticSky::SkyBoxModelview(const Camera& camera, const SkyDrawingParameters& parameters) const
{
    const bool overridden = parameters.skyBoxSize > 0.0;
    const double size = overridden ? parameters.skyBoxSize : skyBoxSize;
    Matrix4 m = camera.GetModelview();
    m.elem[0][3] = 0.0;
    m.elem[1][3] = size / 2.0 * std::tan(parameters.skyBoxOffsetAngle);
    m.elem[2][3] = 0.0;
    if (overridden && skyBoxSize > 0.0) {
        // An override of 3000 for a box of 1000 scales by 3. Multiplying on the right scales the
        // vertices before the view is applied, so the y shift, already worked out from the new
        // size, is not scaled again. The test for a positive skyBoxSize prevents a division by
        // zero.
        const double scale = parameters.skyBoxSize / skyBoxSize;
        Matrix4 scaling;
        scaling.elem[0][0] = scaling.elem[1][1] = scaling.elem[2][2] = scale;
        m = m * scaling;
    }
    return m;
}

// Overcast hides the stars at any amount above 0; with the flag set and an amount of 0 they can
// still show.
bool AnalyticSky::StarsVisible(const SkyDrawingParameters& parameters) const
{
    return sunZenithLuminance < kStarZenithLuminance && !(overcast && overcastAmount > 0.0) && !infrared &&
           parameters.drawStars;
}

// Prepares the box in one of two ways: constants for the shader or, when there is no program,
// colours for the vertices. The program must be looked up with the same arguments as in Draw.
void AnalyticSky::ComputeSkyConstants(float outputScale)
{
    ScopedTimer timer("Compute Sky");
    const bool toneMappingOff = toneMapper->IsDisabled();
    SkyShaders* shaders = stream ? stream->GetSkyShaders(simpleShader ? 1 : 0) : nullptr;
    void* program = shaders ? shaders->GetShader(skyModel, toneMappingOff) : nullptr;
    if (!program) {
        ComputeSkyBoxColors();
        return;
    }
    SkyShaderConstants::Inputs inputs;
    inputs.simpleShader = simpleShader;
    inputs.overcast = overcast;
    inputs.overcastAmount = overcastAmount;
    inputs.overcastAmbientTransmission = overcastAmbientTransmission;
    GetHazeParameters(&inputs.hazeColor, &inputs.hazeDensity, &inputs.hazeDistance);
    inputs.outputScale = outputScale;
    // One set of constants feeds both programs, so the two parts of a face are computed from the
    // same values where they meet.
    const SkyShaderConstants constants(colorModel, *toneMapper, inputs);
    constants.Upload(renderer, program, *shaders->GetConstantLocations(skyModel, toneMappingOff));
    if (void* aboveBand = AboveBandProgram(toneMappingOff))
        constants.Upload(renderer, aboveBand,
                         *shaders->GetAboveBandConstantLocations(colorModel.SunlightAlone()));
}

void AnalyticSky::ComputeSkyBoxColors()
{
    Color hazeColorNow;
    double density = 0.0, distance = 0.0;
    GetHazeParameters(&hazeColorNow, &density, &distance);
    SkyBoxColorInputs inputs;
    inputs.hazeColor = hazeColorNow;
    inputs.skyModel = skyModel;
    inputs.inverseGamma = GetInverseGamma();
    inputs.toneMappingOff = toneMapper->IsDisabled();
    // Evaluating the sky model for rows * cols vertices on each face is costly, so equal inputs
    // keep the old colours. The comparison is exact. lightChanged forces the work even with equal
    // inputs; it is read here, not cleared.
    if (distance == lastFogDistance && density == lastFogDensity && inputs == lastSkyBoxColorInputs && !lightChanged)
        return;
    lastFogDistance = distance;
    lastFogDensity = density;
    lastSkyBoxColorInputs = inputs;

    const int vertexCount = rows * cols;
    for (int face = 0; face < kFaceCount; ++face) {
        VertexBuffer* buffer = faceVertexBuffers[face];
        const float* positions = facePositions[face];
        // Positions are packed as three floats per vertex. A face that lacks its data, is too
        // small or cannot be locked is passed over, and the remaining faces still get their
        // colours.
        if (!buffer || !positions || buffer->GetCount() < vertexCount || !buffer->Lock()) continue;
        if (Vertex* vertices = buffer->GetVertices()) {
            for (int i = 0; i < vertexCount; ++i)
                vertices[i].SetColor(SkyBoxVertexColor(positions + 3 * i, hazeColorNow, density, distance));
        }
        buffer->Unlock();
    }
}

Color AnalyticSky::SkyBoxVertexColor(const float* position, const Color& hazeColorNow, double hazeDensityNow,
                                     double hazeDistanceNow) const
{
    const Vector3 d(position[0], position[1], position[2]);
    // Below the horizon the box is opaque black. A y of exactly 0 still gets a sky colour but no
    // haze, which would divide by up.y.
    if (d.y < 0.0) return Color(0.0f, 0.0f, 0.0f, 1.0f);

    // Both bodies always light the box here, whatever the shader choice.
    double sunX = 0.0, sunY = 0.0, sunLuminance = 0.0;
    double moonX = 0.0, moonY = 0.0, moonLuminance = 0.0;
    colorModel.GetSunSkyXyY(d, 0.0, &sunX, &sunY, &sunLuminance);
    colorModel.GetMoonSkyXyY(d, 0.0, &moonX, &moonY, &moonLuminance);
    sunLuminance *= 1000.0;
    moonLuminance *= 1000.0;
    toneMapper->ApplyLuminance(sunX, sunY, &sunLuminance);
    toneMapper->ApplyLuminance(moonX, moonY, &moonLuminance);
    // Chromaticities cannot be summed, so the two skies are added as XYZ, each after its own tone
    // mapping.
    const Vector3 xyz = ColorConversion::XyYToXYZ(sunX, sunY, sunLuminance) +
                        ColorConversion::XyYToXYZ(moonX, moonY, moonLuminance);
    const Vector3 rgb =
        DisplayClamp(ColorConversion::DisplayClampLinear(ColorConversion::XYZToRGB(xyz, ColorConversion::SrgbMatrix())));
    Color color(static_cast<float>(rgb.x), static_cast<float>(rgb.y), static_cast<float>(rgb.z), 1.0f);

    Vector3 up = d;
    up.Normalize();
    // The path through the haze grows as 1 / up.y. With distance 10 and density 0.1, the sky keeps
    // exp(-1), about 37 percent, at the zenith and exp(-2), about 14 percent, at 30 degrees;
    // towards the horizon the haze colour takes over.
    if (hazeDistanceNow > 0.0 && hazeDensityNow > 0.0 && up.y > 0.0) {
        // Alpha blends like the colour, so that an opaque haze keeps the box
        // opaque and the alpha stays within [0, 1].
        const float f = static_cast<float>(std::exp(-std::fabs(hazeDistanceNow) / up.y * hazeDensityNow));
        color = Color(color.r * f + hazeColorNow.r * (1.0f - f), color.g * f + hazeColorNow.g * (1.0f - f),
                      color.b * f + hazeColorNow.b * (1.0f - f), f + hazeColorNow.a * (1.0f - f));
    }
    return color;
}

} // namespace Welkara
