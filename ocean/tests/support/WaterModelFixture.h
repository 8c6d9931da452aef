#pragma once
// A NO_RENDERER environment on the staged resources with the CPU back-end
// forced, for water-model tests. Messages sent through the library's sink
// are captured in `messages`.
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/ResourceLoader.h>
#include <TestSupport/MessageCapture.h>

#include "environment/SeaFrameAt.h"
#include "water/FFTWaterModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class WaterModelFixture : public testing::Test {
protected:
    void SetUp() override
    {
        loader = new Marova::ResourceLoader(HALVANE_RESOURCE_DIR "/ocean");
        environment = new Marova::Environment();
        ASSERT_EQ(environment->Initialize(coordinateSystem, Marova::NO_RENDERER, loader, nullptr, false),
                  Marova::SUCCEEDED);
        Marova::Configuration::Set("fft-force-cpu", "yes");
    }

    void TearDown() override
    {
        delete model;
        delete environment;
        delete loader;
    }

    // A model of the given type, initialised; fails the test when it cannot be.
    Marova::FFTWaterModel* MakeModel(Marova::WaterModelType type, int quality = 0)
    {
        delete model;
        model = new Marova::FFTWaterModel(environment, type, quality);
        EXPECT_TRUE(model->Initialize(Marova::WaterModelInitRecord{}, false));
        return model;
    }

    void SetWind(double speed, double direction, double fetch = 0.0)
    {
        environment->ClearWindFetches();
        Marova::WindFetch wind;
        wind.SetWind(speed, direction);
        wind.SetFetchLength(fetch);
        environment->AddWindFetch(wind, false);
    }

    // The sea the ocean would hand the model now: the environment's wind.
    Marova::SeaFrame Frame() const { return Marova::SeaFrameAt(*environment, nullptr); }

    bool SawMessage(const std::string& part) const { return messages.DebugContains(part); }

    Marova::CoordinateSystem coordinateSystem = Marova::FLAT_ZUP;
    Marova::ResourceLoader* loader = nullptr;
    Marova::Environment* environment = nullptr;
    Marova::FFTWaterModel* model = nullptr;
    TestSupport::MessageCapture messages;
};
