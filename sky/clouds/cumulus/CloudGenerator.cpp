/*
 * Produces cloud sizes one at a time until a deck has its share of cloud. CreateCloudGenerator
 * reads and checks a model's settings; the caller then sets coverage and area, calls Reset and
 * asks GetNextCloud until it returns false. The exponential model counts clouds out bin by bin,
 * while the random one adds up the footprints it has drawn.
 */
#include "CloudGenerator.h"

#include "core/BoundedSetting.h"

#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/UnitScale.h>

#include <cmath>
#include <cstring>
#include <string>

namespace Welkara {

namespace {

bool ReadKey(const std::string& prefix, const char* suffix, double& value)
{
    return Configuration::GetDouble((prefix + suffix).c_str(), value);
}

} // namespace

double CloudGenerator::HeightOf(double width, double depth) const
{
    // With beta 1, nu 1 and a maximum of 1000, a mean side of 500 gives 0.5 x 500 = 250.
    // CreateCloudGenerator ensures the divisor is above 0.
    const double mean = (width + depth) * 0.5;
    return std::pow(mean / maximumSize, beta) * nu * mean;
}

bool CloudGenerator::HasArea() const
{
    return layerArea > 0.0 && std::isfinite(layerArea);
}

void CloudGeneratorExponential::Reset()
{
    emitted = 0;
    binCount = 0;
    // Half a bin above the maximum, because GetNextCloud steps down before it uses the size:
    // maximum 1000 and bandwidth 100 start at 1050, and the first bin is centred on 950, covering
    // 900 to 1000.
    currentSize = maximumSize + bandwidth * 0.5;
}

bool CloudGeneratorExponential::GetNextCloud(double* width, double* depth, double* height,
                                             RandomNumberGenerator* random)
{
    if (!HasArea()) return false;
    while (emitted >= binCount) {
        currentSize -= bandwidth;
        if (minimumSize >= currentSize) return false;
        // The count is cut to a whole number, so a bin due 0.9 clouds gives none; a NaN fails both
        // comparisons below and also gives none.
        const double count = 2.0 * layerArea * bandwidth * alpha * alpha * alpha * coverageTarget / (Pi() * chi) *
                             std::exp(-alpha * currentSize);
        // Beyond int32 the bin could not be emitted anyway; an empty bin is skipped.
        binCount = count >= 2147483647.0 ? 2147483647 : (count > 0.0 ? static_cast<std::int32_t>(count) : 0);
        emitted = 0;
    }
    if (minimumSize >= currentSize) return false;
    const double r1 = random->UniformRandomDouble();
    const double r2 = random->UniformRandomDouble();
    *width = currentSize - bandwidth * 0.5 + r1 * bandwidth;
    *depth = currentSize - bandwidth * 0.5 + r2 * bandwidth;
    *height = HeightOf(*width, *depth);
    ++emitted;
    return true;
}

bool CloudGeneratorRandom::GetNextCloud(double* width, double* depth, double* height, RandomNumberGenerator* random)
{
    if (!HasArea()) return false;
    const double r1 = random->UniformRandomDouble();
    const double r2 = random->UniformRandomDouble();
    *width = r1 * (maximumSize - minimumSize) + minimumSize;
    *depth = r2 * (maximumSize - minimumSize) + minimumSize;
    *height = HeightOf(*width, *depth);
    // Footprints count as ellipses. For an area of 1000000 and a target of 0.5, clouds of 400 x
    // 400 add about 125664 each: three pass, the fourth reaches 0.503 and ends the run, though its
    // size has been written out.
    coveredArea += Pi() * (*width * 0.5) * (*depth * 0.5);
    return coveredArea / layerArea < coverageTarget;
}

CloudGenerator* CreateCloudGenerator(const char* typeName)
{
    const std::string prefix = typeName ? typeName : "";
    const char* model = nullptr;
    if (!Configuration::GetString((prefix + "-generation-model").c_str(), model) || !model) return nullptr;

    CloudGenerator* generator = nullptr;
    CloudGeneratorExponential* exponential = nullptr;
    if (std::strcmp(model, "random") == 0) {
        generator = new CloudGeneratorRandom();
    } else if (std::strcmp(model, "plank-exponential") == 0) {
        exponential = new CloudGeneratorExponential();
        generator = exponential;
    }
    if (!generator) return nullptr;

    bool sized = true;
    if (exponential) {
        ReadKey(prefix, "-generation-alpha", exponential->alpha);
        // An inverse length, so it is divided where the lengths are multiplied; alpha times size
        // stays the same.
        exponential->alpha /= UnitScale;
        ReadKey(prefix, "-generation-chi", exponential->chi);
        ReadKey(prefix, "-generation-bandwidth", exponential->bandwidth);
        exponential->bandwidth *= UnitScale;
        // With a bandwidth of 0 the size would never step down and the bins would stay empty,
        // leaving GetNextCloud in its loop.
        sized = exponential->bandwidth > 0.0;
    }
    ReadKey(prefix, "-generation-beta", generator->beta);
    const std::string nu = prefix + "-generation-nu";
    generator->nu = BoundedConfigDouble(nu.c_str(), generator->nu, 0.0, CloudGenerator::kMaxNu);
    sized = ReadKey(prefix, "-generation-min-size", generator->minimumSize) && sized;
    sized = ReadKey(prefix, "-generation-max-size", generator->maximumSize) && sized;
    generator->minimumSize *= UnitScale;
    generator->maximumSize *= UnitScale;
    // Sizes that would never end a run, or divide by zero, give no generator.
    if (!sized || !(generator->maximumSize > 0.0) || !(generator->minimumSize >= 0.0) ||
        generator->minimumSize > generator->maximumSize) {
        delete generator;
        return nullptr;
    }
    return generator;
}

} // namespace Welkara
