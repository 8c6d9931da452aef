#include <Welkara/CloudLayerFactory.h>

#include "core/ConfigValue.h"

#include <Welkara/CloudLayer.h>
#include <Welkara/CloudType.h>
#include <Welkara/Extension/Configuration.h>

#include <array>

namespace Welkara {

#define WK_LIBRARY_DECK(Type, Maker) CloudLayer* Maker(const FrameContext* context);
#define WK_LIBRARY_PART(Part)
#include "LibraryParts.inc"
#undef WK_LIBRARY_DECK
#undef WK_LIBRARY_PART

namespace {

// The deck class of each type the library builds, by CloudType; types 5 and
// 10 share the congestus class and get their presets in Create.
constexpr std::array<CloudLayerFactory::Maker, CloudType::kCount> BuiltInMakers()
{
    std::array<CloudLayerFactory::Maker, CloudType::kCount> built{};
#define WK_LIBRARY_DECK(Type, Maker) built[CloudType::Type] = &Maker;
#define WK_LIBRARY_PART(Part)
#include "LibraryParts.inc"
#undef WK_LIBRARY_DECK
#undef WK_LIBRARY_PART
    return built;
}

// Filled as the program is loaded, before anything runs: a host may ask for
// or replace a maker before it makes a façade.
std::array<CloudLayerFactory::Maker, CloudType::kCount> makers = BuiltInMakers();

bool IsCloudType(int type)
{
    return type >= 0 && type < CloudType::kCount;
}

} // namespace

CloudLayerFactory::Maker CloudLayerFactory::SetMaker(int type, Maker maker)
{
    if (!IsCloudType(type)) return nullptr;
    const Maker previous = makers[type];
    makers[type] = maker;
    return previous;
}

CloudLayerFactory::Maker CloudLayerFactory::GetMaker(int type)
{
    return IsCloudType(type) ? makers[type] : nullptr;
}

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
        layer->SetBaseAltitude(0.0, true, nullptr);
        const Vector3 dust(ConfigDouble("sandstorm-dust-red", 0.91), ConfigDouble("sandstorm-dust-green", 0.72),
                           ConfigDouble("sandstorm-dust-blue", 0.74));
        layer->SetOverrideColor(dust, true);
    }
    layer->type = type;
    return layer;
}

} // namespace Welkara
