#pragma once
// The night sky's stars and the five visible planets of one camera stream,
// drawn as points. Positions come from the star catalogue (the built-in table
// or the file named by "star-catalog-file") and from the sky's ephemeris; the
// star vertices are rebuilt at most once per simulated year (proper motion)
// and the planets at most once per simulated day, while the rotation from
// equatorial axes into the view follows the ephemeris every frame.
#include <Welkara/Color.h>
#include <Welkara/MemObject.h>
#include <Welkara/Vertex.h>

namespace Welkara {

class Camera;
class Ephemeris;
class Renderer;
class StarCatalogue;
class StarField;
class StarShader;
class ThreadCameraStreamData;
class VertexBuffer;

class Stars : public MemObject {
public:
    // The fog the stars are seen through (the sky's haze parameters).
    struct Haze {
        Color color{1.0f, 1.0f, 1.0f, 1.0f};
        double density = 0.0;
        double distance = 1e20;
    };

    static constexpr int kPlanetCount = 6;
    // Simulated time between rebuilds, in Julian centuries.
    static constexpr double kStarRebuildInterval = 0.01;
    static constexpr double kPlanetRebuildInterval = 1.0 / 36500.0;

    // Reads "star-catalog-file" (a file loaded through the resource loader;
    // absent, "none" or unreadable: the built-in table), "geocentric-z-is-up"
    // (true) and "z-is-on-prime-meridian" (false), and the star field's keys.
    // The ephemeris is the sky's and must outlive the stars; the stream must
    // not be null (its renderer holds the buffers and its star program draws).
    Stars(Ephemeris* ephemeris, ThreadCameraStreamData* stream);
    Stars(const Stars&) = delete;
    Stars& operator=(const Stars&) = delete;

    // Replaces the records with those of a catalogue file and rebuilds the
    // star vertices. False, keeping the current records, for a null name,
    // without a resource loader or when the file cannot be read.
    virtual bool LoadCatalog(const char* file);
    virtual ~Stars();

    // Star vertices with proper motion for the ephemeris' time.
    void UpdateStars();
    // Planet vertices from the ephemeris' planet positions and magnitudes.
    void UpdatePlanets();

    // Rebuilds what the ephemeris' time has made stale, then draws the stars
    // and planets in the camera's frame: geocentric axes when geocentric, else
    // the local horizon. False without a camera.
    bool Draw(const Haze& haze, bool geocentric, float lightPollution, float outputScale, Camera* camera);

    int GetVisibleCount() const;
    int GetRecordCount() const;
    const StarCatalogue* GetCatalogue() const { return catalogue_; }
    VertexBuffer* GetStarBuffer() const;
    VertexBuffer* GetPlanetBuffer() const { return planetBuffer_; }
    double GetLastStarUpdate() const { return lastStarUpdate_; }
    double GetLastPlanetUpdate() const { return lastPlanetUpdate_; }

private:
    void BuildStarField();

    Ephemeris* ephemeris_;
    Renderer* renderer_;
    StarShader* shader_;
    StarCatalogue* catalogue_ = nullptr;
    StarField* field_ = nullptr;
    VertexBuffer* planetBuffer_ = nullptr;
    Vertex planetVertices_[kPlanetCount];
    bool geocentricZIsUp_ = true;
    bool zIsOnPrimeMeridian_ = false;
    double lastStarUpdate_ = 0.0;
    double lastPlanetUpdate_ = 0.0;
    // The planets are placed at the first draw whatever its time: until then
    // they sit at the viewer.
    bool planetsPlaced_ = false;
};

} // namespace Welkara
