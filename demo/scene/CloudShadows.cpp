#include "CloudShadows.h"

#include "WindConversion.h"
#include "base/SceneFlags.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>

#include <cstdint>
#include <tuple>
#include <utility>

bool CloudShadows::Deck::operator==(const Deck& other) const
{
    return std::tie(handle, layer, type, shown, base, thickness, length, width, density) ==
           std::tie(other.handle, other.layer, other.type, other.shown, other.base, other.thickness, other.length,
               other.width, other.density);
}

std::vector<CloudShadows::Deck> CloudShadows::DecksOf(Welkara::Atmosphere& sky)
{
    std::vector<Deck> decks;
    for (const auto& [handle, layer] : sky.GetConditions()->GetCloudLayers())
        decks.push_back({handle, layer, layer->GetType(), layer->IsEnabledFor(nullptr), layer->GetBaseAltitude(nullptr),
            layer->GetThickness(), layer->GetBaseLength(), layer->GetBaseWidth(), layer->GetDensity()});
    return decks;
}

CloudShadows::Redraw CloudShadows::Update(Welkara::Atmosphere& sky, double heading, double speed, bool relight,
    std::uint32_t now)
{
    Redraw redraw = Redraw::kNone;
    std::vector<Deck> decks = DecksOf(sky);
    if (speed != m_speed || heading != m_heading || relight || decks != m_decks) {
        m_speed = speed;
        m_heading = heading;
        m_time = now;
        m_decks = std::move(decks);
        // Without a shadow map the terrain is drawn without cloud shadows.
        if (!sky.GenerateShadowMap(
                m_texture, m_lightViewProjection, m_mapMatrix, false, 0.1f, false, -1.0, 1.0, nullptr))
            g_cloudShadowsOn = false;
        redraw = Redraw::kScene;
    }
    m_textureMatrix = DriftedShadowMatrix(m_mapMatrix, heading, speed, (now - m_time) * 0.001);
    return redraw;
}

unsigned CloudShadows::Texture() const
{
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(m_texture));
}
