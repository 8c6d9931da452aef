// Refraction colours and material settings shared by every renderer's
// lighting model.
#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "base/LogMessage.h"
#include "OceanLightingModel.h"

namespace Marova {

namespace {

const char kNegativeRefraction[] = "Negative refraction color value specified.";

// Reads red, blue and green (in that order) into color, which holds their
// defaults; false, with the message, when one is negative.
bool ReadRefractColor(const char* redKey, const char* blueKey, const char* greenKey, Vector3& color)
{
    // The components x, y and z hold red, green and blue, while the keys arrive as red, blue,
    // green; a swapped pair of keys would still compile.
    Configuration::GetDouble(redKey, &color.x);
    Configuration::GetDouble(blueKey, &color.z);
    Configuration::GetDouble(greenKey, &color.y);
    if (color.x < 0.0 || color.y < 0.0 || color.z < 0.0) {
        LogMessage(kNegativeRefraction);
        return false;
    }
    return true;
}

} // namespace

OceanLightingModel::OceanLightingModel(Environment* environment) : environment_(environment) {}

OceanLightingModel::~OceanLightingModel() = default;

void OceanLightingModel::SetupContext(void*) {}

void OceanLightingModel::ReloadShaders() {}

// Each colour is read into a local and stored only once it passes its check. A false return
// therefore keeps the grid and whatever was stored before the failing value, and leaves the later
// settings as they were.
bool OceanLightingModel::Initialize(ProjectedGrid* grid)
{
    grid_ = grid;

    Vector3 color(0.0, 0.2, 0.3);
    if (!ReadRefractColor("refract-color-red", "refract-color-blue", "refract-color-green", color)) return false;
    refractColor_ = color;

    // Without their own keys, the colours for water without an environment
    // map follow the ones just read.
    if (!ReadRefractColor("refract-color-no-env-red", "refract-color-no-env-blue", "refract-color-no-env-green",
                          color))
        return false;
    refractColorNoEnvironmentMap_ = color;

    return ReadMaterialSettings();
}

bool OceanLightingModel::ReadMaterialSettings()
{
    // Without an environment the choice of shininess key and default is made as for OPENGL_LEGACY.
    const RendererType renderer = environment_ ? environment_->GetRendererType() : OPENGL_LEGACY;
    double shininess;
    if (IsDirect3DRenderer(renderer)) {
        shininess = 80.0;
        Configuration::GetDouble("shininess-directx", &shininess);
    } else {
        shininess = 5.0;
        Configuration::GetDouble("shininess-opengl", &shininess);
    }
    if (shininess < 0.0) {
        LogMessage("Negative shininess specified.");
        return false;
    }
    shininess_ = shininess;

    float foamScale = 16.0f;
    Configuration::GetFloat("foam-scale", &foamScale);
    if (foamScale < 0.0f) {
        LogMessage("Negative foam-scale specified.");
        return false;
    }
    // Divided by the unit scale: 16 at a scale of 2 is stored as 8. Without an environment the
    // value is kept as read.
    foamScale_ = environment_ ? static_cast<float>(foamScale / environment_->GetUnitScale()) : foamScale;

    float foamBlend = 0.5f;
    Configuration::GetFloat("foam-blend", &foamBlend);
    if (foamBlend < 0.0f) {
        LogMessage("Negative foam-blend specified.");
        return false;
    }
    foamBlend_ = foamBlend;

    // Read straight into the member, so the default is put back first; otherwise a second call
    // without the key would keep the earlier value. Negative values are accepted here.
    propWashLODBias_ = 1.0f;
    Configuration::GetFloat("prop-wash-lod-bias", &propWashLODBias_);
    return true;
}

// A user colour wins over both configured ones, whether or not there is an environment map. The
// pointer leads into this object, so it must not outlive it, and the choice has to be asked for
// again after the map or the user colour changes.
const Vector3* OceanLightingModel::GetRefractColor() const
{
    if (userRefractColorSet_) return &userRefractColor_;
    if (environment_ && environment_->GetEnvironmentMap() != 0) return &refractColor_;
    return &refractColorNoEnvironmentMap_;
}

// The flag survives a later Initialize, which writes only the configured colours.
void OceanLightingModel::SetUserRefractColor(const Vector3& color)
{
    userRefractColor_ = color;
    userRefractColorSet_ = true;
}

} // namespace Marova
