#pragma once
// A stratus deck fixed in the world over the demo's coast (not kept around
// the camera), for the tests of where the wind carries things: the sky's
// drift moves its centre.
#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudLayerFactory.h>
#include <Welkara/CloudType.h>

// Seeded and held by the sky's conditions; null when it cannot be made.
inline Welkara::CloudLayer* AddDeckFixedInTheWorld(Welkara::Atmosphere* sky)
{
    Welkara::CloudLayer* deck = Welkara::CloudLayerFactory::Create(Welkara::CloudType::Stratus, sky);
    if (!deck) return nullptr;
    deck->SetLayerPosition(61000, -18000, nullptr);
    if (!deck->SeedClouds(sky, nullptr)) {
        delete deck;
        return nullptr;
    }
    sky->GetConditions()->AddCloudLayer(deck);
    return deck;
}
