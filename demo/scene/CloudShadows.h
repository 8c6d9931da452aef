#pragma once
// The terrain's cloud shadows: the sky's cloud shadow map, seen from the
// sun, and the matrix that lays it on the ground. Drawing the map is
// expensive, so it is redrawn only when what it shows has changed: the wind,
// the decks (one added, removed, shown, hidden, replaced or resized) or a
// relight asked for, or when the clouds' drift or the camera has taken the
// ground in sight past the map's edge. In between the shadows drift with the
// wind through the matrix alone.
#include <Welkara/Matrix4.h>

#include <cstdint>
#include <vector>

namespace Welkara {
class Atmosphere;
} // namespace Welkara

class CloudShadows {
public:
    enum class Redraw {
        kNone,
        kScene, // the wind, the decks or a relight: the sky's other maps follow it
        kGround, // the ground in sight past the map's edge: the map alone
    };

    // The ground the frame shows, which the map must reach.
    struct Ground {
        const double* modelview; // the camera's, as OpenGL reads them back
        const double* projection;
        double low, high; // the heights it lies between
        double reach;     // how far along the view its shadows show
    };

    // Redraws the map when the wind (heading in degrees, speed in metres per
    // second), the sky's decks or a relight ask for it, or, at most once a
    // second, when the ground the frame shows (null: none) lies past the
    // map's edge; and moves the map on with the wind to now (the scene's
    // clock, milliseconds). A sky that cannot draw the map switches cloud
    // shadows off.
    Redraw Update(Welkara::Atmosphere& sky, double heading, double speed, bool relight, std::uint32_t now,
        const Ground* ground);

    // One drawing of the sky's map as the frame draws it: its texture and
    // the world-to-texture matrix; false when the sky cannot draw it.
    static bool DrawMap(Welkara::Atmosphere& sky, void*& texture, Welkara::Matrix4& textureMatrix);

    unsigned Texture() const;
    // World to shadow texture, row-major: rows 0 and 1 give s and t.
    const Welkara::Matrix4& TextureMatrix() const { return m_textureMatrix; }

private:
    // What of a deck the map shows.
    struct Deck {
        int handle;
        const void* layer;
        int type;
        bool shown;
        double base, thickness, length, width, density;
        bool operator==(const Deck& other) const;
    };
    static std::vector<Deck> DecksOf(Welkara::Atmosphere& sky);
    // Whether a deck shown casts a shadow into the map (cirrus do not).
    static bool CastShadows(const std::vector<Deck>& decks);
    void Draw(Welkara::Atmosphere& sky, std::uint32_t now);

    void* m_texture = nullptr;
    Welkara::Matrix4 m_textureMatrix;
    Welkara::Matrix4 m_mapMatrix; // the texture matrix as the map was drawn
    // At the last redraw; the first update always redraws.
    double m_heading = -1.0;
    double m_speed = -1.0;
    std::uint32_t m_time = 0;
    std::vector<Deck> m_decks;
};
