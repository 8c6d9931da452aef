/*
 * Keeps the wind and a snapshot of the decks from the last redraw and compares them with the
 * current ones on each update. A difference redraws the map; otherwise the matrix saved with the
 * map is shifted by the drift since then. Only after that shift is the ground tested against the
 * map's edge, which may bring a redraw of its own.
 */
#include "CloudShadows.h"

#include "ShadowCoverage.h"
#include "WindConversion.h"
#include "base/SceneFlags.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudType.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>

// A field left out of this comparison could change without a redraw.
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

// Relies on the order of the cloud types: only those numbered above cirrus count. Without such a
// deck the map is not redrawn for the ground alone.
bool CloudShadows::CastShadows(const std::vector<Deck>& decks)
{
    return std::any_of(decks.begin(), decks.end(),
        [](const Deck& deck) { return deck.shown && deck.type > Welkara::CloudType::Cirrus; });
}

CloudShadows::Redraw CloudShadows::Update(Welkara::Atmosphere& sky, double heading, double speed, bool relight,
    std::uint32_t now, const Ground* ground)
{
    // A map drawn for the ground alone waits this long after the last: the
    // ground past the edge has no shadow meanwhile.
    constexpr std::uint32_t kGroundRedrawGap = 1000;

    // The members are read at the time of the call, so calling it after a redraw uses the new map
    // and a drift of zero seconds. A map drawn at 3500 has drifted 1.5 seconds at 5000. The
    // unsigned difference stays right when the clock wraps.
    auto drifted = [&] { return DriftedShadowMatrix(m_mapMatrix, heading, speed, (now - m_time) * 0.001); };
    Redraw redraw = Redraw::kNone;
    std::vector<Deck> decks = DecksOf(sky);
    if (speed != m_speed || heading != m_heading || relight || decks != m_decks) {
        m_speed = speed;
        m_heading = heading;
        m_decks = std::move(decks);
        Draw(sky, now);
        redraw = Redraw::kScene;
    }
    m_textureMatrix = drifted();
    // The gap counts from the last redraw of either kind, and the coverage test runs only when the
    // other conditions hold.
    if (redraw == Redraw::kNone && ground && now - m_time >= kGroundRedrawGap && CastShadows(m_decks) &&
        !ShadowMapCoversGround(
            m_textureMatrix, ground->modelview, ground->projection, ground->low, ground->high, ground->reach)) {
        Draw(sky, now);
        redraw = Redraw::kGround;
        m_textureMatrix = drifted();
    }
    return redraw;
}

bool CloudShadows::DrawMap(Welkara::Atmosphere& sky, void*& texture, Welkara::Matrix4& textureMatrix)
{
    Welkara::Matrix4 lightViewProjection;
    return sky.GenerateShadowMap(texture, lightViewProjection, textureMatrix, false, 0.1f, false, -1.0, 1.0, nullptr);
}

// The time is set even when drawing fails. Nothing in this class turns the shadows on again.
void CloudShadows::Draw(Welkara::Atmosphere& sky, std::uint32_t now)
{
    m_time = now;
    // Without a shadow map the terrain is drawn without cloud shadows.
    if (!DrawMap(sky, m_texture, m_mapMatrix))
        g_cloudShadowsOn = false;
}

unsigned CloudShadows::Texture() const
{
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(m_texture));
}
