#pragma once
// A test deck with a storm's lightning controls, one box cloud a kilometre
// up at its centre, and a listener that writes down the strikes it hears.
#include "support/TestCloudLayer.h"

#include <Welkara/LightningListener.h>

#include <string>
#include <vector>

namespace StormTest {

class StormDeck : public WelkaraTest::TestCloudLayer {
public:
    using TestCloudLayer::TestCloudLayer;
    int GetLightningDischargeMode() override { return mode; }
    int mode = 0;
};

class HeardStrikes : public Welkara::LightningListener {
public:
    HeardStrikes(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    void OnStrike(double x, double y, double z) override
    {
        log_->push_back(name_ + " " + std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)) +
                        " " + std::to_string(static_cast<int>(z)));
    }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

} // namespace StormTest
