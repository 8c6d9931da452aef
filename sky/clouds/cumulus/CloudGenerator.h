#pragma once
// Sizes of the clouds that fill a deck up to its coverage target, following a
// size spectrum. The deck picks the model from "<type>-generation-model":
// "plank-exponential" (binned exponential spectrum, largest sizes first) or
// "random" (sizes uniform between the minimum and maximum).
#include <Welkara/MemObject.h>

#include <cstdint>

namespace Welkara {

class RandomNumberGenerator;

class CloudGenerator : public MemObject {
public:
    // nu ("<type>-generation-nu") from 0 to this, 1 when it is absent or
    // beyond: a cloud of the largest footprint at most ten times as tall as
    // it is wide.
    static constexpr double kMaxNu = 10.0;

    virtual ~CloudGenerator() = default;
    // Starts a new run.
    virtual void Reset() = 0;
    // The next cloud's size; false when the run is over.
    virtual bool GetNextCloud(double* width, double* depth, double* height, RandomNumberGenerator* random) = 0;

    // Coverage 0..1 and the deck's area (length x width), set before a run.
    void SetCoverageTarget(double coverage) { coverageTarget = coverage; }
    void SetLayerArea(double area) { layerArea = area; }
    double GetMinimumSize() const { return minimumSize; }
    double GetMaximumSize() const { return maximumSize; }

protected:
    // The height of a cloud of this footprint: (mean / maximum)^beta x nu x mean.
    double HeightOf(double width, double depth) const;
    // A run over an area that is not finite and above 0 makes no cloud: it
    // would never reach its coverage.
    bool HasArea() const;

    double coverageTarget = 0.5;
    double layerArea = 0.0;
    double minimumSize = 0.0;
    double maximumSize = 0.0;
    double beta = 0.0;
    double nu = 1.0;

    friend CloudGenerator* CreateCloudGenerator(const char* typeName);
};

class CloudGeneratorExponential : public CloudGenerator {
public:
    void Reset() override;
    // Bins of one bandwidth from the largest size down; each gives
    // int(2 area bandwidth alpha^3 coverage / (pi chi) e^(-alpha size))
    // clouds spread uniformly over the bin.
    bool GetNextCloud(double* width, double* depth, double* height, RandomNumberGenerator* random) override;

private:
    friend CloudGenerator* CreateCloudGenerator(const char* typeName);
    double alpha = 0.0;
    double chi = 1.0;
    double bandwidth = 0.0;
    std::int32_t emitted = 0;
    std::int32_t binCount = 0;
    double currentSize = 0.0;
};

class CloudGeneratorRandom : public CloudGenerator {
public:
    void Reset() override { coveredArea = 0.0; }
    // True while the footprints so far cover less than the target share of
    // the area; the cloud that reaches it is not made.
    bool GetNextCloud(double* width, double* depth, double* height, RandomNumberGenerator* random) override;

private:
    double coveredArea = 0.0;
};

// A new generator of the type's model, or null for an absent or unknown
// model. Null also when the model's sizes cannot make a finite run: no
// minimum or maximum size, a maximum not above 0, a negative minimum or one
// above the maximum, or an exponential bandwidth not above 0.
CloudGenerator* CreateCloudGenerator(const char* typeName);

} // namespace Welkara
