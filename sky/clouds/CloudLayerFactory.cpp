/*
 * Turns a cloud type number into a deck. Create looks up the type's maker in a table, calls it,
 * applies the presets of the types that share a class, and stamps the type on the result. SetMaker
 * changes the same table, so a replacement affects every later Create of that type.
 */
#include <Welkara/CloudLayerFactory.h>

#include "clouds/cumulus/CumulusDeckMakers.h"
#include "clouds/storm/StormDeckMakers.h"
#include "clouds/stratiform/CirriformCloudLayer.h"
#include "clouds/stratiform/StratusCloudLayer.h"
#include "clouds/stratocumulus/StratocumulusDeckMakers.h"
#include "core/ConfigValue.h"

#include <Welkara/CloudLayer.h>
#include <Welkara/CloudType.h>
#include <Welkara/Extension/Configuration.h>

namespace Welkara {

namespace {

// Wraps a constructor in a plain function, so that its address fits the table beside the
// ready-made makers.
template <typename Deck>
CloudLayer* Make(const FrameContext* context)
{
    return new Deck(context);
}

// The deck class of each type, indexed by CloudType; types 5 and 10 share the
// congestus class and get their presets in Create. Each deck class takes its
// place here as it joins the library.
CloudLayerFactory::Maker makers[CloudType::kCount] = {
    &Make<CirroCumulusCloudLayer>,   // CirroCumulus
    &Make<CirrusCloudLayer>,         // Cirrus
    &Make<StratusCloudLayer>,        // Stratus
    MakeCumulusMediocrisCloudLayer,  // CumulusMediocris
    MakeCumulusCongestusCloudLayer,  // CumulusCongestus
    MakeCumulusCongestusCloudLayer,  // CumulusCongestusHiRes
    MakeCumulonimbusCloudLayer,      // Cumulonimbus
    MakeStratocumulusCloudLayer,     // Stratocumulus
    MakeStratocumulusParticleCloudLayer, // StratocumulusParticle
    MakeToweringCumulusCloudLayer,   // ToweringCumulus
    MakeCumulusCongestusCloudLayer,  // Sandstorm
};

bool IsCloudType(int type)
{
    return type >= 0 && type < CloudType::kCount;
}

} // namespace

CloudLayerFactory::Maker CloudLayerFactory::SetMaker(int type, Maker maker)
{
    // A null result means either a number out of range or a type that had no maker.
    if (!IsCloudType(type)) return nullptr;
    const Maker previous = makers[type];
    makers[type] = maker;
    return previous;
}

CloudLayerFactory::Maker CloudLayerFactory::GetMaker(int type)
{
    return IsCloudType(type) ? makers[type] : nullptr;
}

// Returns null before any configuration has been loaded, for a type out of range, and when the
// maker is null or yields nothing. The caller receives the deck as a plain pointer.
CloudLayer* CloudLayerFactory::Create(int type, const FrameContext* context)
{
    if (Configuration::GetLoadCount() <= 0) return nullptr;
    const Maker maker = GetMaker(type);
    CloudLayer* layer = maker ? maker(context) : nullptr;
    if (!layer) return nullptr;

    if (type == CloudType::CumulusCongestusHiRes) layer->highResolution = true;
    if (type == CloudType::Sandstorm) {
        layer->sandstorm = true;
        layer->SetDensity(2.0);
        layer->SetThickness(0.0);
        layer->fadeEdges = false;
        // The null stream leaves the choice to ResolveStream, so the altitude goes into that one
        // stream's record.
        layer->SetBaseAltitude(0.0, true, nullptr);
        const Vector3 dust(ConfigDouble("sandstorm-dust-red", 0.91), ConfigDouble("sandstorm-dust-green", 0.72),
                           ConfigDouble("sandstorm-dust-blue", 0.74));
        layer->SetOverrideColor(dust, true);
    }
    // Set last and for each type, since decks made by the same maker can be told apart only by
    // this and the presets.
    layer->type = type;
    return layer;
}

} // namespace Welkara
