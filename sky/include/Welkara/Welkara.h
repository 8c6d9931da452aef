#pragma once
// The sky library: include this one header from a host program. It brings
// what a host calls: the façade, its conditions and camera streams, the light
// it reports, the cloud decks and their factory, lightning and precipitation,
// time, place and wind, the resource loader that lists the files the sky
// went without, and the runner through which a host lends the sky threads.
// The headers of Welkara/Extension/ serve code that extends the library
// (decks, sky models, effects, renderer back-ends).
#include <Welkara/Allocator.h>
#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudLayerFactory.h>
#include <Welkara/CloudType.h>
#include <Welkara/Color.h>
#include <Welkara/JobRunner.h>
#include <Welkara/LightningDischargeMode.h>
#include <Welkara/LightningListener.h>
#include <Welkara/LocalTime.h>
#include <Welkara/Location.h>
#include <Welkara/Matrix4.h>
#include <Welkara/MillisecondTimer.h>
#include <Welkara/PrecipitationType.h>
#include <Welkara/ResourceLoader.h>
#include <Welkara/SeaLevelLight.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/Vector3.h>
#include <Welkara/WindVolume.h>
