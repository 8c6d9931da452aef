/*
 * Keeps the stars and planets of one camera stream and draws them as points, then the bright ones
 * again as glares. Draw compares the ephemeris time with the times of the last builds and calls
 * UpdateStars or UpdatePlanets when it has moved far enough. Both store equatorial positions,
 * which a rotation taken anew on each draw turns to the view. The star field sizes its vertex
 * buffer for the catalogue, so a new catalogue goes through BuildStarField. Stars and planets
 * share the field's distance and brightness scale.
 */
#include "Stars.h"

#include "Glare.h"
#include "GlareResources.h"
#include "StarCatalogue.h"
#include "StarField.h"
#include "StarRecord.h"
#include "StarShader.h"
#include "StreamQuadSlot.h"
#include "core/ConfigValue.h"
#include "core/ScopedTimer.h"

#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Ephemeris.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace Welkara {

namespace {

// Index of the planet drawn orange, in the numbering that GetPlanet takes.
constexpr int kMars = 3;

} // namespace

Stars::Stars(Ephemeris* ephemeris, GlareResources* glareResources, ThreadCameraStreamData* stream)
    : ephemeris_(ephemeris),
      renderer_(stream->GetRenderer()),
      shader_(stream->GetStarShader()),
      glareResources_(glareResources),
      stream_(stream)
{
    Configuration::GetDouble("minimum-star-glare-magnitude", minimumGlareMagnitude_);
    Configuration::GetBool("disable-star-glare", glareDisabled_);
    // Glares need the resources, their shader and a source of billboard slots. Lacking one of them
    // turns glares off, and the code below relies on the flag instead of testing the pointers
    // again.
    if (!glareResources_ || !glareResources_->HasShader() || !stream->GetBillboardBufferProvider())
        glareDisabled_ = true;
    Configuration::GetBool("geocentric-z-is-up", geocentricZIsUp_);
    Configuration::GetBool("z-is-on-prime-meridian", zIsOnPrimeMeridian_);

    catalogue_ = new StarCatalogue();
    const char* file = nullptr;
    if (catalogue_ && Configuration::GetString("star-catalog-file", file) && file && std::strcmp(file, "none") != 0)
        catalogue_->LoadFile(file);
    // Has to follow the glare settings above, because it ends in UpdateStars, which already makes
    // the star glares.
    BuildStarField();

    for (int i = 0; i < kPlanetCount; ++i) {
        Vertex& v = planetVertices_[i];
        v.w = 1.0f;
        // Earth keeps a black vertex, which UpdatePlanets leaves alone, so that vertex i stays
        // planet i.
        if (i == Ephemeris::EarthIndex) v.SetColor(0, 0, 0, 0);
        else if (i == kMars) v.SetColor(255, 153, 51, 255);
        else v.SetColor(255, 255, 255, 255);
    }
    planetBuffer_ = new VertexBuffer(kPlanetCount, RendererObjectName("Stars::VertexBuffer"), renderer_, false);
    if (planetBuffer_) planetBuffer_->Update(0, planetVertices_, kPlanetCount, false);
    if (!glareDisabled_)
        for (PlacedGlare& planet : planetGlares_) planet.glare = MakeGlare();
}

Stars::~Stars()
{
    DeleteStarGlares();
    for (PlacedGlare& planet : planetGlares_) delete planet.glare;
    delete planetBuffer_;
    // The field points to the catalogue and so goes before it.
    delete field_;
    delete catalogue_;
}

bool Stars::LoadCatalog(const char* file)
{
    if (!catalogue_ || !catalogue_->LoadFile(file)) return false;
    // The visible count, and so the vertex buffer, follow the records.
    BuildStarField();
    return true;
}

void Stars::BuildStarField()
{
    delete field_;
    field_ = catalogue_ ? new StarField(catalogue_, renderer_, shader_) : nullptr;
    // Fills the new buffer and brings the glares in line with the new records; without a field it
    // drops them.
    UpdateStars();
}

