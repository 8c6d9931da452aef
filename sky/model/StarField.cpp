/*
 * Places the visible stars of a catalogue on a sphere about the camera and draws them as added
 * light. The constructor reads the settings and sizes the vertex buffer; UpdateStars fills it with
 * equatorial positions for a given time and has to run before the first Draw. Draw applies the
 * rotation from EquatorialToView, so the sky can turn without new vertices. With a star program
 * the brightness travels in the texture coordinates and the rotation as a constant; without one
 * they go into grey colours and the modelview matrix.
 */
#include "StarField.h"

#include "StarCatalogue.h"
#include "StarShader.h"
#include "core/BlendFactorCodes.h"
#include "core/ConfigValue.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/Matrix4.h>
#include <Welkara/UnitScale.h>
#include <Welkara/Vector4.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

StarField::StarField(const StarCatalogue* catalogue, Renderer* renderer, StarShader* shader)
    : catalogue_(catalogue), renderer_(renderer), shader_(shader)
{
    Configuration::GetDouble("minimum-star-magnitude", minimumMagnitude_);
    Configuration::GetDouble("star-magnitude-adjustment", magnitudeAdjustment_);
    Configuration::GetFloat("star-maximum-light-pollution", maximumLightPollution_);
    double skyBoxSize = 100.0;
    Configuration::GetDouble("sky-box-size", skyBoxSize);
    starDistance_ = static_cast<float>(skyBoxSize * UnitScale * 0.5);

    // Counted after the limit has been read, and fixed from here on: a catalogue with other
    // records, or another limit, needs a new field.
    visibleCount_ = catalogue_->CountBrighterThan(minimumMagnitude_);
    buffer_ = new VertexBuffer(visibleCount_, RendererObjectName("Stars::VertexBuffer"), renderer_, false);
}

StarField::~StarField()
{
    delete buffer_;
}

double StarField::Brightness(double magnitude)
{
    // Five magnitudes are a factor of 100, as exp(-0.921 x 5) is about 0.01: magnitude 0 gives
    // 0.05 and magnitude 5 about 0.0005.
    return 0.05 * std::exp(-0.921 * magnitude);
}

void StarField::Position(const StarRecord& star, double centuries, double distance, double out[3])
{
    // T = 0 is the year 2000, 50 years after the epoch, and T = -0.5 gives no motion. The angles
    // need no wrapping, since they only go into sines and cosines.
    const double years = 100.0 * centuries + 50.0;
    // The rate is added straight to the right ascension, so it must not carry a factor of
    // cos(declination).
    const double ra = star.rightAscension + years * star.properMotionRA;
    const double dec = star.declination + years * star.properMotionDec;
    out[0] = std::cos(ra) * std::cos(dec) * distance;
    out[1] = std::sin(ra) * std::cos(dec) * distance;
    out[2] = std::sin(dec) * distance;
}

Matrix3 StarField::EquatorialToView(const Frames& frames)
{
    // The constant matrices here only swap and flip axes. This one has determinant 1 and so keeps
    // the handedness.
    if (!frames.geocentric)
        return Matrix3(0, 1, 0, 0, 0, 1, 1, 0, 0) * frames.equatorialToHorizon;
    if (frames.geocentricZIsUp) return frames.equatorialToGeocentric;
    // The sign is the determinant of both matrices below, so a left-handed renderer gets a
    // mirrored frame.
    const double s = frames.rightHanded ? 1.0 : -1.0;
    if (frames.zIsOnPrimeMeridian) return Matrix3(0, 1, 0, 0, 0, 1, s, 0, 0) * frames.equatorialToGeocentric;
    return Matrix3(1, 0, 0, 0, 0, 1, 0, -s, 0) * frames.equatorialToGeocentric;
}

void StarField::UpdateStars(double centuries)
{
    if (!buffer_ || visibleCount_ <= 0 || !buffer_->Lock()) return;
    Vertex* vertices = buffer_->GetVertices();
    if (!vertices) {
        buffer_->Unlock();
        return;
    }
    const bool program = shader_ && shader_->GetShader();
    const StarRecord* records = catalogue_->GetRecords();
    int written = 0;
    // The second test keeps the writes inside the buffer, whose size is the count taken at
    // construction.
    for (int i = 0; i < catalogue_->GetRecordCount() && written < visibleCount_; ++i) {
        const StarRecord& star = records[i];
        // Has to match the test in CountBrighterThan, or the vertices written and the vertices
        // drawn would differ in number. The limit applies to the catalogue magnitude; the
        // adjustment below changes the brightness alone.
        if (!(star.magnitude < minimumMagnitude_)) continue;
        double position[3];
        Position(star, centuries, starDistance_, position);
        Vertex& v = vertices[written++];
        v.x = static_cast<float>(position[0]);
        v.y = static_cast<float>(position[1]);
        v.z = static_cast<float>(position[2]);
        v.w = 1.0f;
        const double m = star.magnitude + magnitudeAdjustment_;
        if (program) {
            v.SetColor(star.red, star.green, star.blue, 255);
            v.SetUV(static_cast<float>(m), static_cast<float>(Brightness(m)));
        } else {
            // Scaled so that magnitude 3 gives 1: magnitude 5.5 gives about 0.1, and stars
            // brighter than 3 go above 1.
            const float grey = static_cast<float>(Brightness(m) / Brightness(3.0));
            v.SetColor(Color{grey, grey, grey, 1.0f});
            v.SetUV(0.0f, 0.0f);
        }
    }
    buffer_->Unlock();
}

