/*
 * Picks a phase function by its configured name and evaluates it for x, the cosine of an angle.
 * The constructor reads the settings, and evaluation then works on the members alone. A missing or
 * unknown name keeps the current function, and the three Henyey-Greenstein keys are read only when
 * that function is named.
 */
#include <Welkara/Extension/MetaballRenderingParameters.h>

#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/MathFunctions.h>

#include <cmath>
#include <cstring>

namespace Welkara {

namespace {

double HenyeyGreensteinLobe(double g, double x)
{
    // g = 0 gives 1 for each x. g = 0.5 favours x near 1: 0.75 / 0.125 = 6 at x = 1, but about
    // 0.22 at x = -1. g must stay between -1 and 1.
    return (1.0 - g * g) / std::pow(1.0 + g * g - 2.0 * g * x, 1.5);
}

} // namespace

MetaballRenderingParameters::MetaballRenderingParameters()
{
    ReadPhaseFunctionSettings();
}

MetaballRenderingParameters::~MetaballRenderingParameters() = default;

void MetaballRenderingParameters::ReadPhaseFunctionSettings()
{
    const char* kind = nullptr;
    if (Configuration::GetString("phase-function", kind) && kind) {
        if (std::strcmp(kind, "isotropic") == 0) {
            phaseFunction_ = PhaseFunction::Isotropic;
        } else if (std::strcmp(kind, "anisotropic") == 0) {
            phaseFunction_ = PhaseFunction::Anisotropic;
        } else if (std::strcmp(kind, "lambertian") == 0) {
            phaseFunction_ = PhaseFunction::Lambertian;
        } else if (std::strcmp(kind, "rayleigh") == 0) {
            phaseFunction_ = PhaseFunction::Rayleigh;
        } else if (std::strcmp(kind, "henyey-greenstein") == 0) {
            phaseFunction_ = PhaseFunction::HenyeyGreenstein;
            Configuration::GetDouble("henyey-greenstein-g1", g1_);
            Configuration::GetDouble("henyey-greenstein-g2", g2_);
            Configuration::GetDouble("henyey-greenstein-f", f_);
        }
    }
    Configuration::GetFloat("max-metaball-color", maxMetaballColor_);
}

double MetaballRenderingParameters::EvaluatePhaseFunction(double x) const
{
    // Each case averages 1 over the sphere, given lobes with g inside -1..1, so changing the
    // function moves light between directions but keeps its total.
    switch (phaseFunction_) {
    case PhaseFunction::Isotropic:
        return 1.0;
    case PhaseFunction::Anisotropic:
        return 1.0 + anisotropy_ * x;
    case PhaseFunction::Lambertian: {
        // acos gives NaN for x outside -1..1. At x = 1, t is 0 and the result 8/3; at x = -1 it is
        // 0.
        const double t = std::acos(x);
        return (std::sin(t) + (Pi() - t) * x) * 8.0 / (3.0 * Pi());
    }
    case PhaseFunction::Rayleigh:
        return 0.75 * (1.0 + x * x);
    case PhaseFunction::HenyeyGreenstein:
        // The weights f_ and 1 - f_ add up to 1, which keeps the average.
        return f_ * HenyeyGreensteinLobe(g1_, x) + (1.0 - f_) * HenyeyGreensteinLobe(g2_, x);
    }
    return 1.0;
}

} // namespace Welkara