Glare* Stars::MakeGlare()
{
    BillboardBufferSlot slot;
    bool spinLayout = false;
    if (!AllocateStreamQuad(stream_, &slot, &spinLayout)) return nullptr;
    return new Glare(glareResources_, spinLayout, slot);
}

void Stars::DeleteStarGlares()
{
    for (PlacedGlare& star : starGlares_) delete star.glare;
    starGlares_.clear();
}

void Stars::UpdateStars()
{
    lastStarUpdate_ = ephemeris_->centuriesTT;
    if (!field_) {
        DeleteStarGlares();
        return;
    }
    field_->UpdateStars(lastStarUpdate_);
    if (glareDisabled_) return;
    // The glares of the last build are moved and lit anew: the provider never
    // hands out a freed slot again, so a yearly rebuild must not cost new
    // ones. Only a different number of bright stars (another catalogue or
    // magnitude limit) adds or drops glares.
    const StarRecord* records = catalogue_->GetRecords();
    // Bright stars take the existing glares in order: with 5 from the last build and 3 bright
    // stars now, the first 3 are moved and the last 2 deleted below.
    std::size_t placedCount = 0;
    int visible = 0;
    for (int i = 0; i < catalogue_->GetRecordCount() && visible < field_->GetVisibleCount(); ++i) {
        const StarRecord& star = records[i];
        // Same limit and count as in the field, so a glare goes only to a star that also has a
        // point.
        if (!(star.magnitude < field_->GetMinimumMagnitude())) continue;
        ++visible;
        if (!(star.magnitude < minimumGlareMagnitude_)) continue;
        if (placedCount == starGlares_.size()) {
            PlacedGlare added;
            added.glare = MakeGlare();
            // Without a further quad the stars reached so far keep their glares and the rest go
            // without.
            if (!added.glare) break;
            starGlares_.push_back(added);
        }
        // Taken after push_back, which may move the elements and leave an earlier reference
        // dangling.
        PlacedGlare& placed = starGlares_[placedCount++];
        StarField::Position(star, lastStarUpdate_, field_->GetStarDistance(), placed.equatorial);
        placed.glare->SetLuminance(StarField::Brightness(star.magnitude + field_->GetMagnitudeAdjustment()));
    }
    while (starGlares_.size() > placedCount) {
        delete starGlares_.back().glare;
        starGlares_.pop_back();
    }
}

void Stars::UpdatePlanets()
{
    lastPlanetUpdate_ = ephemeris_->centuriesTT;
    planetsPlaced_ = true;
    if (!field_ || !planetBuffer_) return;
    const bool program = shader_ && shader_->GetShader();
    for (int i = 0; i < kPlanetCount; ++i) {
        if (i == Ephemeris::EarthIndex) continue;
        // The proper motions stay zero, so Position only turns the ephemeris angles into a point
        // at the stars' distance.
        StarRecord planet{};
        ephemeris_->GetPlanet(i, &planet.rightAscension, &planet.declination, &planet.magnitude);
        double position[3];
        StarField::Position(planet, lastPlanetUpdate_, field_->GetStarDistance(), position);
        Vertex& v = planetVertices_[i];
        v.x = static_cast<float>(position[0]);
        v.y = static_cast<float>(position[1]);
        v.z = static_cast<float>(position[2]);
        const double m = planet.magnitude + field_->GetMagnitudeAdjustment();
        v.SetUV(static_cast<float>(m), static_cast<float>(StarField::Brightness(m)));
        if (Glare* glare = planetGlares_[i].glare) {
            // A planet too faint for glare keeps one at the origin, dark.
            const bool bright = planet.magnitude < minimumGlareMagnitude_;
            for (int k = 0; k < 3; ++k) planetGlares_[i].equatorial[k] = bright ? position[k] : 0.0;
            glare->SetLuminance(bright ? StarField::Brightness(m) : 0.0);
        }
        if (!program) {
            // b is the brightness relative to magnitude 0, and the curve lifts faint planets:
            // magnitude 0 gives about 0.98, while magnitude 5 has b = 0.01 but a grey of about
            // 0.15. Very bright planets are cut off at 1.
            const double b = std::pow(100.0, -m / 5.0);
            const float grey = static_cast<float>(std::min(1.0, std::max(0.0, b / (std::pow(b, 2.0 / 3.0) + 0.02))));
            v.SetColor(Color(grey, grey, grey, 1.0f));
        }
    }
    planetBuffer_->Update(0, planetVertices_, kPlanetCount, false);
}