void StarField::SetConstants(const DrawInputs& inputs, Camera* camera, const Matrix4& modelview, const Matrix4& mvp)
{
    void* program = shader_->GetShader();
    // Falls from 1 without light pollution to 0 at the maximum: 0.0025 against a maximum of 0.01
    // gives 0.75. With a maximum of zero the first test already catches a pollution of zero or
    // more, so nothing is divided by zero.
    const double pollution = inputs.lightPollution >= maximumLightPollution_
                                 ? 0.0
                                 : 1.0 - std::min(1.0, static_cast<double>(inputs.lightPollution) / maximumLightPollution_);
    const Vector3 up = inputs.geocentric ? camera->GetUpVector() : Vector3(0.0, 1.0, 0.0);
    const Vector4 outputScale(inputs.outputScale, 0.0, 0.0, 1.0);
    const Vector4 fog(inputs.hazeColor[0], inputs.hazeColor[1], inputs.hazeColor[2], inputs.hazeDensity);
    const Vector4 fogDistance(std::fabs(inputs.hazeDistance), pollution, 0.0, 1.0);
    const Matrix4 equatorial(inputs.equatorialToView);
    const Matrix4& inverseBasis = camera->GetInverseBasis4x4();

    // Type 5 fills the locations; every other type sets the constants by name.
    using L = StarShaderConstantLocations;
    const bool byLocation = renderer_->GetRendererType() == 5;
    const StarShaderConstantLocations& at = shader_->GetConstantLocations();
    // Generic so that the Vector3 overloads stay the ones called for wk_up.
    auto setVector = [&](L::Constant constant, const auto& value) {
        if (byLocation) renderer_->SetConstantVector4AtLocation(program, at.Get(constant), value);
        else renderer_->SetConstantVector4(program, L::kNames[constant], value);
    };
    auto setMatrix = [&](L::Constant constant, const Matrix4& value) {
        if (byLocation) renderer_->SetConstantMatrix4AtLocation(program, at.Get(constant), value);
        else renderer_->SetConstantMatrix4(program, L::kNames[constant], value);
    };
    setVector(L::kOutputScale, outputScale);
    setVector(L::kFog, fog);
    setVector(L::kFogDistance, fogDistance);
    setVector(L::kUp, up);
    setMatrix(L::kModelViewProj, mvp);
    setMatrix(L::kModelView, modelview);
    setMatrix(L::kInvBasis, inverseBasis);
    setMatrix(L::kEquatorialToHorizon, equatorial);
}

bool StarField::Draw(const DrawInputs& inputs, Camera* camera)
{
    if (!camera || !buffer_) return false;
    const bool program = shader_ && shader_->GetShader();
    renderer_->EnableBackfaceCulling(false);
    renderer_->EnableTexture2D(false);
    renderer_->EnableLighting(false);
    // Stars add their light to the sky drawn before them. (Weighting them by
    // one minus the destination alpha would hide them behind every opaque
    // sky box.)
    renderer_->EnableBlending(kBlendOne, kBlendOne, false);

    // The sky is at infinity: the camera's rotation without its translation.
    Matrix4 modelview = camera->GetModelview();
    for (int row = 0; row < 3; ++row) modelview.elem[row][3] = 0.0;
    const Matrix4 mvp = camera->GetProjection() * modelview;

    if (program) {
        renderer_->BindShader(shader_->GetShader());
        SetConstants(inputs, camera, modelview, mvp);
    } else {
        // No program applies the rotation here, so it goes into the matrix; the program gets it as
        // a constant instead.
        renderer_->SetModelviewMatrix(modelview * Matrix4(inputs.equatorialToView));
    }
    double pointSize = 1.0;
    Configuration::GetDouble("star-point-size", pointSize);
    // Each point carries its colour, with the program and without: the
    // fixed-function points would otherwise all take the current colour.
    const bool drawn = renderer_->DrawPoints(buffer_->GetHandle(), pointSize, visibleCount_, 0, true);
    // The planets lie in the same equatorial axes and so share the matrices set above. The result
    // returned is that of the stars alone.
    if (inputs.planetPoints)
        renderer_->DrawPoints(inputs.planetPoints->GetHandle(), pointSize, inputs.planetPoints->GetCount(), 0, true);
    if (program) renderer_->UnbindShader();

    renderer_->SetModelviewMatrix(camera->GetModelview());
    renderer_->EnableLighting(false);
    renderer_->DisableBlending();
    return drawn;
}

} // namespace Welkara
