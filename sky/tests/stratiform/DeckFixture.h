#pragma once
// A façade over the recording back-end with the fake sky and precipitation,
// a configuration for the flat decks, and the default stream's camera at
// the origin looking up: the flat decks' tests make their decks here.
#include "../support/AtmosphereFolder.h"
#include "../support/FakePrecipitationManager.h"
#include "../support/FakeSky.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudLayerFactory.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace WelkaraTest {

constexpr const char* kFlatDeckConfig =
    "cirrus-fog-red = 0.8\ncirrus-fog-green = 0.85\ncirrus-fog-blue = 0.9\ncirrus-fog-density = 0.0002\n"
    "stratus-deck-width = 50000\nstratus-deck-height = 50000\nstratus-scud-thickness = 100\n"
    "stratus-max-optical-thickness = 500\nstratus-fog-red = 0.7\nstratus-fog-green = 0.6\n"
    "stratus-fog-blue = 0.5\nstratus-fog-density = 0.005\n";

class DeckFixture : public ::testing::Test {
protected:
    explicit DeckFixture(const std::string& config = kFlatDeckConfig) : folder_(config, true) {}

    void SetUp() override
    {
        Welkara::Configuration::Clear();
        UseFakeSky(true);
        UseFakePrecipitation(true);
        ASSERT_EQ(atmosphere_.Initialize(0, folder_.Path(), true, nullptr), Welkara::Atmosphere::kOk);
        UseFakeSky(false);
        UseFakePrecipitation(false);
        LookFrom(Welkara::Vector3(0, 0, 0), Welkara::Vector3(0, 1, 0), Welkara::Vector3(0, 0, -1));
    }

    Welkara::ThreadCameraStreamData* Stream() { return atmosphere_.GetDefaultStream(); }
    WelkaraRecording::Control* Control() { return folder_.Control(); }
    // Recorded calls that begin with the text.
    int CountCalls(const std::string& start)
    {
        int n = 0;
        for (const std::string& call : Control()->calls)
            if (call.compare(0, start.size(), start) == 0) ++n;
        return n;
    }

    void LookFrom(const Welkara::Vector3& eye, const Welkara::Vector3& target, const Welkara::Vector3& up)
    {
        Welkara::Camera* camera = Stream()->GetCamera();
        camera->LookAt(eye, target, up);
        camera->SetPerspective(1.0, 300000.0, 1.5, 1.5, 0.0f, 1.0f, false);
    }

    // A deck of the type from the factory, owned by the conditions.
    Welkara::CloudLayer* Make(int type)
    {
        Welkara::CloudLayer* deck = Welkara::CloudLayerFactory::Create(type, &atmosphere_);
        if (deck) atmosphere_.GetConditions()->AddCloudLayer(deck);
        return deck;
    }

    // The one cloud of a flat deck in the default stream.
    template <typename CloudClass>
    CloudClass* CloudOf(Welkara::CloudLayer* deck)
    {
        Welkara::CloudLayerTcsUserData* data = deck->FindStreamData(Stream());
        if (!data || data->clouds.size() != 1) return nullptr;
        return dynamic_cast<CloudClass*>(data->clouds.front());
    }

    static std::vector<Welkara::Vertex> Vertices(Welkara::VertexBuffer* buffer)
    {
        std::vector<Welkara::Vertex> vertices(buffer->GetCount());
        EXPECT_TRUE(buffer->Read(0, vertices.data(), buffer->GetCount()));
        return vertices;
    }
    static std::vector<unsigned> Indices(Welkara::IndexBuffer* buffer)
    {
        std::vector<unsigned> indices;
        if (buffer->Lock()) {
            indices.assign(buffer->GetIndices(), buffer->GetIndices() + buffer->GetCount());
            buffer->Unlock();
        }
        return indices;
    }

    AtmosphereFolder folder_;
    Welkara::Atmosphere atmosphere_;
};

} // namespace WelkaraTest