bool Stars::Draw(const Haze& haze, bool geocentric, float lightPollution, float outputScale, unsigned timeMs,
                 Camera* camera, const BillboardMatrixSource& matrixSource)
{
    ScopedTimer timer("Render stars");
    if (!camera || !field_) return false;
    const double now = ephemeris_->centuriesTT;
    // The absolute difference also catches a clock that is set back.
    if (std::fabs(now - lastStarUpdate_) > kStarRebuildInterval) UpdateStars();
    // The flag makes sure the planets are placed at least once, since the constructor uploads them
    // without positions.
    if (!planetsPlaced_ || std::fabs(now - lastPlanetUpdate_) > kPlanetRebuildInterval) UpdatePlanets();

    StarField::Frames frames;
    frames.geocentric = geocentric;
    frames.geocentricZIsUp = geocentricZIsUp_;
    frames.zIsOnPrimeMeridian = zIsOnPrimeMeridian_;
    frames.rightHanded = renderer_->IsRightHanded();
    frames.equatorialToHorizon = ephemeris_->equatorialToHorizon;
    frames.equatorialToGeocentric = ephemeris_->equatorialToGeocentric;

    StarField::DrawInputs inputs;
    inputs.hazeColor[0] = haze.color.r;
    inputs.hazeColor[1] = haze.color.g;
    inputs.hazeColor[2] = haze.color.b;
    inputs.hazeColor[3] = haze.color.a;
    inputs.hazeDensity = haze.density;
    inputs.hazeDistance = haze.distance;
    inputs.geocentric = geocentric;
    inputs.lightPollution = lightPollution;
    inputs.outputScale = outputScale;
    inputs.equatorialToView = StarField::EquatorialToView(frames);
    inputs.planetPoints = planetBuffer_;
    const bool drawn = field_->Draw(inputs, camera);
    DrawGlare(inputs.equatorialToView, outputScale, timeMs, camera, matrixSource);
    return drawn;
}

void Stars::DrawGlare(const Matrix3& equatorialToView, float outputScale, unsigned timeMs, Camera* camera,
                      const BillboardMatrixSource& matrixSource)
{
    // The flag is tested first because the resources may be null when it is set. A Begin that
    // succeeds is matched by the End below.
    if (glareDisabled_ || !glareResources_->Begin()) return;
    auto draw = [&](const PlacedGlare& placed) {
        // A planet's glare is null when the constructor got no quad for it.
        if (!placed.glare) return;
        const Vector3 view =
            equatorialToView * Vector3(placed.equatorial[0], placed.equatorial[1], placed.equatorial[2]);
        const double position[3] = {view.x, view.y, view.z};
        placed.glare->SetSourcePosition(position);
        // Built once a year, the glares follow the adaptation every frame.
        placed.glare->SetLuminance(placed.glare->GetLuminance());
        placed.glare->Draw(false, outputScale, timeMs, camera, matrixSource);
    };
    for (const PlacedGlare& star : starGlares_) draw(star);
    for (const PlacedGlare& planet : planetGlares_) draw(planet);
    glareResources_->End();
    renderer_->DisableBlending();
}

int Stars::GetVisibleCount() const
{
    return field_ ? field_->GetVisibleCount() : 0;
}

int Stars::GetRecordCount() const
{
    return catalogue_ ? catalogue_->GetRecordCount() : 0;
}

// The buffer belongs to the field, and a successful LoadCatalog replaces both, so the pointer must
// not be kept across a load.
VertexBuffer* Stars::GetStarBuffer() const
{
    return field_ ? field_->GetVertexBuffer() : nullptr;
}

} // namespace Welkara
